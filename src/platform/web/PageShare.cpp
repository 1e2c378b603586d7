// The JavaScript inside EM_JS and EM_ASM is not C++ and the formatter breaks it (it splits ===
// into == =), so this file keeps its own layout.
// clang-format off
#include "platform/web/PageShare.h"

#include <emscripten/emscripten.h>

#include <string>

#include "platform/Log.h"
#include "platform/Share.h"

namespace platform::web {
namespace {

// The page's half. Browsers open their share sheet only inside the event of a tap (transient
// activation), and the game sees a tap only in its next frame: so the game tells the page
// beforehand which text the share button on screen would share and where it stands
// (dorimba_share_arm), and the page's own listener of that tap opens the sheet. When the game's
// frame then presses the button, dorimba_share_take says whether the sheet already took it;
// if not (no Web Share API, or it refused), the text goes to the clipboard and into a box.
EM_JS(void, dorimba_share_install, (), {
  if (window.dorimbaShare) return;
  var share = {target: null, taken: null};
  window.dorimbaShare = share;
  function inside(point, rect) {
    return point.clientX >= rect[0] && point.clientX <= rect[0] + rect[2] && point.clientY >= rect[1] &&
           point.clientY <= rect[1] + rect[3];
  }
  function onTap(event) {
    var target = share.target;
    // Taps on the page's own share box are not the game's.
    if (event.target && event.target.closest && event.target.closest('#dorimba-share')) return;
    if (!target || !window.dorimba || typeof window.dorimba.pageRect !== 'function') return;
    var point = event;
    if (!inside(point, window.dorimba.pageRect(target.rect))) return;
    var now = performance.now();
    share.taken = {text: target.text, at: now, how: 'none'};
    if (typeof navigator.share !== 'function') return;
    try {
      var taken = share.taken;
      taken.how = 'sheet';
      navigator.share({text: target.text}).catch(function (error) {
        // Closed by the player (AbortError) is a choice; anything else falls back next time.
        if (!error || error.name !== 'AbortError') taken.how = 'refused';
      });
    } catch (error) {
      share.taken.how = 'refused';
    }
  }
  // pointerup alone: one per tap whatever points (a touch would also raise touchend), and the
  // browser counts it (or the pointerdown before it) as the player's activation.
  window.addEventListener('pointerup', onTap, true);
});

EM_JS(void, dorimba_share_arm, (int armed, const char* text, float x, float y, float width, float height), {
  if (!window.dorimbaShare) return;
  window.dorimbaShare.target = armed ? {text: UTF8ToString(text), rect: [x, y, width, height]} : null;
});

// 1: the sheet took this text in the tap that pressed the button; 0: not.
EM_JS(int, dorimba_share_take, (const char* text), {
  var share = window.dorimbaShare;
  if (!share || !share.taken) return 0;
  var taken = share.taken;
  share.taken = null;
  return taken.how === 'sheet' && taken.text === UTF8ToString(text) && performance.now() - taken.at < 5000 ? 1 : 0;
});

// Copies the text (the asynchronous clipboard where the page may use it, else the old copy
// command) and shows it in a box, selected, for copying by hand. 1 when a copy was started.
EM_JS(int, dorimba_share_copy, (const char* textPointer), {
  var text = UTF8ToString(textPointer);
  var box = document.getElementById('dorimba-share');
  if (!box) {
    box = document.createElement('div');
    box.id = 'dorimba-share';
    box.setAttribute('role', 'dialog');
    box.style.cssText = 'position:fixed;left:50%;top:12px;transform:translateX(-50%);width:min(92vw,520px);' +
                        'background:#FFF7E6;border:3px solid #5B3A29;border-radius:16px;padding:10px;z-index:10;' +
                        'box-shadow:0 4px 16px rgba(0,0,0,.3);font:16px sans-serif;color:#2A211C';
    var area = document.createElement('textarea');
    area.id = 'dorimba-share-text';
    area.readOnly = true;
    area.rows = 6;
    area.style.cssText = 'width:100%;box-sizing:border-box;font:15px sans-serif;border:1px solid #EBD3A3;border-radius:8px';
    var close = document.createElement('button');
    close.id = 'dorimba-share-close';
    close.textContent = 'Tutup';
    close.style.cssText = 'margin-top:8px;font:bold 16px sans-serif;padding:6px 18px;border-radius:10px;' +
                          'border:2px solid #5B3A29;background:#FF9333;color:#fff';
    close.addEventListener('click', function () {
      box.style.display = 'none';
      area.blur();
    });
    // Tapped, the whole text is selected for copying by hand.
    area.addEventListener('focus', function () { area.select(); });
    var note = document.createElement('span');
    note.textContent = ' Disalin. Pilih teksnya untuk menyalin sendiri.';
    box.appendChild(area);
    box.appendChild(close);
    box.appendChild(note);
    document.body.appendChild(box);
  }
  var area = document.getElementById('dorimba-share-text');
  area.value = text;
  box.style.display = 'block';
  var started = 0;
  try {
    if (navigator.clipboard && typeof navigator.clipboard.writeText === 'function') {
      navigator.clipboard.writeText(text).catch(function () {
        try { document.execCommand('copy'); } catch (error) {}
      });
      started = 1;
    } else if (document.execCommand('copy')) {
      started = 1;
    }
  } catch (error) {
  }
  return started;
});

Share::Outcome Offer(const std::string& text) {
  if (dorimba_share_take(text.c_str()) == 1) return Share::Outcome::Sheet;
  // The box shows the text whatever the clipboard does, so it can always be copied by hand.
  if (dorimba_share_copy(text.c_str()) == 1) return Share::Outcome::Copied;
  Log::Debug("share: the page has no clipboard; the text waits in its box");
  return Share::Outcome::Copied;
}

}  // namespace

void InstallPageShare() {
  dorimba_share_install();
  Share::SetHandler(Offer);
  Share::SetArmHandler([](bool armed, const std::string& text, float x, float y, float width, float height) {
    dorimba_share_arm(armed ? 1 : 0, text.c_str(), x, y, width, height);
  });
}

void RemovePageShare() {
  Share::SetHandler({});
  Share::SetArmHandler({});
}

}  // namespace platform::web
