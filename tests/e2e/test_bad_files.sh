#!/usr/bin/env bash
# A missing STONE.CFG, a missing palette, an output folder that cannot take the file.
source "$(dirname "$0")/lib.sh"
e2e_start_x
e2e_scene granite

mkdir "$E2E_TMP/empty"
SCENE_SAVED="$SCENE"
SCENE="$E2E_TMP/empty"
e2e_launch STONE.TGA
e2e_wait_exit 10
[ "$APP_STATUS" -eq 1 ] || fail "missing STONE.CFG: status $APP_STATUS"
grep -qxF "Cannot read STONE.CFG in $SCENE: No such file or directory" "$E2E_TMP/out.txt" \
  || fail "missing STONE.CFG: $(cat "$E2E_TMP/out.txt")"
note "missing STONE.CFG: '$(cat "$E2E_TMP/out.txt")', status 1"
e2e_has_window && fail "a window opened"

SCENE="$SCENE_SAVED"
mv "$SCENE/GRANITE.PAL" "$SCENE/AWAY.PAL"
e2e_launch STONE.TGA
e2e_wait_exit 10
[ "$APP_STATUS" -eq 1 ] || fail "missing palette: status $APP_STATUS"
grep -q "GRANITE.PAL" "$E2E_TMP/out.txt" || fail "missing palette: $(cat "$E2E_TMP/out.txt")"
note "missing palette: '$(tail -1 "$E2E_TMP/out.txt")', status 1"
e2e_has_window && fail "a window opened"
mv "$SCENE/AWAY.PAL" "$SCENE/GRANITE.PAL"

e2e_launch nowhere/STONE.TGA
e2e_window
e2e_wait_ready
e2e_key F10 0.05
# A step after the save: once its title shows, the save has been tried.
e2e_step e2e_key Up 0.03
e2e_key Escape
e2e_wait_exit 10
[ "$APP_STATUS" -eq 0 ] || fail "status $APP_STATUS after a failed save"
grep -q "nowhere/STO00.TGA" "$E2E_TMP/out.txt" || fail "failed save not reported: $(cat "$E2E_TMP/out.txt")"
note "unwritable folder: '$(grep nowhere "$E2E_TMP/out.txt" | head -1)', the program went on"
echo PASS
