#include "app/Windowed.h"

#include <cstdlib>
#include <iostream>

#if DORIMBA_HAVE_SDL
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/App.h"
#include "content/LoadingScene.h"
#include "core/PlayerSettings.h"
#include "core/StringManager.h"
#include "platform/Config.h"
#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/SaveFolder.h"
#include "platform/Screen.h"
#include "platform/SettingsStore.h"
#include "platform/Sound.h"
#include "platform/Widgets.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlOffscreen.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlSound.h"
#include "platform/sdl/SdlWindow.h"
#endif

bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0');
}

void ReportNoDisplay() {
  std::cerr << "dorimba: no display found (DISPLAY and WAYLAND_DISPLAY are unset); "
               "run it on a desktop, or use --automation for a headless run\n";
}

namespace {

#if DORIMBA_HAVE_SDL
const platform::ConfigSetting kRenderer{
    "display.renderer", platform::SettingType::Text, "software",
    "how the window is drawn: \"software\" (by the processor, only what changed; quick to start) or "
    "\"accelerated\" (by the graphics card, in step with the display)"};

// Longest step of game time one frame may take; after a stall the game slows instead of
// jumping ahead.
constexpr float kMaxFrameSeconds = 0.1f;

// The start-up screens are drawn only once they have been up this long. Most starts pass them
// in a few frames, and drawing them would flash them and spend the first frames rasterising
// pictures the player never gets to see; until then the window shows their base colour.
constexpr double kStartupScreenDelaySeconds = 0.25;
constexpr Uint8 kStartupColour[3] = {0xFF, 0xC9, 0x4A};

// For the start-up benchmark: a riddle's question is on the screen.
bool ShowsRiddle(const platform::Engine& engine) {
  const platform::GameObject* question = engine.FindById("_tPertanyaan");
  if (question == nullptr || !question->ActiveInHierarchy()) return false;
  const auto* label = question->GetComponent<platform::Label>();
  return label != nullptr && !label->Text().empty();
}

// The view the drawing goes into: the main camera's area when a screen has fitted one,
// else the letterboxed canvas.
platform::sdl::CanvasView DrawingView(const platform::sdl::Window& window) {
  if (const platform::Camera* camera = platform::Camera::Main()) {
    const platform::Rect& area = camera->pixelRect;
    if (area.width >= 1.0f && area.height >= 1.0f) {
      const float top = static_cast<float>(window.OutputHeight()) - (area.y + area.height);
      return platform::sdl::CanvasView::FitInto({area.x, top, area.width, area.height});
    }
  }
  return window.View();
}

void PublishScreen(const platform::sdl::Window& window) {
  platform::Screen::SetSize(static_cast<float>(window.OutputWidth()), static_cast<float>(window.OutputHeight()));
  platform::Screen::SetSafeArea(window.CanvasArea());
}

// The window's run: the frame loop until the window closes or the game ends.
int Play(platform::Engine& engine) {
  std::string error;
  auto window = platform::sdl::Window::Open("Dorimba", kRenderer.Text() == "accelerated", &error);
  if (!window) {
    std::cerr << "dorimba: " << error << "; use --automation for a headless run\n";
    return 2;
  }
  // Hooks for the start-up benchmark and the real-window checks: end once the first riddle is on
  // screen, and keep a picture of the window's pixels at that moment.
  const bool benchFirstRiddle = std::getenv("DORIMBA_EXIT_AFTER_FIRST_RIDDLE") != nullptr;
  const char* windowPicture = std::getenv("DORIMBA_WINDOW_PICTURE");

  platform::sdl::Renderer renderer(window->Renderer());
  renderer.SetIncremental(window->Software());
  if (!platform::SaveFolder().empty()) renderer.SetPictureCache(platform::SaveFolder() / "pictures");
  platform::sdl::InputRouter input(engine);
  auto player = std::make_unique<platform::sdl::MixerSoundPlayer>(StringManager::AudioPrefs);
  platform::sdl::MixerSoundPlayer* sounds = player.get();
  platform::Audio::InstallPlayer(std::move(player));
  platform::Audio::SetMuted(platform::sdl::SoundMuted(StringManager::AudioPrefs));
  SDL_StopTextInput();
  PublishScreen(*window);

  bool visible = true;
  const auto opened = std::chrono::steady_clock::now();
  bool drawnOnce = false;
  engine.SetRenderer([&](platform::Engine& current) {
    if (!visible) return;
    if (!drawnOnce) {
      const double up = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
      if (current.ActiveSceneName() != kGameSceneName && up < kStartupScreenDelaySeconds) {
        SDL_SetRenderDrawColor(window->Renderer(), kStartupColour[0], kStartupColour[1], kStartupColour[2], 0xFF);
        SDL_RenderClear(window->Renderer());
        return;
      }
      drawnOnce = true;
      renderer.Invalidate();  // nothing of the scenes is on the window yet
    }
    renderer.SetPressed(input.Held());
    renderer.Draw(current, DrawingView(*window));
  });
  engine.LoadSceneImmediately(0);

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  bool running = true;
  bool soundsLoaded = false;
  while (running) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      switch (event.type) {
        case SDL_QUIT:
          running = false;
          break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
          platform::Settings().Flush();
          break;
        case SDL_WINDOWEVENT:
          switch (event.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
              platform::Settings().Flush();  // the player may not come back
              break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
              visible = false;
              platform::Settings().Flush();
              break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
              visible = true;
              renderer.Invalidate();
              break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:
              window->Refresh();
              PublishScreen(*window);
              renderer.Invalidate();
              break;
            default:
              break;
          }
          break;
        case SDL_KEYDOWN:
          if (event.key.keysym.sym == SDLK_F11 && event.key.repeat == 0) {
            window->ToggleFullscreen();
            PublishScreen(*window);
            renderer.Invalidate();
            break;
          }
          if (event.key.keysym.sym == SDLK_m && (event.key.keysym.mod & KMOD_CTRL) != 0 && event.key.repeat == 0) {
            // Ctrl+M: sound off or on, kept for the next start; the same setting as the title's
            // sound button and the settings popup.
            const bool on = !PlayerSettings::SoundOn();
            PlayerSettings::SetSoundOn(on);
            platform::Log::Debug(on ? "sound on" : "sound off");
            break;
          }
          [[fallthrough]];
        default:
          input.HandleEvent(event, DrawingView(*window), window->PixelScaleX(), window->PixelScaleY(),
                            window->OutputWidth(), window->OutputHeight());
          break;
      }
    }
    if (input.WantsTextInput() != (SDL_IsTextInputActive() == SDL_TRUE)) {
      if (input.WantsTextInput()) {
        SDL_StartTextInput();
      } else {
        SDL_StopTextInput();
      }
    }
    if (TerminationRequested() || engine.QuitRequested()) running = false;
    if (!running) break;

    const auto now = Clock::now();
    const float elapsed = std::chrono::duration<float>(now - last).count();
    last = now;
    engine.Step(std::clamp(elapsed, 0.0f, kMaxFrameSeconds));
    if (visible) {
      if (windowPicture != nullptr && *windowPicture != '\0' && ShowsRiddle(engine)) {
        if (!platform::sdl::SaveRendererPicture(window->Renderer(), windowPicture, &error)) {
          platform::Log::Error(error);
        }
        windowPicture = nullptr;
      }
      window->Present();
      if (benchFirstRiddle && ShowsRiddle(engine)) {
        std::cout << "first-riddle-frame " << engine.FrameCount() << std::endl;
        running = false;
      }
      renderer.FlushPictureCache();
    }
    if (!soundsLoaded) {
      // After the first frame is on screen, so the sounds do not delay it.
      sounds->Preload(platform::sdl::kGameSounds);
      soundsLoaded = true;
    }
    // The start-up screens pass in a few frames; pacing those to the display would only delay
    // the first riddle. While a request is in flight they keep to the display's rate.
    const bool startingUp = engine.ActiveSceneName() != kGameSceneName &&
                            !platform::http::Client::Instance().AnyInFlight();
    if ((!visible || !window->Vsync()) && !startingUp) {
      // No vsync to wait on (or nothing shown): keep to the display's rate without spinning.
      const auto frame = std::chrono::duration<double>(visible ? 1.0 / window->RefreshRate() : 0.05);
      std::this_thread::sleep_until(now + std::chrono::duration_cast<Clock::duration>(frame));
    }
  }

  platform::Settings().Flush();
  engine.SetRenderer(nullptr);
  platform::Audio::InstallPlayer(nullptr);
  return 0;
}
#endif
}  // namespace

int RunWindowedGame(platform::Engine& engine) {
  if (!HasDisplay()) {
    ReportNoDisplay();
    return 2;
  }
#if !DORIMBA_HAVE_SDL
  (void)engine;
  std::cerr << "dorimba: this build has no window backend; use --automation\n";
  return 2;
#else
  // Everything of SDL is closed (the window, its renderer, the sound) before SDL itself.
  const int code = Play(engine);
  SDL_Quit();
  return code;
#endif
}
