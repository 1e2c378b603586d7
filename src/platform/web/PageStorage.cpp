/*
 * Copies the in-memory save files to the browser's IndexedDB, one copy at a time. RequestSync
 * starts a copy or, while one runs, notes that another is wanted; the browser later calls
 * dorimba_page_storage_synced, which records the outcome and starts the noted copy. Hiding or
 * leaving the page commits the settings first and then takes the same path.
 */
#include "platform/web/PageStorage.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <string>

#include "platform/Log.h"
#include "platform/SettingsStore.h"

namespace platform::web::PageStorage {
namespace {

struct SyncState {
  bool running{false};
  // One flag, not a count: three requests during a running copy lead to a single further copy.
  bool again{false};
  int completed{0};
  int failed{0};
  bool failureLogged{false};
};

SyncState& State() {
  static SyncState state;
  return state;
}

void StartSync() {
  State().running = true;
  // FS.syncfs(false) writes what changed in the memory file system to IndexedDB.
  EM_ASM({
    FS.syncfs(false, function(error) {
      var text = error ? String(error && (error.message || error.name || error)) : "";
      // The extra byte holds the terminating zero, which lengthBytesUTF8 leaves out.
      var length = lengthBytesUTF8(text) + 1;
      var pointer = _malloc(length);
      stringToUTF8(text, pointer, length);
      _dorimba_page_storage_synced(pointer);
      // Freed as soon as the call returns, so the receiver must not keep the pointer.
      _free(pointer);
    });
  });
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

void RequestSync() {
  SyncState& state = State();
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

EMSCRIPTEN_KEEPALIVE void dorimba_page_storage_synced(const char* error) {
  using platform::web::PageStorage::RequestSync;
  auto& state = platform::web::PageStorage::State();
  // Cleared before the RequestSync below, which would otherwise only set `again` and start
  // nothing.
  state.running = false;
  if (error != nullptr && *error != '\0') {
    ++state.failed;
    // As with a full disk: the progress stays in memory and the next commit tries again.
    if (!state.failureLogged) {
      platform::Log::Error(std::string("saves: the browser storage could not be written (") + error +
                           "); play goes on and the next save tries again");
      // Repeated failures are logged once, until a copy succeeds.
      state.failureLogged = true;
    }
  } else {
    ++state.completed;
    if (state.failureLogged) platform::Log::Debug("saves: the browser storage is written again");
    state.failureLogged = false;
  }
  if (state.again) {
    state.again = false;
    RequestSync();
  }
}

EMSCRIPTEN_KEEPALIVE void dorimba_page_hidden() { platform::web::PageStorage::CommitAndSync(); }

}  // extern "C"
