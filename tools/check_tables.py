#!/usr/bin/env python3
"""Strict check of the built-in riddle tables in data/Database.

Reads the three tables the way the game does (every key present, integers are
JSON integers in the signed 32-bit range, texts are strings) and checks each
riddle for playability: the answer fits the letter boxes, the opening letter
names a letter, chapters and stage numbers line up. Prints one line per fault
and exits with 1 when there is any.

Usage: tools/check_tables.py [data/Database]
"""

import json
import re
import sys
from collections import Counter
from pathlib import Path

QUIZ_KEYS = {"Id": int, "ChapterId": int, "Jawaban": str, "Pertanyaan": str,
             "Type Tebakan": int, "Keterangan": str, "Pengirim": str}
CHAPTER_KEYS = {"ID": int, "Chapter": int, "Cost": int, "weight": int,
                "completeBonus": int, "TotalBonus": int}
PUZZLE_CLASS_KEYS = {"ID": int, "Chapter": int, "NAMA": str, "PERTANYAAN": str, "TypeId": int}

ROW_BUDGET = 15          # letters per row budget of the answer layout
MAX_ROWS = 3             # rows the puzzle screen has room for
RANDOM_LETTER_FROM = 10000
MIN_CHAPTERS = 5
RIDDLES_PER_CHAPTER = 60     # two pages of the stage selection
ADMIN = "ADMIN"
ANSWER_PATTERN = re.compile(r"[A-Z]+( [A-Z]+)*")


def reject_constant(name):
    raise ValueError(f"non-standard JSON constant {name}")


def reject_duplicates(pairs):
    seen = {}
    for key, value in pairs:
        if key in seen:
            raise ValueError(f"duplicate key {key!r}")
        seen[key] = value
    return seen


def load_table(path, keys, faults):
    try:
        text = path.read_text(encoding="utf-8")
        data = json.loads(text, object_pairs_hook=reject_duplicates,
                          parse_constant=reject_constant)
    except (OSError, ValueError) as error:
        faults.append(f"{path.name}: cannot read: {error}")
        return []
    if not isinstance(data, list):
        faults.append(f"{path.name}: top level is not an array")
        return []
    records = []
    for index, element in enumerate(data):
        where = f"{path.name}[{index}]"
        if not isinstance(element, dict):
            faults.append(f"{where}: element is not an object")
            continue
        good = True
        for key, kind in keys.items():
            if key not in element:
                faults.append(f"{where}: missing key {key!r}")
                good = False
                continue
            value = element[key]
            # bool is a subclass of int in Python; the game's reader takes only integers.
            if kind is int and (type(value) is not int or not -2**31 <= value < 2**31):
                faults.append(f"{where}: {key!r} is not a 32-bit integer: {value!r}")
                good = False
            elif kind is str and type(value) is not str:
                faults.append(f"{where}: {key!r} is not a string: {value!r}")
                good = False
        if good:
            records.append((index, element))
    return records


def layout_rows(answer):
    """Rows of letter boxes the puzzle screen lays out for an answer."""
    limit, letters, rows = ROW_BUDGET, 0, 1
    for word in answer.split(" "):
        if letters + len(word) > limit:
            rows += 1
            limit += ROW_BUDGET
        letters += len(word)
    return rows


def check_riddle(riddle, where, faults):
    answer = riddle["Jawaban"]
    if not ANSWER_PATTERN.fullmatch(answer):
        faults.append(f"{where}: answer {answer!r} must be upper-case letters A-Z "
                      "with single spaces between words")
        return
    words = answer.split(" ")
    letter_count = sum(len(word) for word in words)
    long_words = [word for word in words if len(word) > ROW_BUDGET]
    if long_words:
        faults.append(f"{where}: answer word {long_words[0]!r} is longer than {ROW_BUDGET} letters")
    rows = layout_rows(answer)
    if rows > MAX_ROWS:
        faults.append(f"{where}: answer {answer!r} needs {rows} rows of boxes, at most {MAX_ROWS} fit")
    if letter_count < 2:
        faults.append(f"{where}: a one-letter answer is solved by the opening letter")
    letter_type = riddle["Type Tebakan"]
    if not (1 <= letter_type <= letter_count or letter_type >= RANDOM_LETTER_FROM):
        faults.append(f"{where}: 'Type Tebakan' {letter_type} names no letter of {answer!r} "
                      f"(1..{letter_count}, or {RANDOM_LETTER_FROM} and above for a random one)")
    for key in ("Pertanyaan", "Keterangan", "Pengirim"):
        text = riddle[key]
        if not text.strip():
            faults.append(f"{where}: {key!r} is empty")
        elif text != text.strip() or "  " in text:
            faults.append(f"{where}: {key!r} has stray blanks")


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "data" / "Database"
    faults = []
    quiz = load_table(folder / "ttsDorimbaData.json", QUIZ_KEYS, faults)
    chapters = load_table(folder / "ChapterData.json", CHAPTER_KEYS, faults)
    puzzle_class = load_table(folder / "PuzzleData.json", PUZZLE_CLASS_KEYS, faults)

    chapters = [chapter for _, chapter in chapters]
    for index, chapter in enumerate(chapters):
        if chapter["ID"] != index + 1:
            faults.append(f"ChapterData.json[{index}]: ID {chapter['ID']} should be {index + 1}")
        if chapter["Cost"] < 0 or chapter["completeBonus"] < 0:
            faults.append(f"ChapterData.json[{index}]: negative cost or bonus")
        if index == 0 and chapter["Cost"] != 0:
            faults.append("ChapterData.json[0]: the first chapter must be free")
        if index > 0 and chapter["Cost"] < chapters[index - 1]["Cost"]:
            faults.append(f"ChapterData.json[{index}]: cost falls below the previous chapter's")
    if len(chapters) < MIN_CHAPTERS:
        faults.append(f"ChapterData.json: {len(chapters)} chapters, at least {MIN_CHAPTERS} wanted")

    per_chapter = Counter()
    last_stage = Counter()
    previous_chapter = 0
    for index, riddle in quiz:
        chapter_id, stage = riddle["ChapterId"], riddle["Id"]
        where = f"ttsDorimbaData.json[{index}] (chapter {chapter_id}, stage {stage}, {riddle['Jawaban']!r})"
        if not 0 <= chapter_id < len(chapters):
            faults.append(f"{where}: chapter {chapter_id} is not in the chapter table")
        if chapter_id < previous_chapter or chapter_id > previous_chapter + 1:
            faults.append(f"{where}: riddles must come in chapter order without gaps")
        previous_chapter = chapter_id
        per_chapter[chapter_id] += 1
        # Compared with the previous stage, so one gap is reported once, not for every later riddle.
        if stage != last_stage[chapter_id] + 1:
            faults.append(f"{where}: stage number should follow {last_stage[chapter_id]}")
        last_stage[chapter_id] = stage
        check_riddle(riddle, where, faults)

    if quiz and max(per_chapter) + 1 != len(chapters):
        faults.append(f"quiz table uses {max(per_chapter) + 1} chapters, chapter table has {len(chapters)}")
    for chapter_id in range(len(chapters)):
        if per_chapter[chapter_id] != RIDDLES_PER_CHAPTER:
            faults.append(f"chapter {chapter_id}: {per_chapter[chapter_id]} riddles, "
                          f"{RIDDLES_PER_CHAPTER} wanted")
    quiz = [riddle for _, riddle in quiz]
    fixed = sum(1 for riddle in quiz if riddle["Type Tebakan"] < RANDOM_LETTER_FROM)
    admin = sum(1 for riddle in quiz if riddle["Pengirim"] == ADMIN)
    if quiz and fixed in (0, len(quiz)):
        faults.append("quiz table: both fixed and random opening letters are wanted")
    # The built-in riddles are the game's own; players are named only in downloaded tables.
    for riddle in quiz:
        if riddle["Pengirim"] != ADMIN:
            faults.append(f"quiz table: chapter {riddle['ChapterId']} stage {riddle['Id']} "
                          f"is signed {riddle['Pengirim']!r}, not {ADMIN}")
    answers = Counter(riddle["Jawaban"] for riddle in quiz)
    for answer, count in answers.items():
        if count > 1:
            faults.append(f"quiz table: answer {answer!r} appears {count} times")

    by_pair = {(riddle["ChapterId"], riddle["Id"]): riddle for riddle in quiz}
    for index, record in puzzle_class:
        twin = by_pair.get((record["Chapter"], record["ID"]))
        if twin is None or twin["Jawaban"] != record["NAMA"] or twin["Pertanyaan"] != record["PERTANYAAN"] \
                or twin["Type Tebakan"] != record["TypeId"]:
            faults.append(f"PuzzleData.json[{index}]: does not match the quiz record "
                          f"(chapter {record['Chapter']}, stage {record['ID']})")

    for fault in faults:
        print(fault)
    print(f"{len(quiz)} riddles in {len(chapters)} chapters "
          f"({', '.join(str(per_chapter[c]) for c in range(len(chapters)))}); "
          f"{fixed} fixed and {len(quiz) - fixed} random opening letters; "
          f"{admin} by ADMIN, {len(quiz) - admin} by players; "
          f"{len(puzzle_class)} records in PuzzleData; {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
