#!/usr/bin/env bash
# cross_check.sh -- the image hash check on other machines: aarch64 Linux under qemu-user, Windows
# under wine, and this machine with glibc's FMA and AVX2 paths switched off. Each must give the
# committed table. Skipped with one line when the cross tools are not installed
# (tools/install-deps.sh installs them). Run after the release build.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
jobs="$(nproc)"

for tool in aarch64-linux-gnu-g++ qemu-aarch64 x86_64-w64-mingw32-g++-posix; do
  if ! command -v "$tool" >/dev/null; then
    echo "cross check skipped: $tool is not installed"
    exit 0
  fi
done
if ! command -v wine64 >/dev/null && [ ! -x /usr/lib/wine/wine64 ] && ! command -v wine >/dev/null; then
  echo "cross check skipped: wine64 is not installed"
  exit 0
fi

# The same x86-64 binary with libm's SSE2 functions in place of its FMA ones. Our own kernels test
# the processor with cpuid, which the tunables do not change: --narrow runs their fallbacks.
hashes=build/release/tools/image_hashes/quelbor_image_hashes
cmake --build --preset release -j "$jobs" --target quelbor_image_hashes >/dev/null
GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA "$hashes" --check
GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA "$hashes" --check --narrow

for preset in cross-aarch64 cross-windows; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset"
done
