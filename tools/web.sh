#!/usr/bin/env bash
# The game as a web page.
#   tools/web.sh build            installs what is missing, builds the page into build-web/dist/
#   tools/web.sh serve [--port N] serves build-web/dist on http://127.0.0.1:N/ (8000 by default)
#   tools/web.sh test             the page in headless Chromium (tools/test.sh runs it)
#   tools/web.sh audit            the browsers' own audit (Lighthouse, mobile): Accessibility,
#                                 Best practices and SEO at 0.95 or more (tools/test.sh runs it)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build-web"
dist="$out/dist"
jobs="${DORIMBA_WEB_JOBS:-$(nproc)}"
# emcc runs on node; Debian's emscripten finds its node modules there even under another node.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
python=/usr/bin/python3

usage() { sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; }

# The page as an app (tools/web/app.py): icons drawn from the logo by the desktop build's
# dorimba-icons (the desktop build in build/ when there is one, else one of its own), the
# manifest, the service worker with every file of the page.
app_files() {
  local native="$root/build" launcher=()
  if [ ! -f "$native/build.ninja" ]; then
    native="$out/native"
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDORIMBA_BUILD_TESTS=OFF \
      -DDORIMBA_BUILD_BENCH=OFF "${launcher[@]}" >"$out/native-configure.log" 2>&1 \
      || { cat "$out/native-configure.log"; exit 1; }
  fi
  cmake --build "$native" -j "$jobs" --target dorimba-icons >"$out/native-build.log" 2>&1 \
    || { tail -40 "$out/native-build.log"; exit 1; }
  "$python" "$root/tools/web/app.py" "$dist" --icons-tool "$native/tools/icons/dorimba-icons"
}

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
  # The whole fonts, fetched only when a text needs a character the page's cut ones lack.
  mkdir -p "$dist/fonts"
  cp "$root/data/fonts/DejaVuSans.ttf" "$root/data/fonts/DejaVuSans-Bold.ttf" "$dist/fonts/"
  app_files
  echo "web: page built into $dist in $((SECONDS - start)) s:"
  (cd "$dist" && for file in $(find . -type f -printf '%P\n' | sort); do
    printf '  %-26s %9d bytes, %9d gzipped\n' "$file" "$(stat -c %s "$file")" "$(gzip -9 -c "$file" | wc -c)"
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
  audit)
    shift
    [ -f "$dist/index.html" ] || build
    exec "$python" "$root/tools/web/audit.py" --root "$root" "$@"
    ;;
  -h|--help|help)
    usage
    ;;
  *)
    usage >&2
    exit 2
    ;;
esac
