#!/usr/bin/env bash
# A held arrow moves the view (the next save differs); Pause during a held arrow. A step is 15% of
# the view's width and the view steps on every pass, so holds are short to stay in the stone.
source "$(dirname "$0")/lib.sh"
e2e_start_x
e2e_scene granite
FAKE_TIME="2026-12-22 10:00:00" e2e_launch STONE.TGA
e2e_window
e2e_wait_ready

e2e_step e2e_key Up 0.03
e2e_key F10 0.05
e2e_wait_image STO00.TGA
e2e_step e2e_key Up 0.05
e2e_key F10 0.05
e2e_wait_image STO01.TGA
cmp -s "$SCENE/STO00.TGA" "$SCENE/STO01.TGA" && fail "holding Up changed nothing"
note "a held Up moved the view: STO00 and STO01 differ"

# Pause while Down is held, once Down's first step is on screen: the arrow keeps its slot and
# goes on moving the view (its repeat makes the next step).
e2e_step xdotool keydown Down
xdotool key Pause
e2e_step true
xdotool keyup Down
e2e_wait_title_settled 500
e2e_key F10 0.05
e2e_wait_image STO02.TGA
cmp -s "$SCENE/STO01.TGA" "$SCENE/STO02.TGA" && fail "Down with Pause moved nothing"
# Previews hold few indices (0 outside, Neu to Dot inside), but never only black here.
for f in STO00 STO01 STO02; do
  mean=$(convert "$SCENE/$f.TGA" -format "%[fx:mean]" info:)
  awk -v m="$mean" 'BEGIN { exit !(m > 0.05) }' || fail "$f.TGA shows no stone (mean $mean)"
done
note "Pause during a held Down: the view still moved"

e2e_key Escape
e2e_wait_exit 10
[ "$APP_STATUS" -eq 0 ] || fail "status $APP_STATUS"
echo PASS
