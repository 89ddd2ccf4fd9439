#!/usr/bin/env bash
# The keys at a person's pace in the real window: a tap of grey Up shorter than the first repeat is
# one step (the saved preview is the one-step preview), and grey Up held 2 s makes a number of
# steps that the repeat's rule allows for the time it was really held: more than a tap, never
# more than the pace gives. The steps are counted from the saved previews by the plain reference
# renderer.
source "$(dirname "$0")/lib.sh"
e2e_start_x
e2e_scene granite
# A close view (Zoom 0.05, line 2): every step shows a different preview, well inside the stone.
sed -i '2s/000\.400/000.050/' "$SCENE/STONE.CFG"
FAKE_TIME="2026-12-22 10:00:00" e2e_launch STONE.TGA
e2e_window
e2e_wait_ready
midnight_ms=36000000 # the fixed clock's 10:00:00, whose tick count seeds the stone

# Prints the step counts of grey Up whose preview the file holds.
steps_in() { (cd "$SCENE" && "$PREVIEW_STEPS" "$midnight_ms" up "$2" "$1" | sed -n 's/^steps //p'); }

# The most steps a hold of the given milliseconds may make: one at once, one at 350 ms, then one
# every 83 ms. The hold as the program sees it may end up to 300 ms later than as it was sent.
most_steps() {
  local ms=$(($1 + 300))
  [ "$ms" -ge 350 ] || { echo 1; return; }
  echo $((2 + (ms - 350) / 83))
}
# Presses grey Up for the given seconds, in one xdotool (no process start stretches the hold);
# HELD_MS holds the time from before the press to after the release.
hold_up() {
  local start
  start="$(date +%s%N)"
  xdotool keydown Up sleep "$1" keyup Up
  HELD_MS=$((($(date +%s%N) - start) / 1000000))
}

# The saves below follow the releases: the program acts on the keys in the order they came.
hold_up 0.1
e2e_key F10 0.05
e2e_wait_image STO00.TGA
tap="$(steps_in STO00.TGA 40 | tr '\n' ' ')"
set -- $tap
[ $# -eq 1 ] || fail "the preview after the tap matches step counts: ${tap:-none of 0 to 40}"
tap_steps="$1"
# Only a machine too busy to keep the tap short may give it a repeat, and no more than its hold.
if [ "$tap_steps" -ne 1 ]; then
  [ "$HELD_MS" -ge 300 ] && [ "$tap_steps" -le "$(most_steps "$HELD_MS")" ] ||
    fail "a tap of grey Up of $HELD_MS ms made $tap_steps steps"
fi
note "a tap of grey Up ($HELD_MS ms): $tap_steps step"

# Held 2 s: 21 steps at the repeat's pace. A busy machine may stretch the hold or make the
# previews slow enough to space the repeats out, but never make more steps than the pace gives;
# the literal loop's hundred and more steps stay far out of this range.
hold_up 2
e2e_key F10 0.05
e2e_wait_image STO01.TGA
total="$(steps_in STO01.TGA 90 | tr '\n' ' ')"
set -- $total
[ $# -eq 1 ] || fail "the preview after the hold matches step counts: ${total:-none of 0 to 90}"
held=$(($1 - tap_steps))
most="$(most_steps "$HELD_MS")"
[ "$held" -ge 3 ] && [ "$held" -le "$most" ] ||
  fail "grey Up held $HELD_MS ms made $held steps, not 3 to $most"
note "grey Up held 2 s ($HELD_MS ms): $held steps (3 to $most allowed)"

e2e_key Escape
e2e_wait_exit 10
[ "$APP_STATUS" -eq 0 ] || fail "status $APP_STATUS"
# Every save is done once the program has ended: one file for each tap of F10.
[ "$(ls "$SCENE" | grep '^STO.*\.TGA$' | tr '\n' ' ')" = "STO00.TGA STO01.TGA " ] ||
  fail "the two taps of F10 wrote $(ls "$SCENE" | grep '^STO' | tr '\n' ' ')"
echo PASS
