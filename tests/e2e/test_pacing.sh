#!/usr/bin/env bash
# The keys at a person's pace in the real window: a 100 ms tap of grey Up is one step (the saved
# preview is the one-step preview), and grey Up held 2 s makes a number of steps in the repeat's
# range. The steps are counted from the saved previews by the plain reference renderer.
source "$(dirname "$0")/lib.sh"
e2e_start_x
e2e_scene granite
# A close view (Zoom 0.05, line 2): every step shows a different preview, well inside the stone.
sed -i '2s/000\.400/000.050/' "$SCENE/STONE.CFG"
FAKE_TIME="2026-12-22 10:00:00" e2e_launch STONE.TGA
e2e_window
e2e_wait_file "$SCENE/STONE.ERR"
midnight_ms=36000000 # the fixed clock's 10:00:00, whose tick count seeds the stone

# Prints the step counts of grey Up whose preview the file holds.
steps_in() { (cd "$SCENE" && "$PREVIEW_STEPS" "$midnight_ms" up "$2" "$1" | sed -n 's/^steps //p'); }

# One xdotool for the press and the release: no process start stretches the tap.
xdotool keydown Up sleep 0.1 keyup Up
sleep 0.5
e2e_key F10 0.05
e2e_wait_file "$SCENE/STO00.TGA"
sleep 0.6
[ ! -e "$SCENE/STO01.TGA" ] || fail "a tap of F10 wrote more than one file"
tap="$(steps_in STO00.TGA 40 | tr '\n' ' ')"
[ "$tap" = "1 " ] || fail "a 100 ms tap of grey Up made steps: ${tap:-none of 0 to 40}"
note "a 100 ms tap of grey Up: one step"

# Held 2 s: 21 steps at the repeat's pace (at once, after 0.35 s, then every 83 ms). A busy
# machine may stretch the hold or make the previews slow enough to space the repeats out, but the
# literal loop's hundred and more steps stay far out of this range.
xdotool keydown Up sleep 2 keyup Up
sleep 0.5
e2e_key F10 0.05
e2e_wait_file "$SCENE/STO01.TGA"
sleep 0.6
total="$(steps_in STO01.TGA 90 | tr '\n' ' ')"
set -- $total
[ $# -eq 1 ] || fail "the preview after the hold matches step counts: ${total:-none of 0 to 90}"
held=$(($1 - 1))
[ "$held" -ge 8 ] && [ "$held" -le 45 ] || fail "grey Up held 2 s made $held steps"
note "grey Up held 2 s: $held steps"

e2e_key Escape
e2e_wait_exit 10
[ "$APP_STATUS" -eq 0 ] || fail "status $APP_STATUS"
echo PASS
