#!/usr/bin/env python3
"""The web page's load benchmark, in headless Chromium on a phone-sized screen (412 x 915 CSS
pixels at 2.625 device pixels each), served gzip-compressed on loopback:

- page load to the first riddle on the canvas (the median of 5 loads, each with the browser's
  cache and the page's storage cleared), beside a bare SDL2 WebAssembly page that opens the
  canvas and draws one frame;
- bytes transferred (gzip) for the page;
- the frame time on the idle puzzle screen: the game's own work per animation frame, and the
  frame rate the browser keeps.

Goals: first riddle within 1.0 s, at most 2.5 MB transferred.

    bench/web/web_load.py [--root DIR] [--runs N]     (tools/web.sh build first)
"""

import argparse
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
GOAL_TRANSFER_BYTES = 2.5e6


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


def frame_times(browser, seconds=3.0):
    """The game's work per frame (emscripten's main-loop hooks) and the frames per second."""
    browser.evaluate("""(function(){
        window.dorimbaWork = []; var started = 0;
        Module.preMainLoop = function(){ started = performance.now(); };
        Module.postMainLoop = function(){ window.dorimbaWork.push(performance.now() - started); };
    })()""")
    time.sleep(seconds)
    work = browser.evaluate("window.dorimbaWork.splice(0)")
    return work, len(work) / seconds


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
        work, rate = frame_times(browser)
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
        low_work, low_rate = frame_times(low)
    finally:
        low.close()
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
    if work:
        ordered = sorted(work)
        print("  idle puzzle screen: %.1f frames/s; work per frame median %.2f ms, 95th percentile %.2f ms"
              % (rate, statistics.median(ordered), ordered[int(0.95 * (len(ordered) - 1))]))
    if low_work:
        print("  at device scale 1 (412x915 pixels): first riddle median %.0f ms (%.0f-%.0f); idle %.1f frames/s,"
              " work per frame median %.2f ms" % (low_ms, low_low, low_high, low_rate, statistics.median(low_work)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
