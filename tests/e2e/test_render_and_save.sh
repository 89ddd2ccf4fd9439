#!/usr/bin/env bash
# Enter then F10: the saved image is what the window shows, through its colour map.
source "$(dirname "$0")/lib.sh"
e2e_start_x
e2e_scene granite
FAKE_TIME="2026-12-22 10:00:00" e2e_launch STONE.TGA
e2e_window
e2e_wait_ready
idle="$TITLE"

# The title says "rendering" until the frame is presented; then the window shows it.
e2e_key Return 0.08
e2e_wait_title "$idle - rendering"
e2e_wait_title "$idle"
e2e_wait_frame "$E2E_TMP/shot.ppm"
e2e_key F10 0.1
e2e_wait_image STO00.TGA
size=$(stat -c %s "$SCENE/STO00.TGA")
identify "$SCENE/STO00.TGA" | grep -q "TGA 640x480" || fail "identify: $(identify "$SCENE/STO00.TGA")"
convert "$SCENE/STO00.TGA" "$E2E_TMP/image.ppm"
python3 "$(dirname "$0")/compare_shot.py" "$E2E_TMP/shot.ppm" "$E2E_TMP/image.ppm" || fail "window and file differ"
colours=$(convert "$SCENE/STO00.TGA" -format %k info:)
[ "$colours" -gt 20 ] || fail "the render has only $colours colours"
note "STO00.TGA: $size bytes, $colours colours, equal to the window pixel for pixel"

e2e_key Escape
e2e_wait_exit 10
[ "$APP_STATUS" -eq 0 ] || fail "status $APP_STATUS"
# Every save is done once the program has ended.
[ "$(ls "$SCENE" | grep -c '^STO.*\.TGA$')" -eq 1 ] || fail "a tap of F10 wrote $(ls "$SCENE" | grep '^STO')"
echo PASS
