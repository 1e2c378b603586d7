#include "app/Windowed.h"

#include <cstdlib>
#include <iostream>

#if DORIMBA_HAVE_SDL
#include <SDL2/SDL.h>

#include "app/App.h"
#include "content/LoadingScene.h"
#include "core/StringManager.h"
#include "platform/Config.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Widgets.h"
#include "platform/sdl/SdlBackend.h"
#endif

bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0');
}

void ShowStartupError(const char* text) {
#if DORIMBA_HAVE_SDL
  if (HasDisplay()) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Dorimba", text, nullptr);
#else
  (void)text;
#endif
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

// For the start-up benchmark: a riddle's question is on the screen.
bool ShowsRiddle(const platform::Engine& engine) {
  const platform::GameObject* question = engine.FindById("_tPertanyaan");
  if (question == nullptr || !question->ActiveInHierarchy()) return false;
  const auto* label = question->GetComponent<platform::Label>();
  return label != nullptr && !label->Text().empty();
}

// The window's run: the frame loop until the window closes or the game ends.
int Play(platform::Engine& engine, const std::string& notice) {
  platform::sdl::WindowOptions options;
  options.title = "Dorimba";
  options.accelerated = kRenderer.Text() == "accelerated";
  options.muteKey = StringManager::AudioPrefs;
  options.startingUp = [&engine] { return engine.ActiveSceneName() != kGameSceneName; };
  platform::sdl::WindowBackend* shown = nullptr;
  // Hooks for the start-up benchmark and the real-window checks: end once the first riddle is on
  // screen, and keep a picture of the window's pixels at that moment.
  if (const char* picture = std::getenv("DORIMBA_WINDOW_PICTURE");
      picture != nullptr && *picture != '\0') {
    options.beforeShow = [&engine, &shown, path = std::string(picture), taken = false]() mutable {
      if (taken || !ShowsRiddle(engine)) return;
      std::string error;
      if (!shown->SavePicture(path, &error)) platform::Log::Error(error);
      taken = true;
    };
  }
  if (std::getenv("DORIMBA_EXIT_AFTER_FIRST_RIDDLE") != nullptr) {
    options.afterShow = [&engine] {
      if (!ShowsRiddle(engine)) return;
      std::cout << "first-riddle-frame " << engine.FrameCount() << std::endl;
      engine.RequestQuit();
    };
  }

  // For the idle benchmark: the frames run and shown, once the first riddle is up and at the end.
  const bool reportFrames = std::getenv("DORIMBA_REPORT_FRAMES") != nullptr;
  if (reportFrames) {
    options.afterShow = [&engine, &shown, said = false]() mutable {
      if (said || !ShowsRiddle(engine)) return;
      said = true;
      std::cout << "first-riddle-frame " << engine.FrameCount() << " presents " << shown->Presents()
                << std::endl;
    };
  }

  platform::sdl::WindowBackend window(engine, std::move(options));
  shown = &window;
  std::string error;
  if (!window.Open(&error)) {
    std::cerr << "dorimba: " << error << "; use --automation for a headless run\n";
    return 2;
  }
  if (!notice.empty())
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "Dorimba", notice.c_str(), nullptr);
  engine.LoadSceneImmediately(0);
  platform::FrameClock clock;
  while (!TerminationRequested() && platform::RunBackendFrame(engine, window, clock.Tick())) {}
  if (reportFrames)
    std::cout << "frames " << engine.FrameCount() << " presents " << window.Presents() << std::endl;
  window.Shutdown();
  return 0;
}
#endif
}  // namespace

int RunWindowedGame(platform::Engine& engine, const std::string& notice) {
  if (!HasDisplay()) {
    ReportNoDisplay();
    return 2;
  }
#if !DORIMBA_HAVE_SDL
  (void)engine;
  (void)notice;
  std::cerr << "dorimba: this build has no window backend; use --automation\n";
  return 2;
#else
  // Everything of SDL is closed (the window, its renderer, the sound) before SDL itself.
  const int code = Play(engine, notice);
  SDL_Quit();
  return code;
#endif
}
