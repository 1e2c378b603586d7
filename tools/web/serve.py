#!/usr/bin/env python3
"""Serves the built web page (build-web/dist) on 127.0.0.1, gzip-compressed as a real web server
would, with the types a browser needs for WebAssembly (application/wasm) and the data package.

    serve.py DIR [--port N]     (--port 0 picks a free port; the address is printed)

Also a module: the smoke test and the benchmark start Server in their own process."""

import argparse
import gzip
import http.server
import os
import sys
import threading

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".webmanifest": "application/manifest+json",
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "dorimba-web"

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        if self.server.verbose:
            sys.stderr.write("web serve: " + (format % args) + "\n")

    def do_GET(self):
        self.respond(send_body=True)

    def do_HEAD(self):
        self.respond(send_body=False)

    def respond(self, send_body):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        if path.endswith("/"):
            path += "index.html"
        if path in self.server.missing:
            self.send_error(404, "Not Found")
            return
        extra = self.server.extra.get(path)
        if extra is not None:
            body, kind = extra
        else:
            local = os.path.normpath(os.path.join(self.server.root, path.lstrip("/")))
            if not local.startswith(self.server.root + os.sep) or not os.path.isfile(local):
                self.send_error(404, "Not Found")
                return
            with open(local, "rb") as file:
                body = file.read()
            kind = TYPES.get(os.path.splitext(local)[1], "application/octet-stream")
        uncompressed = len(body)
        self.send_response(200)
        self.send_header("Content-Type", kind)
        # Every load fetches again, so a rebuilt page is never mixed with a cached one.
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Uncompressed-Length", str(uncompressed))
        if "gzip" in self.headers.get("Accept-Encoding", ""):
            body = self.server.compressed(path, body)
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if send_body:
            self.wfile.write(body)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, root, port=0, verbose=False):
        super().__init__(("127.0.0.1", port), Handler)
        self.root = os.path.abspath(root)
        self.verbose = verbose
        self.extra = {}  # path -> (bytes, type): files that exist only for a test
        self.missing = set()  # paths answered 404 although the file is there (a failed download)
        self._cache = {}
        self._lock = threading.Lock()

    def compressed(self, path, body):
        with self._lock:
            key = (path, len(body), hash(body))
            if key not in self._cache:
                self._cache[key] = gzip.compress(body, compresslevel=9)
            return self._cache[key]

    def handle_error(self, request, client_address):
        # A browser drops connections it no longer needs (a reload, a closed page).
        if not isinstance(sys.exc_info()[1], (ConnectionResetError, BrokenPipeError)):
            super().handle_error(request, client_address)

    @property
    def port(self):
        return self.server_address[1]

    def start(self):
        thread = threading.Thread(target=self.serve_forever, daemon=True)
        thread.start()
        return self


def main():
    parser = argparse.ArgumentParser(description="Serves the built web page on 127.0.0.1.")
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8000)
    arguments = parser.parse_args()
    if not os.path.isfile(os.path.join(arguments.folder, "index.html")):
        print(f"web serve: no index.html in {arguments.folder}", file=sys.stderr)
        return 2
    try:
        server = Server(arguments.folder, arguments.port, verbose=True)
    except OSError as error:
        print(f"web serve: port {arguments.port} not usable: {error.strerror}", file=sys.stderr)
        return 2
    print(f"web serve: http://127.0.0.1:{server.port}/ serves {os.path.abspath(arguments.folder)} (Ctrl+C ends)",
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
