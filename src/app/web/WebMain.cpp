// The web page's entry point: the same game as the desktop window, run by the page's animation
// frames. The page's script (src/platform/web/page/shell.html) shows the progress and any failure.
#include <emscripten/emscripten.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/App.h"
#include "app/Automation.h"
#include "content/LoadingScene.h"
#include "core/StringManager.h"
#include "platform/Backend.h"
#include "platform/Engine.h"
#include "platform/LinkOpener.h"
#include "platform/Log.h"
#include "platform/Widgets.h"
#include "platform/web/PageBackend.h"
#include "platform/web/PageInstallOffer.h"
#include "platform/web/PageStorage.h"

namespace {

// Settings the page's address asked for (`?config=`), written here by the page's script.
constexpr const char* kPageConfig = "/page-config.json";

// Everything a frame needs. emscripten_set_main_loop never returns to main (it unwinds its
// stack), so this lives on the heap for as long as the page.
struct Page {
  std::unique_ptr<App> app;
  std::unique_ptr<platform::web::PageBackend> backend;
  std::unique_ptr<AutomationDriver> automation;
  platform::FrameClock clock;
  bool ended{false};
  bool riddleShown{false};
};

Page* gPage = nullptr;

bool ShowsRiddle(const platform::Engine& engine) {
  const platform::GameObject* question = engine.FindById("_tPertanyaan");
  if (question == nullptr || !question->ActiveInHierarchy()) return false;
  const auto* label = question->GetComponent<platform::Label>();
  return label != nullptr && !label->Text().empty();
}

void RunFrame(void* state) {
  Page& page = *static_cast<Page*>(state);
  if (page.ended) return;
  platform::Engine& engine = page.app->Engine();
  if (!platform::RunBackendFrame(engine, *page.backend, page.clock.Tick())) {
    page.ended = true;
    page.backend->Shutdown();
    emscripten_cancel_main_loop();
    platform::web::TellPage("ended", "");
    return;
  }
  if (!page.riddleShown && ShowsRiddle(engine)) {
    // For the load benchmark: the moment the first riddle reached the screen.
    page.riddleShown = true;
    platform::web::TellPage("firstRiddle", std::to_string(engine.FrameCount()));
  }
}

int Fail(const std::string& reason) {
  platform::Log::Error("the game could not start: " + reason);
  platform::web::TellPage("failed", reason);
  return 1;
}

}  // namespace

int main() {
  CommandLineOptions options;
  options.saveDir = std::filesystem::path(platform::web::PageStorage::kSaveFolder);
  options.dataDir = std::filesystem::path("/data");
  // The log (up to 1 MiB) would be copied to the browser's storage with every save and make
  // each copy slower, widening the moment a closing tab can lose a solve: it stays in memory
  // (and the console).
  options.logFile = std::filesystem::path("/tmp/dorimba.log");
  std::error_code ignored;
  if (std::filesystem::exists(kPageConfig, ignored)) options.configFiles.emplace_back(kPageConfig);

  gPage = new Page();
  gPage->app = std::make_unique<App>(options);
  std::string error;
  if (!gPage->app->Initialise(&error)) return Fail(error);
  // A player's page opens links in a new tab.
  platform::LinkOpener::SetMode(platform::LinkOpener::Mode::Launch);
  // The title's install button follows the browser's offer.
  platform::SetInstallation(platform::web::MakePageInstallOffer());

  platform::Engine& engine = gPage->app->Engine();
  platform::sdl::WindowOptions window;
  window.title = "Dorimba";
  window.muteKey = StringManager::AudioPrefs;
  window.startingUp = [&engine] { return engine.ActiveSceneName() != kGameSceneName; };
  gPage->backend = std::make_unique<platform::web::PageBackend>(engine, std::move(window));
  if (!gPage->backend->Open(&error)) return Fail(error);
  engine.LoadSceneImmediately(0);
  gPage->automation = std::make_unique<AutomationDriver>(engine);
  // 0: at the browser's animation-frame rate; 1: main's stack is given up here.
  emscripten_set_main_loop_arg(&RunFrame, gPage, 0, 1);
  return 0;
}

extern "C" {

// `window.dorimba.automation(line)`: one command line of the automation driver, its answer.
EMSCRIPTEN_KEEPALIVE const char* dorimba_automation(const char* line) {
  static std::string answer;
  if (gPage == nullptr || !gPage->automation) {
    answer = R"({"ok":false,"error":"the game has not started"})";
  } else {
    answer = gPage->automation->Handle(line != nullptr ? line : "");
  }
  return answer.c_str();
}

}  // extern "C"
