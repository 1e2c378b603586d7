#!/usr/bin/env python3
"""Where the web page's time to the first riddle goes: one cold load (or --runs N) in headless
Chromium on the load benchmark's phone screen, with time stamps taken in the page (script,
program and data downloads, program compile, the run dependencies, the save folder's read from
IndexedDB, main, every frame) and, with --profile, the processor's samples by function (names
need a build linked with --profiling-funcs).

    bench/web/web_trace.py [--root DIR] [--runs N] [--scale S] [--profile] [--dist DIR]
"""

import argparse
import collections
import json
import os
import statistics
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tools", "web"))
import cdp  # noqa: E402
import serve  # noqa: E402

# Runs before the page's own scripts: wraps what the loader calls, so each step leaves a stamp.
PROBE = r"""
(function () {
  var trace = window.dorimbaTrace = { marks: [], frames: [] };
  function mark(name) { trace.marks.push([name, performance.now()]); }
  var instantiate = WebAssembly.instantiateStreaming;
  WebAssembly.instantiateStreaming = function (source, imports) {
    mark('program compile starts (streaming)');
    return instantiate.call(WebAssembly, source, imports).then(function (result) {
      mark('program compiled and instantiated');
      return result;
    });
  };
  var fs;
  Object.defineProperty(window, 'FS', { configurable: true, get: function () { return fs; },
    set: function (value) {
      fs = value;
      var sync = value.syncfs;
      value.syncfs = function (populate, done) {
        var name = populate ? 'save folder read from IndexedDB' : 'save folder written to IndexedDB';
        mark(name + ' starts');
        return sync.call(value, populate, function (error) { mark(name + ' ends'); done(error); });
      };
    } });
  var module;
  Object.defineProperty(window, 'Module', { configurable: true, get: function () { return module; },
    set: function (value) {
      module = value;
      if (value.dorimbaTraced) return;  // the loader assigns the same object again
      value.dorimbaTraced = true;
      var most = 0;
      value.monitorRunDependencies = function (left) {
        if (left > most) { if (most === 0) mark('run dependencies: first one added'); most = left; }
        if (left === 0) mark('run dependencies: none left (' + most + ' at most)');
      };
      value.onRuntimeInitialized = function () { mark('main starts'); };
      var started = 0;
      value.preMainLoop = function () { started = performance.now(); };
      value.postMainLoop = function () { trace.frames.push([started, performance.now()]); };
      var page = value.dorimbaPage || {};
      ['ready', 'firstRiddle'].forEach(function (what) {
        var own = page[what];
        page[what] = function (text) {
          mark('page told: ' + what + ' ' + (text || ''));
          if (own) return own.apply(this, arguments);
        };
      });
    } });
})();
"""

RESOURCES = """JSON.stringify(performance.getEntriesByType('resource').map(function (e) {
  return [e.name.replace(/^.*\\//, ''), e.startTime, e.responseStart, e.responseEnd, e.encodedBodySize];
}))"""


def one_load(browser, url, origin, profile):
    browser.call("Network.clearBrowserCache")
    browser.call("Storage.clearDataForOrigin", origin=origin, storageTypes="all")
    if profile:
        browser.call("Profiler.enable")
        browser.call("Profiler.setSamplingInterval", interval=200)
        browser.call("Profiler.start")
    browser.navigate(url)
    browser.wait_for("window.dorimbaFirstRiddleAt", 120, "the first riddle")
    browser.pump(0.3)
    result = None
    if profile:
        result = browser.call("Profiler.stop")["profile"]
    trace = json.loads(browser.evaluate("JSON.stringify(window.dorimbaTrace)"))
    # The page's log lines, stamped like the marks (console stamps count from the epoch).
    origin = browser.evaluate("performance.timeOrigin")
    for event in browser.events:
        if event["method"] == "Runtime.consoleAPICalled":
            text = " ".join(str(arg.get("value", arg.get("description", ""))) for arg in event["params"]["args"])
            trace["marks"].append(["log: " + text[:300], event["params"]["timestamp"] - origin])
    resources = json.loads(browser.evaluate(RESOURCES))
    return trace, resources, result


def report(trace, resources, riddle):
    print("  from the navigation's start, ms:")
    stamps = [(end, "%s downloaded (%d bytes gzip; asked at %.0f, first byte at %.0f)" % (name, size, start, first))
              for name, start, first, end, size in resources]
    stamps += [(at, name) for name, at in trace["marks"]]
    for at, name in sorted(stamps):
        if at <= riddle + 1:
            print("    %7.0f  %s" % (at, name))
    frames = trace["frames"]
    before = [f for f in frames if f[1] <= riddle + 1]
    if before:
        print("  %d frames up to the first riddle (work ms, start):" % len(before))
        print("    " + ", ".join("%.0f@%.0f" % (end - start, start) for start, end in before))
        print("  frame work %.0f ms of %.0f ms from the first frame to the riddle" % (
            sum(end - start for start, end in before), before[-1][1] - before[0][0]))


def self_time(profile):
    """Milliseconds of samples by function name (self time)."""
    nodes = {node["id"]: node for node in profile["nodes"]}
    times = collections.Counter()
    deltas = profile.get("timeDeltas", [])
    for sample, delta in zip(profile.get("samples", []), deltas[1:] + [0]):
        frame = nodes[sample]["callFrame"]
        times[frame.get("functionName") or "(anonymous) " + frame.get("url", "")[-30:]] += delta / 1000.0
    return times


def inclusive(profile, names):
    """Milliseconds of samples under any function whose name contains one of `names`."""
    nodes = {node["id"]: node for node in profile["nodes"]}
    parent = {}
    for node in profile["nodes"]:
        for child in node.get("children", []):
            parent[child] = node["id"]
    deltas = profile.get("timeDeltas", [])
    totals = collections.Counter()
    for sample, delta in zip(profile.get("samples", []), deltas[1:] + [0]):
        seen = set()
        node = sample
        while node is not None:
            name = nodes[node]["callFrame"].get("functionName", "")
            for wanted in names:
                if wanted in name and wanted not in seen:
                    seen.add(wanted)
                    totals[wanted] += delta / 1000.0
            node = parent.get(node)
    return totals


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.abspath(os.path.join(here, "..", "..")))
    parser.add_argument("--dist", default=None)
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--scale", type=float, default=2.625)
    parser.add_argument("--profile", action="store_true")
    parser.add_argument("--save", help="with --profile: keep the last profile (.cpuprofile) here")
    parser.add_argument("--under", action="append", default=[],
                        help="with --profile: also print the inclusive time under functions named so")
    arguments = parser.parse_args()
    dist = arguments.dist or os.path.join(arguments.root, "build-web", "dist")
    server = serve.Server(dist).start()
    browser = cdp.Browser(scale=arguments.scale)
    try:
        browser.call("Network.setCacheDisabled", cacheDisabled=True)
        browser.call("Page.addScriptToEvaluateOnNewDocument", source=PROBE)
        url = "http://127.0.0.1:%d/" % server.port
        riddles = []
        for run in range(arguments.runs):
            trace, resources, profile = one_load(browser, url, url.rstrip("/"), arguments.profile)
            riddle = browser.evaluate("window.dorimbaFirstRiddleAt")
            riddles.append(riddle)
            print("load %d: first riddle at %.0f ms (scale %.3f)" % (run + 1, riddle, arguments.scale))
            report(trace, resources, riddle)
            if profile and arguments.save:
                with open(arguments.save, "w") as file:
                    json.dump(profile, file)
            if profile:
                times = self_time(profile)
                print("  busiest functions (self ms):")
                for name, ms in times.most_common(25):
                    print("    %7.1f  %s" % (ms, name))
                if arguments.under:
                    for name, ms in inclusive(profile, arguments.under).most_common():
                        print("    under %-30s %7.1f ms" % (name, ms))
        if len(riddles) > 1:
            print("first riddle: median %.0f ms (%.0f-%.0f)" % (statistics.median(riddles), min(riddles), max(riddles)))
    finally:
        browser.close()
        server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
