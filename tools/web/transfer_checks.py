"""Moving progress between browsers and the desktop, for smoke.py:

1. on the first browser profile (which has solved a riddle), "Pindahkan progres" shows the
   code and saves the file as a download named dorimba-progres-YYYYMMDD.json;
2. on a second, fresh profile the code is typed into the import field: the preview matches the
   first profile's progress and nothing changes before "Ganti"; after it the progress is the
   first profile's, "Kembalikan" brings the fresh one back, and the downloaded file picked in
   the browser's file picker imports the same and survives a reload;
3. the desktop game (automation) takes the page's code, and the page takes the desktop's."""

import json
import os
import re
import subprocess

import cdp
from harness import automation, check, state, wait_state, wait_until
from play import wait_for_riddle, wait_saved


def _tap(browser, ident):
    automation(browser, {"cmd": "tap", "id": ident})


def _visible(browser, ident):
    return any(o["id"] == ident and o["visible"] for o in automation(browser, {"cmd": "tree"})["objects"])


def _open_transfer(browser):
    if state(browser).get("screen") != "SCENE_TITLE":
        _tap(browser, "button/ButtonBackToStageMenu")
        wait_state(browser, lambda s: s["screen"] == "SCENE_TITLE", "the title screen")
    _tap(browser, "OpenSettings")
    wait_until(lambda: _visible(browser, "OpenTransfer"), "the settings popup")
    storage = state(browser)["progress"]["storage"]
    check(storage in ("lasting", "unknown", "mayBeCleared"), "storage state %r" % storage)
    if storage == "mayBeCleared":
        tree = browser.automation({"cmd": "tree"})
        warning = [o.get("text", "") for o in tree["objects"] if o["id"] == "settings/storageWarning"]
        check(warning and "Pindahkan progres" in warning[0],
              "the browser refused lasting storage but the settings say %r" % warning)
    _tap(browser, "OpenTransfer")
    return wait_state(browser, lambda s: s["progress"]["open"] and s["progress"]["code"], "the transfer popup")


def _solved(browser):
    return automation(browser, {"cmd": "get", "key": "PuzzleFinished"})["value"]


def _preview(browser, what):
    return wait_state(browser, lambda s: s["progress"]["preview"], what)["progress"]


def _current(browser, summary, what):
    return wait_state(browser, lambda s: s["progress"]["current"] == summary, what)


class Desktop:
    """The desktop game under automation, one command line at a time."""

    def __init__(self, binary, save_dir):
        self.process = subprocess.Popen([binary, "--automation", "--save-dir", save_dir], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)

    def __call__(self, command):
        self.process.stdin.write(json.dumps(command) + "\n")
        self.process.stdin.flush()
        return json.loads(self.process.stdout.readline())

    def close(self):
        try:
            self({"cmd": "quit"})
        except (BrokenPipeError, ValueError):
            pass
        self.process.wait(30)


def _desktop_transfer(desktop):
    desktop({"cmd": "frames", "n": 240})
    for ident in ("button/ButtonBackToStageMenu", "OpenSettings", "OpenTransfer"):
        answer = desktop({"cmd": "tap", "id": ident})
        check(answer.get("ok"), "desktop: could not tap %s: %s" % (ident, answer))
        desktop({"cmd": "frames", "n": 30})
    return desktop({"cmd": "state"})


def run(first, page, desktop_binary, workdir):
    """`first` is the smoke test's browser, after its solve. Returns a line for the log."""
    shown = _open_transfer(first)
    code, summary = shown["progress"]["code"], shown["progress"]["current"]
    solved = _solved(first)
    check(solved >= 1, "the first profile has no solve to carry")
    check(re.fullmatch(r"[0-9A-HJKMNP-TV-Z]+", code) is not None, "the code %r uses other symbols" % code)
    _tap(first, "ExportProgressFile")
    download = wait_until(lambda: first.evaluate("window.dorimbaLastDownload"), "the progress file's download")
    check(re.fullmatch(r"dorimba-progres-\d{8}\.json", download["name"]) is not None,
          "the download is named %r" % download["name"])
    check(json.loads(download["text"])["format"] == "dorimba-progres", "the download is no progress file")
    file_path = os.path.join(workdir, download["name"])
    with open(file_path, "w", encoding="utf-8") as file:
        file.write(download["text"])

    second = cdp.Browser()
    desktop = None
    try:
        second.navigate(page)
        wait_for_riddle(second)
        check(_solved(second) == 0, "the second profile is not fresh")
        fresh = _open_transfer(second)["progress"]["current"]
        check(fresh != summary, "both profiles show %r: nothing to carry" % summary)
        automation(second, {"cmd": "text", "id": "transfer/input", "text": code})
        preview = _preview(second, "the preview of the code")
        check(preview["preview"] == summary, "the preview says %r, the first profile %r"
                    % (preview["preview"], summary))
        check(_solved(second) == 0, "the code changed the progress before Ganti")
        _tap(second, "ReplaceProgress")
        _current(second, summary, "the imported progress")
        check(_solved(second) == solved, "the solve count did not come along")
        _tap(second, "UndoProgressImport")
        wait_state(second, lambda s: s["progress"]["current"] == fresh and not s["progress"]["backup"],
                   "Kembalikan to bring back the fresh progress")

        # The downloaded file through the browser's own file picker, reached with a real touch.
        second.call("Page.setInterceptFileChooserDialog", enabled=True)
        second.call("DOM.enable")
        tree = automation(second, {"cmd": "tree"})
        rect = [o["rect"] for o in tree["objects"] if o["id"] == "PickProgressFile" and o["visible"]]
        check(rect, "no visible PickProgressFile button on the page")
        x, y, w, h = second.evaluate("window.dorimba.pageRect(%s)" % json.dumps(rect[0]))
        second.events.clear()
        second.touch(x + w / 2, y + h / 2)
        def opened():
            second.pump(0.1)
            return next((e for e in second.events if e.get("method") == "Page.fileChooserOpened"), None)
        chooser = wait_until(opened, "the file picker to open", interval=0)
        second.call("DOM.setFileInputFiles", files=[file_path], backendNodeId=chooser["params"]["backendNodeId"])
        picked = _preview(second, "the preview of the picked file")
        check(picked["preview"] == summary, "the file's preview says %r" % picked["preview"])
        _tap(second, "ReplaceProgress")
        _current(second, summary, "the file's progress")
        # The copy to IndexedDB runs in the background after the commit: the reload waits for it.
        wait_saved(second)
        second.reload()
        wait_for_riddle(second)
        kept = _solved(second)
        check(kept == solved, "the imported progress did not survive a reload (PuzzleFinished %d, not %d)"
                    % (kept, solved))

        # Page to desktop, then desktop to page.
        desktop = Desktop(desktop_binary, os.path.join(workdir, "desktop-save"))
        desktop_state = _desktop_transfer(desktop)
        check(desktop_state["progress"]["open"], "desktop: the transfer popup did not open")
        desktop({"cmd": "text", "id": "transfer/input", "text": code})
        desktop({"cmd": "frames", "n": 2})
        check(desktop({"cmd": "state"})["progress"]["preview"] == summary, "desktop: the preview differs")
        desktop({"cmd": "tap", "id": "ReplaceProgress"})
        desktop({"cmd": "frames", "n": 2})
        after = desktop({"cmd": "state"})["progress"]
        check(after["current"] == summary, "desktop: the page's code gave %r" % after["current"])
        check(desktop({"cmd": "get", "key": "PuzzleFinished"})["value"] == solved,
              "desktop: the solve count did not come along")
        desktop({"cmd": "set", "key": "save_point", "value": 4321})
        desktop({"cmd": "tap", "id": "CloseTransfer"})
        desktop({"cmd": "frames", "n": 2})
        desktop({"cmd": "tap", "id": "OpenTransfer"})
        desktop({"cmd": "frames", "n": 2})
        desktop_progress = desktop({"cmd": "state"})["progress"]
        _open_transfer(second)
        automation(second, {"cmd": "text", "id": "transfer/input", "text": desktop_progress["code"]})
        back = _preview(second, "the preview of the desktop's code")
        check(back["preview"] == desktop_progress["current"] and "4.321" in desktop_progress["current"],
              "the page previews %r of the desktop's %r" % (back["preview"], desktop_progress["current"]))
    finally:
        if desktop is not None:
            desktop.close()
        second.close()
    return "the code and the file carried %r to a fresh profile and to the desktop, and back" % summary
