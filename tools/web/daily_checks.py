"""The daily riddle and sharing, the web smoke test's part for them:

1. "Tanya teman", tapped with a real touch in a browser without a share sheet, shares the riddle
   as text (its question, its boxes with the given letter, its link, never its answer): the text
   is on its way to the clipboard, shown in the page's box for selecting, and "Disalin" shows;
2. in a browser with a share sheet (navigator.share), the sheet is opened inside the tap's own
   event (the browser's transient activation is still active) with the same text, and no box;
3. the link, opened in a new browser (a friend with a fresh profile), goes straight to that riddle;
4. "Tebakan Harian" from the title plays the day's riddle (the date set by the clock command):
   solved with touches it pays the daily reward once and starts the streak, and "Bagikan" shares
   the result with the day's number and its link, which opens that riddle for the friend."""

import json
import re

import cdp
from harness import Failure, automation, check, wait_state, wait_until
from play import type_answer, wait_for_riddle

DATE = "2027-01-05"


def tree_rect(browser, object_id):
    for item in automation(browser, {"cmd": "tree"})["objects"]:
        if item["id"] == object_id:
            check(item["visible"] and not item.get("covered"), "%s is not on screen: %s" % (object_id, item))
            return item["rect"]
    raise Failure("no object %s on the page" % object_id)


def tap(browser, object_id):
    """A real touch at the centre of the object's place on the page."""
    x, y, w, h = browser.evaluate("window.dorimba.pageRect(%s)" % json.dumps(tree_rect(browser, object_id)))
    browser.touch(x + w / 2, y + h / 2)


def shared_after_tap(browser, object_id, before):
    tap(browser, object_id)
    return wait_state(browser, lambda s: s.get("lastShared") and s["lastShared"] != before,
                      "a share after tapping %s" % object_id)["lastShared"]


def query_of(text):
    found = re.search(r"https?://\S*(\?(?:tebakan|harian)=[0-9-]+)", text)
    check(found, "the shared text carries no riddle link: %r" % text)
    return found.group(1)


def check_riddle_text(text, puzzle):
    check(puzzle["question"] in text, "the shared text lacks the question %r: %r" % (puzzle["question"], text))
    boxes = re.findall(r"^[A-Z_](?: {1,3}[A-Z_])*$", text, re.M)
    check(boxes, "the shared text has no boxes: %r" % text)
    letters = [c for c in boxes[0] if c != " "]
    check(len(letters) == len(puzzle["answer"]), "the boxes %r do not fit the answer's length" % boxes[0])
    shown = [c for c in letters if c != "_"]
    check(len(shown) == 1, "the boxes %r show %d letters, not the given one" % (boxes[0], len(shown)))
    if puzzle["answer"] not in puzzle["question"].upper().replace(" ", ""):
        check(puzzle["answer"] not in text.upper().replace(" ", ""), "the shared text gives the answer away: %r" % text)


def skip_guide(browser):
    """A first start opens its guide over the question; a player who knows the game skips it."""
    guide = [o for o in automation(browser, {"cmd": "tree"})["objects"] if o["id"] == "guide/Skip"]
    if guide and guide[0]["visible"]:
        tap(browser, "guide/Skip")
        wait_until(lambda: not [o for o in automation(browser, {"cmd": "tree"})["objects"]
                                if o["id"] == "guide/Skip" and o["visible"]], "the guide to close")


def open_as_friend(page, query):
    """A new browser with a fresh profile opens the link; returns its first state."""
    friend = cdp.Browser()
    try:
        friend.navigate(page + query)
        return wait_for_riddle(friend)
    finally:
        friend.close()


def run(page):
    browser = cdp.Browser()
    try:
        browser.navigate(page)
        state = wait_for_riddle(browser)
        skip_guide(browser)
        answer = automation(browser, {"cmd": "clock", "date": DATE})
        check(answer["date"] == DATE, "the clock command set %s" % answer)
        has_sheet = browser.evaluate("typeof navigator.share === 'function'")

        # 1. No share sheet here (or it is taken away): clipboard, box and "Disalin".
        browser.evaluate("navigator.share = undefined; true")
        puzzle = state["puzzle"]
        text = shared_after_tap(browser, "button/AskFriend", "")
        check_riddle_text(text, puzzle)
        box = wait_until(lambda: browser.evaluate(
            "(function(){var b=document.getElementById('dorimba-share');"
            "return b && b.style.display !== 'none' ? document.getElementById('dorimba-share-text').value : null;})()"),
            "the box with the shared text")
        check(box == text, "the page's box shows %r, not the shared text" % box)
        notice = [o for o in browser.automation({"cmd": "tree"})["objects"] if o["id"] == "_shareNotice/label"]
        check(notice and notice[0]["visible"] and notice[0]["text"] == "Disalin",
                    "no \"Disalin\" after the copy: %s" % notice)
        browser.evaluate("document.getElementById('dorimba-share-close').click(); true")

        # 2. A share sheet: opened in the tap's own event, with the same text, and no box.
        browser.evaluate("window.dorimbaSheet = null; navigator.share = function (data) {"
                         " window.dorimbaSheet = {text: data.text, active: !!(navigator.userActivation &&"
                         " navigator.userActivation.isActive)}; return Promise.resolve(); }; true")
        tap(browser, "button/AskFriend")
        sheet = wait_until(lambda: browser.evaluate("window.dorimbaSheet"), "the share sheet to open")
        check(sheet["text"] == text, "the sheet was given %r instead of %r" % (sheet["text"], text))
        check(sheet["active"], "the sheet was opened outside the tap's event (no transient activation)")
        # The page notes the tap's share until the game's frame presses the button and asks.
        wait_until(lambda: browser.evaluate("window.dorimbaShare && window.dorimbaShare.taken === null"),
                   "the game to take the tap's share")
        check(browser.evaluate("document.getElementById('dorimba-share').style.display") == "none",
                    "the box showed although the share sheet took the text")

        # 3. The link opens that riddle for a friend.
        query = query_of(text)
        friend = open_as_friend(page, query)
        check(friend["mode"] == "LINKED" and friend["puzzle"]["question"] == puzzle["question"],
                    "the link %s opened %s %r instead" % (query, friend["mode"], friend["puzzle"]["question"]))

        # 4. Today's riddle from the title, solved with touches, paid once; its result shared.
        tap(browser, "button/ButtonBackToStageMenu")
        wait_state(browser, lambda s: s["screen"] == "SCENE_TITLE", "the title screen")
        before = browser.automation({"cmd": "state"})
        check(not before["daily"]["done"], "today's riddle is done on a fresh profile: %s" % before["daily"])
        tap(browser, "PlayDaily")
        daily = wait_state(browser, lambda s: s["mode"] == "DAILY" and s["screen"] == "SCENE_INGAME", "the daily riddle")
        check(daily["puzzle"]["index"] == before["daily"]["puzzle"],
                    "the daily riddle is %s, the title named %s" % (daily["puzzle"]["index"], before["daily"]["puzzle"]))
        solved = type_answer(browser, daily)
        check(solved["daily"]["done"] and solved["daily"]["streak"] == 1,
                    "after the solve the daily record is %s" % solved["daily"])
        check(solved["point"] == before["point"] + 25,
                    "the daily reward paid %d coins" % (solved["point"] - before["point"]))
        browser.evaluate("navigator.share = undefined; true")
        result = shared_after_tap(browser, "button/ShareResult", text)
        number = before["daily"]["number"]
        check(("#%d" % number) in result and ("?harian=%d" % number) in result,
                    "the result does not name day %d and its link: %r" % (number, result))
        check(daily["puzzle"]["answer"] not in result.upper().replace(" ", ""), "the result gives the answer away")
        friend = open_as_friend(page, query_of(result))
        check(friend["puzzle"]["index"] == daily["puzzle"]["index"],
                    "the daily link opened riddle %s, not %s" % (friend["puzzle"]["index"], daily["puzzle"]["index"]))
        return ("shared %s (copied and boxed without a share sheet, the sheet opened inside the tap with one), the daily"
                " riddle %d solved, paid and shared; Chromium's own share sheet here: %s"
                % (query, number, "yes" if has_sheet else "none"))
    except Exception:
        lines = browser.console_lines()
        if lines:
            print("web smoke: the sharing page's last console lines:\n  " + "\n  ".join(lines[-25:]))
        raise
    finally:
        browser.close()
