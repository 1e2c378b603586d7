#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test with CTest: the plain build,
# the web page played in headless Chromium and audited by Lighthouse, the .deb checked by
# lintian and played from a temporary root, the same suites under AddressSanitizer and
# UndefinedBehaviorSanitizer, one riddle played in a real window under Xvfb, a playthrough under
# valgrind, and a short smoke run of every fuzz target.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh"
jobs="$(nproc)"

# The C++ lines changed since the tree was formatted follow .clang-format.
bash "$root/tools/check-format.sh"

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$jobs"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

# The web page: built with emscripten (its libraries from Debian's sources on a first run) and
# played in headless Chromium. A failure here fails the run: the page is never skipped.
DORIMBA_WEB_JOBS="$jobs" bash "$root/tools/web.sh" build
bash "$root/tools/web.sh" test --content-tool "$root/build/tools/content/dorimba-content" \
  --screenshot "$root/build-web/review/web-phone.png"
# The page's riddle form and report posted to a real inbox on another origin (CORS).
/usr/bin/python3 "$root/tools/web/inbox_page_check.py" --root "$root" \
  --content-tool "$root/build/tools/content/dorimba-content"
bash "$root/tools/web.sh" audit

# The desktop package: built with Debian's hardening flags, checked by lintian, its menu entry
# and metainfo validated, and the installed game, unpacked into a temporary root, playing a riddle.
DORIMBA_PACKAGE_JOBS="$jobs" bash "$root/tools/package.sh" deb

cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDORIMBA_SANITIZE=ON \
  -DDORIMBA_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build-asan" -j "$jobs"
ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$root/tools/lsan.supp" \
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"

# The real game in a window under Xvfb, and a short playthrough under valgrind's memcheck.
bash "$root/tools/ci-window-run.sh" "$root/build"
bash "$root/tools/valgrind-run.sh" "$root/build"

bash "$root/tools/fuzz.sh" "${DORIMBA_FUZZ_SECONDS:-10}"
