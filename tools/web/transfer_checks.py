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

TIMEOUT = 60


def _state(browser):
    return browser.automation({"cmd": "state"})


def _tap(browser, ident, smoke):
    answer = browser.automation({"cmd": "tap", "id": ident})
    smoke.check(answer.get("ok"), "could not tap %s: %s" % (ident, answer))


def _wait_state(browser, condition_js, what):
    """Waits until `condition_js` (over `s`, the state) holds; returns the state."""
    return browser.wait_for(
        "(function(){var s=JSON.parse(window.dorimba.automation('{\"cmd\":\"state\"}'));"
        "return (%s) ? s : null;})()" % condition_js, TIMEOUT, what)


def _open_transfer(browser, smoke):
    if _state(browser).get("screen") != "SCENE_TITLE":
        _tap(browser, "button/ButtonBackToStageMenu", smoke)
        _wait_state(browser, "s.screen === 'SCENE_TITLE'", "the title screen")
    _tap(browser, "OpenSettings", smoke)
    browser.wait_for("(function(){var t=JSON.parse(window.dorimba.automation('{\"cmd\":\"tree\"}'));"
                     "return t.objects.some(function(o){return o.id==='OpenTransfer'&&o.visible;});})()",
                     TIMEOUT, "the settings popup")
    storage = _state(browser)["progress"]["storage"]
    smoke.check(storage in ("lasting", "unknown", "mayBeCleared"), "storage state %r" % storage)
    if storage == "mayBeCleared":
        tree = browser.automation({"cmd": "tree"})
        warning = [o.get("text", "") for o in tree["objects"] if o["id"] == "settings/storageWarning"]
        smoke.check(warning and "Pindahkan progres" in warning[0],
                    "the browser refused lasting storage but the settings say %r" % warning)
    _tap(browser, "OpenTransfer", smoke)
    return _wait_state(browser, "s.progress.open && s.progress.code.length > 0", "the transfer popup")


def _solved(browser, smoke):
    answer = browser.automation({"cmd": "get", "key": "PuzzleFinished"})
    smoke.check(answer.get("ok"), "get failed: %s" % answer)
    return answer["value"]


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


def _desktop_transfer(desktop, smoke):
    desktop({"cmd": "frames", "n": 240})
    for ident in ("button/ButtonBackToStageMenu", "OpenSettings", "OpenTransfer"):
        answer = desktop({"cmd": "tap", "id": ident})
        smoke.check(answer.get("ok"), "desktop: could not tap %s: %s" % (ident, answer))
        desktop({"cmd": "frames", "n": 30})
    return desktop({"cmd": "state"})


def run(first, page, smoke, desktop_binary, workdir):
    """`first` is the smoke test's browser, after its solve. Returns a line for the log."""
    state = _open_transfer(first, smoke)
    code, summary = state["progress"]["code"], state["progress"]["current"]
    solved = _solved(first, smoke)
    smoke.check(solved >= 1, "the first profile has no solve to carry")
    smoke.check(re.fullmatch(r"[0-9A-HJKMNP-TV-Z]+", code) is not None, "the code %r uses other symbols" % code)
    _tap(first, "ExportProgressFile", smoke)
    download = first.wait_for("window.dorimbaLastDownload", TIMEOUT, "the progress file's download")
    smoke.check(re.fullmatch(r"dorimba-progres-\d{8}\.json", download["name"]) is not None,
                "the download is named %r" % download["name"])
    smoke.check(json.loads(download["text"])["format"] == "dorimba-progres", "the download is no progress file")
    file_path = os.path.join(workdir, download["name"])
    with open(file_path, "w", encoding="utf-8") as file:
        file.write(download["text"])

    second = cdp.Browser()
    desktop = None
    try:
        second.navigate(page)
        smoke.wait_for_riddle(second)
        smoke.check(_solved(second, smoke) == 0, "the second profile is not fresh")
        fresh = _open_transfer(second, smoke)["progress"]["current"]
        smoke.check(fresh != summary, "both profiles show %r: nothing to carry" % summary)
        answer = second.automation({"cmd": "text", "id": "transfer/input", "text": code})
        smoke.check(answer.get("ok"), "text into the import field failed: %s" % answer)
        preview = _wait_state(second, "s.progress.preview.length > 0", "the preview of the code")["progress"]
        smoke.check(preview["preview"] == summary, "the preview says %r, the first profile %r"
                    % (preview["preview"], summary))
        smoke.check(_solved(second, smoke) == 0, "the code changed the progress before Ganti")
        _tap(second, "ReplaceProgress", smoke)
        _wait_state(second, "s.progress.current === %s" % json.dumps(summary), "the imported progress")
        smoke.check(_solved(second, smoke) == solved, "the solve count did not come along")
        _tap(second, "UndoProgressImport", smoke)
        _wait_state(second, "s.progress.current === %s && !s.progress.backup" % json.dumps(fresh),
                    "Kembalikan to bring back the fresh progress")

        # The downloaded file through the browser's own file picker, reached with a real touch.
        second.call("Page.setInterceptFileChooserDialog", enabled=True)
        second.call("DOM.enable")
        tree = second.automation({"cmd": "tree"})
        rect = [o["rect"] for o in tree["objects"] if o["id"] == "PickProgressFile" and o["visible"]]
        smoke.check(rect, "no visible PickProgressFile button on the page")
        x, y, w, h = second.evaluate("window.dorimba.pageRect(%s)" % json.dumps(rect[0]))
        second.events.clear()
        second.touch(x + w / 2, y + h / 2)
        chooser = None
        for _ in range(40):
            second.pump(0.25)
            chooser = next((e for e in second.events if e.get("method") == "Page.fileChooserOpened"), None)
            if chooser:
                break
        smoke.check(chooser is not None, "the file picker did not open")
        second.call("DOM.setFileInputFiles", files=[file_path], backendNodeId=chooser["params"]["backendNodeId"])
        picked = _wait_state(second, "s.progress.preview.length > 0", "the preview of the picked file")
        smoke.check(picked["progress"]["preview"] == summary, "the file's preview says %r"
                    % picked["progress"]["preview"])
        _tap(second, "ReplaceProgress", smoke)
        _wait_state(second, "s.progress.current === %s" % json.dumps(summary), "the file's progress")
        second.wait_for("window.dorimba && JSON.parse(window.dorimba.automation('{\"cmd\":\"state\"}')).ok",
                        TIMEOUT, "the page to answer")
        # The copy to IndexedDB runs after the commit; a loaded machine may need a moment for it.
        second.pump(2.0)
        second.reload()
        smoke.wait_for_riddle(second)
        kept = _solved(second, smoke)
        smoke.check(kept == solved, "the imported progress did not survive a reload (PuzzleFinished %d, not %d)"
                    % (kept, solved))

        # Page to desktop, then desktop to page.
        desktop = Desktop(desktop_binary, os.path.join(workdir, "desktop-save"))
        desktop_state = _desktop_transfer(desktop, smoke)
        smoke.check(desktop_state["progress"]["open"], "desktop: the transfer popup did not open")
        desktop({"cmd": "text", "id": "transfer/input", "text": code})
        desktop({"cmd": "frames", "n": 2})
        smoke.check(desktop({"cmd": "state"})["progress"]["preview"] == summary, "desktop: the preview differs")
        desktop({"cmd": "tap", "id": "ReplaceProgress"})
        desktop({"cmd": "frames", "n": 2})
        after = desktop({"cmd": "state"})["progress"]
        smoke.check(after["current"] == summary, "desktop: the page's code gave %r" % after["current"])
        smoke.check(desktop({"cmd": "get", "key": "PuzzleFinished"})["value"] == solved,
                    "desktop: the solve count did not come along")
        desktop({"cmd": "set", "key": "save_point", "value": 4321})
        desktop({"cmd": "tap", "id": "CloseTransfer"})
        desktop({"cmd": "frames", "n": 2})
        desktop({"cmd": "tap", "id": "OpenTransfer"})
        desktop({"cmd": "frames", "n": 2})
        desktop_progress = desktop({"cmd": "state"})["progress"]
        _open_transfer(second, smoke)
        second.automation({"cmd": "text", "id": "transfer/input", "text": desktop_progress["code"]})
        back = _wait_state(second, "s.progress.preview.length > 0", "the preview of the desktop's code")
        smoke.check(back["progress"]["preview"] == desktop_progress["current"] and "4.321" in desktop_progress["current"],
                    "the page previews %r of the desktop's %r" % (back["progress"]["preview"],
                                                                 desktop_progress["current"]))
    finally:
        if desktop is not None:
            desktop.close()
        second.close()
    return "the code and the file carried %r to a fresh profile and to the desktop, and back" % summary
