#!/usr/bin/env bash
# Start-up in a scene folder, the echo file, then Esc: window closed, banner, status 0.
source "$(dirname "$0")/lib.sh"
e2e_start_x
e2e_scene granite
start=$SECONDS
e2e_launch STONE.TGA
e2e_window
note "window open after $((SECONDS - start)) s"
grep -qx "Creating stone ..." "$E2E_TMP/out.txt" || fail "no field message: $(cat "$E2E_TMP/out.txt")"
e2e_wait_ready
lines="$(grep -c $'\r$' "$SCENE/STONE.ERR")"
[ "$lines" -eq 3 ] || fail "STONE.ERR has $lines CR LF lines"
head -1 "$SCENE/STONE.ERR" | grep -q '^X=0.500 Y=0.500 Z=0.500 Phi=0.300 The=0.000 Zoom=0.400 '$'\r''$' \
  || fail "STONE.ERR first line: $(head -1 "$SCENE/STONE.ERR" | od -c | head -3)"
note "STONE.ERR: three CR LF lines"

e2e_key Escape
e2e_wait_exit 10
[ "$APP_STATUS" -eq 0 ] || fail "status $APP_STATUS after Esc"
e2e_has_window && fail "window still open"
tail -2 "$E2E_TMP/out.txt" | head -1 | grep -q '^quelbor 1.00 ' || fail "no banner: $(cat "$E2E_TMP/out.txt")"
note "Esc: window closed, banner, status 0"
echo PASS
