#!/usr/bin/env bash
# render_examples.sh -- the README's pictures: each example scene rendered by the program itself
# in a window under Xvfb (Enter, then F10), its saved TGA converted to PNG in docs/images/.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
# QUELBOR=... renders with another build of the program.
quelbor="${QUELBOR:-$top/build/release/quelbor}"
out="$top/docs/images"
mkdir -p "$out"
work="$(mktemp -d /tmp/quelbor-pictures-XXXXXX)"
Xvfb :93 -screen 0 1600x1200x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=:93
sleep 0.5
for scene in "$top"/examples/*/; do
  name="$(basename "$scene")"
  mkdir -p "$work/$name"
  cp "$scene"* "$work/$name/"
  (cd "$work/$name" && TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f "2026-12-22 10:00:00" "$quelbor" STONE.TGA >/dev/null) &
  app=$!
  until window="$(xdotool search --name '^quelbor( - |$)' 2>/dev/null | head -1)" && [ -n "$window" ]; do sleep 0.1; done
  xdotool windowfocus "$window"
  sleep 0.3
  xdotool keydown Return; sleep 0.05; xdotool keyup Return
  sleep 2
  xdotool keydown F10; sleep 0.05; xdotool keyup F10
  sleep 0.8
  xdotool keydown Escape; sleep 0.05; xdotool keyup Escape
  wait $app
  convert "$work/$name/STO00.TGA" "$out/$name.png"
  echo "$out/$name.png"
done

# The textures picture: a seamless tile of the granite example (stone 31337) repeated 2x2, beside
# its normal map, both made by quelbor-render.
render="${QUELBOR_RENDER:-$top/build/release/quelbor-render}"
mkdir -p "$work/tile"
cp "$top/examples/granite/"* "$work/tile/"
(cd "$work/tile" && "$render" --stone 31337 --tile --size 512x512 --normal normal.png tile.png >/dev/null)
convert "$work/tile/tile.png" \( +clone \) +append \( +clone \) -append -resize 512x512 \
  "$work/tile/tiled.png"
convert "$work/tile/tiled.png" "$work/tile/normal.png" -background white -splice 8x0 +append \
  -chop 8x0 +repage "$out/granite-tile-normal.png"
echo "$out/granite-tile-normal.png"
