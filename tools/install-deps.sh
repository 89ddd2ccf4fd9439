#!/usr/bin/env bash
# install-deps.sh -- installs the Debian packages quelbor needs, if missing:
#   tools/install-deps.sh            everything the whole test suite needs (./test.sh)
#   tools/install-deps.sh --window   only what building and opening the window needs
#                                    (./run-example.sh): a compiler, CMake and SDL2
set -euo pipefail

window=(cmake ninja-build g++ pkg-config libsdl2-dev)
tests=(
  clang clang-format
  libpng-dev libgtest-dev libgmock-dev libbenchmark-dev libstb-dev libmpfr-dev
  g++-aarch64-linux-gnu qemu-user g++-mingw-w64-x86-64-posix wine64 libpng-dev:arm64
  libx11-dev xvfb xauth xdotool x11-utils imagemagick x11-apps faketime python3
  dpkg-dev mandoc groff-base desktop-file-utils lintian valgrind
)

case "${1:-}" in
--window) packages=("${window[@]}") ;;
"")
  packages=("${window[@]}" "${tests[@]}")
  # The web page's tools (Emscripten, Chromium, puppeteer-core) have a script of their own.
  "$(dirname "$0")/install-web-deps.sh"
  ;;
*)
  echo "usage: $0 [--window]" >&2
  exit 2
  ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# The aarch64 cross build takes libpng from Debian's arm64 packages, installed beside (multiarch).
if [[ " ${missing[*]} " == *":arm64 "* ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $sudo dpkg --add-architecture arm64
fi
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
