#!/usr/bin/env python3
"""Makes the built page an app that a phone can install and play offline (tools/web.sh build runs
it on build-web/dist after the game's files are in place):

- icons/icon-{192,512}.png and icons/icon-maskable-{192,512}.png, drawn from the game's logo by
  dorimba-icons (the game's own SVG rasteriser), on the page's theme colour;
- manifest.webmanifest, with the screenshots of tools/package/screenshots.txt (copied from
  docs/review into screenshots/) for the browsers' install dialog;
- app.js (service worker registration and the install offer) from src/platform/web/page/;
- sw.js, the service worker, with every file of the page and its SHA-256 in it, under a version
  made of them all: any change of any file gives a new version, an unchanged build keeps its own.

    app.py DIST [--icons-tool PATH]    (without --icons-tool the icons already in DIST are kept)
"""

import argparse
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PAGE = os.path.join(ROOT, "src", "platform", "web", "page")
WORKER = "sw.js"
# Shown by the browser's install dialog and software centres, never by the game: not kept offline.
SCREENSHOTS = "screenshots"
ICONS = [("icons/icon-192.png", 192, "any"), ("icons/icon-512.png", 512, "any"),
         ("icons/icon-maskable-192.png", 192, "maskable"), ("icons/icon-maskable-512.png", 512, "maskable")]
BUILD_SLOT = re.compile(r"/\*BUILD\*/.*?/\*END\*/", re.S)


class Failure(Exception):
    pass


def theme_colour(dist):
    """The page's own colour (its theme-color), so the splash screen and the bars match the page."""
    with open(os.path.join(dist, "index.html"), encoding="utf-8") as file:
        page = file.read()
    found = re.search(r'<meta\s+name="theme-color"\s+content="(#[0-9A-Fa-f]{6})"', page)
    if not found:
        raise Failure("index.html has no <meta name=\"theme-color\" content=\"#RRGGBB\">")
    if 'rel="manifest"' not in page or 'src="app.js"' not in page:
        raise Failure("index.html does not link manifest.webmanifest and app.js")
    return found.group(1).upper()


def make_icons(tool, dist, colour):
    made = subprocess.run([tool, os.path.join(dist, "icons"), "--background", colour,
                           "--data-dir", os.path.join(ROOT, "data")], capture_output=True, text=True)
    if made.returncode != 0:
        raise Failure("dorimba-icons failed: " + (made.stderr or made.stdout).strip())


def screenshot_list():
    """(file under docs/review, Indonesian caption) for each line of tools/package/screenshots.txt."""
    shots = []
    with open(os.path.join(ROOT, "tools", "package", "screenshots.txt"), encoding="utf-8") as file:
        for line in file:
            if not line.strip() or line.startswith("#"):
                continue
            picture, captions = line.rstrip("\n").split("\t", 1)
            shots.append((picture, captions.split(" | ")[0]))
    return shots


def copy_screenshots(dist):
    folder = os.path.join(dist, SCREENSHOTS)
    os.makedirs(folder, exist_ok=True)
    for picture, _ in screenshot_list():
        shutil.copyfile(os.path.join(ROOT, "docs", "review", picture), os.path.join(folder, picture))


def png_size(path):
    with open(path, "rb") as file:
        header = file.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure("%s is not a PNG picture" % path)
    return int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")


def manifest(colour, dist):
    shots = []
    for picture, caption in screenshot_list():
        width, height = png_size(os.path.join(dist, SCREENSHOTS, picture))
        shots.append({"src": "%s/%s" % (SCREENSHOTS, picture), "sizes": "%dx%d" % (width, height),
                      "type": "image/png", "form_factor": "narrow" if width < height else "wide",
                      "label": caption})
    return {
        "id": "./",
        "name": "Dorimba",
        "short_name": "Dorimba",
        "description": "Tebak-tebakan seru: jawab teka-teki, kumpulkan koin dan bantuan, buka level baru. "
                       "Bisa dimainkan tanpa internet.",
        "lang": "id",
        "dir": "ltr",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "orientation": "portrait",
        "theme_color": colour,
        "background_color": colour,
        "categories": ["games", "education", "entertainment"],
        "screenshots": shots,
        "icons": [{"src": name, "sizes": "%dx%d" % (side, side), "type": "image/png", "purpose": purpose}
                  for name, side, purpose in ICONS],
    }


def page_files(dist):
    """Every file the page needs, by its path under DIST with forward slashes."""
    names = []
    for folder, _, files in os.walk(dist):
        for file in files:
            name = os.path.relpath(os.path.join(folder, file), dist).replace(os.sep, "/")
            # The whole fonts are fetched only when a text needs them, not kept for offline play.
            if name != WORKER and not name.startswith(SCREENSHOTS + "/") and not name.startswith("fonts/"):
                names.append(name)
    return sorted(names)


def digest(path):
    hasher = hashlib.sha256()
    with open(path, "rb") as file:
        for block in iter(lambda: file.read(1 << 20), b""):
            hasher.update(block)
    return hasher.hexdigest()


def write_worker(dist):
    files = {name: digest(os.path.join(dist, name)) for name in page_files(dist)}
    with open(os.path.join(PAGE, WORKER), encoding="utf-8") as file:
        template = file.read()
    # The worker's own code counts too: a changed worker is a new version with a cache of its own.
    listing = "".join("%s %s\n" % item for item in sorted(files.items())) + template
    build = {"version": hashlib.sha256(listing.encode()).hexdigest()[:16], "files": files}
    if not BUILD_SLOT.search(template):
        raise Failure("the service worker template has no /*BUILD*/ ... /*END*/ slot")
    worker = BUILD_SLOT.sub(lambda _: "/*BUILD*/ %s /*END*/" % json.dumps(build, indent=1, sort_keys=True),
                            template, count=1)
    with open(os.path.join(dist, WORKER), "w", encoding="utf-8") as file:
        file.write(worker)
    return build


def read_build(dist):
    """The version and file list written into DIST's service worker."""
    with open(os.path.join(dist, WORKER), encoding="utf-8") as file:
        found = BUILD_SLOT.search(file.read())
    if not found:
        raise Failure("%s has no build list" % os.path.join(dist, WORKER))
    return json.loads(found.group(0)[len("/*BUILD*/"):-len("/*END*/")])


def make(dist, icons_tool=None):
    colour = theme_colour(dist)
    if icons_tool:
        make_icons(icons_tool, dist, colour)
    missing = [name for name, _, _ in ICONS if not os.path.isfile(os.path.join(dist, name))]
    if missing:
        raise Failure("no icons in %s (%s); run with --icons-tool" % (dist, ", ".join(missing)))
    copy_screenshots(dist)
    with open(os.path.join(dist, "manifest.webmanifest"), "w", encoding="utf-8") as file:
        json.dump(manifest(colour, dist), file, ensure_ascii=False, indent=1)
        file.write("\n")
    shutil.copyfile(os.path.join(PAGE, "app.js"), os.path.join(dist, "app.js"))
    return write_worker(dist)


def main():
    parser = argparse.ArgumentParser(description="Makes the built page an installable, offline app.")
    parser.add_argument("dist")
    parser.add_argument("--icons-tool", help="dorimba-icons, to draw the icons anew")
    arguments = parser.parse_args()
    try:
        build = make(os.path.abspath(arguments.dist), arguments.icons_tool)
    except (Failure, OSError) as error:
        print("web app: %s" % error, file=sys.stderr)
        return 1
    print("web app: version %s, %d files kept for offline play" % (build["version"], len(build["files"])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
