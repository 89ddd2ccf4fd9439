#!/usr/bin/env bash
# cross_check.sh -- the image hash check on other machines: aarch64 Linux under qemu-user, Windows
# under wine, and this machine with glibc's FMA and AVX2 paths switched off. Each must give the
# committed table. Run after the release build. When the cross tools are not installed
# (tools/install-deps.sh installs them) it does nothing, says so in its last line, and exits with
# status 77, which test.sh counts as a skipped part.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
jobs="$(nproc)"

for tool in aarch64-linux-gnu-g++ qemu-aarch64 x86_64-w64-mingw32-g++-posix; do
  if ! command -v "$tool" >/dev/null; then
    echo "cross check skipped: $tool is not installed"
    exit 77
  fi
done
wine="$(command -v wine64 || { [ -x /usr/lib/wine/wine64 ] && echo /usr/lib/wine/wine64; } ||
  command -v wine || true)"
if [ -z "$wine" ]; then
  echo "cross check skipped: wine64 is not installed"
  exit 77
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

# quelbor-render on each target gives this machine's files byte for byte: a preview at twice the
# resolution, a full render, an odd size and a tile of the periodic twin, as PNG where the target
# has libpng (aarch64, with a tile's height and normal maps) and TGA everywhere.
export WINEPREFIX="$top/build/cross-windows/wine-prefix" WINEDEBUG=-all
work="$(mktemp -d /tmp/quelbor-cross-XXXXXX)"
trap 'rm -rf "$work"' EXIT
cp examples/granite/* "$work/"
cd "$work"
render() { # prefix command...: writes <prefix>-preview.TGA, <prefix>-full.TGA and -full.PNG
  local prefix="$1"
  shift
  "$@" --stone 1000 --scale 2 --preview "$prefix-preview.TGA" >/dev/null
  "$@" --stone 1000 "$prefix-full.TGA" >/dev/null
  "$@" --stone 1000 --size 301x77 --scale 3 "$prefix-size.TGA" >/dev/null
  "$@" --stone 1000 --tile --size 96x96 "$prefix-tile.TGA" >/dev/null
}
maps() { # prefix command...: a tile's height and normal maps
  local prefix="$1"
  shift
  "$@" --stone 1000 --tile --size 96x96 --height "$prefix-height.PNG" --normal \
    "$prefix-normal.PNG" "$prefix-tile.PNG" >/dev/null
}
render here "$top/build/release/quelbor-render"
"$top/build/release/quelbor-render" --stone 1000 here-full.PNG >/dev/null
maps here "$top/build/release/quelbor-render"
render arm qemu-aarch64 "$top/build/cross-aarch64/quelbor-render"
qemu-aarch64 "$top/build/cross-aarch64/quelbor-render" --stone 1000 arm-full.PNG >/dev/null
maps arm qemu-aarch64 "$top/build/cross-aarch64/quelbor-render"
render win "$wine" "$top/build/cross-windows/quelbor-render.exe"
for file in preview.TGA full.TGA full.PNG size.TGA tile.TGA tile.PNG height.PNG normal.PNG; do
  cmp "here-$file" "arm-$file"
done
for file in preview.TGA full.TGA size.TGA tile.TGA; do
  cmp "here-$file" "win-$file"
done
# Without libpng the Windows build refuses a PNG name at once, with its status for bad options.
status=0
"$wine" "$top/build/cross-windows/quelbor-render.exe" --stone 1000 win.PNG >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] && [ ! -e win.PNG ]
echo "quelbor-render: aarch64 and Windows files equal this machine's"
