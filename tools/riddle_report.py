#!/usr/bin/env python3
"""What a program can measure of the built-in riddles, per LEVEL, and the blind panel sheets.

  tools/riddle_report.py [--sheets DIR] [data/Database/ttsDorimbaData.json]

Prints, per LEVEL (chapter index + 1): how many questions use the "..., tapi/padahal ..."
frame, how many spell out a letter operation (reversal, a letter added, dropped or swapped),
answers longer than 12 letters, and answers that appear more than once in the table.
Twists, rivals and smiles are for human readers; this only counts words.

With --sheets, writes blind-L<n>.tsv (level, stage, question, box pattern: no answer, no
explanation) and reveal-L<n>.tsv (level, stage, answer, explanation) for the panel. The box
pattern shows the letter the game gives away at load when "Type Tebakan" names a fixed one.
"""

import argparse
import json
import re
import sys
from collections import Counter, defaultdict
from pathlib import Path

RANDOM_LETTER_FROM = 10000
FRAME = re.compile(r"\b(tapi|padahal)\b", re.IGNORECASE)
# A question that tells the player to operate on letters names letters or reading direction.
LETTER_MECHANICS = re.compile(
    r"\bhuruf|dibaca (terbalik|dari belakang)|dibalik|suku kata|\bdieja\b|\bdi dalam namanya\b",
    re.IGNORECASE)
LONG_ANSWER = 12


def box_pattern(answer, letter_type):
    """The rows of boxes as the game lays them out: one box per letter, a wide gap between
    words, the fixed opening letter shown in its box (1-based over the letters only)."""
    given = letter_type if 1 <= letter_type < RANDOM_LETTER_FROM else None
    words, position = [], 0
    for word in answer.split(" "):
        boxes = []
        for letter in word:
            position += 1
            boxes.append(letter if position == given else "_")
        words.append(" ".join(boxes))
    return "   ".join(words)


def level_report(riddles):
    per_level = defaultdict(list)
    for riddle in riddles:
        per_level[riddle["ChapterId"] + 1].append(riddle)
    answers = Counter(riddle["Jawaban"] for riddle in riddles)
    lines = []
    for level in sorted(per_level):
        group = per_level[level]
        frame = sum(1 for r in group if FRAME.search(r["Pertanyaan"]))
        mechanics = [r["Id"] for r in group if LETTER_MECHANICS.search(r["Pertanyaan"])]
        long_answers = [r["Jawaban"] for r in group if len(r["Jawaban"].replace(" ", "")) > LONG_ANSWER]
        fixed = sum(1 for r in group if r["Type Tebakan"] < RANDOM_LETTER_FROM)
        lines.append(f"LEVEL {level}: {len(group)} riddles; tapi/padahal frame {frame}; "
                     f"letter mechanics {len(mechanics)} (stages {mechanics}); "
                     f"fixed opening letter {fixed}; over {LONG_ANSWER} letters {long_answers}")
    repeated = sorted(answer for answer, count in answers.items() if count > 1)
    lines.append(f"answers repeated in the table: {repeated if repeated else 'none'}")
    return lines, bool(repeated)


def write_rows(path, header, rows):
    """Plain tab-separated lines, texts as a reader sees them (no CSV quoting of the quotes a
    riddle holds). A tab or line break inside a text would break the sheet, so it is a blank."""
    def cell(value):
        return re.sub(r"[\t\r\n]", " ", str(value))
    with open(path, "w", encoding="utf-8") as sheet:
        for row in [header] + rows:
            sheet.write("\t".join(cell(value) for value in row) + "\n")


def write_sheets(riddles, folder):
    folder.mkdir(parents=True, exist_ok=True)
    per_level = defaultdict(list)
    for riddle in riddles:
        per_level[riddle["ChapterId"] + 1].append(riddle)
    for level, group in sorted(per_level.items()):
        write_rows(folder / f"blind-L{level}.tsv", ["level", "stage", "question", "boxes"],
                   [[level, r["Id"], r["Pertanyaan"], box_pattern(r["Jawaban"], r["Type Tebakan"])] for r in group])
        write_rows(folder / f"reveal-L{level}.tsv", ["level", "stage", "answer", "explanation"],
                   [[level, r["Id"], r["Jawaban"], r["Keterangan"]] for r in group])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("table", nargs="?",
                        default=Path(__file__).resolve().parent.parent / "data" / "Database" / "ttsDorimbaData.json")
    parser.add_argument("--sheets", type=Path)
    args = parser.parse_args()
    riddles = json.loads(Path(args.table).read_text(encoding="utf-8"))
    lines, repeated = level_report(riddles)
    print("\n".join(lines))
    if args.sheets:
        write_sheets(riddles, args.sheets)
    return 1 if repeated else 0


if __name__ == "__main__":
    sys.exit(main())
