#include "platform/sdl/SdlBackend.h"
#include "platform/Share.h"

#include <SDL.h>

#include <thread>

#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/SaveFolder.h"
#include "platform/Screen.h"
#include "platform/SettingsStore.h"
#include "platform/Sound.h"
#include "platform/TransferChannel.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlOffscreen.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlSound.h"
#include "platform/sdl/SdlWindow.h"

namespace platform::sdl {
namespace {
// The start-up screens are drawn only once they have been up this long. Most starts pass them
// in a few frames, and drawing them would flash them and spend the first frames rasterising
// pictures the player never gets to see; until then the window shows their base colour.
constexpr double kStartupScreenDelaySeconds = 0.25;
constexpr Uint8 kStartupColour[3] = {0xFF, 0xC9, 0x4A};
// After this long without input, what still moves by itself (the mascot's idle motion, a pulsing
// button) is drawn at kDecorativeFramesPerSecond: it looks the same and costs a quarter.
constexpr double kLivelySeconds = 2.0;
constexpr double kDecorativeFramesPerSecond = 15.0;
// A still screen runs a frame at least this often for the game's own timers, drawing nothing.
constexpr double kStillFrameSeconds = 0.2;

// The view the drawing goes into: the main camera's area when a screen has fitted one,
// else the letterboxed canvas.
CanvasView DrawingView(const Window& window) {
  if (const Camera* camera = Camera::Main()) {
    const Rect& area = camera->pixelRect;
    if (area.width >= 1.0f && area.height >= 1.0f) {
      const float top = static_cast<float>(window.OutputHeight()) - (area.y + area.height);
      return CanvasView::FitInto({area.x, top, area.width, area.height});
    }
  }
  return window.View();
}
}  // namespace

WindowBackend::WindowBackend(Engine& engine, WindowOptions options)
    : _engine(engine), _options(std::move(options)) {}

WindowBackend::~WindowBackend() { Shutdown(); }

void WindowBackend::PublishScreen() {
  Screen::SetSize(static_cast<float>(_window->OutputWidth()),
                  static_cast<float>(_window->OutputHeight()));
  const int width = _window->OutputWidth();
  const int height = _window->OutputHeight();
  Screen::SetSafeArea(
      _options.safeArea ? _options.safeArea(width, height)
                        : Rect{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)});
  // The canvas may have taken a new height: the window's own view follows it.
  _window->Refresh();
}

bool WindowBackend::Open(std::string* error) {
  _window = Window::Open(_options.title, _options.accelerated, error);
  if (!_window) return false;
  _renderer = std::make_unique<Renderer>(_window->Renderer());
  if (!_renderer->TextReady()) {
    // A game without any text cannot be played: every riddle and button is text.
    *error =
        "no font can be read (data/fonts/DejaVuSans.ttf, data/fonts/DejaVuSans-Bold.ttf); reinstall the game";
    _renderer.reset();
    _window.reset();
    return false;
  }
  _renderer->SetIncremental(_window->Software());
  _renderer->SetLargePictureLimit(_options.largePicturePixels);
  if (_options.pictureCache && !SaveFolder().empty())
    _renderer->SetPictureCache(SaveFolder() / "pictures");
  _input = std::make_unique<InputRouter>(_engine);
  auto player = std::make_unique<MixerSoundPlayer>(_options.muteKey);
  _sounds = player.get();
  Audio::InstallPlayer(std::move(player));
  Audio::SetMuted(SoundMuted(_options.muteKey));
  SDL_StopTextInput();
  SetClipboardWriter(
      [](std::string_view text) { return SDL_SetClipboardText(std::string(text).c_str()) == 0; });
  // The desktop shares through the clipboard; the game says "Disalin".
  Share::SetHandler([](const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return Share::Outcome::Copied;
    Log::Error(std::string("the clipboard refused the text: ") + SDL_GetError());
    return Share::Outcome::Failed;
  });
  PublishScreen();
  _opened = std::chrono::steady_clock::now();
  _frameStart = _opened;
  _lastInput = _opened;
  _engine.SetRenderer([this](Engine& current) { Draw(current); });
  _open = true;
  return true;
}

void WindowBackend::Draw(Engine& engine) {
  if (!_visible) return;
  if (!_drawnOnce) {
    const double up =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - _opened).count();
    if (_options.startingUp && _options.startingUp() && up < kStartupScreenDelaySeconds) {
      if (!_startupCleared) {
        SDL_SetRenderDrawColor(_window->Renderer(), kStartupColour[0], kStartupColour[1],
                               kStartupColour[2], 0xFF);
        SDL_RenderClear(_window->Renderer());
        _startupCleared = true;
        _frameChanged = true;
      }
      return;
    }
    _drawnOnce = true;
    _renderer->Invalidate();  // nothing of the scenes is on the window yet
  }
  _renderer->SetPressed(_input->Held());
  _renderer->Draw(engine, DrawingView(*_window));
  _frameChanged = _frameChanged || _renderer->LastFrame().changed;
}

bool WindowBackend::ProcessEvents() {
  bool running = true;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        running = false;
        break;
      case SDL_APP_WILLENTERBACKGROUND:
      case SDL_APP_DIDENTERBACKGROUND:
        Settings().Flush();
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST:
            Settings().Flush();  // the player may not come back
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            _visible = false;
            Settings().Flush();
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
            _visible = true;
            _renderer->Invalidate();
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            _window->Refresh();
            PublishScreen();
            _renderer->Invalidate();
            break;
          default:
            break;
        }
        break;
      case SDL_DROPFILE:
        // A file dropped on the window: read it for the progress import, which takes it next frame.
        if (event.drop.file != nullptr) {
          platform::DeliverDroppedFile(event.drop.file, platform::kTransferFileLimit);
          SDL_free(event.drop.file);
        }
        break;
      case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_F11 && event.key.repeat == 0) {
          _window->ToggleFullscreen();
          PublishScreen();
          _renderer->Invalidate();
          break;
        }
        if (event.key.keysym.sym == SDLK_v && (event.key.keysym.mod & KMOD_CTRL) != 0 &&
            event.key.repeat == 0 && _input->FocusedField() != nullptr &&
            SDL_HasClipboardText() == SDL_TRUE) {
          // Ctrl+V: the clipboard's text goes into the field being edited (a copied code).
          char* pasted = SDL_GetClipboardText();
          if (pasted != nullptr) _input->TextTyped(pasted);
          SDL_free(pasted);
          break;
        }
        if (event.key.keysym.sym == SDLK_m && (event.key.keysym.mod & KMOD_CTRL) != 0 &&
            event.key.repeat == 0) {
          // Ctrl+M: sound off or on, kept for the next start.
          const bool muted = !SoundMuted(_options.muteKey);
          SetSoundMuted(_options.muteKey, muted);
          Log::Debug(muted ? "sound off" : "sound on");
          break;
        }
        [[fallthrough]];
      default:
        _input->HandleEvent(event, DrawingView(*_window), _window->PixelScaleX(),
                            _window->PixelScaleY(), _window->OutputWidth(),
                            _window->OutputHeight());
        break;
    }
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
      case SDL_TEXTINPUT:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEMOTION:
      case SDL_MOUSEWHEEL:
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION:
      case SDL_WINDOWEVENT:
        _lastInput = std::chrono::steady_clock::now();
        break;
      default:
        break;
    }
  }
  _input->SyncEditor(DrawingView(*_window));
  if (_input->WantsTextInput() != (SDL_IsTextInputActive() == SDL_TRUE)) {
    if (_input->WantsTextInput()) {
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
  }
  _frameStart = std::chrono::steady_clock::now();
  return running;
}

void WindowBackend::PressBackKey() {
  if (_input) _input->KeyDown(Key::Escape);
}

bool WindowBackend::SavePicture(const std::string& path, std::string* error) const {
  return SaveRendererPicture(_window->Renderer(), path, error);
}

void WindowBackend::Present() {
  if (_visible && _frameChanged) {
    if (_options.beforeShow) _options.beforeShow();
    if (_drawnOnce) {
      _window->Present(_renderer->LastFrame().regions);
    } else {
      _window->Present({});
    }
    ++_presents;
    if (_options.afterShow) _options.afterShow();
    _renderer->FlushPictureCache();
  }
  _lastShown = _visible && _frameChanged;
  // The start-up screens count as activity: the game's first seconds go at the display's rate.
  if (_options.startingUp && _options.startingUp()) _lastInput = std::chrono::steady_clock::now();
  _frameChanged = false;
  if (!_soundsLoaded && _drawnOnce && !(_options.startingUp && _options.startingUp())) {
    // Once the game's first frame is on screen, so the sounds do not delay it.
    _sounds->Preload(kGameSounds);
    _soundsLoaded = true;
  }
  if (_options.paceToDisplay) WaitForNextFrame();
}

WindowBackend::NextFrame WindowBackend::PlanNextFrame() const {
  using Kind = NextFrame::Kind;
  const double display = 1.0 / std::max(1, _window->RefreshRate());
  const double due = _engine.SecondsUntilDue();
  const bool inFlight = http::Client::Instance().AnyInFlight();
  const bool startingUp = _options.startingUp && _options.startingUp();
  // A scene just built starts in the next frame, at once: the first riddle's frame is not held.
  if (_engine.StartsPending()) return {Kind::Now, 0.0};
  if (!_visible) {
    // Nothing is shown: the game goes on at a slow pace until the window is back.
    return {inFlight ? Kind::Sockets : Kind::Events, std::min(due, 0.05)};
  }
  if (startingUp) {
    // The start-up screens pass in a few frames: each one a routine waits for runs at once, and
    // a reply is taken the moment it comes in; otherwise they wait like any still screen.
    if (due <= 0.0) return {Kind::Now, 0.0};
    if (inFlight) return {Kind::Sockets, std::min(due, display)};
    // The start-up screen is drawn once it has been up a moment: wake for that too.
    double wait = std::min(due, kStillFrameSeconds);
    if (!_drawnOnce) {
      const double up =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - _opened).count();
      wait = std::min(wait, std::max(0.0, kStartupScreenDelaySeconds - up));
    }
    return {Kind::Events, wait};
  }
  const double sinceInput =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - _lastInput).count();
  const bool lively = sinceInput < kLivelySeconds;
  if (due <= 0.0 || (_lastShown && lively)) return {Kind::Display, display};
  if (_lastShown) return {Kind::Events, std::min(due, 1.0 / kDecorativeFramesPerSecond)};
  // Nothing changed: wait for input, a request's reply, a timer or the game's own timers.
  return {inFlight ? Kind::Sockets : Kind::Events,
          std::min({due, kStillFrameSeconds, inFlight ? display : 1.0})};
}

void WindowBackend::WaitForNextFrame() {
  using Clock = std::chrono::steady_clock;
  const NextFrame next = PlanNextFrame();
  const auto deadline = _frameStart + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(next.seconds));
  switch (next.kind) {
    case NextFrame::Kind::Now:
      return;
    case NextFrame::Kind::Display:
      if (_window->Vsync()) return;  // the present already waited for the display
      std::this_thread::sleep_until(deadline);
      return;
    case NextFrame::Kind::Sockets: {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left > 0) http::Client::Instance().WaitForActivity(static_cast<int>(left));
      return;
    }
    case NextFrame::Kind::Events: {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(left));
      return;
    }
  }
}

void WindowBackend::Shutdown() {
  if (!_open) return;
  _open = false;
  Settings().Flush();
  _engine.SetRenderer(nullptr);
  Share::SetHandler({});
  Audio::InstallPlayer(nullptr);
  SetClipboardWriter(nullptr);
  _sounds = nullptr;
  _input.reset();
  _renderer.reset();
  _window.reset();
}

}  // namespace platform::sdl
