#include "platform/web/PageBackend.h"

#include <emscripten/emscripten.h>

#include <string>

#include "platform/Log.h"
#include "platform/Presentation.h"
#include "platform/SettingsStore.h"
#include "platform/sdl/SdlText.h"
#include "platform/web/PageShare.h"
#include "platform/web/PageStorage.h"

namespace platform::web {
namespace {

sdl::WindowOptions ForThePage(sdl::WindowOptions options) {
  // The software renderer draws a high-density canvas into its top-left quarter only.
  options.accelerated = true;
  options.paceToDisplay = false;
  // Some 20 MB of raw pixels: too much to copy to IndexedDB and read back at every start.
  options.pictureCache = false;
  // A full-screen background on a phone is some 2 million pixels, 0.1-0.2 s of the main thread
  // each before the first riddle shows; at under a third of them its soft shapes look the same.
  options.largePicturePixels = 600'000;
  return options;
}

// The browser's "prefers-reduced-motion", read once: the game asks for it every frame while the
// settings popup is open, and a media query per frame is wasted work. A browser without
// matchMedia, or one that knows neither answer, says nothing.
SystemMotionPreference ReadBrowserMotion() {
  const int answer = EM_ASM_INT({
    if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return 0;
    try {
      if (window.matchMedia('(prefers-reduced-motion: reduce)').matches) return 2;
      if (window.matchMedia('(prefers-reduced-motion: no-preference)').matches) return 1;
    } catch (error) {
    }
    return 0;
  });
  switch (answer) {
    case 2:
      return SystemMotionPreference::Reduce;
    case 1:
      return SystemMotionPreference::NoPreference;
    default:
      Log::Debug("the browser says nothing about reduced motion; motion stays Normal until the player chooses");
      return SystemMotionPreference::Unknown;
  }
}

// The whole fonts beside the page (fonts/), fetched when a text needs a character the preloaded
// cut ones lack; handed over once both are in. A failed fetch leaves the cut fonts in use.
struct FaceFetch {
  sdl::FontCache::Deliver deliver;
  std::string regular;
  std::string bold;
  int waiting{2};
  bool failed{false};
};

void FaceArrived(FaceFetch* fetch) {
  if (--fetch->waiting > 0) return;
  if (!fetch->failed) fetch->deliver(std::move(fetch->regular), std::move(fetch->bold));
  delete fetch;
}

void FetchWholeFaces(sdl::FontCache::Deliver deliver) {
  auto* fetch = new FaceFetch{std::move(deliver)};
  emscripten_async_wget_data(
      "fonts/DejaVuSans.ttf", fetch,
      [](void* arg, void* data, int size) {
        auto* fetch = static_cast<FaceFetch*>(arg);
        fetch->regular.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
        FaceArrived(fetch);
      },
      [](void* arg) {
        auto* fetch = static_cast<FaceFetch*>(arg);
        Log::Debug("fonts: fonts/DejaVuSans.ttf could not be fetched; some characters stay missing");
        fetch->failed = true;
        FaceArrived(fetch);
      });
  emscripten_async_wget_data(
      "fonts/DejaVuSans-Bold.ttf", fetch,
      [](void* arg, void* data, int size) {
        auto* fetch = static_cast<FaceFetch*>(arg);
        fetch->bold.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
        FaceArrived(fetch);
      },
      [](void* arg) {
        auto* fetch = static_cast<FaceFetch*>(arg);
        Log::Debug("fonts: fonts/DejaVuSans-Bold.ttf could not be fetched; some characters stay missing");
        fetch->failed = true;
        FaceArrived(fetch);
      });
}

}  // namespace

PageBackend::PageBackend(Engine& engine, sdl::WindowOptions options) : _window(engine, ForThePage(std::move(options))) {}

bool PageBackend::Open(std::string* error) {
  sdl::FontCache::SetFullFaceSource(&FetchWholeFaces);
  if (!_window.Open(error)) return false;
  // Before the first scene: a first start's motion setting follows the browser.
  InstallSystemMotionQuery([motion = ReadBrowserMotion()] { return motion; });
  Settings().SetCommitListener([] { PageStorage::RequestSync(); });
  PageStorage::InstallPageHooks();
  // After the window's own (the clipboard): the page shares its way.
  InstallPageShare();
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
  InstallSystemMotionQuery(nullptr);
  RemovePageShare();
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
