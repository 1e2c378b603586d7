// The JavaScript inside EM_JS and EM_ASM is not C++ and the formatter breaks it (it splits ===
// into == =), so this file keeps its own layout.
// clang-format off
#include "platform/web/PageBackend.h"

#include <emscripten/emscripten.h>

#include <string>

#include <cstdio>

#include "platform/Canvas.h"
#include "platform/Log.h"
#include "platform/Presentation.h"
#include "platform/Screen.h"
#include "platform/SettingsStore.h"
#include "platform/TextFieldEditor.h"
#include "platform/sdl/SdlText.h"
#include "platform/web/PageShare.h"
#include "platform/web/PageStorage.h"
#include "platform/web/PageTextField.h"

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
  // The canvas covers the whole viewport, under notches and rounded corners too; the game keeps
  // its canvas inside the part the browser calls safe (CSS env(safe-area-inset-*)).
  options.safeArea = [](int width, int height) {
    const double ratio = EM_ASM_DOUBLE({
      var canvas = Module['canvas'];
      var shown = canvas ? canvas.getBoundingClientRect().width : 0;
      return shown > 0 ? canvas.width / shown : (window.devicePixelRatio || 1);
    });
    auto inset = [ratio](int side) {
      const double css = EM_ASM_DOUBLE(
          {
            var probe = document.getElementById('safe-area');
            if (!probe) return 0;
            var style = getComputedStyle(probe);
            var value = $0 == 0 ? style.paddingTop : $0 == 1 ? style.paddingRight : $0 == 2 ? style.paddingBottom : style.paddingLeft;
            return parseFloat(value) || 0;
          },
          side);
      return static_cast<float>(css * ratio);
    };
    const float top = inset(0);
    const float right = inset(1);
    const float bottom = inset(2);
    const float left = inset(3);
    const float w = static_cast<float>(width) - left - right;
    const float h = static_cast<float>(height) - top - bottom;
    if (w < 1.0f || h < 1.0f) return Rect{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
    return Rect{left, bottom, w, h};
  };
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
  // Text fields are edited in a real text field of the page (the phone's keyboard).
  InstallTextFieldEditor(MakePageTextField());
  // The browser's back (a swipe, the Android back button, history.back()) is the game's back
  // key and keeps the player on the page: an entry of the page's own history takes it, and is
  // put back each time (window.dorimbaBack in page/shell.html counts them).
  EM_ASM({
    if (window.dorimbaBack && typeof window.dorimbaBack.start === 'function') window.dorimbaBack.start();
  });
  // After the window's own (the clipboard): the page shares its way.
  InstallPageShare();
  return true;
}

bool PageBackend::ProcessEvents() {
  const bool running = _window.ProcessEvents();
  const int backs = EM_ASM_INT({ return window.dorimbaBack && typeof window.dorimbaBack.take === 'function' ? window.dorimbaBack.take() : 0; });
  for (int back = 0; back < backs; ++back) _window.PressBackKey();
  // The page's script maps tree rects to the page (window.dorimba.pageRect): it is told where
  // the canvas stands whenever that changes.
  const Rect safe = Screen::SafeArea();
  const float height = canvas::Height();
  if (!(safe == _toldSafeArea) || height != _toldCanvasHeight) {
    _toldSafeArea = safe;
    _toldCanvasHeight = height;
    char view[200];
    std::snprintf(view, sizeof view, "{\"canvasHeight\":%.1f,\"safeArea\":[%.1f,%.1f,%.1f,%.1f]}", height, safe.x, safe.y,
                  safe.width, safe.height);
    TellPage("view", view);
  }
  return running;
}

void PageBackend::Present() {
  _window.Present();
  if (!_shownOnce) {
    _shownOnce = true;
    TellPage("ready", "");
  }
}

void PageBackend::Shutdown() {
  InstallTextFieldEditor(nullptr);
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
