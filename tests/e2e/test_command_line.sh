#!/usr/bin/env bash
# The ways out before any window: no argument, two arguments.
source "$(dirname "$0")/lib.sh"
e2e_start_x
e2e_scene granite
before="$(ls "$SCENE")"

e2e_launch
e2e_wait_exit 10
[ "$APP_STATUS" -eq 0 ] || fail "no argument: status $APP_STATUS"
printf 'quelbor 1.00 -- procedural stone textures \nArrows move the slice, Enter renders, F10 saves, Esc ends. \n\nUsage: quelbor [outfile.TGA] \n' >"$E2E_TMP/expected.txt"
cmp -s "$E2E_TMP/out.txt" "$E2E_TMP/expected.txt" || fail "no argument: output $(od -c "$E2E_TMP/out.txt" | head)"
note "no argument: banner, empty line, usage; status 0"

e2e_launch A.TGA B.TGA
e2e_wait_exit 10
[ "$APP_STATUS" -eq 0 ] || fail "two arguments: status $APP_STATUS"
[ "$(cat "$E2E_TMP/out.txt")" = "Error in parameter! " ] || fail "two arguments: output $(cat "$E2E_TMP/out.txt")"
note "two arguments: 'Error in parameter! ', status 0"

e2e_has_window && fail "a window was opened"
[ "$(ls "$SCENE")" = "$before" ] || fail "files changed: $(ls "$SCENE")"
[ -s "$E2E_TMP/err.txt" ] && fail "standard error not empty: $(cat "$E2E_TMP/err.txt")"
note "no window, no file, nothing on standard error"
echo PASS
