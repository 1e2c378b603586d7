#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them one after another, printing their figures.
# Usage: tools/bench.sh [NAME ...] with names like store, tables, progress, play, loading,
# frame, text, startup (default: all). The startup benchmark needs a display (e.g. Xvfb).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDORIMBA_BUILD_TESTS=OFF \
  -DDORIMBA_BUILD_BENCH=ON >/dev/null
names=("$@")
if [ ${#names[@]} -eq 0 ]; then names=(tables store progress play loading frame text startup); fi
cmake --build "$build" -j "$(nproc)" --target dorimba "${names[@]/#/bench_}"
for name in "${names[@]}"; do
  echo "== bench_$name"
  "$build/bench/bench_$name" 2>/dev/null || echo "bench_$name failed (exit $?)"
done
