#!/usr/bin/env bash
# The close button ends the program as Esc would, also with a key held; losing focus with a key
# held lets the key go.
source "$(dirname "$0")/lib.sh"
e2e_start_x
e2e_scene granite
e2e_launch STONE.TGA
e2e_window
e2e_wait_file "$SCENE/STONE.ERR"
xdotool keydown Up
sleep 0.2
"$X_CLOSE" "$WINDOW"
e2e_wait_exit 10
xdotool keyup Up 2>/dev/null || true
[ "$APP_STATUS" -eq 0 ] || fail "status $APP_STATUS after the close button"
grep -q '^quelbor 1.00' "$E2E_TMP/out.txt" || fail "no banner after the close button"
note "close button with Up held: banner, status 0"

# Focus goes to another window while Up is held: the view stops moving.
FAKE_TIME="2026-12-22 10:00:00" e2e_launch STONE.TGA
e2e_window
e2e_wait_file "$SCENE/STONE.ERR"
xclock -geometry 100x100+0+0 &
other=$!
xdotool keydown Up
sleep 0.2
other_window="$(xdotool search --sync --pid $other | head -1 || true)"
[ -n "$other_window" ] || other_window="$(xdotool search --sync --class xclock | head -1)"
xdotool windowfocus "$other_window"
sleep 0.3
xdotool keyup Up
xdotool windowfocus --sync "$WINDOW" 2>/dev/null || xdotool windowfocus "$WINDOW"
sleep 0.3
e2e_key F10 0.05
e2e_wait_file "$SCENE/STO00.TGA"
sleep 0.8
e2e_key F10 0.05
e2e_wait_file "$SCENE/STO01.TGA"
sleep 0.6
cmp -s "$SCENE/STO00.TGA" "$SCENE/STO01.TGA" || fail "the view kept moving after focus was lost"
kill $other 2>/dev/null || true
note "focus lost with Up held: the key went up, the view stayed"
e2e_key Escape
e2e_wait_exit 10
[ "$APP_STATUS" -eq 0 ] || fail "status $APP_STATUS"
echo PASS
