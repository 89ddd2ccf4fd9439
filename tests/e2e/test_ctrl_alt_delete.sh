#!/usr/bin/env bash
# Ctrl+Alt+Delete in the middle of a full render: window closed, no banner, status 0, no file.
source "$(dirname "$0")/lib.sh"
e2e_start_x
e2e_scene granite
e2e_launch STONE.TGA
e2e_window
e2e_wait_ready
# Every title the window takes, as X reports the change: the last is the one it had at the end.
xprop -id "$WINDOW" -spy WM_NAME >"$E2E_TMP/titles.txt" 2>/dev/null &
spy=$!
xdotool keydown Return # rendering again and again while held
# The keys go in as soon as a render is under way: it lasts at least its thirty 10 ms tones.
deadline=$((SECONDS + 15))
until tail -n 1 "$E2E_TMP/titles.txt" | grep -q ' - rendering"$'; do
  [ $SECONDS -lt $deadline ] || fail "no full render began: $(tail -n 1 "$E2E_TMP/titles.txt")"
  sleep 0.01
done
xdotool keydown Control_L keydown Alt_L keydown Delete
e2e_wait_exit 10
xdotool keyup Delete keyup Alt_L keyup Control_L keyup Return 2>/dev/null || true
kill "$spy" 2>/dev/null || true
wait "$spy" 2>/dev/null || true
[ "$APP_STATUS" -eq 0 ] || fail "status $APP_STATUS"
last="$(grep ' = "' "$E2E_TMP/titles.txt" | tail -n 1)"
[[ "$last" == *' - rendering"' ]] || fail "the program was not rendering when it ended: $last"
grep -q '^quelbor 1.00' "$E2E_TMP/out.txt" && fail "banner printed: $(cat "$E2E_TMP/out.txt")"
e2e_has_window && fail "window still open"
stray="$(ls -A "$SCENE" | grep -v -x -e STONE.CFG -e GRANITE.PAL -e STONE.ERR || true)"
[ -z "$stray" ] || fail "files left behind: $stray"
note "Ctrl+Alt+Delete mid-render (last title: ${last#*= }): status 0, no banner, no window, no file"

# And in the middle of a save held down.
e2e_launch STONE.TGA
e2e_window
e2e_wait_file "$SCENE/STONE.ERR"
xdotool keydown F10
sleep 1
xdotool keydown Control_R keydown Alt_R keydown KP_Delete
e2e_wait_exit 10
xdotool keyup KP_Delete keyup Alt_R keyup Control_R keyup F10 2>/dev/null || true
[ "$APP_STATUS" -eq 0 ] || fail "status $APP_STATUS"
for f in "$SCENE"/STO*.TGA; do
  [ "$(stat -c %s "$f")" -eq 307986 ] || fail "$f is cut short"
done
stray="$(ls -A "$SCENE" | grep -v -x -e STONE.CFG -e GRANITE.PAL -e STONE.ERR -e STONE.LOG -e 'STO[0-9A-F][0-9A-F].TGA' || true)"
[ -z "$stray" ] || fail "files left behind: $stray"
# The save log holds whole lines, each for an image that is there (the last save may have ended
# before its line).
if [ -f "$SCENE/STONE.LOG" ]; then
  [ -z "$(tail -c 1 "$SCENE/STONE.LOG")" ] || fail "STONE.LOG ends in the middle of a line"
  while IFS= read -r line; do
    case "$line" in
    "# "*) name="${line#\# }" name="${name%%:*}" ;; # saved before any render
    *) name="${line%% # *}" name="${name##* }" ;;    # the command's last word
    esac
    [ -f "$SCENE/$name" ] || fail "STONE.LOG names $name, which is not there: $line"
  done <"$SCENE/STONE.LOG"
fi
note "Ctrl+Alt+Delete during saves: $(ls "$SCENE" | grep -c TGA) whole images, $(cat "$SCENE/STONE.LOG" 2>/dev/null | wc -l) log lines, nothing else"
echo PASS
