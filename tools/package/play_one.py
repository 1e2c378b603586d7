#!/usr/bin/env python3
"""Plays one riddle with an installed game in automation and checks that it counted.

    play_one.py GAME SAVE_DIR DATA_DIR

GAME is the installed program, SAVE_DIR an empty folder for its save, DATA_DIR the data folder
it must have found by itself (the log's first line names the folder in use).
"""
import json
import os
import subprocess
import sys


def main():
    game, save, data = sys.argv[1:4]
    process = subprocess.Popen([game, "--automation", "--save-dir", save, "--seed", "3"],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True)

    def send(command):
        process.stdin.write(json.dumps(command) + "\n")
        process.stdin.flush()
        reply = json.loads(process.stdout.readline())
        if not reply.get("ok"):
            raise SystemExit("play_one: %s failed: %s" % (command, reply))
        return reply

    send({"cmd": "wait", "seconds": 8})
    state = send({"cmd": "state"})
    puzzle = state.get("puzzle")
    if state.get("scene") != "Game" and not puzzle:
        raise SystemExit("play_one: no riddle on screen after the start: %s" % state)
    # A given letter is already in its box; the typed ones fill the others in order.
    revealed = puzzle.get("revealed", [])
    for position, letter in enumerate(puzzle["answer"]):
        if position >= len(revealed) or not revealed[position]:
            send({"cmd": "key", "key": letter})
    send({"cmd": "frames", "n": 30})
    solved = send({"cmd": "state"})["puzzle"]
    send({"cmd": "quit"})
    process.stdin.close()
    process.wait(timeout=30)
    log = process.stderr.read()
    if not solved.get("benar"):
        raise SystemExit("play_one: the answer %s did not solve the riddle: %s" % (puzzle["answer"], solved))
    first = next((line for line in log.splitlines() if "Dorimba " in line), "")
    if os.path.realpath(data) not in first:
        raise SystemExit("play_one: the game did not use its installed data %s; it said: %s" % (data, first))
    print("play_one: solved %s from %s" % (puzzle["answer"], data))


if __name__ == "__main__":
    main()
