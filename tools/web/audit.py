#!/usr/bin/env python3
"""The browsers' own audit of the page: Lighthouse (tools/web/audit, from npm) in headless
Chromium with its mobile settings, on the built page served on 127.0.0.1.

    audit.py --root ROOT [--dist DIST] [--report FILE.json] [--minimum 0.95]

Fails (exit status 1) when Accessibility, Best practices or SEO scores below the minimum, and
names each audit that did not pass in those categories. Performance is printed beside them;
bench/ keeps its goal.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import serve  # noqa: E402 - beside this file

AUDIT = os.path.join(HERE, "audit")
GATED = ("accessibility", "best-practices", "seo")


def lighthouse():
    tool = os.path.join(AUDIT, "node_modules", ".bin", "lighthouse")
    if not os.path.exists(tool):
        # As the lock file has it. Not `npm ci`: one of Lighthouse's own dependencies asks for
        # another package at "latest", which `npm ci` takes for a lock file out of step.
        subprocess.run(["npm", "install", "--no-audit", "--no-fund", "--prefix", AUDIT], check=True,
                       stdout=subprocess.DEVNULL)
    return tool


def chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        found = shutil.which(name)
        if found:
            return found
    raise SystemExit("audit: no chromium on PATH (tools/install-deps.sh installs it)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--dist")
    parser.add_argument("--report")
    parser.add_argument("--minimum", type=float, default=0.95)
    arguments = parser.parse_args()
    dist = arguments.dist or os.path.join(arguments.root, "build-web", "dist")
    if not os.path.isfile(os.path.join(dist, "index.html")):
        raise SystemExit("audit: no page in %s; run tools/web.sh build" % dist)

    tool = lighthouse()
    server = serve.Server(dist)
    server.start()
    flags = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync"]
    # Chromium will not start as root without it; players' browsers never run as root.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        flags.append("--no-sandbox")
    with tempfile.TemporaryDirectory(prefix="dorimba-audit-") as work:
        report = arguments.report or os.path.join(work, "report.json")
        flags.append("--user-data-dir=" + os.path.join(work, "profile"))
        command = [tool, "http://127.0.0.1:%d/" % server.port, "--quiet", "--output=json",
                   "--output-path=" + report, "--chrome-path=" + chromium(),
                   "--chrome-flags=" + " ".join(flags),
                   "--only-categories=performance,accessibility,best-practices,seo",
                   "--max-wait-for-load=60000"]
        run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=300)
        if run.returncode != 0 or not os.path.isfile(report):
            print(run.stdout[-4000:], file=sys.stderr)
            raise SystemExit("audit: lighthouse failed (status %d)" % run.returncode)
        with open(report, encoding="utf-8") as file:
            result = json.load(file)
    server.shutdown()

    failed = False
    categories = result["categories"]
    for key in ("performance",) + GATED:
        score = categories[key]["score"]
        gated = key in GATED
        low = gated and (score is None or score < arguments.minimum)
        failed |= low
        print("audit: %-15s %.2f%s" % (categories[key]["title"], score or 0.0,
                                       "  (below %.2f)" % arguments.minimum if low else ""))
        if gated:
            for reference in categories[key]["auditRefs"]:
                audit = result["audits"][reference["id"]]
                if reference["weight"] > 0 and audit["score"] is not None and audit["score"] < 1:
                    print("         not passed: %s (%s)" % (audit["title"], reference["id"]))
    if failed:
        return 1
    print("audit: the page passes Accessibility, Best practices and SEO at %.2f or more" % arguments.minimum)
    return 0


if __name__ == "__main__":
    sys.exit(main())
