#!/usr/bin/env bash
# time_render.sh -- quelbor-render's whole-process time at scales 1, 2, 4 and 8 on one thread and
# on all, and its peak memory at scale 8 (GNU time, package "time"), on the granite example.
# Outside CI: a benchmark, whose figures depend on the machine and on what else it runs.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
render="${QUELBOR_RENDER:-$top/build/release/quelbor-render}"
work="$(mktemp -d /tmp/quelbor-time-XXXXXX)"
trap 'rm -rf "$work"' EXIT
cp "$top/examples/granite/"* "$work/"
cd "$work"
TIMEFORMAT=%R
printf '%-6s %12s %12s\n' scale "1 thread" "$(nproc) threads"
for scale in 1 2 4 8; do
  one=$( { time "$render" --stone 31337 --scale "$scale" --threads 1 out.tga >/dev/null; } 2>&1)
  all=$( { time "$render" --stone 31337 --scale "$scale" out.tga >/dev/null; } 2>&1)
  printf '%-6s %10s s %10s s\n' "$scale" "$one" "$all"
done
if [ -x /usr/bin/time ]; then
  for out in out.tga out.png; do
    kb=$(/usr/bin/time -f %M "$render" --stone 31337 --scale 8 "$out" 2>&1 >/dev/null | tail -1)
    echo "peak memory at scale 8, ${out#out.}: $kb KB"
  done
fi

# Textures: a 4096x4096 tile with its height and normal maps on all threads (wall time), beside
# the same tile alone as TGA (the computation, with little encoding), and the peak memory of
# 8192x8192 and 16384x16384 tiles with all three maps as PNG.
tile() { "$render" --stone 31337 --tile "$@" >/dev/null; }
TIMEFORMAT=%R
compute=$( { time tile --size 4096x4096 tile.tga; } 2>&1)
whole=$( { time tile --size 4096x4096 --height h.png --normal n.png tile.png; } 2>&1)
echo "4096x4096 tile on $(nproc) threads: ${whole} s with height and normal maps as PNG," \
  "${compute} s for the TGA image alone"
if [ -x /usr/bin/time ]; then
  for side in 8192 16384; do
    kb=$(/usr/bin/time -f %M "$render" --stone 31337 --tile --size "${side}x$side" \
      --height h.png --normal n.png tile.png 2>&1 >/dev/null | tail -1)
    echo "peak memory of a ${side}x$side tile with height and normal maps: $kb KB"
  done
fi
