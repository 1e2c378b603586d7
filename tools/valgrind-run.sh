#!/usr/bin/env bash
# A short headless playthrough under valgrind's memcheck: a few frames, one riddle answered,
# one skipped, a popup opened and closed, the state and the object tree read, quit. Fails on
# any memcheck error or definite leak, and on any command the game refuses.
# Usage: tools/valgrind-run.sh [BUILD_DIR]   (default: build; the game must be built there)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
game="$build/dorimba"
seed=7

fail() { echo "valgrind-run: $*" >&2; exit 1; }
command -v valgrind >/dev/null || fail "valgrind is missing (tools/install-deps.sh installs it)"
[ -x "$game" ] || fail "no game binary at $game"
work="$(mktemp -d "${TMPDIR:-/tmp}/dorimba-valgrind-XXXXXX")"
trap 'rm -rf "$work"' EXIT
started=$(date +%s.%N)
offline="$work/offline.json"
echo '{"network.forceOffline": true}' >"$offline"

# The first riddle of this seed, from a quick run without valgrind.
state="$(printf '%s\n' '{"cmd":"frames","n":10}' '{"cmd":"state"}' |
  "$game" --automation --save-dir "$work/probe" --seed "$seed" --config "$offline" 2>/dev/null | tail -n 1)"
answer="$(sed -n 's/.*"puzzle":{"answer":"\([A-Z]*\)".*/\1/p' <<<"$state")"
revealed="$(sed -n 's/.*"revealed":\[\([0-9,]*\)\].*/\1/p' <<<"$state")"
[ -n "$answer" ] && [ -n "$revealed" ] || fail "no riddle in the headless state: $state"
IFS=, read -r -a shown <<<"$revealed"

commands="$work/commands.jsonl"
{
  echo '{"cmd":"frames","n":10}'
  for ((i = 0; i < ${#answer}; i++)); do
    [ "${shown[$i]:-0}" = 1 ] || echo "{\"cmd\":\"tap\",\"id\":\"key/${answer:$i:1}\"}"
  done
  echo '{"cmd":"frames","n":30}'
  echo '{"cmd":"tap","action":"ButtonLanjutaja"}'
  echo '{"cmd":"frames","n":5}'
  echo '{"cmd":"tap","action":"ButtonSkip"}'
  echo '{"cmd":"frames","n":5}'
  echo '{"cmd":"tap","action":"ShowDialogUseCoinForHint"}'
  echo '{"cmd":"frames","n":3}'
  echo '{"cmd":"tap","id":"useCoin/HideDialogUseCoinForHint"}'
  echo '{"cmd":"frames","n":3}'
  echo '{"cmd":"state"}'
  echo '{"cmd":"tree"}'
  echo '{"cmd":"get","key":"PuzzleFinished"}'
  echo '{"cmd":"quit"}'
} >"$commands"

status=0
valgrind --tool=memcheck --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
  --show-leak-kinds=definite --track-origins=yes --log-file="$work/memcheck.log" \
  "$game" --automation --save-dir "$work/save" --seed "$seed" --config "$offline" \
  <"$commands" >"$work/answers.jsonl" 2>"$work/game.log" || status=$?
summary="$(grep -E 'ERROR SUMMARY|definitely lost' "$work/memcheck.log" | sed 's/^==[0-9]*== *//; s/ (suppressed.*//' |
  paste -sd ';' -)"
if [ "$status" -ne 0 ]; then
  cat "$work/memcheck.log" >&2
  fail "memcheck reported errors (exit $status): $summary"
fi
sent=$(wc -l <"$commands")
answered=$(wc -l <"$work/answers.jsonl")
[ "$answered" = "$sent" ] || fail "$sent commands but $answered answers"
if grep -n '"ok":false' "$work/answers.jsonl" >&2; then fail "the game refused a command"; fi
grep -q '"value":1' <(tail -n 2 "$work/answers.jsonl") || fail "the riddle was not counted as solved"
elapsed=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
echo "valgrind-run: $sent commands under memcheck: $summary; ${elapsed} s"
