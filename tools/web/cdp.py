"""Headless Chromium driven over the DevTools protocol, with Debian's packages only (chromium,
python3-websocket): what the web smoke test and the load benchmark need, nothing more."""

import base64
import json
import os
import shutil
import subprocess
import tempfile
import time
import urllib.parse

import websocket

from harness import Failure, wait_until

CHROMIUM_CANDIDATES = ("/usr/bin/chromium", "/usr/bin/chromium-browser")


def find_chromium():
    for candidate in CHROMIUM_CANDIDATES:
        if os.access(candidate, os.X_OK):
            return candidate
    return shutil.which("chromium")


def with_automation(url):
    parts = urllib.parse.urlsplit(url)
    if not (parts.path.endswith("/") or parts.path.endswith("index.html")):
        return url
    query = urllib.parse.parse_qsl(parts.query, keep_blank_values=True)
    if any(name == "automation" for name, _ in query):
        return url
    query.append(("automation", "1"))
    return urllib.parse.urlunsplit(parts._replace(query=urllib.parse.urlencode(query, safe="/")))


class Browser:
    """One headless Chromium with a fresh profile and one page, closed by close()."""

    def __init__(self, width=412, height=915, scale=2.625, mobile=True, timeout=60, extra_arguments=()):
        binary = find_chromium()
        if binary is None:
            raise RuntimeError("chromium is not installed (tools/install-deps.sh installs it)")
        self.profile = tempfile.mkdtemp(prefix="dorimba-chromium-")
        arguments = [
            binary, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--disable-default-apps", "--disable-extensions", "--mute-audio",
            # A container's /dev/shm is often too small for the browser's shared memory.
            "--disable-dev-shm-usage",
            "--autoplay-policy=user-gesture-required",
            # Nothing leaves the machine: every host but the loopback one resolves to nowhere.
            "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
            "--user-data-dir=" + self.profile, "--remote-debugging-port=0",
            "--window-size=%d,%d" % (width, height), *extra_arguments, "about:blank",
        ]
        if os.geteuid() == 0:
            arguments.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root
        self.process = subprocess.Popen(arguments, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE)
        self.events = []
        self._next = 0
        try:
            port = self._wait_for_port(timeout)
            self.socket = websocket.create_connection(self._page_socket(port, timeout), timeout=timeout,
                                                      suppress_origin=True)
            self.call("Page.enable")
            self.call("Runtime.enable")
            self.call("Network.enable")
            self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                      deviceScaleFactor=scale, mobile=mobile)
            self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        except Exception:
            self.close()
            raise

    def _wait_for_port(self, timeout):
        marker = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("chromium ended at start: " +
                                   self.process.stderr.read().decode(errors="replace")[-2000:])
            if os.path.exists(marker):
                with open(marker) as file:
                    lines = file.read().split("\n")
                if lines and lines[0].strip():
                    return int(lines[0])
            time.sleep(0.05)
        raise RuntimeError("chromium did not open its DevTools port in %d s" % timeout)

    def _page_socket(self, port, timeout):
        import urllib.request
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=5) as reply:
                targets = json.loads(reply.read())
            for target in targets:
                if target.get("type") == "page":
                    return target["webSocketDebuggerUrl"]
            time.sleep(0.05)
        raise RuntimeError("chromium has no page to drive")

    def call(self, method, **params):
        self._next += 1
        ident = self._next
        self.socket.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == ident:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"].get("message")))
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def pump(self, seconds):
        """Collects the events that arrive within `seconds`."""
        self.socket.settimeout(seconds)
        try:
            while True:
                message = json.loads(self.socket.recv())
                if "method" in message:
                    self.events.append(message)
        except websocket.WebSocketTimeoutException:
            pass
        finally:
            self.socket.settimeout(60)

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=await_promise)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise RuntimeError("page script failed: %s" % text)
        return result.get("result", {}).get("value")

    def forget_page_marks(self):
        # Until the next document replaces this one, a wait would still see the old page's marks.
        try:
            self.evaluate("delete window.dorimbaFirstRiddleAt")
        except RuntimeError:
            pass

    def navigate(self, url, automation=True):
        """Opens url; the game's page (an address ending in / or index.html) is opened with
        ?automation=1, without which it answers no automation."""
        self.forget_page_marks()
        self.events.clear()
        if automation:
            url = with_automation(url)
        self.call("Page.navigate", url=url)

    def reload(self):
        self.forget_page_marks()
        self.events.clear()
        self.call("Page.reload", ignoreCache=True)

    def wait_for(self, expression, timeout, what):
        """The page's `expression` once it is true; a page being replaced is asked again."""
        return wait_until(lambda: self.evaluate(expression), what, timeout)

    def automation(self, command):
        line = json.dumps(command)
        answer = self.evaluate("window.dorimba ? window.dorimba.automation(%s) : null" % json.dumps(line))
        if answer is None:
            raise Failure("the page has no window.dorimba")
        return json.loads(answer)

    def touch(self, x, y):
        """A real tap: touch start and end at (x, y) in CSS pixels."""
        point = {"x": x, "y": y, "radiusX": 4, "radiusY": 4, "force": 1, "id": 1}
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[point])
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def key(self, key, code, key_code, shift=False, text=""):
        """A real key press and release, as a physical keyboard sends it to the page (Shift held
        down around it when asked: the game reads the modifier from the keyboard's own state)."""
        shift_key = {"key": "Shift", "code": "ShiftLeft", "windowsVirtualKeyCode": 16, "nativeVirtualKeyCode": 16,
                     "modifiers": 8}
        common = {"key": key, "code": code, "windowsVirtualKeyCode": key_code, "nativeVirtualKeyCode": key_code,
                  "modifiers": 8 if shift else 0}
        if shift:
            self.call("Input.dispatchKeyEvent", type="rawKeyDown", **shift_key)
        # With text the press also types it (a keypress event), as a real space bar does.
        self.call("Input.dispatchKeyEvent", type="keyDown" if text else "rawKeyDown", text=text, **common)
        self.call("Input.dispatchKeyEvent", type="keyUp", **common)
        if shift:
            self.call("Input.dispatchKeyEvent", type="keyUp", **dict(shift_key, modifiers=0))

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as file:
            file.write(base64.b64decode(data))

    def console_lines(self):
        lines = []
        for event in self.events:
            if event["method"] == "Runtime.consoleAPICalled":
                parts = [str(arg.get("value", arg.get("description", ""))) for arg in event["params"]["args"]]
                lines.append(" ".join(parts))
            elif event["method"] == "Runtime.exceptionThrown":
                details = event["params"]["exceptionDetails"]
                lines.append("exception: " + str(details.get("exception", {}).get("description") or details.get("text")))
        return lines

    def close(self):
        try:
            if getattr(self, "socket", None) is not None:
                self.socket.close()
        except Exception:
            pass
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)
