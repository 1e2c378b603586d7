#!/usr/bin/env python3
"""The inbox's moderation page in headless Chromium, as a moderator on a phone uses it: a wrong
token is refused, the right one opens the queue, a riddle is edited and accepted, another is
refused with a reason (both confirmations answered), and the accepted one is published into
the folder `serve` serves.

    moderation_check.py --content-tool build/tools/content/dorimba-content [--screenshots DIR]

Exits 0 when every step holds, 1 on the first that does not, 77 when Chromium is missing."""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
from harness import TIMEOUT, Failure, check, wait_until  # noqa: E402

TOKEN = "token-moderator-chromium-0123"
FIELDS = ("entry.2005620554", "entry.1045781291", "entry.1065046570", "entry.1166974658")


def start_inbox(tool, folder, data):
    environment = dict(os.environ, DORIMBA_MODERATOR_TOKEN=TOKEN)
    process = subprocess.Popen([tool, "inbox", folder, "--port", "0", "--data-dir", data],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment, text=True)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        line = process.stdout.readline()
        if not line:
            break
        at = line.find("http://127.0.0.1:")
        if at >= 0:
            return process, line[at:].split()[0]
    process.terminate()
    raise Failure("the inbox named no address: " + process.stderr.read())


def post_riddle(base, *texts):
    body = urllib.parse.urlencode(list(zip(FIELDS, texts))).encode()
    request = urllib.request.Request(base + "kirim", data=body,
                                     headers={"Content-Type": "application/x-www-form-urlencoded"})
    with urllib.request.urlopen(request, timeout=10) as reply:
        check(reply.status == 201, "the riddle was not taken: %d" % reply.status)


def page_text(browser):
    return browser.evaluate("document.body ? document.body.innerText : ''") or ""


def wait_text(browser, text):
    browser.wait_for("document.body && document.body.innerText.includes(%s)" % json.dumps(text), TIMEOUT,
                     "the page to say %r" % text)


def type_into(browser, selector, text):
    """Focuses the field, selects what it holds and types over it, as a keyboard does."""
    found = browser.evaluate("(() => { const f = document.querySelector(%s); if (!f) return false;"
                             " f.focus(); f.select(); return true; })()" % json.dumps(selector))
    check(found, "no field " + selector)
    browser.call("Input.insertText", text=text)


def press(browser, selector, confirm=False):
    """Taps a button in the middle of its box; with `confirm`, answers the page's question yes."""
    box = browser.evaluate("(() => { const b = document.querySelector(%s); if (!b) return null;"
                           " b.scrollIntoView({block: 'center'}); const r = b.getBoundingClientRect();"
                           " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % json.dumps(selector))
    check(box is not None, "no button " + selector)
    browser.events.clear()
    point = {"x": box[0], "y": box[1], "radiusX": 2, "radiusY": 2, "force": 1, "id": 1}
    # The tap's end waits for the page's confirm() to be answered, so it is sent without waiting.
    browser.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[point])
    browser._next += 1
    browser.socket.send(json.dumps({"id": browser._next, "method": "Input.dispatchTouchEvent",
                                    "params": {"type": "touchEnd", "touchPoints": []}}))
    if confirm:
        def asked():
            browser.pump(0.1)
            return any(e["method"] == "Page.javascriptDialogOpening" for e in browser.events)
        wait_until(asked, "the page to ask before " + selector, interval=0)
        browser.call("Page.handleJavaScriptDialog", accept=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--content-tool", required=True)
    parser.add_argument("--data-dir", default=os.path.join(os.path.dirname(__file__), "..", "..", "data"))
    parser.add_argument("--screenshots")
    arguments = parser.parse_args()
    if cdp.find_chromium() is None:
        print("moderation page: chromium is not installed; skipped")
        return 77

    folder = tempfile.mkdtemp(prefix="dorimba-moderasi-")
    inbox, base = start_inbox(arguments.content_tool, os.path.join(folder, "inbox"), arguments.data_dir)
    browser = None
    try:
        post_riddle(base, "Budi", "Apa yang makin diisi makin ringan?", "balon", "Karena diisi udara.")
        post_riddle(base, "Sari", "Apa yang punya kaki tapi tak bisa jalan?", "meja", "Kakinya empat.")
        browser = cdp.Browser()

        browser.navigate(base + "moderasi")
        browser.wait_for("!!document.querySelector('input[name=token]')", TIMEOUT, "the login form")
        check("Apa yang makin" not in page_text(browser), "the queue shows before the token")
        type_into(browser, "input[name=token]", "bukan-token-yang-benar")
        press(browser, "form[action='/moderasi/masuk'] button")
        wait_text(browser, "token salah")

        browser.navigate(base + "moderasi")
        browser.wait_for("!!document.querySelector('input[name=token]')", TIMEOUT, "the login form again")
        type_into(browser, "input[name=token]", TOKEN)
        press(browser, "form[action='/moderasi/masuk'] button")
        wait_text(browser, "Menunggu (2)")
        check(browser.evaluate("document.cookie") == "", "the session cookie is readable by the page's scripts")
        if arguments.screenshots:
            browser.screenshot(os.path.join(arguments.screenshots, "moderasi-antrean.png"))

        type_into(browser, "#kiriman-1 input[name=jawaban]", "balon udara")
        type_into(browser, "#kiriman-1 input[name=nama]", "Budi S.")
        press(browser, "#kiriman-1 button[formaction='/moderasi/terima']")
        wait_text(browser, "diterima: tebakan #1")
        wait_text(browser, "Diterima, belum terbit (1)")
        check(browser.evaluate("document.querySelector('#kiriman-1 input[name=jawaban]').value") == "balon udara",
              "the edit was not kept")

        type_into(browser, "#kiriman-2 input[name=refusal]", "sudah ada di bab 3")
        press(browser, "#kiriman-2 button[formaction='/moderasi/tolak']", confirm=True)
        wait_text(browser, "ditolak: tebakan #2")
        wait_text(browser, "Menunggu (0)")

        press(browser, "form[action='/moderasi/terbitkan'] button", confirm=True)
        wait_text(browser, "terbit: 1 tebakan baru")
        if arguments.screenshots:
            browser.screenshot(os.path.join(arguments.screenshots, "moderasi-terbit.png"))
        site = os.path.join(folder, "inbox", "site")
        check(os.path.exists(os.path.join(site, "version.txt")), "no version.txt was published")
        with zipfile.ZipFile(os.path.join(site, "quiz.zip")) as bundle:
            table = json.loads(bundle.read(bundle.namelist()[0]))
        added = [riddle for riddle in table if riddle["Jawaban"] == "BALON UDARA"]
        check(len(added) == 1 and added[0]["Pengirim"] == "Budi S.", "the published table lacks the riddle")
        check(not any(riddle["Jawaban"] == "MEJA" and riddle["Pengirim"] == "Sari" for riddle in table),
              "the refused riddle was published")
        problems = [line for line in browser.console_lines() if "exception" in line or "Refused" in line]
        check(not problems, "the page's console: %s" % problems)
        print("moderation page: token, edit, accept, refuse and publish all held in Chromium")
        return 0
    except AssertionError as failure:
        print("moderation page: %s" % failure)
        if browser is not None:
            print("page text: %s" % page_text(browser)[:2000])
        return 1
    finally:
        if browser is not None:
            browser.close()
        inbox.terminate()
        inbox.wait(10)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
