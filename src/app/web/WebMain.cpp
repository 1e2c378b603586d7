// The JavaScript inside EM_JS and EM_ASM is not C++ and the formatter breaks it (it splits ===
// into == =), so this file keeps its own layout.
// clang-format off
// The web page's entry point: the same game as the desktop window, run by the page's animation
// frames. The page's script (src/platform/web/page/shell.html) shows the progress and any failure.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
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
#include "platform/web/PageTransfer.h"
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

// The page's own frame loop: after each frame the game says when it wants the next one, at the
// next animation frame while something moves, after a delay while nothing does, and the first
// input (a touch, a key, a resize) brings the next frame forward. A page that shows a still
// screen so runs no animation frames at all.
EM_JS(void, dorimba_start_loop, (), {
  var loop = {timer: null, raf: null};
  function run() {
    loop.timer = null;
    loop.raf = null;
    var next = Module['_dorimba_frame']();
    if (next < 0) return;  // the game ended
    if (next === 0) {
      loop.raf = requestAnimationFrame(run);
    } else {
      loop.timer = setTimeout(run, next === 1 ? 0 : next);
    }
  }
  loop.wake = function() {
    if (loop.raf !== null) return;
    if (loop.timer !== null) clearTimeout(loop.timer);
    loop.timer = null;
    loop.raf = requestAnimationFrame(run);
  };
  Module['dorimbaLoop'] = loop;
  var wakers = ['pointerdown', 'pointermove', 'pointerup', 'touchstart', 'touchmove', 'touchend', 'mousedown',
                'mousemove', 'mouseup', 'wheel', 'keydown', 'keyup', 'resize', 'orientationchange', 'focus',
                'visibilitychange', 'pageshow'];
  for (var i = 0; i < wakers.length; ++i) {
    window.addEventListener(wakers[i], loop.wake, {capture: true, passive: true});
  }
  loop.raf = requestAnimationFrame(run);
});

EM_JS(void, dorimba_wake_loop, (), {
  if (Module['dorimbaLoop']) Module['dorimbaLoop'].wake();
});

// Milliseconds until the page should run the next frame: 0 at the next animation frame, 1 as
// soon as possible, more for a wait that input cuts short.
int NextFrameMilliseconds(const Page& page) {
  using Kind = platform::sdl::WindowBackend::NextFrame::Kind;
  const platform::sdl::WindowBackend::NextFrame next = page.backend->PlanNextFrame();
  switch (next.kind) {
    case Kind::Now:
      return 1;
    case Kind::Display:
      return 0;
    case Kind::Sockets:
      // The browser's fetch reports back between frames: look again soon.
      return 4;
    case Kind::Events:
      break;
  }
  const double elapsed = page.clock.SinceTick();
  return std::max(2, static_cast<int>(std::lround((next.seconds - elapsed) * 1000.0)));
}

// The page's query (window.location.search), which may ask for a riddle (?tebakan=3-17).
EM_JS(int, dorimba_page_query, (char* buffer, int size), {
  var query = (window.location && window.location.search) || "";
  stringToUTF8(query, buffer, size);
  return lengthBytesUTF8(query);
});

std::string PageQuery() {
  char buffer[512];
  const int length = dorimba_page_query(buffer, static_cast<int>(sizeof buffer));
  // A query longer than any link the game makes asks for nothing it knows.
  if (length <= 0 || length >= static_cast<int>(sizeof buffer)) return {};
  return std::string(buffer, static_cast<std::size_t>(length));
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

  if (std::string query = PageQuery(); !query.empty()) options.link = std::move(query);

  gPage = new Page();
  gPage->app = std::make_unique<App>(options);
  std::string error;
  if (!gPage->app->Initialise(&error)) return Fail(error);
  // A player's page opens links in a new tab.
  platform::LinkOpener::SetMode(platform::LinkOpener::Mode::Launch);
  // The title's install button follows the browser's offer.
  platform::SetInstallation(platform::web::MakePageInstallOffer());
  // Moving progress: the browser's clipboard, downloads, file picker and storage answer.
  platform::SetTransfer(platform::web::MakePageTransfer());

  platform::Engine& engine = gPage->app->Engine();
  platform::sdl::WindowOptions window;
  window.title = "Dorimba";
  window.muteKey = StringManager::AudioPrefs;
  window.startingUp = [&engine] { return engine.ActiveSceneName() != kGameSceneName; };
  gPage->backend = std::make_unique<platform::web::PageBackend>(engine, std::move(window));
  if (!gPage->backend->Open(&error)) return Fail(error);
  engine.LoadSceneImmediately(0);
  gPage->automation = std::make_unique<AutomationDriver>(engine);
  dorimba_start_loop();
  // The page lives on after main: its frames come from the loop above.
  emscripten_exit_with_live_runtime();
  return 0;
}

extern "C" {

// One frame of the page's loop; the milliseconds until the next one, or -1 once the game ended.
EMSCRIPTEN_KEEPALIVE int dorimba_frame() {
  if (gPage == nullptr || gPage->ended) return -1;
  Page& page = *gPage;
  platform::Engine& engine = page.app->Engine();
  if (!platform::RunBackendFrame(engine, *page.backend, page.clock.Tick())) {
    page.ended = true;
    page.backend->Shutdown();
    platform::web::TellPage("ended", "");
    return -1;
  }
  if (!page.riddleShown && ShowsRiddle(engine)) {
    // For the load benchmark: the moment the first riddle reached the screen.
    page.riddleShown = true;
    platform::web::TellPage("firstRiddle", std::to_string(engine.FrameCount()));
  }
  return NextFrameMilliseconds(page);
}

// `window.dorimba.automation(line)`: one command line of the automation driver, its answer.
EMSCRIPTEN_KEEPALIVE const char* dorimba_automation(const char* line) {
  static std::string answer;
  if (gPage == nullptr || !gPage->automation) {
    answer = R"({"ok":false,"error":"the game has not started"})";
  } else {
    answer = gPage->automation->Handle(line != nullptr ? line : "");
    dorimba_wake_loop();  // what the command pressed or typed is drawn at once
  }
  return answer.c_str();
}

}  // extern "C"
