#include "platform/web/PageBackend.h"

#include <emscripten/emscripten.h>

#include "platform/SettingsStore.h"
#include "platform/web/PageStorage.h"

namespace platform::web {
namespace {

sdl::WindowOptions ForThePage(sdl::WindowOptions options) {
  // The software renderer draws a high-density canvas into its top-left quarter only.
  options.accelerated = true;
  options.paceToDisplay = false;
  // Some 20 MB of raw pixels: too much to copy to IndexedDB and read back at every start.
  options.pictureCache = false;
  return options;
}

}  // namespace

PageBackend::PageBackend(Engine& engine, sdl::WindowOptions options) : _window(engine, ForThePage(std::move(options))) {}

bool PageBackend::Open(std::string* error) {
  if (!_window.Open(error)) return false;
  Settings().SetCommitListener([] { PageStorage::RequestSync(); });
  PageStorage::InstallPageHooks();
  return true;
}

bool PageBackend::ProcessEvents() { return _window.ProcessEvents(); }

void PageBackend::Present() {
  _window.Present();
  if (!_shownOnce) {
    _shownOnce = true;
    TellPage("ready", "");
  }
}

void PageBackend::Shutdown() {
  _window.Shutdown();
  Settings().SetCommitListener({});
  PageStorage::RequestSync();
}

void TellPage(const char* what, const std::string& text) {
  EM_ASM(
      {
        var page = Module['dorimbaPage'];
        var what = UTF8ToString($0);
        if (page && typeof page[what] === 'function') page[what](UTF8ToString($1));
      },
      what, text.c_str());
}

}  // namespace platform::web
