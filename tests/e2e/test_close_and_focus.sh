#!/usr/bin/env bash
# The close button ends the program as Esc would, also with a key held; losing focus with a key
# held lets the key go.
source "$(dirname "$0")/lib.sh"
e2e_start_x
e2e_scene granite
e2e_launch STONE.TGA
e2e_window
e2e_wait_ready
e2e_step xdotool keydown Up
"$X_CLOSE" "$WINDOW"
e2e_wait_exit 10
xdotool keyup Up 2>/dev/null || true
[ "$APP_STATUS" -eq 0 ] || fail "status $APP_STATUS after the close button"
grep -q '^quelbor 1.00' "$E2E_TMP/out.txt" || fail "no banner after the close button"
note "close button with Up held: banner, status 0"

# Focus goes to another window while Up is held: the view stops moving.
FAKE_TIME="2026-12-22 10:00:00" e2e_launch STONE.TGA
e2e_window
e2e_wait_ready
xclock -geometry 100x100+0+0 &
other=$!
e2e_step xdotool keydown Up
other_window="$(xdotool search --sync --pid $other | head -1 || true)"
[ -n "$other_window" ] || other_window="$(xdotool search --sync --class xclock | head -1)"
xdotool windowfocus --sync "$other_window" 2>/dev/null || xdotool windowfocus "$other_window"
xdotool keyup Up
xdotool windowfocus --sync "$WINDOW" 2>/dev/null || xdotool windowfocus "$WINDOW"
# A key still held in the program would step every 83 ms: the title settles only if it went up.
e2e_wait_title_settled 500
e2e_key F10 0.05
e2e_wait_image STO00.TGA
e2e_wait_title_settled 500
e2e_key F10 0.05
e2e_wait_image STO01.TGA
cmp -s "$SCENE/STO00.TGA" "$SCENE/STO01.TGA" || fail "the view kept moving after focus was lost"
kill $other 2>/dev/null || true
note "focus lost with Up held: the key went up, the view stayed"
e2e_key Escape
e2e_wait_exit 10
[ "$APP_STATUS" -eq 0 ] || fail "status $APP_STATUS"
echo PASS
