#!/usr/bin/env bash
# test.sh -- installs what is missing, checks the formatting, builds, and runs the whole test suite:
# the optimised build (unit, whole-program and end-to-end tests, then its Debian package), the
# image hash check on the other targets, the web page in browsers and its checks under node, then
# every test again, end-to-end ones included, built with AddressSanitizer and
# UndefinedBehaviorSanitizer and built with ThreadSanitizer, and the fuzzers.
#
# A part that cannot run here (a tool missing, a test that skips itself) is named in one summary
# at the end. With CI set in the environment any such part fails the run instead.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
cd "$top"

tools/install-deps.sh
jobs="$(nproc)"

skipped=()
skip() { # part, reason
  skipped+=("$1: $2")
  echo "skipped: $1: $2"
}
summary() {
  [ ${#skipped[@]} -gt 0 ] || return 0
  echo
  echo "Parts of the test suite that did not run:"
  printf '  %s\n' "${skipped[@]}"
  if [ -n "${CI:-}" ]; then
    echo "CI is set: every part must run."
    return 1
  fi
}
trap 'status=$?; summary || status=1; exit $status' EXIT
# Each part's start, with the time taken so far.
stage() { echo "== $1 ($((SECONDS / 60)) min $((SECONDS % 60)) s)"; }

# Runs a test preset, then counts every test that skipped itself (GTEST_SKIP: no Xvfb, no private
# mounts, another libm); MPFR, which the exactness tests need, CMake requires itself. Checks that
# only root can make are not a missing part for anyone else, nor is valgrind's check in the
# sanitizer builds (it runs in the release build).
root_only=(ReplaceRule.RootReplacingAUsersFileKeepsItsOwnerAndMode)
release_only=(RenderBinary.CleanUnderValgrindsFullLeakCheck)
run_ctest() { # preset, ctest options...
  local preset="$1" log name
  shift
  log="build/$preset/ctest-output.txt"
  ctest --preset "$preset" "$@" 2>&1 | tee "$log"
  while read -r name; do
    if [ "$(id -u)" -ne 0 ] && [[ " ${root_only[*]} " == *" $name "* ]]; then
      echo "not run as an ordinary user (needs root): $name"
      continue
    fi
    if [ "$preset" != release ] && [[ " ${release_only[*]} " == *" $name "* ]]; then
      echo "not run in the $preset build (runs in the release build): $name"
      continue
    fi
    skip "$preset tests" "$name skipped itself"
  done < <(sed -n 's/^.*Test *#[0-9]*: \([^ ]*\) .*\*\*\*Skipped.*$/\1/p' "$log")
}

stage "formatting"
# The committed .clang-format stays applied to every source file.
find src tests bench fuzz -name node_modules -prune -o \( -name '*.cpp' -o -name '*.h' \
  -o -name '*.c' \) -print0 |
  xargs -0 clang-format --dry-run -Werror

stage "release build and tests"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
run_ctest release -j "$jobs"
stage "package check"
# The Debian package, unpacked into a scratch root (never installed) and checked from there.
tests/package/check_package.sh build/release
stage "cross check"
# The image hash check on aarch64 (qemu-user), on Windows (wine) and without glibc's FMA paths.
# Status 77: the cross tools are not installed.
status=0
tools/cross_check.sh 2>&1 | tee build/cross-check.txt || status=${PIPESTATUS[0]}
if [ "$status" -eq 77 ]; then
  skip "cross check" "$(tail -n 1 build/cross-check.txt)"
elif [ "$status" -ne 0 ]; then
  exit "$status"
fi

stage "web page"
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
else
  skip "web page" "$(command -v emcc >/dev/null || echo 'emcc') $(command -v chromium >/dev/null ||
    echo 'chromium') not installed (tools/install-web-deps.sh)"
fi

# Everything that runs the program, end-to-end tests included, under the sanitizers: any finding
# ends the program or the test with a failure. Reports from inside the system libraries only
# (Mesa, D-Bus, SDL's own threads) are dropped by the suppression files in tests/support.
stage "ASan + UBSan build and tests"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs"
run_ctest sanitize -j "$jobs"
# ThreadSanitizer over every test but the long single-threaded arithmetic ones (the exponential's
# tables, the image hashes, the random-scene comparisons, each ten to forty times slower there;
# the render pool's threads run in the other render tests) and the in-process window tests, which
# hide their programs' reports and meet races inside SDL's own threads now and then; the
# end-to-end scripts run the window's threads under it instead, with every report shown.
stage "TSan build and tests"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
TSAN_OPTIONS="suppressions=$top/tests/support/tsan.supp" run_ctest tsan -j "$jobs" \
  -E '^(StoneExp|StoneExpNoFma|ViewTrig|LiveHost|Window)\.|^image_hashes|OnRandomScenes$'

stage "fuzzers"
# Coverage-guided fuzzers over the parsers and decoders, each for a bounded time.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz
stage "done"
