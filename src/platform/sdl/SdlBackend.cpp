#include "platform/Share.h"
#include "platform/sdl/SdlBackend.h"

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
  Screen::SetSize(static_cast<float>(_window->OutputWidth()), static_cast<float>(_window->OutputHeight()));
  Screen::SetSafeArea(_window->CanvasArea());
}

bool WindowBackend::Open(std::string* error) {
  _window = Window::Open(_options.title, _options.accelerated, error);
  if (!_window) return false;
  _renderer = std::make_unique<Renderer>(_window->Renderer());
  if (!_renderer->TextReady()) {
    // A game without any text cannot be played: every riddle and button is text.
    *error = "no font can be read (data/fonts/DejaVuSans.ttf, data/fonts/DejaVuSans-Bold.ttf); reinstall the game";
    _renderer.reset();
    _window.reset();
    return false;
  }
  _renderer->SetIncremental(_window->Software());
  _renderer->SetLargePictureLimit(_options.largePicturePixels);
  if (_options.pictureCache && !SaveFolder().empty()) _renderer->SetPictureCache(SaveFolder() / "pictures");
  _input = std::make_unique<InputRouter>(_engine);
  auto player = std::make_unique<MixerSoundPlayer>(_options.muteKey);
  _sounds = player.get();
  Audio::InstallPlayer(std::move(player));
  Audio::SetMuted(SoundMuted(_options.muteKey));
  SDL_StopTextInput();
  SetClipboardWriter([](std::string_view text) { return SDL_SetClipboardText(std::string(text).c_str()) == 0; });
  // The desktop shares through the clipboard; the game says "Disalin".
  Share::SetHandler([](const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return Share::Outcome::Copied;
    Log::Error(std::string("the clipboard refused the text: ") + SDL_GetError());
    return Share::Outcome::Failed;
  });
  PublishScreen();
  _opened = std::chrono::steady_clock::now();
  _frameStart = _opened;
  _engine.SetRenderer([this](Engine& current) { Draw(current); });
  _open = true;
  return true;
}

void WindowBackend::Draw(Engine& engine) {
  if (!_visible) return;
  if (!_drawnOnce) {
    const double up = std::chrono::duration<double>(std::chrono::steady_clock::now() - _opened).count();
    if (_options.startingUp && _options.startingUp() && up < kStartupScreenDelaySeconds) {
      SDL_SetRenderDrawColor(_window->Renderer(), kStartupColour[0], kStartupColour[1], kStartupColour[2], 0xFF);
      SDL_RenderClear(_window->Renderer());
      return;
    }
    _drawnOnce = true;
    _renderer->Invalidate();  // nothing of the scenes is on the window yet
  }
  _renderer->SetPressed(_input->Held());
  _renderer->Draw(engine, DrawingView(*_window));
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
        if (event.key.keysym.sym == SDLK_v && (event.key.keysym.mod & KMOD_CTRL) != 0 && event.key.repeat == 0 &&
            _input->FocusedField() != nullptr && SDL_HasClipboardText() == SDL_TRUE) {
          // Ctrl+V: the clipboard's text goes into the field being edited (a copied code).
          char* pasted = SDL_GetClipboardText();
          if (pasted != nullptr) _input->TextTyped(pasted);
          SDL_free(pasted);
          break;
        }
        if (event.key.keysym.sym == SDLK_m && (event.key.keysym.mod & KMOD_CTRL) != 0 && event.key.repeat == 0) {
          // Ctrl+M: sound off or on, kept for the next start.
          const bool muted = !SoundMuted(_options.muteKey);
          SetSoundMuted(_options.muteKey, muted);
          Log::Debug(muted ? "sound off" : "sound on");
          break;
        }
        [[fallthrough]];
      default:
        _input->HandleEvent(event, DrawingView(*_window), _window->PixelScaleX(), _window->PixelScaleY(),
                            _window->OutputWidth(), _window->OutputHeight());
        break;
    }
  }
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

bool WindowBackend::SavePicture(const std::string& path, std::string* error) const {
  return SaveRendererPicture(_window->Renderer(), path, error);
}

void WindowBackend::Present() {
  if (_visible) {
    if (_options.beforeShow) _options.beforeShow();
    _window->Present();
    if (_options.afterShow) _options.afterShow();
    _renderer->FlushPictureCache();
  }
  if (!_soundsLoaded) {
    // After the first frame is on screen, so the sounds do not delay it.
    _sounds->Preload(kGameSounds);
    _soundsLoaded = true;
  }
  // The start-up screens pass in a few frames; pacing those to the display would only delay
  // the first riddle. While a request is in flight they keep to the display's rate.
  const bool startingUp =
      _options.startingUp && _options.startingUp() && !http::Client::Instance().AnyInFlight();
  if (_options.paceToDisplay && (!_visible || !_window->Vsync()) && !startingUp) {
    // No vsync to wait on (or nothing shown): keep to the display's rate without spinning.
    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::duration<double>(_visible ? 1.0 / _window->RefreshRate() : 0.05);
    std::this_thread::sleep_until(_frameStart + std::chrono::duration_cast<Clock::duration>(frame));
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
