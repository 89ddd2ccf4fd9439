#!/usr/bin/env bash
# The X server ends under the program: while it is idle, after a full render, and while F10 held
# saves one image after another. Each time the program ends at once with one message and status 1,
# and every image file left is whole.
source "$(dirname "$0")/lib.sh"

# Waits for the window to show a full render: far more colours than a black screen or a preview.
wait_rendered() {
  local deadline=$((SECONDS + 30)) colours=0
  while [ $SECONDS -lt $deadline ]; do
    colours=$(import -window "$WINDOW" png:- 2>/dev/null | convert - -format %k info: 2>/dev/null || echo 0)
    [ "$colours" -gt 20 ] && return 0
    sleep 0.2
  done
  fail "no render on screen ($colours colours)"
}

for situation in idle rendered saving; do
  e2e_start_x
  display="$DISPLAY"
  e2e_scene granite
  e2e_launch STONE.TGA
  e2e_window
  e2e_wait_ready
  case "$situation" in
    rendered)
      e2e_key Return
      wait_rendered
      ;;
    saving)
      xdotool keydown F10
      e2e_wait_image STO01.TGA
      ;;
  esac
  kill "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
  start=$(date +%s%N)
  e2e_wait_exit 10
  took_ms=$((($(date +%s%N) - start) / 1000000))
  # At once: the program's next talk with the server meets the broken connection. The bound is
  # generous for a loaded machine and the sanitizer builds; a program that noticed only at some
  # later event (a key, a timer) would end late or never.
  [ "$took_ms" -le 3000 ] || fail "$situation: the program ended $took_ms ms after the display"
  [ "$APP_STATUS" -eq 1 ] || fail "$situation: status $APP_STATUS after the display went away"
  expected="The display was lost: the connection to the X server $display broke"
  [ "$(tail -1 "$E2E_TMP/out.txt")" = "$expected" ] || fail "$situation: output: $(cat "$E2E_TMP/out.txt")"
  [ "$(grep -c '^The display was lost' "$E2E_TMP/out.txt")" -eq 1 ] || fail "$situation: more than one message"
  [ ! -s "$E2E_TMP/err.txt" ] || fail "$situation: standard error: $(cat "$E2E_TMP/err.txt")"
  leftovers="$(find "$SCENE" -name '.*' -type f)"
  [ -z "$leftovers" ] || fail "$situation: temporary files left: $leftovers"
  for image in "$SCENE"/STO*.TGA; do
    [ -e "$image" ] || continue
    size=$(stat -c %s "$image")
    [ "$size" -eq 307986 ] || fail "$situation: $(basename "$image") is $size bytes"
  done
  [ "$situation" != saving ] || [ -e "$SCENE/STO00.TGA" ] || fail "saving: no image saved"
  note "$situation: ended after $took_ms ms, status 1, one message, $(find "$SCENE" -name 'STO??.TGA' | wc -l) whole images"
  rm -rf "$SCENE"
done
echo PASS
