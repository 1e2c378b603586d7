#!/usr/bin/env python3
"""The web page's community loop against a real inbox on loopback, in headless Chromium: the
riddle dialog's post and the solved panel's report cross origins (the page and the inbox are
two servers), so the browser hands the game the inbox's answers only through its CORS headers.

    inbox_page_check.py --root DIR [--content-tool PATH]

Needs the built page (tools/web.sh build). Exits 0 when both arrive and the player is thanked,
1 otherwise, 77 when Chromium is missing."""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import serve  # noqa: E402
from harness import Failure, automation, check, state, wait_state, wait_until  # noqa: E402
from play import type_answer, wait_for_riddle  # noqa: E402

TOKEN = "token-moderator-halaman-0123"


def start_inbox(tool, folder, data, page_origin):
    os.makedirs(folder)
    settings = os.path.join(folder, "settings.json")
    with open(settings, "w") as file:
        json.dump({"inbox.pageOrigins": page_origin}, file)
    environment = dict(os.environ, DORIMBA_MODERATOR_TOKEN=TOKEN)
    process = subprocess.Popen([tool, "inbox", os.path.join(folder, "inbox"), "--port", "0", "--data-dir", data,
                                "--config", settings], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               env=environment, text=True)
    line = process.stdout.readline()
    at = line.find("http://127.0.0.1:")
    if at < 0:
        process.terminate()
        raise Failure("the inbox named no address: %r %s" % (line, process.stderr.read()))
    return process, line[at:].split()[0]


def moderation_page(base):
    request = urllib.request.Request(base + "moderasi", headers={"Authorization": "Bearer " + TOKEN})
    with urllib.request.urlopen(request, timeout=10) as reply:
        return reply.read().decode()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--content-tool")
    arguments = parser.parse_args()
    if cdp.find_chromium() is None:
        print("web inbox: chromium is not installed; skipped")
        return 77
    root = os.path.abspath(arguments.root)
    tool = arguments.content_tool or os.path.join(root, "build", "tools", "content", "dorimba-content")
    dist = os.path.join(root, "build-web", "dist")
    if not os.path.isfile(os.path.join(dist, "index.html")):
        print("web inbox: no page in %s (tools/web.sh build)" % dist)
        return 1

    server = serve.Server(dist).start()
    page = "http://127.0.0.1:%d" % server.port
    workdir = tempfile.mkdtemp(prefix="dorimba-web-inbox-")
    inbox, base = start_inbox(tool, os.path.join(workdir, "service"), os.path.join(root, "data"), page)
    # The page's settings, from its own site as `?config=` wants them.
    settings = {"community.formUri": base + "kirim", "community.reportUri": base + "lapor",
                "network.forceOffline": True}
    server.extra["/inbox-settings.json"] = (json.dumps(settings).encode(), "application/json")
    browser = None
    try:
        browser = cdp.Browser()
        browser.navigate(page + "/?config=/inbox-settings.json")
        wait_for_riddle(browser)

        automation(browser, {"cmd": "tap", "action": "ShowSendTebakan"})
        for field, text in (("Nama", "Pemain Web"), ("Soal", "Apa yang dikirim dari halaman web?"),
                            ("Jawaban", "tebakan"), ("Alasan", "Karena dikirim lewat peramban.")):
            automation(browser, {"cmd": "text", "id": "kirim/" + field, "text": text})
        automation(browser, {"cmd": "tap", "action": "OnButtonKirimClicked"})
        # The thanks shows only when the page could read a status below 400: through CORS.
        wait_state(browser, lambda s: s.get("kirimTebakan") and not s["kirimTebakan"]["sending"],
                   "the riddle's send to end")
        tree = automation(browser, {"cmd": "tree"})
        thanks = [item for item in tree["objects"] if item["id"] == "TerimaKasih/panel"]
        check(thanks and thanks[0]["visible"], "the player was not thanked for the riddle")
        check("Apa yang dikirim dari halaman web?" in moderation_page(base), "the inbox has no riddle")
        print("web inbox: the riddle dialog's post reached the inbox across origins")

        # A sent form closes itself with its thanks in view; close it only if it is still up.
        if any(item.get("action") == "HideKirimTebakan" and item["visible"]
               for item in automation(browser, {"cmd": "tree"})["objects"]):
            automation(browser, {"cmd": "tap", "action": "HideKirimTebakan"})
        type_answer(browser, state(browser))
        automation(browser, {"cmd": "tap", "action": "OpenReasons"})
        automation(browser, {"cmd": "tap", "action": "Report1"})
        wait_state(browser, lambda s: s.get("laporan") and s["laporan"]["pending"] == 0 and not s["laporan"]["sending"],
                   "the report to be sent")
        wait_until(lambda: "Ada jawaban lain yang benar" in moderation_page(base), "the report in the inbox",
                   interval=0.1)
        print("web inbox: the solved panel's report reached the inbox across origins")
        return 0
    except (AssertionError, RuntimeError) as failure:
        print("web inbox: %s" % failure)
        if browser is not None:
            print("\n".join(browser.console_lines()[-20:]))
        return 1
    finally:
        if browser is not None:
            browser.close()
        inbox.terminate()
        inbox.wait(10)
        server.shutdown()
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
