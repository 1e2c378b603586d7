"""The page on phones, in the browser smoke test (smoke.py runs these after its own steps):

1. sizes: on three phones (360 x 800, 412 x 915, 390 x 844) the game covers the whole viewport
   (its canvas as tall as the phone), on a tablet (820 x 1180) the whole height, centred; the
   header is at the top edge and the keyboard near the bottom;
2. targets: on the 412 x 915 phone every pressable button is at least 44 CSS px on its smaller
   side, the letter keys at least 40 x 56, measured from the tree's rects through pageRect; a
   tap in the gap between two keys types the nearer one (on every phone);
3. back: the browser's back (history.back(), as a swipe or the Android back button sends it) on
   the puzzle screen opens the exit dialog and keeps the page, again closes it; on the title it
   does what the game's back key does there (back to the riddle), still on the page;
4. leaving: "Ya, keluar" leaves a calm goodbye with "Main lagi", never a frozen page; "Main
   lagi" plays again;
5. riddle form: the fields are filled as a phone keyboard does (Input.insertText into the real
   text field laid over each), the caps hold (60/300/60/300), and the riddle is posted to a form
   host on another loopback port that sends no CORS header: the host gets it once, and the game
   counts it as sent.

Screenshots of the phone sizes, the goodbye and the form are kept for review."""

import http.server
import json
import os
import sys
import threading
import time
import urllib.parse

import cdp
from harness import Failure, check  # noqa: F401 - the checks below reach them as game.check, game.Failure
from play import wait_for_riddle  # noqa: F401

TIMEOUT = 60
PHONES = ((360, 800), (412, 915), (390, 844))
TABLET = (820, 1180)
# 44 CSS px for a button, 40 x 56 for a letter key, on the 412 px wide phone.
SMALLEST_BUTTON = 44.0
SMALLEST_KEY = (40.0, 56.0)
CAPS = {"kirim/Nama": 60, "kirim/Soal": 300, "kirim/Jawaban": 60, "kirim/Alasan": 300}


class FormHost(http.server.ThreadingHTTPServer):
    """A hosted form's response endpoint: takes posts and answers without any CORS header, as
    hosted forms do, so the page's browser hides the answer from the page."""

    def __init__(self):
        super().__init__(("127.0.0.1", 0), FormHandler)
        self.posts = []
        self.thread = threading.Thread(target=self.serve_forever, daemon=True)

    def start(self):
        self.thread.start()
        return self

    def stop(self):
        self.shutdown()
        self.server_close()


class FormHandler(http.server.BaseHTTPRequestHandler):
    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", errors="replace")
        self.server.posts.append({"path": self.path, "type": self.headers.get("Content-Type", ""),
                                  "fields": urllib.parse.parse_qs(body, keep_blank_values=True)})
        reply = b"<html><body>Tanggapan Anda telah direkam.</body></html>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)


def tree(browser, game):
    answer = browser.automation({"cmd": "tree"})
    game.check(answer.get("ok"), "tree failed: %s" % answer)
    return {item["id"]: item for item in answer["objects"]}


def page_rect(browser, rect):
    return browser.evaluate("window.dorimba.pageRect(%s)" % json.dumps(rect))


def centre(browser, item):
    x, y, w, h = page_rect(browser, item["rect"])
    return x + w / 2, y + h / 2


def wait_until(browser, game, predicate, what):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise game.Failure("timed out waiting for " + what)


def screen(browser):
    return browser.automation({"cmd": "state"}).get("screen")


def visible(browser, game, object_id):
    item = tree(browser, game).get(object_id)
    return bool(item and item["visible"])


def tap(browser, game, object_id):
    """A real touch at the centre of a visible object."""
    item = tree(browser, game).get(object_id)
    game.check(item is not None and item["visible"], "%s is not on the screen" % object_id)
    browser.touch(*centre(browser, item))


def check_size(browser, game, width, height):
    """The game covers the viewport: the puzzle screen's rect through pageRect."""
    viewport = browser.evaluate("[innerWidth, innerHeight]")
    game.check(viewport == [width, height], "the viewport is %s, not %dx%d" % (viewport, width, height))
    box = browser.evaluate("(function(){var b=document.getElementById('canvas').getBoundingClientRect();"
                           "return [b.left, b.top, b.width, b.height];})()")
    game.check(abs(box[0]) < 1 and abs(box[1]) < 1 and abs(box[2] - width) < 1 and abs(box[3] - height) < 1,
               "the page's canvas covers %s of the %dx%d viewport" % (box, width, height))
    objects = tree(browser, game)
    x, y, w, h = page_rect(browser, objects["UI_GAME"]["rect"])
    if height / width >= 16 / 9:
        game.check(abs(x) < 2 and abs(y) < 2 and abs(w - width) < 2 and abs(h - height) < 2,
                   "at %dx%d the game covers [%.1f, %.1f, %.1f, %.1f], not the whole viewport" % (width, height, x, y, w, h))
    else:
        game.check(abs(y) < 2 and abs(h - height) < 2 and abs(x + w / 2 - width / 2) < 2,
                   "at %dx%d the game stands at [%.1f, %.1f, %.1f, %.1f], not the full height, centred"
                   % (width, height, x, y, w, h))
    header = page_rect(browser, objects["_contentHeaders"]["rect"])
    game.check(abs(header[1] - y) < 2, "the header stands %.1f px under the game's top" % (header[1] - y))
    keyboard = page_rect(browser, objects["keyboard"]["rect"])
    bottom = y + h - (keyboard[1] + keyboard[3])
    game.check(0 <= bottom < 0.12 * h, "the keyboard ends %.1f px over the game's bottom" % bottom)


def check_targets(browser, game):
    small = []
    for item in tree(browser, game).values():
        if item["kind"] != "button" or not item["visible"] or not item.get("interactable"):
            continue
        x, y, w, h = page_rect(browser, item["rect"])
        if item["id"].startswith("key/") and item["id"] != "key/delete":
            if w < SMALLEST_KEY[0] - 0.05 or h < SMALLEST_KEY[1] - 0.05:
                small.append("%s %.1f x %.1f" % (item["id"], w, h))
        elif min(w, h) < SMALLEST_BUTTON - 0.05:
            small.append("%s %.1f x %.1f" % (item["id"], w, h))
    game.check(not small, "smaller than a finger on the 412 x 915 page: %s" % ", ".join(small))


def entered(browser):
    return browser.automation({"cmd": "state"})["puzzle"]["entered"]


def check_tap_between_keys(browser, game):
    """A tap in the gap between two keys' faces, nearer the first, types the first."""
    objects = tree(browser, game)
    for first, second in (("Q", "W"), ("G", "H")):
        face = page_rect(browser, objects["key/%s/face" % first]["rect"])
        other = page_rect(browser, objects["key/%s/face" % second]["rect"])
        gap_left, gap_right = face[0] + face[2], other[0]
        game.check(gap_right > gap_left, "no gap between the faces of %s and %s" % (first, second))
        x = gap_left + (gap_right - gap_left) * 0.3
        y = face[1] + face[3] / 2
        before = entered(browser)
        browser.touch(x, y)
        after = wait_until(browser, game, lambda: entered(browser) != before and entered(browser),
                           "the tap between %s and %s to type" % (first, second))
        game.check(after.count(first) > before.count(first) and after.count(second) == before.count(second),
                   "a tap in the gap nearer %s typed %r after %r" % (first, after, before))
        browser.touch(*centre(browser, objects["key/delete"]))
        # (Given letters after the typed box may join the entry and leave with it.)
        wait_until(browser, game, lambda: entered(browser).count(first) == before.count(first),
                   "the delete key to take the %s back" % first)


def check_back(browser, game, page):
    """The browser's back on the puzzle screen and on the title."""
    length = browser.evaluate("history.length")
    guide = lambda: browser.automation({"cmd": "state"}).get("guide", {}).get("showing")  # noqa: E731
    if guide():
        # A first start's guide is up: the back key skips it, as its "Sudah tahu" does.
        browser.evaluate("history.back()")
        wait_until(browser, game, lambda: not guide(), "the back gesture to skip the first start's guide")
    browser.evaluate("history.back()")
    wait_until(browser, game, lambda: visible(browser, game, "_ShowExitInGamePopUp"),
               "the back gesture to open the exit dialog")
    game.check(browser.evaluate("location.href") == page, "the back gesture left the page")
    browser.evaluate("history.back()")
    wait_until(browser, game, lambda: not visible(browser, game, "_ShowExitInGamePopUp"),
               "a second back gesture to close the exit dialog")
    tap(browser, game, "button/ButtonBackToStageMenu")
    wait_until(browser, game, lambda: screen(browser) == "SCENE_TITLE", "the title screen")
    browser.evaluate("history.back()")
    wait_until(browser, game, lambda: screen(browser) == "SCENE_INGAME",
               "the back gesture on the title to go back to the riddle")
    game.check(browser.evaluate("location.href") == page and browser.evaluate("history.length") >= length,
               "the back gesture on the title left the page")


def check_leaving(browser, game, review):
    """"Ya, keluar", the goodbye, and "Main lagi"."""
    tap(browser, game, "button/ShowExitDialog")
    wait_until(browser, game, lambda: visible(browser, game, "exit/KeluarGame"), "the exit dialog")
    tap(browser, game, "exit/KeluarGame")
    text = wait_until(browser, game, lambda: browser.evaluate(
        "(function(){var g=document.getElementById('goodbye');"
        "return g && !g.classList.contains('hidden') ? g.textContent : null;})()"), "the goodbye")
    game.check("Main lagi" in text, "the goodbye says %r" % text)
    if review:
        browser.screenshot(os.path.join(review, "web-goodbye.png"))
    button = browser.evaluate("(function(){var b=document.getElementById('play-again').getBoundingClientRect();"
                              "return [b.left + b.width / 2, b.top + b.height / 2, b.width, b.height];})()")
    game.check(min(button[2], button[3]) >= SMALLEST_BUTTON, "\"Main lagi\" is %.0f x %.0f px" % tuple(button[2:]))
    browser.forget_page_marks()
    browser.touch(button[0], button[1])
    game.wait_for_riddle(browser)


def field_text(browser, game, object_id):
    return tree(browser, game)[object_id].get("text", "")


def check_riddle_form(browser, game, host, review):
    """The riddle form filled as a phone keyboard fills it, and sent to a host without CORS."""
    tap(browser, game, "button/ShowSendTebakan")
    wait_until(browser, game, lambda: visible(browser, game, "kirim/Nama"), "the riddle form")
    texts = {"kirim/Nama": "Budi Santoso", "kirim/Soal": "Apa yang " + "naik " * 70 + "tapi tidak pernah turun?",
             "kirim/Jawaban": "Umur", "kirim/Alasan": "Karena umur bertambah terus, tidak berkurang & tak = lagi."}
    for object_id, text in texts.items():
        tap(browser, game, object_id)
        tag = wait_until(browser, game, lambda: browser.evaluate(
            "(function(){var e=window.dorimbaTextField.element();"
            "return e && document.activeElement === e ? e.tagName : null;})()"),
            "a text field of the page over %s" % object_id)
        long_field = CAPS[object_id] == 300
        game.check(tag == ("TEXTAREA" if long_field else "INPUT"), "%s is edited in a %s" % (object_id, tag))
        browser.call("Input.insertText", text=text)
        expected = text[:CAPS[object_id]]
        wait_until(browser, game, lambda: field_text(browser, game, object_id) == expected,
                   "the game's %s to hold the typed text (%d of %d characters)" % (object_id, len(expected), len(text)))
        if object_id == "kirim/Soal" and review:
            browser.screenshot(os.path.join(review, "web-riddle-form.png"))
    # Return on the phone's keyboard ends the last edit; the send button can be pressed then.
    browser.evaluate("window.dorimbaTextField.element() && window.dorimbaTextField.element().blur()")
    wait_until(browser, game, lambda: tree(browser, game)["Button_KirimTebakan"].get("interactable"),
               "the send button once all four fields are filled")
    game.check(browser.evaluate("window.dorimbaTextField.element()") is None, "the page's text field stayed up")
    tap(browser, game, "Button_KirimTebakan")
    wait_until(browser, game, lambda: host.posts, "the riddle to reach the form host")
    time.sleep(0.5)
    game.check(len(host.posts) == 1, "the form host got %d posts" % len(host.posts))
    post = host.posts[0]
    sent = {key: values[0] for key, values in post["fields"].items()}
    game.check(post["path"].endswith("/formResponse"), "posted to %s" % post["path"])
    game.check(sorted(sent.values()) == sorted(text[:CAPS[object_id]] for object_id, text in texts.items()),
               "the form host got %s" % sent)
    # Sent: the thank-you line shows, and the failure line stays hidden.
    wait_until(browser, game, lambda: visible(browser, game, "TerimaKasih/panel"),
               "the game to count the riddle as sent (its thank-you line)")
    game.check(not visible(browser, game, "kirim/gagal"), "the page says the riddle was not sent")
    if visible(browser, game, "kirim/HideKirimTebakan"):
        tap(browser, game, "kirim/HideKirimTebakan")
        wait_until(browser, game, lambda: not visible(browser, game, "kirim/Nama"), "the riddle form to close")


def run(dist_page, server, review=None):
    """`dist_page` is the page's address on `server` (smoke.py's); returns a summary line."""
    game = sys.modules[__name__]
    host = FormHost().start()
    settings = {"community.formUri": "http://127.0.0.1:%d/forms/d/e/smoke/formResponse" % host.server_address[1]}
    server.extra["/phone-config.json"] = (json.dumps(settings).encode(), "application/json")
    try:
        for width, height in PHONES + (TABLET,):
            phone = (width, height) != TABLET
            browser = cdp.Browser(width=width, height=height, scale=2.625 if phone else 2.0, mobile=True)
            try:
                browser.navigate(dist_page + "?config=/phone-config.json")
                game.wait_for_riddle(browser)
                page = browser.evaluate("location.href")  # as opened (with ?automation=1)
                check_size(browser, game, width, height)
                if review:
                    browser.screenshot(os.path.join(review, "web-%dx%d.png" % (width, height)))
                if phone:
                    check_tap_between_keys(browser, game)
                if (width, height) == (412, 915):
                    check_targets(browser, game)
                    check_back(browser, game, page)
                    check_riddle_form(browser, game, host, review)
                    check_leaving(browser, game, review)
            except Exception:
                lines = browser.console_lines()
                if lines:
                    print("web smoke: the %dx%d page's last console lines:\n  %s" % (width, height, "\n  ".join(lines[-25:])))
                raise
            finally:
                browser.close()
        return "%d phone sizes and a tablet" % len(PHONES)
    finally:
        host.stop()
