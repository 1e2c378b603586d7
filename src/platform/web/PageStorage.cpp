// The JavaScript inside EM_JS and EM_ASM is not C++ and the formatter breaks it (it splits ===
// into == =), so this file keeps its own layout.
// clang-format off
#include "platform/web/PageStorage.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <string>

#include "platform/Log.h"
#include "platform/SettingsStore.h"
#include "platform/web/PageBackend.h"

extern "C" void dorimba_page_storage_synced(int generation, const char* error);

namespace platform::web::PageStorage {
namespace {

// A copy that has not reported back by then counts as failed: a storage that refuses a write
// may never call back at all.
constexpr double kWatchdogMilliseconds = 8000.0;
// A failed copy is tried again after this pause, doubled up to the longest.
constexpr double kFirstRetryMilliseconds = 500.0;
constexpr double kLongestRetryMilliseconds = 30000.0;

struct SyncState {
  bool running{false};
  bool again{false};
  // Each copy has its number; a report of an older one (after its watchdog) is ignored.
  int generation{0};
  int completed{0};
  int failed{0};
  bool failing{false};
  bool retryPlanned{false};
  // Another tab took the save folder over: this one writes nothing more.
  bool given{false};
  double retryPause{kFirstRetryMilliseconds};
};

SyncState& State() {
  static SyncState state;
  return state;
}

void StartSync() {
  SyncState& state = State();
  state.running = true;
  const int generation = ++state.generation;
  // FS.syncfs(false) writes what changed in the memory file system to IndexedDB. A connection
  // that failed before, or was closed by the browser (site data cleared, storage evicted), is
  // dropped first, so this copy opens the database anew and writes every file it lacks.
  EM_ASM(
      {
        var generation = $0;
        var report = function(error) {
          var text = error ? String(error && (error.message || error.name || error)) : "";
          var length = lengthBytesUTF8(text) + 1;
          var pointer = _malloc(length);
          stringToUTF8(text, pointer, length);
          _dorimba_page_storage_synced(generation, pointer);
          _free(pointer);
        };
        Module['dorimbaSyncGeneration'] = generation;
        try {
          FS.syncfs(false, report);
        } catch (error) {
          report(error || "syncfs threw");
        }
      },
      generation);
  emscripten_set_timeout(
      [](void* data) {
        const int generation = static_cast<int>(reinterpret_cast<intptr_t>(data));
        SyncState& now = State();
        if (!now.running || now.generation != generation) return;
        dorimba_page_storage_synced(generation, "no answer from the browser storage");
      },
      kWatchdogMilliseconds, reinterpret_cast<void*>(static_cast<intptr_t>(generation)));
}

void CommitAndSync() {
  // Between frames, so the store commits now; its listener asks for the copy.
  Settings().Flush();
  RequestSync();
}

EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  if (event->hidden) CommitAndSync();
  return EM_FALSE;
}

}  // namespace

void PlanRetry() {
  SyncState& state = State();
  if (state.retryPlanned) return;
  state.retryPlanned = true;
  emscripten_set_timeout(
      [](void*) {
        State().retryPlanned = false;
        RequestSync();
      },
      state.retryPause, nullptr);
  state.retryPause = std::min(state.retryPause * 2.0, kLongestRetryMilliseconds);
}

void RequestSync() {
  SyncState& state = State();
  if (state.given) return;
  if (state.running) {
    state.again = true;
    return;
  }
  StartSync();
}

void InstallPageHooks() {
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, &OnVisibilityChange);
  EM_ASM({
    window.addEventListener('pagehide', function() { _dorimba_page_hidden(); });
  });
}

int CompletedSyncs() { return State().completed; }
int FailedSyncs() { return State().failed; }

}  // namespace platform::web::PageStorage

extern "C" {

EMSCRIPTEN_KEEPALIVE void dorimba_page_storage_synced(int generation, const char* error) {
  using platform::web::PageStorage::RequestSync;
  auto& state = platform::web::PageStorage::State();
  if (!state.running || generation != state.generation) return;
  state.running = false;
  if (error != nullptr && *error != '\0') {
    ++state.failed;
    // The connection may be the cause (closed by the browser, of a version this page does not
    // know): the next copy opens it anew.
    EM_ASM({
      var held = IDBFS.dbs['/save'];
      delete IDBFS.dbs['/save'];
      try { if (held) held.close(); } catch (ignored) {}
    });
    // As with a full disk: the progress stays in memory, is said on screen until a copy works,
    // and the copy is tried again after a growing pause.
    if (!state.failing) {
      platform::Log::Error(std::string("saves: the browser storage could not be written (") + error +
                           "); play goes on and saving is tried again");
      platform::web::TellPage("saveFailed", error);
      state.failing = true;
    }
    platform::web::PageStorage::PlanRetry();
  } else {
    ++state.completed;
    state.retryPause = platform::web::PageStorage::kFirstRetryMilliseconds;
    if (state.failing) {
      platform::Log::Debug("saves: the browser storage is written again");
      platform::web::TellPage("saveOk", "");
    }
    state.failing = false;
  }
  // For the page's own checks: copies made and failed so far.
  EM_ASM({
    Module['dorimbaSaves'] = {};
    Module['dorimbaSaves'].completed = $0;
    Module['dorimbaSaves'].failed = $1;
  }, state.completed, state.failed);
  if (state.again) {
    state.again = false;
    RequestSync();
  }
}

// A write the browser aborted (a full storage reports so, without an error of the request):
// the running copy has failed.
EMSCRIPTEN_KEEPALIVE void dorimba_page_storage_aborted(const char* error) {
  auto& state = platform::web::PageStorage::State();
  if (!state.running) return;
  dorimba_page_storage_synced(state.generation, error != nullptr && *error != '\0' ? error : "the write was aborted");
}

EMSCRIPTEN_KEEPALIVE void dorimba_page_hidden() { platform::web::PageStorage::CommitAndSync(); }

// The page's script lost the save folder's lock to another tab, which plays from now on: this
// tab's copies would overwrite what that one saves.
EMSCRIPTEN_KEEPALIVE void dorimba_page_lock_lost() {
  auto& state = platform::web::PageStorage::State();
  if (state.given) return;
  state.given = true;
  state.again = false;
  platform::Log::Error("saves: the game was opened in another tab, which saves from now on; this tab saves nothing more");
  platform::web::TellPage("elsewhere", "");
}

}  // extern "C"
