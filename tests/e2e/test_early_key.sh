#!/usr/bin/env bash
# A key tapped the moment the window appears counts: F10 pressed for 50 ms right after the window
# shows saves one image, run after run.
source "$(dirname "$0")/lib.sh"

# The window looked for every 10 ms, then focused: the key follows its appearance closely.
window_at_once() {
  local deadline=$((SECONDS + 15))
  WINDOW=""
  while [ -z "$WINDOW" ]; do
    [ $SECONDS -lt $deadline ] || fail "no window appeared"
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended: $(cat "$E2E_TMP/out.txt")"
    WINDOW="$(xdotool search --name '^quelbor$' 2>/dev/null | head -1 || true)"
    [ -n "$WINDOW" ] || sleep 0.01
  done
  xdotool windowfocus --sync "$WINDOW" 2>/dev/null || xdotool windowfocus "$WINDOW"
}
e2e_start_x
for run in 1 2 3; do
  e2e_scene granite
  e2e_launch STONE.TGA
  window_at_once
  e2e_key F10 0.05
  e2e_wait_image STO00.TGA 10
  e2e_key Escape
  e2e_wait_exit 10
  [ "$APP_STATUS" -eq 0 ] || fail "run $run: status $APP_STATUS"
  [ "$(find "$SCENE" -name 'STO??.TGA' | wc -l)" -eq 1 ] || fail "run $run: more than one image"
  note "run $run: F10 right after the window appeared saved STO00.TGA"
  rm -rf "$SCENE"
done
echo PASS
