#pragma once

namespace platform::web {

// The page's lasting storage: the save folder lives in memory and is copied to IndexedDB
// (emscripten's IDBFS) after every commit of the settings store and when the page is hidden or
// left, so a reload or a closed tab keeps every solve.
namespace PageStorage {

// The folder the page's script mounts and reads back before the program starts.
inline constexpr const char* kSaveFolder = "/save";

// Copies the save folder to the browser's storage soon; a copy asked for while one runs
// starts when it ends. A failed copy (an error, an abort, or no answer within 8 s) is logged
// in one line, said on the page until a copy works again, and tried again; play goes on.
void RequestSync();
// Commits the store and starts a copy when the page is hidden (visibilitychange) or left
// (pagehide), as the browser may end the page without another frame.
void InstallPageHooks();
// After a failed copy: the next one after a pause that doubles from half a second to 30 s.
void PlanRetry();
// Copies finished and failed so far; for the page's own checks.
int CompletedSyncs();
int FailedSyncs();

}  // namespace PageStorage
}  // namespace platform::web
