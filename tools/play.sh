#!/usr/bin/env bash
# Installs what is missing, builds the game (Release) and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DDORIMBA_BUILD_TESTS=OFF -DDORIMBA_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build-release" --target dorimba
exec "$root/build-release/dorimba" "$@"
