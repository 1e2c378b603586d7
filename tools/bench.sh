#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them one after another, printing their figures.
# Usage: tools/bench.sh [NAME ...] with names like store, tables, progress, play, loading,
# frame, text, startup, idle, inbox, web (default: all). The startup and idle benchmarks need a display (e.g. Xvfb);
# web loads the page (tools/web.sh build) in headless Chromium.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDORIMBA_BUILD_TESTS=OFF \
  -DDORIMBA_BUILD_BENCH=ON >/dev/null
names=("$@")
if [ ${#names[@]} -eq 0 ]; then names=(tables store progress play loading frame text startup idle inbox web); fi
native=()
for name in "${names[@]}"; do [ "$name" = web ] || native+=("bench_$name"); done
[ ${#native[@]} -eq 0 ] || cmake --build "$build" -j "$(nproc)" --target dorimba "${native[@]}"
for name in "${names[@]}"; do
  echo "== bench_$name"
  if [ "$name" = web ]; then
    [ -f "$root/build-web/dist/index.html" ] || bash "$root/tools/web.sh" build >/dev/null
    NODE_PATH="${NODE_PATH:-/usr/share/nodejs}" /usr/bin/python3 "$root/bench/web/web_load.py" --root "$root" \
      2>/dev/null || echo "bench_web failed (exit $?)"
    continue
  fi
  "$build/bench/bench_$name" 2>/dev/null || echo "bench_$name failed (exit $?)"
done
