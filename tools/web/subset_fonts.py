#!/usr/bin/env python3
"""Cuts the page's fonts down to the characters the game and its tables use.

The page preloads its fonts before the first frame; the whole DejaVu faces are some 1.4 MB
of it. The cut keeps Latin (ASCII, Latin-1, Latin Extended-A), the common punctuation and
symbols, and every character that appears in the game's sources, settings and built-in tables.
A downloaded table holding anything else still shows it: the page fetches the whole faces
(copied beside the page as fonts/) when a text needs a character the cut ones lack.

Usage: subset_fonts.py ROOT OUTPUT_FOLDER
"""
import os
import subprocess
import sys

FACES = ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf")
RANGES = (
    (0x20, 0x7E),      # ASCII
    (0xA0, 0xFF),      # Latin-1
    (0x100, 0x17F),    # Latin Extended-A
    (0x2010, 0x2027),  # dashes, quotes, bullet, ellipsis
    (0x2030, 0x203A),  # per mille, primes, angle quotes
    (0x20AC, 0x20AC),  # euro
    (0x2122, 0x2122),  # trade mark
    (0x2190, 0x2193),  # arrows
    (0xFFFD, 0xFFFD),  # the replacement character
)


def used_characters(root):
    found = set()
    places = [("src", (".cpp", ".h")), ("data", (".json",))]
    for folder, endings in places:
        for base, _, files in os.walk(os.path.join(root, folder)):
            for name in files:
                if not name.endswith(endings):
                    continue
                with open(os.path.join(base, name), encoding="utf-8", errors="ignore") as text:
                    found.update(ord(c) for c in text.read() if ord(c) >= 0x20)
    return found


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    root, output = sys.argv[1], sys.argv[2]
    codes = used_characters(root)
    for first, last in RANGES:
        codes.update(range(first, last + 1))
    os.makedirs(output, exist_ok=True)
    unicodes = ",".join("U+%04X" % code for code in sorted(codes))
    for face in FACES:
        source = os.path.join(root, "data", "fonts", face)
        target = os.path.join(output, face)
        # No hinting instructions: the game draws with FreeType's light hinting, which ignores them.
        subprocess.run([sys.executable, "-m", "fontTools.subset", source, "--unicodes=" + unicodes, "--output-file=" + target,
                        "--no-hinting", "--layout-features=*", "--name-IDs=*", "--notdef-outline"],
                       check=True)
        print("fonts: %s %d -> %d bytes (%d characters)" %
              (face, os.path.getsize(source), os.path.getsize(target), len(codes)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
