#!/usr/bin/env bash
# Checks that the C++ lines changed since the tree was formatted follow .clang-format (the
# whole tree was formatted in one commit; from then on only changed lines are held to it).
#   tools/check-format.sh [BASE]   BASE: the commit to compare with (default: that formatting
#                                  commit, found by its message; the whole tree without one)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
command -v clang-format >/dev/null || { echo "check-format: clang-format is missing (tools/install-deps.sh)"; exit 1; }
base="${1:-}"
if [ -z "$base" ] && git rev-parse --git-dir >/dev/null 2>&1; then
  base="$(git log --format=%H -1 --grep='^Format the whole C++ tree with clang-format' || true)"
fi
paths=(src tests tools bench fuzz)
if [ -n "$base" ] && command -v git-clang-format >/dev/null; then
  # Only what changed since BASE, committed or not.
  diff="$(git clang-format --quiet --diff --extensions cpp,h,cc "$base" -- "${paths[@]}" || true)"
  if [ -n "$diff" ] && [ "$diff" != "no modified files to format" ]; then
    echo "check-format: lines changed since $(git log -1 --format=%h "$base") are not formatted as .clang-format says:"
    echo "$diff" | head -80
    echo "check-format: run 'git clang-format $(git log -1 --format=%h "$base")' to format them"
    exit 1
  fi
  echo "check-format: the C++ lines changed since $(git log -1 --format=%h "$base") follow .clang-format"
else
  # No history to compare with (a source tarball): every file is held to it.
  mapfile -t files < <(find "${paths[@]}" -name '*.cpp' -o -name '*.h' | sort)
  clang-format --dry-run --Werror "${files[@]}"
  echo "check-format: all ${#files[@]} C++ files follow .clang-format"
fi
