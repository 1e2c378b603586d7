#!/usr/bin/env bash
# The game as a web page.
#   tools/web.sh build            installs what is missing, builds the page into build-web/dist/
#   tools/web.sh serve [--port N] serves build-web/dist on http://127.0.0.1:N/ (8000 by default)
#   tools/web.sh test             the page in headless Chromium (tools/test.sh runs it)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build-web"
dist="$out/dist"
jobs="${DORIMBA_WEB_JOBS:-$(nproc)}"
# emcc runs on node; Debian's emscripten finds its node modules there even under another node.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
python=/usr/bin/python3

usage() { sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'; }

build() {
  bash "$root/tools/install-deps.sh"
  local start=$SECONDS
  bash "$root/tools/web/deps.sh" "$root" "$jobs"
  emcmake cmake -S "$root/src/platform/web" -B "$out/game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "-DDORIMBA_WEB_PREFIX=$out/deps/prefix" >"$out/game-configure.log" 2>&1 \
    || { cat "$out/game-configure.log"; exit 1; }
  cmake --build "$out/game" -j "$jobs"
  rm -rf "$dist"
  mkdir -p "$dist"
  cp "$out/game/index.html" "$out/game/index.js" "$out/game/index.wasm" "$out/game/index.data" "$dist/"
  cp "$root/data/Art/logo.svg" "$dist/icon.svg"
  echo "web: page built into $dist in $((SECONDS - start)) s:"
  (cd "$dist" && for file in *; do
    printf '  %-12s %9d bytes, %9d gzipped\n' "$file" "$(stat -c %s "$file")" "$(gzip -9 -c "$file" | wc -c)"
  done)
}

case "${1:-}" in
  build)
    build
    ;;
  serve)
    shift
    [ -f "$dist/index.html" ] || { echo "web: no page in $dist yet; run tools/web.sh build" >&2; exit 2; }
    exec "$python" "$root/tools/web/serve.py" "$dist" "$@"
    ;;
  test)
    shift
    [ -f "$dist/index.html" ] || build
    exec "$python" "$root/tools/web/smoke.py" --root "$root" "$@"
    ;;
  -h|--help|help)
    usage
    ;;
  *)
    usage >&2
    exit 2
    ;;
esac
