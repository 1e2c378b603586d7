"""The page as an app, in the browser smoke test (smoke.py runs these checks after its own):

1. manifest: the manifest parses, with the fields and icons a phone needs, and Chromium reports no
   installability errors for the page;
2. install offer: the title screen shows "Pasang di layar utama" while the browser offers to
   install, asks the browser when tapped, and after the player turned the prompt down it never
   shows again, not after a reload either; in standalone mode it is hidden;
3. offline start: after one online load the server is stopped and the network switched off, and a
   reload still reaches a riddle (the first offline start time is printed);
4. offline solve: a riddle solved offline is still solved after another offline reload;
   evicted cache: with the cache deleted under the worker, one online start fills it again and
   the next offline start reaches a riddle;
5. update: a rebuilt page with changed content is installed in the background at the next start,
   replaces the old version at the start after that, and the old cache is gone;
6. own requests: the game's own requests on the page's site (a version text) reach the server
   every time and fail without it: the worker never keeps or answers them;
7. broken update: a build whose files do not all arrive as built (a half-finished upload) is never
   installed, and the working version keeps starting.

The page is served from a copy of build-web/dist on a port of its own, so the steps start with an
empty browser storage for that origin and may change the files."""

import json
import os
import shutil
import socket
import tempfile
import threading
import time

import app
import serve
from harness import Check, automation, check, state, wait_state, wait_until
from play import solved_count, type_answer, wait_for_riddle, wait_saved


class Server(serve.Server):
    """The page's server, which can really go away: its kept-alive connections close with it, so
    the browser reaches nothing that was served before."""

    def __init__(self, root, port=0):
        super().__init__(root, port)
        self.connections = set()
        self._connections_lock = threading.Lock()

    def get_request(self):
        connection, address = super().get_request()
        with self._connections_lock:
            self.connections.add(connection)
        return connection, address

    def shutdown_request(self, request):
        with self._connections_lock:
            self.connections.discard(request)
        super().shutdown_request(request)

    def stop(self):
        self.shutdown()
        self.server_close()
        with self._connections_lock:
            connections, self.connections = list(self.connections), set()
        for connection in connections:
            try:
                connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


class AppChecks:
    def __init__(self, browser, dist, review=None):
        self.browser = browser
        self.workdir = tempfile.mkdtemp(prefix="dorimba-web-app-")
        self.site = os.path.join(self.workdir, "site")
        shutil.copytree(dist, self.site)
        self.server = Server(self.site).start()
        self.port = self.server.port
        self.page = "http://127.0.0.1:%d/" % self.port
        self.figures = {}
        self.review = review  # a folder for screenshots to look at, or None

    # -- the browser and the server ---------------------------------------------------------

    def start(self):
        """A start of the page as a player makes it: a plain reload, which the service worker
        answers (a reload that ignores the cache would bypass it)."""
        self.browser.forget_page_marks()
        self.browser.events.clear()
        self.browser.call("Page.reload", ignoreCache=False)
        # A start that hands over to a new version loads the page once more on its own; the
        # wait asks again across that navigation.
        return wait_for_riddle(self.browser)

    def offline(self, off):
        self.browser.call("Network.emulateNetworkConditions", offline=off, latency=0,
                          downloadThroughput=-1, uploadThroughput=-1)

    def stop_server(self):
        if self.server is not None:
            self.server.stop()
            self.server = None

    def restart_server(self):
        self.stop_server()

        def bound():
            # The old socket may linger a moment before its port can be taken again.
            try:
                self.server = Server(self.site, self.port).start()
                return True
            except OSError:
                return False
        wait_until(bound, "port %d to be free for the page's server again" % self.port, timeout=10, interval=0.2)

    def wait_until(self, promise, what):
        """Until the page's `promise` (a script) comes true."""
        wait_until(lambda: self.evaluate(promise), what, interval=0.1)

    def next_frames(self, count=2):
        """Until the page has drawn `count` more frames, so what changed is on screen."""
        start = state(self.browser)["frame"]
        wait_state(self.browser, lambda s: s["frame"] >= start + count, "%d more frames" % count)

    def evaluate(self, expression):
        return self.browser.evaluate(expression, await_promise=True)

    def caches(self):
        return sorted(self.evaluate("caches.keys()"))

    def worker_version(self):
        """The version of the service worker in charge of the page, from its cache's name."""
        return self.evaluate(
            "navigator.serviceWorker.ready.then(function (r) { return r.active && r.active.scriptURL; })")

    def build_marker(self):
        return self.evaluate(
            "(function(){var m=document.querySelector('meta[name=\"dorimba-build\"]');"
            "return m ? m.content : '';})()")

    def rebuild(self, marker):
        """The page built again with changed content: the marker in index.html, then the app step
        of the build (icons kept), which gives a new version."""
        index = os.path.join(self.site, "index.html")
        with open(index, encoding="utf-8") as file:
            text = file.read()
        if '<meta name="dorimba-build"' in text:
            start = text.index('<meta name="dorimba-build"')
            text = text[:start] + text[text.index(">", start) + 2:]
        text = text.replace("<head>\n", '<head>\n<meta name="dorimba-build" content="%s">\n' % marker, 1)
        with open(index, "w", encoding="utf-8") as file:
            file.write(text)
        return app.make(self.site)["version"]

    def wait_for_waiting_worker(self):
        self.wait_until("navigator.serviceWorker.getRegistration().then(function (r) {"
                        " return !!r && !!r.waiting && r.waiting.state === 'installed'; })",
                        "update: the rebuilt page to be installed in the background")

    def wait_for_no_update_in_flight(self):
        self.wait_until("navigator.serviceWorker.getRegistration().then(function (r) {"
                        " return !!r && !r.installing && !r.waiting; })",
                        "broken update: the update in flight to end")

    def tree_ids(self):
        return {item["id"]: item for item in automation(self.browser, {"cmd": "tree"})["objects"]}

    def show_title(self):
        automation(self.browser, {"cmd": "tap", "action": "ButtonBackToStageMenu"})
        wait_state(self.browser, lambda s: s["screen"] == "SCENE_TITLE", "the title screen")

    def install_state(self):
        return state(self.browser).get("install", {})

    # -- the steps --------------------------------------------------------------------------

    def manifest(self):
        started = time.monotonic()
        self.browser.navigate(self.page)
        wait_for_riddle(self.browser)
        self.figures["online start"] = time.monotonic() - started
        found = self.browser.call("Page.getAppManifest")
        check(found.get("url", "").endswith("/manifest.webmanifest"), "manifest: the page links none: %s" % found)
        check(found.get("errors") == [], "manifest: parse errors %s" % found.get("errors"))
        data = json.loads(found["data"])
        for key, wanted in (("name", "Dorimba"), ("display", "standalone"), ("orientation", "portrait"),
                            ("start_url", "./"), ("lang", "id")):
            check(data.get(key) == wanted, "manifest: %s is %r, not %r" % (key, data.get(key), wanted))
        check(data.get("short_name") and data.get("description"), "manifest: no short name or description")
        icons = {(icon["sizes"], icon.get("purpose", "any")) for icon in data["icons"]}
        for size in ("192x192", "512x512"):
            for purpose in ("any", "maskable"):
                check((size, purpose) in icons, "manifest: no %s icon for %s" % (size, purpose))
        errors = self.browser.call("Page.getInstallabilityErrors").get("installabilityErrors")
        check(errors == [], "manifest: Chromium finds the page not installable: %s" % errors)
        return "the manifest parses and Chromium reports no installability errors"

    def install_offer(self):
        # The browser's own offer arrives once the page qualifies; a stand-in offer replaces it so
        # that the test can answer the prompt (a headless browser shows no dialog to answer).
        self.wait_until("window.dorimbaInstall.state() === 'available'",
                        "the browser's offer to install the page (beforeinstallprompt)")
        self.evaluate(
            "(function(){window.dorimbaPromptShown=0;var e=new Event('beforeinstallprompt',{cancelable:true});"
            "e.prompt=function(){window.dorimbaPromptShown++;return Promise.resolve();};"
            "e.userChoice=new Promise(function(r){window.dorimbaAnswerPrompt=r;});"
            "window.dispatchEvent(e);return true;})()")
        self.show_title()
        wait_state(self.browser, lambda s: s["install"]["shown"], "the install button on the title screen")
        ids = self.tree_ids()
        check(ids.get("InstallApp", {}).get("visible") and not ids["title/subtitle"]["visible"],
              "install offer: the button does not stand in the subtitle's place")
        if self.review:
            self.next_frames()  # the button drawn
            self.browser.screenshot(os.path.join(self.review, "web-install.png"))
        # Standalone: the installed app never offers itself. Chromium cannot emulate the
        # display mode, so the page's media query answers as in the installed app.
        self.evaluate("(function(){window.dorimbaMatchMedia=window.matchMedia;window.matchMedia=function(q){"
                      "return {matches: /display-mode: *standalone/.test(q), media: q};};return true;})()")
        try:
            wait_state(self.browser, lambda s: s["install"]["offer"] == "standalone", "the page to see itself standalone")
            check(not self.install_state().get("shown"), "install offer: the installed app offers to install itself")
        finally:
            self.evaluate("(function(){window.matchMedia=window.dorimbaMatchMedia;return true;})()")
        wait_state(self.browser, lambda s: s["install"]["shown"], "the install button back in a browser tab")
        # A player's tap: a real touch at the button's place.
        x, y, w, h = self.browser.evaluate("window.dorimba.pageRect(%s)" % json.dumps(self.tree_ids()["InstallApp"]["rect"]))
        self.browser.touch(x + w / 2, y + h / 2)
        self.wait_until("window.dorimbaPromptShown === 1", "the browser's prompt after the tap")
        self.evaluate("window.dorimbaAnswerPrompt({outcome: 'dismissed', platform: 'web'}), true")
        wait_state(self.browser, lambda s: s["install"]["done"] == 2, "the declined prompt to be kept")
        check(not self.install_state().get("shown"), "install offer: the button stays after the prompt was declined")
        wait_saved(self.browser)
        self.start()
        self.wait_until("window.dorimbaInstall.state() === 'available'", "the browser's offer again after the reload")
        self.show_title()
        self.next_frames()
        found = self.install_state()
        check(found.get("done") == 2 and not found.get("shown"),
              "install offer: offered again after the player turned it down: %s" % found)
        return "the install button shows only while offered, asks the browser, and never again once declined"

    def offline_start(self):
        # The worker from the online load has every file of the page in its cache.
        version = self.evaluate(
            "navigator.serviceWorker.ready.then(function () { return caches.keys(); })"
            ".then(function (keys) { return keys.filter(function (k) { return k.indexOf('dorimba-') === 0; }); })")
        check(len(version) == 1, "offline start: caches after the online load: %s" % version)
        cache = version[0]
        built = app.read_build(self.site)
        check(cache == "dorimba-" + built["version"], "offline start: the cache %s is not this build's" % cache)
        self.wait_until("caches.open(%s).then(function (c) { return c.keys(); }).then(function (k) {"
                        " return k.length === %d && navigator.serviceWorker.controller !== null; })"
                        % (json.dumps(cache), len(built["files"])), "every file of the page in the cache")
        self.stop_server()
        self.offline(True)
        started = time.monotonic()
        state = self.start()
        elapsed = time.monotonic() - started
        first_riddle = self.browser.evaluate("window.dorimbaFirstRiddleAt")
        self.figures["first offline start"] = elapsed
        check(self.browser.evaluate("navigator.onLine") is False, "offline start: the page thinks it is online")
        check(self.browser.evaluate("navigator.serviceWorker.controller !== null"),
              "offline start: the page was not started by the service worker")
        lines = self.browser.console_lines()
        check(any("no network connection" in line for line in lines),
              "offline start: the loading screen did not find the network gone: %s" % lines[-10:])
        self.offline_riddle = state
        return ("offline start reached a riddle in %.2f s (first riddle %.0f ms after the page began): %s"
                % (elapsed, first_riddle, state["puzzle"]["question"]))

    def offline_solve(self):
        before = solved_count(self.browser)
        type_answer(self.browser, self.offline_riddle)
        wait_until(lambda: solved_count(self.browser) > before, "the offline solve to be stored")
        wait_saved(self.browser)
        self.start()
        kept = solved_count(self.browser)
        check(kept == before + 1, "offline solve: after the reload PuzzleFinished is %d, not %d" % (kept, before + 1))
        return "the solve made offline survived an offline reload (PuzzleFinished = %d)" % kept

    def evicted_cache(self):
        """The cache evicted while the worker stays: three online starts left it empty before, and
        the next offline start failed. The first online start fills it again."""
        built = app.read_build(self.site)
        self.restart_server()
        self.offline(False)
        self.evaluate("caches.keys().then(function (keys) {"
                      " return Promise.all(keys.map(function (k) { return caches.delete(k); })); })"
                      ".then(function () { return true; })")
        self.start()
        cache = "dorimba-" + built["version"]
        self.wait_until("caches.open(%s).then(function (c) { return c.keys(); }).then(function (k) {"
                        " return k.length === %d; })" % (json.dumps(cache), len(built["files"])),
                        "the evicted cache filled again by an online start")
        self.stop_server()
        self.offline(True)
        riddle = self.start()
        check(self.browser.evaluate("navigator.onLine") is False, "evicted cache: the page thinks it is online")
        self.restart_server()
        self.offline(False)
        return ("an evicted cache was filled again by one online start; the next offline start reached: %s"
                % riddle["puzzle"]["question"])

    def update(self):
        old = self.caches()
        check(len(old) == 1, "update: caches before the rebuild: %s" % old)
        version = self.rebuild("2")
        check("dorimba-" + version not in old, "update: the rebuilt page kept its version %s" % version)
        self.restart_server()
        self.offline(False)
        # First start after the rebuild: still the old version; the new one installs meanwhile.
        self.start()
        check(self.build_marker() == "", "update: the new version was taken before it was installed")
        self.wait_for_waiting_worker()
        # Second start: the new version, and only its cache.
        self.start()
        check(self.build_marker() == "2", "update: the second start still runs the old version")
        self.wait_until("caches.keys().then(function (k) { return k.length === 1 && k[0] === %s; })"
                        % json.dumps("dorimba-" + version), "the old cache to be removed")
        return "the rebuilt page replaced the old version at the second start; caches now %s" % self.caches()

    def own_requests(self):
        """The game's own requests on the page's site (a version text there, a riddle post) go to
        the network every time: never kept, never answered by the worker."""
        fetch = ("fetch(%s, {method: %s, cache: 'no-store'}).then(function (r) { return r.text(); },"
                 " function (e) { return 'failed: ' + e; })")
        for number in (1, 2):
            self.server.extra["/version.txt"] = (b"CRC: %d" % number, "text/plain")
            text = self.evaluate(fetch % (json.dumps(self.page + "version.txt"), json.dumps("GET")))
            check(text == "CRC: %d" % number, "own requests: the version text read %r, not its new text" % text)
        kept = self.evaluate("caches.match(%s).then(function (r) { return !!r; })" % json.dumps(self.page + "version.txt"))
        check(not kept, "own requests: the version text was cached")
        self.stop_server()
        text = self.evaluate(fetch % (json.dumps(self.page + "version.txt"), json.dumps("GET")))
        check(text.startswith("failed"), "own requests: with no server the version text still read %r" % text)
        self.restart_server()
        return "the game's own requests go to the network every time and are never cached"

    def broken_update(self):
        working = self.caches()
        # A half-finished upload: the new build's list is there, its program data only in part.
        with open(os.path.join(self.site, "index.data"), "rb") as file:
            data = file.read()
        self.server.extra["/index.data"] = (data[: len(data) // 2], "application/octet-stream")
        self.rebuild("3")
        self.start()
        check(self.build_marker() == "2", "broken update: the first start after it is not the working version")
        self.wait_for_no_update_in_flight()
        check(self.caches() == working, "broken update: caches %s, not %s" % (self.caches(), working))
        state = self.start()
        check(self.build_marker() == "2", "broken update: the broken build replaced the working one")
        check(state.get("puzzle"), "broken update: no riddle after it")
        del self.server.extra["/index.data"]
        return "a build whose files did not all arrive was never installed; the working version stays"

    def checks(self):
        """The checks in the order they build on each other: the online load the manifest check
        makes fills the cache the offline start needs, the update replaces that version."""
        step = lambda method: (lambda _context: method())  # noqa: E731
        return [Check("manifest", step(self.manifest)),
                Check("install offer", step(self.install_offer), needs=["manifest"]),
                Check("offline start", step(self.offline_start), needs=["manifest"]),
                Check("offline solve", step(self.offline_solve), needs=["offline start"]),
                Check("evicted cache", step(self.evicted_cache), needs=["offline start"]),
                Check("update", step(self.update), needs=["offline start"]),
                Check("own requests", step(self.own_requests), needs=["update"]),
                Check("broken update", step(self.broken_update), needs=["update"])]

    def close(self):
        try:
            self.offline(False)
        except RuntimeError:
            pass  # the browser is gone already
        self.stop_server()
        shutil.rmtree(self.workdir, ignore_errors=True)
