#!/usr/bin/env bash
# A chosen stone flown, previewed, rendered and saved in the real window: the title follows the
# stone and the view, and each STONE.LOG line, run as the command it is, makes the saved file again
# byte for byte.
source "$(dirname "$0")/lib.sh"
RENDER_DIR="$(cd "$(dirname "$QUELBOR")" && pwd)"
[ -x "$RENDER_DIR/quelbor-render" ] || fail "no quelbor-render beside $QUELBOR"
e2e_start_x
e2e_scene granite
export QUELBOR_STONE=31337
e2e_launch STONE.TGA
unset QUELBOR_STONE
e2e_window
e2e_wait_ready
view="X=0.500 Y=0.500 Z=0.500 Phi=0.300 The=0.000 Zoom=0.400"
e2e_wait_title "quelbor - stone 31337 - $view"

# Fly: up, zoom in (right Ctrl is X keycode 105), turn (left Ctrl then Left), each step on screen
# before the next key.
e2e_step e2e_key Up 0.03
e2e_step e2e_key 105 0.03
turn() {
  xdotool keydown Control_L
  sleep 0.03
  e2e_key Left 0.03
  xdotool keyup Control_L
}
e2e_step turn
e2e_key F10 0.05
e2e_wait_image STO00.TGA
flown="$(e2e_title)"
case "$flown" in
"quelbor - stone 31337 - X="*" Zoom="*) [ "$flown" != "quelbor - stone 31337 - $view" ] || fail "the title did not follow the flight" ;;
*) fail "title after the flight: $flown" ;;
esac
e2e_key Return 0.08
# The render lasts at least its thirty 10 ms tones: the title says so meanwhile, then goes back.
e2e_wait_title "$flown - rendering"
e2e_wait_title "$flown"
note "title: $flown"
e2e_key F10 0.05
e2e_wait_image STO01.TGA
e2e_key Escape
e2e_wait_exit 10
[ "$APP_STATUS" -eq 0 ] || fail "status $APP_STATUS"

log="$SCENE/STONE.LOG"
[ -f "$log" ] || fail "no STONE.LOG"
[ "$(wc -l <"$log")" -eq 2 ] || fail "STONE.LOG has $(wc -l <"$log") lines: $(cat "$log")"
compared=0
n=0
while IFS= read -r line; do
  name="STO0$n.TGA"
  case "$line" in
  "quelbor-render --config $SCENE/STONE.CFG --stone 31337 --view "*) ;;
  *) fail "line $((n + 1)) of STONE.LOG: $line" ;;
  esac
  [ "$n" -eq 0 ] && { [[ "$line" == *" --preview $name # preview of stone 31337" ]] || fail "not a preview: $line"; }
  [ "$n" -eq 1 ] && { [[ "$line" == *" $name # full render of stone 31337" ]] || fail "not a full render: $line"; }
  mv "$SCENE/$name" "$E2E_TMP/saved.TGA"
  (cd "$SCENE" && PATH="$RENDER_DIR:$PATH" sh -c "$line") </dev/null >"$E2E_TMP/replay.txt" 2>&1 ||
    fail "the line failed: $line: $(cat "$E2E_TMP/replay.txt")"
  cmp "$E2E_TMP/saved.TGA" "$SCENE/$name" || fail "$name made again differs: $line"
  compared=$((compared + $(stat -c %s "$SCENE/$name")))
  note "$name made again from its line: $(stat -c %s "$SCENE/$name") bytes equal"
  n=$((n + 1))
done <"$log"
[ "$(convert "$SCENE/STO01.TGA" -format %k info:)" -gt 20 ] || fail "the full render is blank"
note "replay: $compared bytes compared, all equal"
echo PASS
