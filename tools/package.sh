#!/usr/bin/env bash
# Packages the desktop game.
#   tools/package.sh deb [--out DIR]   builds build-package/ with Debian's hardening flags, makes
#                                      the .deb with CPack and checks it (below); prints its path
#   tools/package.sh check DEB         checks a .deb: lintian (no error, no warning), the menu
#                                      entry (desktop-file-validate), the metainfo (appstreamcli),
#                                      and the installed game, unpacked into a temporary root,
#                                      playing one riddle in automation from its own data
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${DORIMBA_PACKAGE_JOBS:-$(nproc)}"

usage() { sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }
fail() { echo "package: $*" >&2; exit 1; }
work=""
trap '[ -z "$work" ] || rm -rf "$work"' EXIT

check() {
  local deb="$1"
  [ -f "$deb" ] || fail "no package at $deb"
  lintian --fail-on error,warning --tag-display-limit 0 "$deb" \
    || fail "lintian found problems in $deb"
  work="$(mktemp -d "${TMPDIR:-/tmp}/dorimba-package-XXXXXX")"
  dpkg-deb -x "$deb" "$work/root"
  desktop-file-validate "$work"/root/usr/share/applications/*.desktop || fail "the menu entry is not valid"
  appstreamcli validate --no-net --explain "$work"/root/usr/share/metainfo/*.metainfo.xml \
    || fail "the metainfo is not valid"
  "$work/root/usr/games/dorimba" --version | grep -Eq '^dorimba [0-9]+\.[0-9]+\.[0-9]+' \
    || fail "--version did not print the name and version"
  # From a folder the sources are not in, with no data folder given: the game must find the
  # data installed beside it.
  (cd "$work" && env -u DORIMBA_DATA_DIR /usr/bin/python3 "$root/tools/package/play_one.py" \
    "$work/root/usr/games/dorimba" "$work/save" "$work/root/usr/share/dorimba") \
    || fail "the installed game did not play a riddle"
  echo "package: $deb passes lintian, desktop-file-validate and appstreamcli, and plays a riddle"
}

deb() {
  local out="$root/build-package"
  while [ $# -gt 0 ]; do
    case "$1" in
      --out) out="$2"; shift 2 ;;
      *) usage ;;
    esac
  done
  bash "$root/tools/install-deps.sh"
  # The distribution's own flags: fortified functions, stack protector, read-only relocations,
  # immediate binding, position-independent executable.
  local cflags cxxflags cppflags ldflags
  cflags="$(dpkg-buildflags --get CFLAGS)"
  cxxflags="$(dpkg-buildflags --get CXXFLAGS)"
  cppflags="$(dpkg-buildflags --get CPPFLAGS)"
  ldflags="$(dpkg-buildflags --get LDFLAGS)"
  cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=None \
    "-DCMAKE_C_FLAGS=$cflags $cppflags" "-DCMAKE_CXX_FLAGS=$cxxflags $cppflags" \
    "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    -DDORIMBA_BUILD_TESTS=OFF -DDORIMBA_BUILD_BENCH=OFF -DDORIMBA_SYSTEM_FONTS=ON \
    -DCMAKE_INSTALL_PREFIX=/usr >"$out.configure.log" 2>&1 || { cat "$out.configure.log"; exit 1; }
  cmake --build "$out" -j "$jobs" --target dorimba dorimba-install-files
  rm -f "$out"/dorimba_*.deb
  (cd "$out" && cpack -G DEB >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
  local made
  made="$(ls "$out"/dorimba_*.deb)"
  check "$made"
  echo "$made"
}

case "${1:-}" in
  deb) shift; deb "$@" ;;
  check) [ $# -eq 2 ] || usage; check "$2" ;;
  *) usage ;;
esac
