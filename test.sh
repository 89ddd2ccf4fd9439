#!/usr/bin/env bash
# test.sh -- installs what is missing, checks the formatting, builds, and runs the whole test suite:
# the optimised build (unit, whole-program and end-to-end tests, then its Debian package), the
# image hash check on the other targets, the web page in browsers and its checks under node, the
# same tests built with AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzzers.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
cd "$top"

tools/install-deps.sh
jobs="$(nproc)"

# The committed .clang-format stays applied to every source file.
find src tests bench fuzz -name node_modules -prune -o \( -name '*.cpp' -o -name '*.h' \
  -o -name '*.c' \) -print0 |
  xargs -0 clang-format --dry-run -Werror

cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"
# The Debian package, unpacked into a scratch root (never installed) and checked from there.
tests/package/check_package.sh build/release
# The image hash check on aarch64 (qemu-user), on Windows (wine) and without glibc's FMA paths.
tools/cross_check.sh

# The web page in headless Chromium and Firefox, its downloads against the native renderer's images.
if command -v emcc >/dev/null && command -v chromium >/dev/null; then
  cmake --preset web >/dev/null
  cmake --build --preset web -j "$jobs"
  node tests/web/page_test.js --site build/web/site --render build/release/quelbor-render \
    --chromium "$(command -v chromium)"
  node tests/web/page_test.js --site build/web/site --render build/release/quelbor-render \
    --browser firefox --firefox "$(command -v firefox-esr)"
  node --no-experimental-fetch build/web/src/host/web/exp-lanes-check.js
  node --no-experimental-fetch build/web/src/host/web/image-hashes.js --check
fi

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs" -LE slow

# Coverage-guided fuzzers over the parsers and decoders, each for a bounded time.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz
