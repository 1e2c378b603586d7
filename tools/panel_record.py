#!/usr/bin/env python3
"""Gathers the blind panel's sheets into the record kept beside the riddle tables.

  tools/panel_record.py PANEL_DIR REVEAL_DIR [--later PANEL_DIR REVEAL_DIR ...]
                        [-o data/Database/review/panel.tsv]

PANEL_DIR holds each reader's answers-NAME-*.tsv (what they typed before the reveal, rivals
they found) and scores-NAME-*.tsv (smile 1-3 after the reveal, verdict, note); REVEAL_DIR the
reveal sheets, reveal*.tsv (level, stage, answer, explanation), as tools/riddle_report.py
writes them. A later round (--later, once per round, in order) reads a rewritten riddle
again: for every riddle its reveal lists, that round's sheets replace all earlier ones, so
the record shows the panel's reading of the riddle as it now stands.

Writes one row per riddle: id (LEVEL-stage), answer, what each reader typed, rivals, smiles,
verdicts, the panel's verdict and the notes; prints per LEVEL the readers, the share guessed
blind, the mean smile and the counts of 3s, 1s and flagged riddles.

The panel's verdict: "replace" when any reader found a rival or a giveaway, or when the mean
smile is below 1.5; "keep" otherwise. With --edits FILE (id<TAB>what the editor changed), the
record's last column says what was mended after the panel's reading and not yet read again.
"""
import argparse
import csv
import glob
import os
import re
import statistics
import sys
from collections import defaultdict

FLAGS = ("rival", "giveaway", "unfair", "unkind", "spelling")


def read(path):
    # The sheets are plain tab-separated text: a riddle or a note may open with a quotation
    # mark, which CSV quoting would swallow together with the tabs after it.
    with open(path, encoding="utf-8") as file:
        return list(csv.DictReader(file, delimiter="\t", quoting=csv.QUOTE_NONE))


class PlainWriter:
    """Writes the record as the sheets are written: plain tab-separated lines, no CSV quoting,
    so a note keeps its quotation marks; a tab or line break inside a text becomes a blank."""

    def __init__(self, file):
        self.file = file

    def writerow(self, row):
        self.file.write("\t".join(re.sub(r"[\t\r\n]", " ", str(cell)) for cell in row) + "\n")


def read_round(panel, reveal):
    """The answers a round revealed, and per riddle what each reader typed and scored."""
    answers = {}
    for path in sorted(glob.glob(os.path.join(reveal, "reveal*.tsv"))):
        for row in read(path):
            answers[(int(row["level"]), int(row["stage"]))] = row["answer"]
    typed = defaultdict(dict)   # (level, stage) -> reader -> (typed, rivals)
    scored = defaultdict(dict)  # (level, stage) -> reader -> row
    for path in sorted(glob.glob(os.path.join(panel, "answers-*.tsv"))):
        reader = re.match(r"answers-([a-z]+)-", os.path.basename(path)).group(1)
        for row in read(path):
            typed[(int(row["level"]), int(row["stage"]))][reader] = (row["typed"], row.get("rivals") or "")
    for path in sorted(glob.glob(os.path.join(panel, "scores-*.tsv"))):
        reader = re.match(r"scores-([a-z]+)-", os.path.basename(path)).group(1)
        for row in read(path):
            scored[(int(row["level"]), int(row["stage"]))][reader] = row
    return answers, typed, scored


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("panel")
    parser.add_argument("reveal")
    parser.add_argument("--later", nargs=2, action="append", metavar=("PANEL", "REVEAL"),
                        help="a later round's sheets; they replace earlier ones for the riddles it reveals")
    parser.add_argument("-o", "--output", default="data/Database/review/panel.tsv")
    parser.add_argument("--edits", help="id<TAB>change: mends made after the last reading")
    arguments = parser.parse_args()
    edits = {}
    if arguments.edits:
        with open(arguments.edits, encoding="utf-8") as file:
            for line in file:
                if line.strip() and not line.startswith("#"):
                    ident, change = line.rstrip("\n").split("\t", 1)
                    edits[ident] = change

    answers, typed, scored = read_round(arguments.panel, arguments.reveal)
    for panel, reveal in arguments.later or []:
        later_answers, later_typed, later_scored = read_round(panel, reveal)
        for key, answer in later_answers.items():
            answers[key] = answer
            typed[key] = later_typed.get(key, {})
            scored[key] = later_scored.get(key, {})

    os.makedirs(os.path.dirname(arguments.output) or ".", exist_ok=True)
    per_level = defaultdict(list)
    with open(arguments.output, "w", encoding="utf-8", newline="") as file:
        out = PlainWriter(file)
        out.writerow(["id", "answer", "typed", "rivals", "smiles", "verdicts", "panel", "notes", "after"])
        for key in sorted(answers):
            readers = sorted(set(typed[key]) & set(scored[key]))
            if not readers:
                continue
            smiles = [int(scored[key][r]["smile"]) for r in readers]
            verdicts = [scored[key][r]["verdict"] for r in readers]
            rivals = sorted({rival for r in readers for rival in typed[key][r][1].split("/") if rival})
            flagged = any(v in FLAGS for v in verdicts)
            mean = statistics.mean(smiles)
            panel = "replace" if (flagged and any(v in ("rival", "giveaway") for v in verdicts)) or mean < 1.5 else "keep"
            got = sum(1 for r in readers if typed[key][r][0].replace(" ", "").upper() == answers[key].replace(" ", "").upper())
            per_level[key[0]].append((readers, got, smiles, flagged, panel))
            notes = " | ".join("%s: %s" % (r, scored[key][r]["note"]) for r in readers if scored[key][r]["note"])
            out.writerow(["%d-%d" % key, answers[key],
                          "; ".join("%s=%s" % (r, typed[key][r][0]) for r in readers),
                          "/".join(rivals), " ".join(map(str, smiles)), " ".join(verdicts), panel, notes,
                          edits.get("%d-%d" % key, "")])

    print("LEVEL readers/riddle  blind  mean smile  3s(mean>=2.5)  1s(mean<1.5)  flagged  replace")
    for level in sorted(per_level):
        rows = per_level[level]
        readers = statistics.mean(len(r[0]) for r in rows)
        blind = sum(r[1] for r in rows) / sum(len(r[0]) for r in rows)
        mean = statistics.mean(statistics.mean(r[2]) for r in rows)
        threes = sum(1 for r in rows if statistics.mean(r[2]) >= 2.5)
        ones = sum(1 for r in rows if statistics.mean(r[2]) < 1.5)
        print("%5d  %8.1f  %5.0f %%  %10.2f  %13d  %12d  %7d  %7d" % (
            level, readers, 100 * blind, mean, threes, ones, sum(1 for r in rows if r[3]),
            sum(1 for r in rows if r[4] == "replace")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
