"""The page's HTTP client against a misbehaving server on 127.0.0.1, through the automation
driver's httpSend/httpResult: the same fault cases the desktop's client is held to
(tests/app/AutomationHttpTest.cpp, tests/hardening/NetworkFaultsTest.cpp). The server answers
with CORS headers, as a content host for the page does."""
import json
import socket
import struct
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from harness import automation, check, wait_until

# Past the 16 MiB a download may hold: a post's reply this big is thrown away unread.
HUGE_BYTES = 17 * 1024 * 1024
CAP = 1000


class _Handler(BaseHTTPRequestHandler):
    # HTTP/1.0: a body without a length ends when the connection closes.
    protocol_version = "HTTP/1.0"

    def log_message(self, *arguments):
        pass

    def _headers(self, status, length, kind="text/plain"):
        self.send_response(status)
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Content-Type", kind)
        if length is not None:
            self.send_header("Content-Length", str(length))
        self.end_headers()

    def _send(self, status, body, announce=True):
        self._headers(status, len(body) if announce else None)
        try:
            for start in range(0, len(body), 65536):
                self.wfile.write(body[start:start + 65536])
        except (BrokenPipeError, ConnectionResetError):
            pass  # a client that stops at its limit closes the connection

    def do_OPTIONS(self):
        self.send_response(204)
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Access-Control-Allow-Methods", "GET, POST")
        self.send_header("Access-Control-Allow-Headers", "Content-Type")
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace")
        self.server.posts.append(body)
        if self.path == "/accepted":
            self._send(200, b"h" * HUGE_BYTES)
        else:
            self._send(404, b"tidak ada")

    def do_GET(self):
        if self.path == "/reset":
            # Announces a body, sends part of it, and resets the connection.
            self._headers(200, 100000)
            self.wfile.write(b"x" * 1000)
            self.wfile.flush()
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.connection.close()
            self.close_connection = True
        elif self.path == "/silent":
            # Reads the request and never answers, until the client gives up.
            self.connection.settimeout(60)
            try:
                self.connection.recv(1)
            except OSError:
                pass
            self.close_connection = True
        elif self.path == "/missing":
            self._send(404, b"tidak ada")
        elif self.path == "/big":
            self._send(200, b"b" * 200000)
        elif self.path == "/big-unannounced":
            self._send(200, b"b" * 200000, announce=False)
        else:
            self._send(200, b"isi")


class FaultServer:
    def __init__(self):
        self.server = ThreadingHTTPServer(("127.0.0.1", 0), _Handler)
        self.server.daemon_threads = True
        self.server.posts = []
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        # A bound socket that never listens: every connection to it is refused.
        self.holder = socket.socket()
        self.holder.bind(("127.0.0.1", 0))

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.server.server_address[1], path)

    def refused_url(self):
        return "http://127.0.0.1:%d/" % self.holder.getsockname()[1]

    def close(self):
        self.server.shutdown()
        self.server.server_close()
        self.holder.close()


def outcome(browser, send):
    """Sends one request from the page and returns its result once done."""
    started = automation(browser, dict(send, cmd="httpSend"))

    def result():
        answer = automation(browser, {"cmd": "httpResult", "id": started["id"]})
        return answer if answer.get("done") else None
    return wait_until(result, "the page's answer to %s" % json.dumps(send))


def cases(server):
    """(label, request, what the result must hold)."""
    too_large = "reply body exceeds the limit of %d bytes" % CAP
    return [
        ("a huge reply to an accepted post is thrown away unread",
         {"method": "POST", "url": server.url("/accepted"), "body": "entry.1=Rina",
          "contentType": "application/x-www-form-urlencoded", "maxBodyBytes": CAP, "discardBody": True},
         # Its status is not asked: a page may send such a post so that the reply stays hidden.
         {"transportOk": True, "bodyBytes": 0, "error": ""}),
        ("an error status keeps its body", {"url": server.url("/missing")},
         {"transportOk": True, "status": 404, "reason": "Not Found", "bodyBytes": 9, "body": "tidak ada",
          "error": "404 Not Found"}),
        ("a declared body over the cap is refused", {"url": server.url("/big"), "maxBodyBytes": CAP},
         {"transportOk": False, "status": 0, "bodyBytes": 0, "error": too_large}),
        ("a body over the cap without a length is refused",
         {"url": server.url("/big-unannounced"), "maxBodyBytes": CAP},
         {"transportOk": False, "status": 0, "bodyBytes": 0, "error": too_large}),
        ("a refused connection fails", {"url": server.refused_url()},
         {"transportOk": False, "status": 0, "bodyBytes": 0}),
        ("a reset in the middle of the body fails", {"url": server.url("/reset")},
         {"transportOk": False, "status": 0, "bodyBytes": 0}),
        ("a server that never answers fails at the time limit", {"url": server.url("/silent"), "timeoutMs": 1500},
         {"transportOk": False, "status": 0, "bodyBytes": 0}),
    ]


def run(browser):
    """Runs every case on the page already loaded in `browser`; fails with all the mismatches."""
    server = FaultServer()
    try:
        wrong = []
        for label, send, expected in cases(server):
            result = outcome(browser, send)
            mismatched = {key: result.get(key) for key, value in expected.items() if result.get(key) != value}
            if not expected["transportOk"] and not result.get("error"):
                mismatched["error"] = result.get("error")
            if mismatched:
                wrong.append("%s: got %s (expected %s)" % (label, mismatched, {k: expected.get(k) for k in mismatched}))
        # The accepted post reached the server whole, whatever the page may read of its reply.
        if server.server.posts[:1] != ["entry.1=Rina"]:
            wrong.append("the server received %r instead of the post" % server.server.posts)
        check(not wrong, "; ".join(wrong))
        return "%d fault cases end as on the desktop" % len(cases(server))
    finally:
        server.close()


if __name__ == "__main__":
    raise SystemExit("run by smoke.py")
