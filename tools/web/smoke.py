#!/usr/bin/env python3
"""The web page in headless Chromium, as a player on a phone would use it. The checks, by name:

- load: the page loads and shows a riddle of the built-in table; a fresh profile's motion
  setting is Normal in a browser that asks for nothing;
- touch: the answer is typed with real touch events at the on-screen keys' places and solved;
- reload: after a reload the solve is still counted (the save folder came back from IndexedDB);
- progress transfer: progress moves by code and by file to a second browser profile and to the
  desktop game, and back (transfer_checks.py);
- content: with a content bundle served on another loopback port (dorimba-content serve, with
  CORS), the page plays that bundle's riddles;
- http faults: the page's HTTP client against a misbehaving server on another loopback port
  ends the desktop's fault cases as the desktop does (http_checks.py);
- reduced motion and keys: a browser asking for reduced motion starts at Kurangi, and the
  keyboard's navigation keys reach the game without scrolling the page (access_checks.py);
- storage and limits: a browser storage that refuses writes or is cleared while playing, a
  second tab, 200 MB download bodies, and automation only with ?automation=1 (storage_checks.py);
- daily riddle and sharing: a riddle shared with "Tanya teman" and the daily riddle's result
  open for a friend through their links, the page's share sheet opened inside the tap's own
  event (daily_checks.py);
- failed download: when the program cannot be downloaded, the page says so in one clear line;
- the page as an app: manifest, install offer, offline start, offline solve, update, own
  requests, broken update (app_checks.py).

A phone-sized screenshot of the solved riddle is kept for review. Each check runs when the ones
it needs passed; the run reports how many passed and failed, and exits 0 only when all passed."""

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
import access_checks  # noqa: E402
import app_checks  # noqa: E402
import cdp  # noqa: E402
import daily_checks  # noqa: E402
import http_checks  # noqa: E402
import serve  # noqa: E402
import storage_checks  # noqa: E402
import transfer_checks  # noqa: E402
from harness import Check, Failure, automation, check, run_checks, wait_until  # noqa: E402
from play import solved_count, type_answer, wait_for_riddle, wait_saved  # noqa: E402


class Smoke:
    """What the checks share: the arguments, the page's server and the main browser."""

    def __init__(self, arguments):
        self.arguments = arguments
        self.dist = os.path.join(arguments.root, "build-web", "dist")
        check(os.path.isfile(os.path.join(self.dist, "index.html")), "no page in %s (tools/web.sh build)" % self.dist)
        self.server = serve.Server(self.dist).start()
        self.page = "http://127.0.0.1:%d/" % self.server.port
        self.browser = cdp.Browser()
        self.workdir = tempfile.mkdtemp(prefix="dorimba-web-smoke-")
        self.content = None
        self.riddle = None
        self.figures = {}

    def close(self):
        if self.content is not None:
            stop(self.content)
        self.browser.close()
        self.server.shutdown()
        shutil.rmtree(self.workdir, ignore_errors=True)

    def console(self, name):
        lines = self.browser.console_lines()
        if lines:
            print("web smoke: the page's last console lines after %s:\n  %s" % (name, "\n  ".join(lines[-25:])))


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


def load(smoke):
    started = time.monotonic()
    smoke.browser.navigate(smoke.page)
    smoke.riddle = wait_for_riddle(smoke.browser)
    elapsed = time.monotonic() - started
    check(solved_count(smoke.browser) == 0, "a fresh profile already counts a solve")
    access_checks.check_motion(smoke.browser, "Normal")
    title = smoke.browser.evaluate("document.title")
    check("Dorimba" in title, "the page title is %r" % title)
    return "first riddle after %.1f s: %s" % (elapsed, smoke.riddle["puzzle"]["question"])


def touch(smoke):
    browser = smoke.browser
    solved = type_answer(browser, smoke.riddle)
    wait_until(lambda: solved_count(browser) > 0, "the solve to be stored")
    if smoke.arguments.screenshot:
        os.makedirs(os.path.dirname(smoke.arguments.screenshot), exist_ok=True)
        browser.screenshot(smoke.arguments.screenshot)
    answer = browser.automation({"cmd": "frames", "n": 1})
    check(not answer.get("ok"), "frames should answer with an error in the page: %s" % answer)
    picture = automation(browser, {"cmd": "screenshot"})
    check(picture.get("dataUrl", "").startswith("data:image/png;base64,iVBOR"),
          "the page's screenshot is no PNG data URL: %s" % str(picture)[:200])
    return "%s typed with touches and solved" % solved["puzzle"]["answer"]


def reload(smoke):
    browser = smoke.browser
    # The store commits and the folder is copied to IndexedDB after the solve's frame, in the
    # background: the reload waits until the storage holds it.
    wait_saved(browser)
    browser.reload()
    wait_for_riddle(browser)
    kept = solved_count(browser)
    check(kept >= 1, "after the reload the solve is gone (PuzzleFinished = %d)" % kept)
    return "the solve survived the reload (PuzzleFinished = %d)" % kept


def progress_transfer(smoke):
    desktop = os.path.join(smoke.arguments.root, "build", "dorimba")
    return transfer_checks.run(smoke.browser, smoke.page, desktop, smoke.workdir)


def content(smoke):
    smoke.content, base = start_content_server(smoke.arguments.content_tool, smoke.workdir)
    settings = {"content.android.manifestUrl": base + "version.txt",
                "content.android.assetUrl": base + "quiz.zip"}
    smoke.server.extra["/smoke-config.json"] = (json.dumps(settings).encode(), "application/json")
    smoke.browser.navigate(smoke.page + "?config=/smoke-config.json")
    question = wait_for_riddle(smoke.browser)["puzzle"]["question"]
    check(question.startswith("Soal web nomor"), "the page played %r instead of the served bundle's riddles" % question)
    return "the served bundle is played: %s" % question


def http_faults(smoke):
    smoke.browser.navigate(smoke.page)
    wait_for_riddle(smoke.browser)
    return http_checks.run(smoke.browser)


def reduced_motion_and_keys(smoke):
    keys = access_checks.run(smoke.page)
    return "a browser asking for reduced motion starts at Kurangi; the keys focus %s" % keys


def storage_and_limits(smoke):
    figures = storage_checks.run(smoke.browser, smoke.page, smoke.server)
    return ("a refusing storage said so (%d failed saves) and kept every value, so did a cleared one; 200 MB bodies"
            " stopped after %s bytes; a second tab was told %r and took over; a save reached the storage in %s ms"
            % (figures["failed saves"], sorted(figures["sent"].values()), figures["notice"],
               ", ".join("%.0f" % ms for ms in figures["copy ms"])))


def daily_riddle_and_sharing(smoke):
    return daily_checks.run(smoke.page)


def failed_download(smoke):
    browser = smoke.browser
    # As on a first visit: the page kept for offline play would start without the download.
    browser.evaluate("navigator.serviceWorker.getRegistrations().then(function (all) {"
                     " return Promise.all(all.map(function (r) { return r.unregister(); })); })"
                     ".then(function () { return caches.keys(); }).then(function (keys) {"
                     " return Promise.all(keys.map(function (k) { return caches.delete(k); })); })",
                     await_promise=True)
    smoke.server.missing.add("/index.wasm")
    try:
        browser.navigate(smoke.page)
        line = wait_until(lambda: browser.evaluate(
            "(function(){var m=document.getElementById('message'), b=document.getElementById('bar');"
            "return m && b && getComputedStyle(b).display === 'none' ? m.textContent : null;})()"),
            "the line that says the download failed")
    finally:
        smoke.server.missing.discard("/index.wasm")
    check("gagal diunduh" in line, "the page says %r when the program cannot be downloaded" % line)
    return "a failed download says so: %s" % line


def checks(smoke):
    review = os.path.dirname(smoke.arguments.screenshot) if smoke.arguments.screenshot else None
    app = app_checks.AppChecks(smoke.browser, smoke.dist, review)
    smoke.app = app
    return [
        Check("load", load),
        Check("touch", touch, needs=["load"]),
        Check("reload", reload, needs=["touch"]),
        Check("progress transfer", progress_transfer, needs=["reload"]),
        Check("content", content),
        Check("http faults", http_faults),
        Check("reduced motion and keys", reduced_motion_and_keys),
        Check("storage and limits", storage_and_limits),
        Check("daily riddle and sharing", daily_riddle_and_sharing),
        Check("failed download", failed_download),
    ] + app.checks()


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
    try:
        smoke = Smoke(arguments)
    except (Failure, RuntimeError) as error:
        print("web smoke: FAILED to start: %s" % error)
        return 1
    try:
        status = run_checks("web smoke", checks(smoke), smoke, on_failure=smoke.console)
        if "first offline start" in smoke.app.figures:
            print("web smoke: first offline start %.2f s (online %.2f s)"
                  % (smoke.app.figures["first offline start"], smoke.app.figures["online start"]))
        return status
    finally:
        smoke.app.close()
        smoke.close()


if __name__ == "__main__":
    sys.exit(main())
