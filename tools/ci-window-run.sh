#!/usr/bin/env bash
# The real game in a real window, without a desktop: under Xvfb it plays one riddle with
# synthetic keys and mouse clicks (xdotool), takes a screenshot and checks that it is not blank,
# then checks the save: the riddle counts as solved and the clicked skip moved the order on.
# Usage: tools/ci-window-run.sh [BUILD_DIR]   (default: build; the game must be built there)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
game="$build/dorimba"
seed=7
# Canvas points (720 x 1280, from the top left) of the buttons clicked, as the puzzle screen
# lays them out: "Lanjut" on the explanation box (right of the share button) and the skip tool
# button.
continue_x=510 continue_y=1122
skip_x=660 skip_y=440

fail() { echo "ci-window-run: $*" >&2; exit 1; }
for tool in Xvfb xdotool g++ pkg-config; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/install-deps.sh installs it)"
done
[ -x "$game" ] || fail "no game binary at $game"

work="$(mktemp -d "${TMPDIR:-/tmp}/dorimba-window-XXXXXX")"
xvfb_pid="" game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
started=$(date +%s.%N)

# The screenshot: the window's pixels through Xlib, written as PNG, with its colour count.
cat >"$work/grab.cpp" <<'EOF'
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <vector>

// grab OUT.png WINDOW: prints "width height colours".
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const Window window = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return 1;
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) return 1;
  const auto channel = [](unsigned long pixel, unsigned long mask) {
    return static_cast<uint8_t>((pixel & mask) >> __builtin_ctzl(mask));
  };
  std::vector<uint8_t> rgb(static_cast<std::size_t>(image->width) * image->height * 3);
  std::unordered_set<uint32_t> colours;
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      uint8_t* out = &rgb[(static_cast<std::size_t>(y) * image->width + x) * 3];
      out[0] = channel(pixel, image->red_mask);
      out[1] = channel(pixel, image->green_mask);
      out[2] = channel(pixel, image->blue_mask);
      colours.insert(uint32_t{out[0]} << 16 | uint32_t{out[1]} << 8 | out[2]);
    }
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(rgb.data(), image->width, image->height, 24,
                                                            image->width * 3, SDL_PIXELFORMAT_RGB24);
  if (surface == nullptr || IMG_SavePNG(surface, argv[1]) != 0) return 1;
  std::printf("%d %d %zu\n", image->width, image->height, colours.size());
  return 0;
}
EOF
# shellcheck disable=SC2046
g++ -std=c++20 -O1 -o "$work/grab" "$work/grab.cpp" $(pkg-config --cflags --libs x11 sdl2 SDL2_image) ||
  fail "cannot build the screenshot helper"

offline="$work/offline.json"
echo '{"network.forceOffline": true}' >"$offline"

# The riddle this seed shows first, from a headless run of the same fresh start.
state="$(printf '%s\n' '{"cmd":"frames","n":10}' '{"cmd":"state"}' |
  "$game" --automation --save-dir "$work/probe" --seed "$seed" --config "$offline" 2>/dev/null | tail -n 1)"
answer="$(sed -n 's/.*"puzzle":{"answer":"\([A-Z]*\)".*/\1/p' <<<"$state")"
revealed="$(sed -n 's/.*"revealed":\[\([0-9,]*\)\].*/\1/p' <<<"$state")"
[ -n "$answer" ] && [ -n "$revealed" ] || fail "no riddle in the headless state: $state"
IFS=, read -r -a shown <<<"$revealed"
keys=()
for ((i = 0; i < ${#answer}; i++)); do
  [ "${shown[$i]:-0}" = 1 ] || keys+=("$(tr 'A-Z' 'a-z' <<<"${answer:$i:1}")")
done
echo "ci-window-run: seed $seed shows the riddle '$answer'; typing ${keys[*]}"

# Xvfb picks a free display itself and names it once it accepts clients.
mkfifo "$work/display"
exec {display_fd}<>"$work/display"
Xvfb -displayfd "$display_fd" -screen 0 720x1280x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
number=""
for _ in $(seq 100); do
  read -r -t 0.1 number <&"$display_fd" && break || true
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
done
[ -n "$number" ] || fail "Xvfb did not report a display"
export DISPLAY=":$number"
unset WAYLAND_DISPLAY

save="$work/save"
SDL_AUDIODRIVER=dummy "$game" --save-dir "$save" --seed "$seed" --config "$offline" >"$work/game.log" 2>&1 &
game_pid=$!
window="$(timeout 20 xdotool search --sync --onlyvisible --name '^Dorimba$' | head -n 1)" ||
  fail "no game window appeared: $(tail -n 5 "$work/game.log")"
# Offline, the loading screen hands over to the game scene within a few frames; the keys go
# in once it has drawn a little while.
for _ in $(seq 300); do
  grep -q "scene 'Game' loaded" "$work/game.log" && break
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended early: $(tail -n 5 "$work/game.log")"
  sleep 0.1
done
grep -q "scene 'Game' loaded" "$work/game.log" || fail "the game scene did not load: $(tail -n 5 "$work/game.log")"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "ci-window-run: window $window at ${WIDTH}x${HEIGHT} on $DISPLAY"

# Canvas point -> window point: the canvas is fitted into the window, centred.
click() {
  local x y
  read -r x y < <(awk -v w="$WIDTH" -v h="$HEIGHT" -v cx="$1" -v cy="$2" 'BEGIN {
    s = w / 720; if (h / 1280 < s) s = h / 1280;
    printf "%d %d\n", (w - 720 * s) / 2 + cx * s, (h - 1280 * s) / 2 + cy * s }')
  xdotool mousemove --window "$window" "$x" "$y" click 1
}

xdotool windowfocus --sync "$window"
xdotool key --delay 120 "${keys[@]}"
sleep 2
shot="$build/ci-window-screenshot.png"
read -r shot_width shot_height colours < <("$work/grab" "$shot" "$window") || fail "screenshot failed"
echo "ci-window-run: screenshot $shot: ${shot_width}x${shot_height}, $colours colours"
[ "$colours" -gt 32 ] || fail "the screenshot is blank ($colours colours)"

click "$continue_x" "$continue_y"
sleep 1
click "$skip_x" "$skip_y"
sleep 1
kill -TERM "$game_pid"
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$game_pid" 2>/dev/null && fail "the game did not end on SIGTERM"
wait "$game_pid" || fail "the game exited with an error: $(tail -n 5 "$work/game.log")"
game_pid=""

saved="$(printf '%s\n' '{"cmd":"get","key":"PuzzleFinished"}' '{"cmd":"get","key":"PuzzlePlayed"}' |
  "$game" --automation --save-dir "$save" --config "$offline" 2>/dev/null)"
finished="$(sed -n '1s/.*"value":\(-\?[0-9]*\).*/\1/p' <<<"$saved")"
played="$(sed -n '2s/.*"value":\(-\?[0-9]*\).*/\1/p' <<<"$saved")"
[ "$finished" = 1 ] || fail "PuzzleFinished is '$finished' after typing the answer, not 1"
[ "$played" = 2 ] || fail "PuzzlePlayed is '$played' after the answer, Lanjut and Lewati, not 2"
elapsed=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
echo "ci-window-run: riddle solved by keyboard, Lanjut and Lewati clicked, save checked; ${elapsed} s"
