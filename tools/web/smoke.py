#!/usr/bin/env python3
"""The web page in headless Chromium, as a player on a phone would use it:

1. the page loads and shows a riddle of the built-in table;
2. the answer is typed with real touch events at the on-screen keys' places and judged correct;
3. after a reload the solve is still counted (the save folder came back from IndexedDB);
4. with a content bundle served on another loopback port (dorimba-content serve, with CORS), the
   page plays that bundle's riddles;
5. when the program cannot be downloaded, the page says so in one clear line;
6. a first start follows the browser's prefers-reduced-motion, and the keyboard's navigation
   keys reach the game without scrolling the page or moving the browser's focus
   (access_checks.py).

A phone-sized screenshot of the solved riddle is kept for review. Exit status 0 when every step
passed; any failure ends the run with one line saying which step and why."""

import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import app_checks  # noqa: E402
import access_checks  # noqa: E402
import cdp  # noqa: E402
import serve  # noqa: E402
import storage_checks  # noqa: E402

STEP_TIMEOUT = 60  # seconds for one step on a slow machine (headless GL is drawn by the CPU)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for_riddle(browser):
    browser.wait_for("window.dorimbaFirstRiddleAt", STEP_TIMEOUT, "the first riddle on screen")
    state = browser.automation({"cmd": "state"})
    check(state.get("ok") and "puzzle" in state, "no puzzle screen after the first riddle: %s" % state)
    return state


def key_centres(browser):
    """The page position (CSS pixels) of each on-screen letter key, from the tree's rects."""
    tree = browser.automation({"cmd": "tree"})
    check(tree.get("ok"), "tree failed: %s" % tree)
    centres = {}
    for item in tree["objects"]:
        found = re.fullmatch(r"key/([A-Z])", item["id"])
        if found and item["visible"] and item.get("interactable"):
            x, y, w, h = browser.evaluate("window.dorimba.pageRect(%s)" % json.dumps(item["rect"]))
            centres[found.group(1)] = (x + w / 2, y + h / 2)
    check(len(centres) == 26, "expected 26 letter keys on the screen, found %d" % len(centres))
    return centres


def type_answer(browser, state):
    """Taps the letters of the boxes not given already, one real touch each."""
    puzzle = state["puzzle"]
    answer, revealed = puzzle["answer"], puzzle["revealed"]
    centres = key_centres(browser)
    for index, letter in enumerate(answer):
        if index < len(revealed) and revealed[index]:
            continue
        entered_before = browser.automation({"cmd": "state"})["puzzle"]["entered"]
        browser.touch(*centres[letter])
        # Frames run in real time: the page takes the touch in its next animation frame.
        browser.wait_for("JSON.parse(window.dorimba.automation('{\"cmd\":\"state\"}')).puzzle.entered !== %s"
                         % json.dumps(entered_before), STEP_TIMEOUT, "the letter %s to be taken" % letter)
    return browser.wait_for(
        "(function(){var s=JSON.parse(window.dorimba.automation('{\"cmd\":\"state\"}'));"
        "return s.puzzle && s.puzzle.isCorrect ? s : null;})()",
        STEP_TIMEOUT, "the answer %s to be judged correct" % answer)


def solved_count(browser):
    answer = browser.automation({"cmd": "get", "key": "PuzzleFinished"})
    check(answer.get("ok"), "get failed: %s" % answer)
    return answer["value"]


def start_content_server(tool, workdir):
    """Bundles a small quiz and serves it with dorimba-content; returns (process, base address)."""
    quiz = [{"Id": index % 3 + 1, "ChapterId": index // 3, "Jawaban": "JAWAB " + "ABCDEF"[index],
             "Pertanyaan": "Soal web nomor %d?" % index, "Type Tebakan": 1,
             "Keterangan": "Karena jawabannya %s." % "ABCDEF"[index], "Pengirim": "ADMIN"}
            for index in range(6)]
    quiz_file = os.path.join(workdir, "quiz.json")
    with open(quiz_file, "w", encoding="utf-8") as file:
        json.dump(quiz, file, ensure_ascii=False)
    site = os.path.join(workdir, "site")
    made = subprocess.run([tool, "bundle", quiz_file, "-o", site], capture_output=True, text=True)
    check(made.returncode == 0, "dorimba-content bundle failed: %s%s" % (made.stdout, made.stderr))
    process = subprocess.Popen([tool, "serve", site, "--port", "0"], stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True)
    line = process.stdout.readline()
    found = re.search(r"(http://127\.0\.0\.1:\d+/)", line)
    if not found:
        process.kill()
        raise Failure("dorimba-content serve named no address: %r" % line)
    return process, found.group(1)


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def run(arguments):
    dist = os.path.join(arguments.root, "build-web", "dist")
    check(os.path.isfile(os.path.join(dist, "index.html")), "no page in %s (tools/web.sh build)" % dist)
    server = serve.Server(dist).start()
    page = "http://127.0.0.1:%d/" % server.port
    browser = cdp.Browser()
    workdir = tempfile.mkdtemp(prefix="dorimba-web-smoke-")
    content = None
    step = "start"
    try:
        step = "load"
        started = time.monotonic()
        browser.navigate(page)
        state = wait_for_riddle(browser)
        print("web smoke: first riddle after %.1f s: %s" % (time.monotonic() - started, state["puzzle"]["question"]))
        check(solved_count(browser) == 0, "a fresh profile already counts a solve")
        access_checks.check_motion(browser, "Normal", sys.modules[__name__])
        title = browser.evaluate("document.title")
        check("Dorimba" in title, "the page title is %r" % title)

        step = "touch"
        solved = type_answer(browser, state)
        print("web smoke: %s typed with touches and judged correct" % solved["puzzle"]["answer"])
        browser.wait_for("JSON.parse(window.dorimba.automation('{\"cmd\":\"get\",\"key\":\"PuzzleFinished\"}')).value > 0",
                         STEP_TIMEOUT, "the solve to be stored")
        if arguments.screenshot:
            os.makedirs(os.path.dirname(arguments.screenshot), exist_ok=True)
            browser.screenshot(arguments.screenshot)
            print("web smoke: screenshot of the solved riddle in %s" % arguments.screenshot)
        answer = browser.automation({"cmd": "frames", "n": 1})
        check(not answer.get("ok"), "frames should answer with an error in the page: %s" % answer)
        picture = browser.automation({"cmd": "screenshot"})
        check(picture.get("ok") and picture.get("dataUrl", "").startswith("data:image/png;base64,iVBOR"),
              "the page's screenshot is no PNG data URL: %s" % str(picture)[:200])

        step = "reload"
        # The store commits and the folder is copied to IndexedDB after the solve's frame; the
        # copy is asynchronous, so give it a moment before the page goes away.
        browser.wait_for("window.dorimba && JSON.parse(window.dorimba.automation('{\"cmd\":\"state\"}')).ok",
                         STEP_TIMEOUT, "the page to answer")
        time.sleep(0.5)
        browser.reload()
        wait_for_riddle(browser)
        kept = solved_count(browser)
        check(kept >= 1, "after the reload the solve is gone (PuzzleFinished = %d)" % kept)
        print("web smoke: the solve survived the reload (PuzzleFinished = %d)" % kept)

        step = "content"
        content, base = start_content_server(arguments.content_tool, workdir)
        settings = {"content.android.manifestUrl": base + "version.txt",
                    "content.android.assetUrl": base + "quiz.zip"}
        server.extra["/smoke-config.json"] = (json.dumps(settings).encode(), "application/json")
        browser.navigate(page + "?config=/smoke-config.json")
        state = wait_for_riddle(browser)
        question = state["puzzle"]["question"]
        check(question.startswith("Soal web nomor"),
              "the page played %r instead of the served bundle's riddles" % question)
        print("web smoke: the served bundle is played: %s" % question)

        # Saves against a storage that refuses writes or is cleared, and huge bodies (storage_checks.py).
        step = "storage and limits"
        figures = storage_checks.run(browser, page, server, sys.modules[__name__])
        print("web smoke: a refusing storage said so (%d failed saves) and kept every value, so did a cleared one;"
              " 200 MB bodies stopped after %s bytes; a second tab was told %r and took over; a save reached the"
              " storage in %s ms" % (figures["failed saves"], sorted(figures["sent"].values()), figures["notice"],
                                     ", ".join("%.0f" % ms for ms in figures["copy ms"])))

        step = "reduced motion and keys"
        keys = access_checks.run(page, sys.modules[__name__])
        print("web smoke: a browser asking for reduced motion starts at Kurangi; the keys focus %s" % keys)

        step = "failed download"
        # As on a first visit: the page kept for offline play would start without the download.
        browser.evaluate("navigator.serviceWorker.getRegistrations().then(function (all) {"
                         " return Promise.all(all.map(function (r) { return r.unregister(); })); })"
                         ".then(function () { return caches.keys(); }).then(function (keys) {"
                         " return Promise.all(keys.map(function (k) { return caches.delete(k); })); })",
                         await_promise=True)
        server.missing.add("/index.wasm")
        browser.navigate(page)
        line = browser.wait_for(
            "(function(){var m=document.getElementById('message'), b=document.getElementById('bar');"
            "return m && b && getComputedStyle(b).display === 'none' ? m.textContent : null;})()",
            STEP_TIMEOUT, "the line that says the download failed")
        check("gagal diunduh" in line, "the page says %r when the program cannot be downloaded" % line)
        print("web smoke: a failed download says so: %s" % line)

        # The page as an app: installable, offline, updated safely (app_checks.py).
        step = "app"
        review = os.path.dirname(arguments.screenshot) if arguments.screenshot else None
        figures = app_checks.run(browser, dist, sys.modules[__name__], review)
        print("web smoke: first offline start %.2f s (online %.2f s)"
              % (figures["first offline start"], figures["online start"]))
        print("web smoke: 13 passed, 0 failed")
        return 0
    except (Failure, AssertionError, RuntimeError) as error:
        print("web smoke: FAILED at the %s step: %s" % (step, error))
        lines = browser.console_lines()
        if lines:
            print("web smoke: the page's last console lines:\n  " + "\n  ".join(lines[-25:]))
        return 1
    finally:
        if content is not None:
            stop(content)
        browser.close()
        server.shutdown()
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", required=True, help="the project folder")
    parser.add_argument("--content-tool", help="dorimba-content (default: build/tools/content/dorimba-content)")
    parser.add_argument("--screenshot", help="where to keep the phone-sized screenshot (PNG)")
    arguments = parser.parse_args()
    if arguments.content_tool is None:
        arguments.content_tool = os.path.join(arguments.root, "build", "tools", "content", "dorimba-content")
    if not os.access(arguments.content_tool, os.X_OK):
        print("web smoke: FAILED: no content tool at %s (build the desktop first)" % arguments.content_tool)
        return 1
    return run(arguments)


if __name__ == "__main__":
    sys.exit(main())
