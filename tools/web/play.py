"""Playing the game in the page, for the browser checks: the first riddle, real touches on the
letter keys, the solve count and the saves reaching the browser's storage."""
import json
import re

from harness import automation, check, state, wait_state, wait_until


def wait_for_riddle(browser):
    """The automation state once the page shows its first riddle."""
    wait_until(lambda: browser.evaluate("window.dorimbaFirstRiddleAt"), "the first riddle on screen")
    found = state(browser)
    check("puzzle" in found, "no puzzle screen after the first riddle: %s" % found)
    return found


def key_centres(browser):
    """The page position (CSS pixels) of each on-screen letter key, from the tree's rects."""
    tree = automation(browser, {"cmd": "tree"})
    centres = {}
    for item in tree["objects"]:
        found = re.fullmatch(r"key/([A-Z])", item["id"])
        if found and item["visible"] and item.get("interactable"):
            x, y, w, h = browser.evaluate("window.dorimba.pageRect(%s)" % json.dumps(item["rect"]))
            centres[found.group(1)] = (x + w / 2, y + h / 2)
    check(len(centres) == 26, "expected 26 letter keys on the screen, found %d" % len(centres))
    return centres


def type_answer(browser, shown):
    """Taps the letters of the boxes not given already, one real touch each, and returns the
    state once the riddle counts as solved (a skip closes the entry too, but solves nothing)."""
    puzzle = shown["puzzle"]
    answer, revealed = puzzle["answer"], puzzle["revealed"]
    centres = key_centres(browser)
    for index, letter in enumerate(answer):
        if index < len(revealed) and revealed[index]:
            continue
        before = state(browser)["puzzle"]["entered"]
        browser.touch(*centres[letter])
        # Frames run in real time: the page takes the touch in its next animation frame.
        wait_state(browser, lambda s: s["puzzle"]["entered"] != before, "the letter %s to be taken" % letter)
    return wait_state(browser, lambda s: s.get("puzzle", {}).get("benar"), "the answer %s to be judged correct" % answer)


def solved_count(browser):
    return automation(browser, {"cmd": "get", "key": "PuzzleFinished"})["value"]


def wait_saved(browser):
    """Until the browser's storage holds the save file as the game last wrote it: the copy to
    IndexedDB runs in the background after the frame that wrote it."""
    wait_until(lambda: browser.evaluate(
        "new Promise(function (done) {"
        " var mtime = FS.stat('/save/settings.db').mtime.getTime();"
        " var open = indexedDB.open('/save');"
        " open.onerror = function () { done(false); };"
        " open.onsuccess = function () {"
        "  var db = open.result, name = db.objectStoreNames[0];"
        "  if (!name) { db.close(); done(false); return; }"
        "  var get = db.transaction(name, 'readonly').objectStore(name).get('/save/settings.db');"
        "  get.onsuccess = function () { var v = get.result; db.close();"
        "   done(!!v && new Date(v.timestamp).getTime() >= mtime); };"
        "  get.onerror = function () { db.close(); done(false); }; }; })", await_promise=True),
        "the saves to reach the browser storage", interval=0.1)
