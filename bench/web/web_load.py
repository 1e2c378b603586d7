#!/usr/bin/env python3
"""The web page's load benchmark, in headless Chromium on a phone-sized screen (412 x 915 CSS
pixels at 2.625 device pixels each), served gzip-compressed on loopback:

- page load to the first riddle on the canvas (the median of 5 loads, each with the browser's
  cache and the page's storage cleared), beside a bare SDL2 WebAssembly page that opens the
  canvas and draws one frame;
- bytes transferred (gzip) for the page;
- 20 s of nobody touching the puzzle screen, at motion Normal and at Kurangi (the browser asking
  for reduced motion): frames run and redrawn per second, WebGL draw calls, the game's share of a
  core.

Goals: first riddle within 1.0 s, at most 2.0 MB transferred; a still screen (Kurangi) redraws
nothing, the idle screen at Normal at most a third of the 59.7 redraws per second it once did.

    bench/web/web_load.py [--root DIR] [--runs N]     (tools/web.sh build first)
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tools", "web"))
import cdp  # noqa: E402
import serve  # noqa: E402

GOAL_FIRST_RIDDLE_MS = 1000.0
GOAL_TRANSFER_BYTES = 2.0e6


def build_bare(root):
    """The bare page: SDL2 from the same prefix, one frame; rebuilt when its source changes."""
    out = os.path.join(root, "build-web", "bench-bare")
    page = os.path.join(out, "index.html")
    source = os.path.join(here, "bare_sdl.c")
    shell = os.path.join(here, "bare.html")
    prefix = os.path.join(root, "build-web", "deps", "prefix")
    if os.path.exists(page) and os.path.getmtime(page) > max(os.path.getmtime(source), os.path.getmtime(shell)):
        return out
    os.makedirs(out, exist_ok=True)
    environment = dict(os.environ, NODE_PATH=os.environ.get("NODE_PATH", "/usr/share/nodejs"))
    subprocess.run(["emcc", "-Oz", source, "-I" + os.path.join(prefix, "include", "SDL2"),
                    os.path.join(prefix, "lib", "libSDL2.a"), "-sENVIRONMENT=web", "-sMAX_WEBGL_VERSION=2", "-sMINIFY_HTML=0",
                    "--shell-file", shell, "-o", page], check=True, env=environment)
    return out


def load(browser, url, origin):
    """One cold load: returns (ms to the first riddle from the navigation's start, bytes on the wire)."""
    browser.call("Network.clearBrowserCache")
    browser.call("Storage.clearDataForOrigin", origin=origin, storageTypes="all")
    browser.navigate(url)
    browser.wait_for("window.dorimbaFirstRiddleAt", 120, "the first frame of " + url)
    shown = browser.evaluate("window.dorimbaFirstRiddleAt")
    browser.pump(0.3)
    transferred = sum(event["params"].get("encodedDataLength", 0) for event in browser.events
                      if event["method"] == "Network.loadingFinished")
    return shown, transferred


IDLE_SECONDS = 20.0


def idle_frames(browser, seconds=IDLE_SECONDS):
    """Nobody touching the puzzle screen for `seconds`: the frames the game ran, the frames it
    drew (a redraw starts with one clear of the canvas), the WebGL draw calls, and the share of
    a core spent in the game's frames."""
    browser.evaluate("""(function(){
        var counts = window.dorimbaIdle = {frames: 0, work: 0, clears: 0, draws: 0};
        var frame = Module._dorimba_frame;
        Module._dorimba_frame = function() {
            var started = performance.now();
            var next = frame();
            counts.frames += 1;
            counts.work += performance.now() - started;
            return next;
        };
        [window.WebGLRenderingContext, window.WebGL2RenderingContext].forEach(function(kind) {
            if (!kind || kind.prototype.dorimbaCounted) return;
            kind.prototype.dorimbaCounted = true;
            var clear = kind.prototype.clear, arrays = kind.prototype.drawArrays,
                elements = kind.prototype.drawElements;
            kind.prototype.clear = function() { counts.clears += 1; return clear.apply(this, arguments); };
            kind.prototype.drawArrays = function() { counts.draws += 1; return arrays.apply(this, arguments); };
            kind.prototype.drawElements = function() { counts.draws += 1; return elements.apply(this, arguments); };
        });
    })()""")
    time.sleep(seconds)
    counts = browser.evaluate("JSON.stringify(window.dorimbaIdle)")
    counts = json.loads(counts)
    return {"frames": counts["frames"] / seconds, "redraws": counts["clears"] / seconds,
            "draws": counts["draws"] / seconds, "cpu": 100.0 * counts["work"] / 1000.0 / seconds}


def print_idle(name, idle, goal):
    print("  %-34s %5.1f frames/s run, %5.1f redrawn (%6.1f draw calls/s), game %5.2f %% of a core  %s" % (
        name, idle["frames"], idle["redraws"], idle["draws"], idle["cpu"], goal))


def median_runs(browser, url, origin, runs):
    times, sizes = [], []
    for _ in range(runs):
        shown, transferred = load(browser, url, origin)
        times.append(shown)
        sizes.append(transferred)
    return statistics.median(times), min(times), max(times), statistics.median(sizes)


def main():
    parser = argparse.ArgumentParser(description="The web page's load benchmark.")
    parser.add_argument("--root", default=os.path.abspath(os.path.join(here, "..", "..")))
    parser.add_argument("--runs", type=int, default=5)
    arguments = parser.parse_args()
    dist = os.path.join(arguments.root, "build-web", "dist")
    if not os.path.isfile(os.path.join(dist, "index.html")):
        print("bench web: no page in %s (tools/web.sh build)" % dist)
        return 2
    bare = build_bare(arguments.root)

    game_server = serve.Server(dist).start()
    bare_server = serve.Server(bare).start()
    browser = cdp.Browser()
    try:
        browser.call("Network.setCacheDisabled", cacheDisabled=True)
        game = "http://127.0.0.1:%d/" % game_server.port
        bare_url = "http://127.0.0.1:%d/" % bare_server.port
        game_ms, game_low, game_high, game_bytes = median_runs(
            browser, game, game.rstrip("/"), arguments.runs)
        browser.pump(3.0)  # the first riddle's entrance settles
        normal = idle_frames(browser)
        bare_ms, bare_low, bare_high, bare_bytes = median_runs(
            browser, bare_url, bare_url.rstrip("/"), arguments.runs)
    finally:
        browser.close()
    # Headless Chromium draws WebGL on the processor (SwiftShader): the same screen at one
    # device pixel per CSS pixel (a seventh of the pixels) shows how much of the time that is.
    low = cdp.Browser(scale=1.0)
    try:
        low.call("Network.setCacheDisabled", cacheDisabled=True)
        low_ms, low_low, low_high, _ = median_runs(low, game, game.rstrip("/"), arguments.runs)
    finally:
        low.close()
    # A browser asking for reduced motion starts the game at Kurangi: a still screen.
    still_browser = cdp.Browser()
    try:
        still_browser.call("Network.setCacheDisabled", cacheDisabled=True)
        still_browser.call("Emulation.setEmulatedMedia",
                           features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
        load(still_browser, game, game.rstrip("/"))
        still_browser.pump(3.0)
        still = idle_frames(still_browser)
    finally:
        still_browser.close()
        game_server.shutdown()
        bare_server.shutdown()

    print("web page in headless Chromium (software GL), phone screen 412x915 at 2.625, %d cold loads each"
          % arguments.runs)
    print("  first riddle on screen: median %6.0f ms (%.0f-%.0f)   goal <= %.0f ms: %s" % (
        game_ms, game_low, game_high, GOAL_FIRST_RIDDLE_MS, "met" if game_ms <= GOAL_FIRST_RIDDLE_MS else "NOT met"))
    print("  bare SDL2 page, 1 frame: median %6.0f ms (%.0f-%.0f)" % (bare_ms, bare_low, bare_high))
    print("  transferred (gzip): game %.2f MB, bare page %.2f MB   goal <= %.1f MB: %s" % (
        game_bytes / 1e6, bare_bytes / 1e6, GOAL_TRANSFER_BYTES / 1e6,
        "met" if game_bytes <= GOAL_TRANSFER_BYTES else "NOT met"))
    print("  at device scale 1 (412x915 pixels): first riddle median %.0f ms (%.0f-%.0f)" % (low_ms, low_low, low_high))
    print("%.0f s of nobody touching the puzzle screen (the page used to redraw 59.7 times a second):" % IDLE_SECONDS)
    print_idle("motion Normal", normal, "(goal <= 19.9 redrawn/s)")
    print_idle("motion Kurangi (reduced motion)", still, "(goal: 0 redrawn/s)")
    print("  bare SDL2 page and an empty page draw no frames at all (reference)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
