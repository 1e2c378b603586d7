"""The smoke test's part for what must not lose a save or the page's memory (smoke.py calls it):

1. a browser storage that refuses writes (every write transaction aborted, as a full storage
   does): the page says "Progres belum tersimpan" while it lasts, keeps trying, and once the
   storage takes writes again everything played meanwhile is saved and survives a reload;
2. the site's stored data cleared while playing (the connection the page holds is closed by the
   browser): later saves open the storage anew and survive a reload;
3. a content server sending 200 MB bodies, with and without a length: the page stops reading
   at its size limit instead of holding the whole body (the server counts what it could send);
4. two tabs: a second document of the page (a frame here; the lock is the browser's, across
   tabs) is told in Indonesian that the game plays elsewhere, takes over on "Main di sini", and
   from then on the first one says so and saves nothing: what the second one saves is kept,
   also after the first one is hidden;
5. a page opened without ?automation=1 answers no automation (any script on it could otherwise
   set coins), and with it `set` refuses a key the game does not keep and coins beyond reach.
"""

import http.server
import json
import threading
import time

from harness import TIMEOUT, check
from play import wait_for_riddle

HUGE_BYTES = 200 * 1000 * 1000
# What may pass before the page stops a body: the 16 MiB limit and the sockets' buffers.
MOST_SENT = 64 * 1024 * 1024


def saves(browser):
    value = json.loads(browser.evaluate("JSON.stringify(Module.dorimbaSaves || {completed: 0, failed: 0})"))
    return value["completed"], value["failed"]


def set_coins(browser, value):
    answer = browser.automation({"cmd": "set", "key": "save_point", "value": value})
    check(answer.get("ok"), "set failed: %s" % answer)


def coins(browser):
    answer = browser.automation({"cmd": "get", "key": "save_point"})
    check(answer.get("ok"), "get failed: %s" % answer)
    return answer["value"]


def warning_shown(browser):
    return browser.evaluate("!document.getElementById('saveWarning').classList.contains('hidden')")


def refusing_storage(browser, page):
    browser.navigate(page)
    wait_for_riddle(browser)
    set_coins(browser, 100)
    browser.wait_for("(Module.dorimbaSaves || {completed: 0}).completed > 0", TIMEOUT,
                     "a first save")
    # How long a save takes to reach the browser storage: the moment a closing tab can lose it.
    copies = []
    for value in (90, 91, 92, 93, 94):
        time.sleep(1.0)  # the copy before this one has ended: each is timed on its own
        done = saves(browser)[0]
        copies.append(browser.evaluate(
            "new Promise(function (resolve) { var start = performance.now();"
            " window.dorimba.automation(JSON.stringify({cmd: 'set', key: 'save_point', value: %d}));"
            " (function poll() { if ((Module.dorimbaSaves || {completed: 0}).completed > %d) resolve(performance.now() - start);"
            " else setTimeout(poll, 1); })(); })" % (value, done), await_promise=True))
    refusing_storage.copy_ms = sorted(copies)
    # Every write transaction is aborted from now on, as when the storage is full.
    browser.evaluate("window.dorimbaPut = IDBObjectStore.prototype.put;"
                     "IDBObjectStore.prototype.put = function () {"
                     " var request = window.dorimbaPut.apply(this, arguments);"
                     " try { this.transaction.abort(); } catch (ignored) {} return request; }; true")
    for value in (101, 102, 103):
        set_coins(browser, value)
        time.sleep(0.2)
    browser.wait_for("!document.getElementById('saveWarning').classList.contains('hidden')",
                     TIMEOUT, "the line that says the progress is not saved")
    text = browser.evaluate("document.getElementById('saveWarning').textContent")
    check("Progres belum tersimpan" in text, "the warning says %r" % text)
    failed = saves(browser)[1]
    check(failed > 0, "no failed save was counted")
    # Room again: the next tries succeed without any new play, and two more saves follow.
    browser.evaluate("IDBObjectStore.prototype.put = window.dorimbaPut; true")
    for value in (104, 105):
        set_coins(browser, value)
        time.sleep(0.2)
    browser.wait_for("document.getElementById('saveWarning').classList.contains('hidden')",
                     TIMEOUT, "the warning to go once a save works")
    # A save made after the warning went reaches the storage too (the copy that ended the warning
    # may already have carried 104 and 105).
    done = saves(browser)[0]
    set_coins(browser, 106)
    browser.wait_for("(Module.dorimbaSaves || {completed: 0}).completed > %d" % done, TIMEOUT, "a save after the warning")
    browser.reload()
    wait_for_riddle(browser)
    kept = coins(browser)
    check(kept == 106, "after the storage refused writes and took them again, %d coins were kept, not 106" % kept)
    return failed


def cleared_storage(browser, page):
    set_coins(browser, 200)
    done = saves(browser)[0]
    browser.wait_for("(Module.dorimbaSaves || {completed: 0}).completed > %d" % done, TIMEOUT, "a save before the clearing")
    origin = page.rstrip("/")
    browser.call("Storage.clearDataForOrigin", origin=origin, storageTypes="indexeddb")
    time.sleep(0.3)
    for value in (201, 202):
        set_coins(browser, value)
        time.sleep(0.2)
    done = saves(browser)[0]
    browser.wait_for("(Module.dorimbaSaves || {completed: 0}).completed > %d" % done, TIMEOUT,
                     "a save after the site's data was cleared")
    browser.reload()
    wait_for_riddle(browser)
    kept = coins(browser)
    check(kept == 202, "after the site's data was cleared, %d coins were kept, not 202" % kept)


class HugeBodies(http.server.ThreadingHTTPServer):
    """Answers every GET with 200 MB, with a length on /length and without one elsewhere, and
    counts what it could send."""

    daemon_threads = True

    def __init__(self):
        self.sent = {}
        self.lock = threading.Lock()
        super().__init__(("127.0.0.1", 0), HugeHandler)

    def handle_error(self, request, client_address):
        pass  # the page hanging up is the point


class HugeHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass

    def do_GET(self):
        with_length = self.path.startswith("/length")
        self.send_response(200)
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Content-Type", "application/octet-stream")
        if with_length:
            self.send_header("Content-Length", str(HUGE_BYTES))
        self.end_headers()
        chunk = b"CRC: 123456\n" + b"0" * (256 * 1024 - 12)
        sent = 0
        try:
            while sent < HUGE_BYTES:
                self.wfile.write(chunk)
                sent += len(chunk)
        except OSError:
            pass
        with self.server.lock:
            self.server.sent[self.path] = max(sent, self.server.sent.get(self.path, 0))


def huge_bodies(browser, page, page_server):
    huge = HugeBodies()
    thread = threading.Thread(target=huge.serve_forever, daemon=True)
    thread.start()
    try:
        base = "http://127.0.0.1:%d/" % huge.server_address[1]
        settings = {"content.android.manifestUrl": base + "length/version.txt",
                    "content.android.assetUrl": base + "nolength/quiz.zip"}
        page_server.extra["/huge-config.json"] = (json.dumps(settings).encode(), "application/json")
        browser.navigate(page + "?config=/huge-config.json")
        wait_for_riddle(browser)
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            with huge.lock:
                if len(huge.sent) == 2:
                    break
            time.sleep(0.2)
        with huge.lock:
            sent = dict(huge.sent)
        check(len(sent) == 2, "the page asked for %s, not both huge bodies" % sorted(sent))
        for path, count in sent.items():
            check(count < MOST_SENT, "the page read %.0f MB of the body of %s before stopping"
                        % (count / 1e6, path))
        return sent
    finally:
        huge.shutdown()
        huge.server_close()


def frame_expression(expression):
    return "(function(){var f=document.getElementById('second'); var w=f && f.contentWindow;" \
           " var d=f && f.contentDocument; if (!w || !d) return null; return (%s);})()" % expression


def two_tabs(browser, page):
    browser.navigate(page)
    wait_for_riddle(browser)
    set_coins(browser, 300)
    done = saves(browser)[0]
    browser.wait_for("(Module.dorimbaSaves || {completed: 0}).completed > %d" % done, TIMEOUT,
                     "the first tab's save")
    browser.evaluate("var f = document.createElement('iframe'); f.id = 'second';"
                     " f.style = 'position:fixed;left:0;top:0;width:412px;height:800px;z-index:9;border:0';"
                     " f.src = location.pathname + '?automation=1'; document.body.appendChild(f); true")
    text = browser.wait_for(frame_expression(
        "d.getElementById('elsewhere') && !d.getElementById('elsewhere').classList.contains('hidden')"
        " ? d.getElementById('elsewhereText').textContent : null"), TIMEOUT, "the second tab's notice")
    check("tab lain" in text, "the second tab says %r" % text)
    browser.evaluate(frame_expression("d.getElementById('takeOver').click() || true"))
    browser.wait_for("!document.getElementById('elsewhere').classList.contains('hidden')", TIMEOUT,
                     "the first tab to say another one took over")
    browser.wait_for(frame_expression("w.dorimbaFirstRiddleAt || null"), TIMEOUT,
                     "the second tab's game after taking over")
    set_coins(browser, 301)
    answer = json.loads(browser.evaluate(frame_expression(
        "w.dorimba.automation('{\"cmd\":\"set\",\"key\":\"save_point\",\"value\":302}')")))
    check(answer.get("ok"), "the second tab's set failed: %s" % answer)
    browser.wait_for(frame_expression("(w.Module.dorimbaSaves || {completed: 0}).completed > 0"),
                     TIMEOUT, "the second tab's save")
    # The first tab hidden (its last copy on the way out) must not bring its 301 back.
    browser.evaluate("_dorimba_page_hidden(); true")
    time.sleep(1.0)
    browser.evaluate("document.getElementById('second').remove(); true")
    time.sleep(0.3)
    browser.navigate(page)
    wait_for_riddle(browser)
    kept = coins(browser)
    check(kept == 302, "after a second tab took over, %d coins were kept, not its 302" % kept)
    return text


def automation_gate(browser, page):
    browser.navigate(page, automation=False)
    browser.wait_for("window.dorimbaFirstRiddleAt", TIMEOUT, "the first riddle without automation")
    answer = json.loads(browser.evaluate("window.dorimba.automation('{\"cmd\":\"set\",\"key\":\"save_point\",\"value\":5}')"))
    check(not answer.get("ok") and "automation" in answer.get("error", ""),
                "a page opened without ?automation=1 answered: %s" % answer)
    browser.navigate(page)
    wait_for_riddle(browser)
    for command in ({"cmd": "set", "key": "save_point", "value": 999999},
                    {"cmd": "set", "key": "k" * 1000, "value": 1}):
        answer = browser.automation(command)
        check(not answer.get("ok"), "the page's set took %s" % str(command)[:80])


def run(browser, page, page_server):
    failed = refusing_storage(browser, page)
    cleared_storage(browser, page)
    sent = huge_bodies(browser, page, page_server)
    notice = two_tabs(browser, page)
    automation_gate(browser, page)
    return {"failed saves": failed, "sent": sent, "notice": notice, "copy ms": refusing_storage.copy_ms}
