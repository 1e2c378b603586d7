#!/usr/bin/env bash
# Installs every Debian package the project needs. A no-op when all are present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libcurl4-openssl-dev libsimdjson-dev nlohmann-json3-dev
  libzip-dev libcpp-httplib-dev libssl-dev zlib1g-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth xdotool valgrind libx11-dev
  # The web page (tools/web.sh): the WebAssembly toolchain, the tools that fetch and unpack
  # Debian's sources of the libraries it links, the font cutter, and the browser that tests it.
  emscripten dpkg-dev tcl xz-utils chromium python3 python3-websocket python3-fonttools
  # The desktop package (tools/package.sh): its checks, and the fonts it links instead of copies.
  lintian desktop-file-utils appstream fakeroot fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
# The page's audit (tools/web/audit) runs Lighthouse from npm on Node.js: emscripten brings
# Debian's Node.js, and npm comes with it unless another Node.js is installed.
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq || "${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
