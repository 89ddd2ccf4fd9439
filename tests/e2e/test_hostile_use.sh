#!/usr/bin/env bash
# The program used as a hostile user would: other users' files, signals in the middle of a save
# where unnamed files are not to be had, FIFOs and links in place of its files, control bytes in
# names. Every case runs, and a table of their outcomes ends the output.
#
# case                           what it must show
# ordinary_user_saves            as an ordinary user: a 0600 image replaced and still 0600; a link
#                                replaced by the image, its target untouched; a 0444 image kept,
#                                with 'Image "STO02.TGA" not saved: Permission denied'
# sigint/sigterm/sighup_mid_save without unnamed files, the signal during a slow save ends the
#                                program by that signal; the old image and no .part file remain
# sigkill_mid_save               the old image remains (the .part file that SIGKILL leaves is noted)
# signal_after_failed_save       standard output a file: after a save that failed, TERM, INT or HUP
#                                ends the program, and the save's message is in the file
# fifo_config, fifo_palette      a FIFO with no writer: refused at once, status 1, no window
# fifo_echo                      STONE.ERR a FIFO: the message, Esc still ends with status 0
# link_echo                      STONE.ERR a link: the link replaced by the echo, target untouched
# control_bytes_in_*             an escape in the output or palette name is shown as \x1B, and no
#                                raw control byte reaches the output
# too_long_output_name           'Output name "<name>" refused: <reason>', as the README shows it
source "$(dirname "$0")/lib.sh"
[ -n "$NO_TMPFILE" ] || fail "usage: $0 quelbor source-dir x-close no-tmpfile-shim"
e2e_start_x
REAL_QUELBOR="$QUELBOR"
chmod 0711 "$E2E_TMP" # the ordinary user's folder lies inside
RESULTS=()

fresh_scene() {
  rm -rf "$E2E_TMP/scene"
  e2e_scene granite
}

# Runs the program through a launcher script (setpriv, env...) that execs it: APP_PID stays its pid.
launcher() {
  printf '#!/bin/sh\nexec %s "%s" "$@"\n' "$1" "$REAL_QUELBOR" >"$E2E_TMP/launch.sh"
  chmod 0755 "$E2E_TMP/launch.sh"
  QUELBOR="$E2E_TMP/launch.sh"
}

mode_of() { stat -c %a "$1"; }
old_image() { printf 'an earlier image that must survive' >"$1"; }
is_old_image() { [ "$(cat "$1")" = 'an earlier image that must survive' ]; }
no_raw_controls() { ! LC_ALL=C grep -q $'[\x01-\x08\x0B-\x0C\x0E-\x1F\x7F]' "$E2E_TMP/out.txt"; }

chown_to_user() { [ "$(id -u)" -ne 0 ] || chown "$@"; }

case_ordinary_user_saves() {
  fresh_scene
  chown_to_user -R nobody:nogroup "$SCENE"
  old_image "$SCENE/STO00.TGA"; chmod 0600 "$SCENE/STO00.TGA"
  echo "someone else's file" >"$E2E_TMP/victim"; chmod 0644 "$E2E_TMP/victim"
  ln -s "$E2E_TMP/victim" "$SCENE/STO01.TGA"
  old_image "$SCENE/STO02.TGA"; chmod 0444 "$SCENE/STO02.TGA"
  chown_to_user -h nobody:nogroup "$SCENE"/STO0*.TGA
  if [ "$(id -u)" -eq 0 ]; then
    # Root may write any file: the case runs as an ordinary user, from a copy of the program
    # that user may run wherever the build folder lies.
    cp "$REAL_QUELBOR" "$E2E_TMP/quelbor-copy"
    REAL_QUELBOR="$E2E_TMP/quelbor-copy"
    launcher "setpriv --reuid=nobody --regid=nogroup --clear-groups"
  fi
  e2e_launch STONE.TGA
  e2e_window
  e2e_wait_ready
  e2e_key F10 0.05
  e2e_wait_image STO00.TGA
  e2e_key F10 0.05
  local deadline=$((SECONDS + 10))
  until [ ! -L "$SCENE/STO01.TGA" ]; do
    [ $SECONDS -lt $deadline ] || fail "the link was not replaced"
    sleep 0.05
  done
  e2e_wait_image STO01.TGA
  e2e_key F10 0.05
  # A step after the third save: once its title shows, that save has been tried.
  e2e_step e2e_key Up 0.03
  e2e_key Escape
  e2e_wait_exit 10
  [ "$APP_STATUS" -eq 0 ] || fail "status $APP_STATUS: $(cat "$E2E_TMP/out.txt" "$E2E_TMP/err.txt")"
  [ "$(mode_of "$SCENE/STO00.TGA")" = 600 ] || fail "0600 file now $(mode_of "$SCENE/STO00.TGA")"
  [ -f "$SCENE/STO01.TGA" ] && [ "$(stat -c %s "$SCENE/STO01.TGA")" -eq 307986 ] \
    || fail "the link was not replaced by the image"
  [ "$(cat "$E2E_TMP/victim")" = "someone else's file" ] || fail "the link's target was written"
  is_old_image "$SCENE/STO02.TGA" || fail "the 0444 file was replaced"
  [ "$(mode_of "$SCENE/STO02.TGA")" = 444 ] || fail "0444 file now $(mode_of "$SCENE/STO02.TGA")"
  grep -qF 'Image "STO02.TGA" not saved: Permission denied' "$E2E_TMP/out.txt" \
    || fail "no refusal: $(cat "$E2E_TMP/out.txt")"
  [ -z "$(ls -A "$SCENE" | grep '\.part$')" ] || fail "a temporary file remains"
  note "0600 replaced, still 0600; link replaced, target untouched; 0444 kept with the message"
}

# A signal while the image goes to its temporary name (no unnamed files, one slow write after
# another): the program ends by the signal, and leaves the old image and nothing else.
signal_mid_save() {
  local signal="$1" number
  number=$(kill -l "$signal")
  fresh_scene
  old_image "$SCENE/STO00.TGA"
  launcher "env --default-signal=INT,QUIT,TERM,HUP LD_PRELOAD=${E2E_PRELOAD:+$E2E_PRELOAD:}$NO_TMPFILE \
QUELBOR_TEST_SLOW_WRITE_MS=1500"
  e2e_launch STONE.TGA
  e2e_window
  e2e_wait_ready
  e2e_key F10 0.05
  local deadline=$((SECONDS + 10))
  until compgen -G "$SCENE/.quelbor-*.part" >/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "no temporary file appeared"
    sleep 0.02
  done
  kill -s "$signal" "$APP_PID"
  e2e_wait_exit 10
  [ "$APP_STATUS" -eq $((128 + number)) ] || fail "status $APP_STATUS, not ended by SIG$signal"
  is_old_image "$SCENE/STO00.TGA" || fail "the old image was not kept"
  local left
  left="$(ls -A "$SCENE" | grep '\.part$' || true)"
  if [ "$signal" = KILL ]; then
    note "SIGKILL mid-save: old image kept; left: ${left:-nothing}"
  else
    [ -z "$left" ] || fail "SIG$signal left $left"
    note "SIG$signal mid-save: ended by the signal, old image kept, no temporary file"
  fi
}
case_sigint_mid_save() { signal_mid_save INT; }
case_sigterm_mid_save() { signal_mid_save TERM; }
case_sighup_mid_save() { signal_mid_save HUP; }
case_sigkill_mid_save() { signal_mid_save KILL; }

# Standard output a file, which the C library would buffer in blocks: a save refused (a folder
# under the image's name), then a signal. The message printed before the signal is in the file.
case_signal_after_failed_save() {
  local signal number message='Image "STO00.TGA" not saved: Is a directory'
  for signal in TERM INT HUP; do
    number=$(kill -l "$signal")
    fresh_scene
    mkdir "$SCENE/STO00.TGA"
    launcher "env --default-signal=INT,TERM,HUP"
    e2e_launch STONE.TGA
    e2e_window
    e2e_wait_ready
    e2e_key F10 0.05
    # A step after the save: once its title shows, the save has been tried and refused.
    e2e_step e2e_key Up 0.03
    kill -s "$signal" "$APP_PID"
    e2e_wait_exit 10
    [ "$APP_STATUS" -eq $((128 + number)) ] || fail "status $APP_STATUS, not ended by SIG$signal"
    grep -qF "$message" "$E2E_TMP/out.txt" \
      || fail "SIG$signal: the message was lost; the file holds: $(cat "$E2E_TMP/out.txt")"
  done
  note "TERM, INT, HUP after a failed save: '$message' is in the file each time"
}

# A FIFO with no writer in place of a file that is read: refused at once, status 1, no window.
fifo_read() {
  local file="$1" message="$2"
  fresh_scene
  rm -f "$SCENE/$file"
  mkfifo "$SCENE/$file"
  e2e_launch STONE.TGA
  e2e_wait_exit 5
  [ "$APP_STATUS" -eq 1 ] || fail "status $APP_STATUS"
  grep -qF "$message" "$E2E_TMP/out.txt" || fail "message: $(cat "$E2E_TMP/out.txt")"
  e2e_has_window && fail "a window opened"
  note "$(grep -F "$message" "$E2E_TMP/out.txt"), status 1"
}
case_fifo_config() { fifo_read STONE.CFG "Cannot read STONE.CFG in $E2E_TMP/scene: not a regular file"; }
case_fifo_palette() { fifo_read GRANITE.PAL 'Palette file "GRANITE.PAL" cannot be read: not a regular file'; }

case_fifo_echo() {
  fresh_scene
  mkfifo "$SCENE/STONE.ERR"
  e2e_launch STONE.TGA
  e2e_window
  e2e_wait_ready
  e2e_key Escape
  e2e_wait_exit 5
  [ "$APP_STATUS" -eq 0 ] || fail "status $APP_STATUS: $(cat "$E2E_TMP/out.txt" "$E2E_TMP/err.txt")"
  grep -qF "Cannot write STONE.ERR: not a regular file" "$E2E_TMP/out.txt" \
    || fail "message: $(cat "$E2E_TMP/out.txt")"
  [ -p "$SCENE/STONE.ERR" ] || fail "the FIFO was replaced"
  note "STONE.ERR a FIFO: message, Esc ends with status 0, FIFO left alone"
}

case_link_echo() {
  fresh_scene
  echo "precious" >"$E2E_TMP/target"
  ln -s "$E2E_TMP/target" "$SCENE/STONE.ERR"
  e2e_launch STONE.TGA
  e2e_window
  e2e_wait_file "$SCENE/STONE.ERR"
  local deadline=$((SECONDS + 10))
  until [ ! -L "$SCENE/STONE.ERR" ]; do
    [ $SECONDS -lt $deadline ] || fail "STONE.ERR is still the link"
    sleep 0.05
  done
  e2e_key Escape
  e2e_wait_exit 5
  [ "$APP_STATUS" -eq 0 ] || fail "status $APP_STATUS: $(cat "$E2E_TMP/out.txt" "$E2E_TMP/err.txt")"
  [ "$(cat "$E2E_TMP/target")" = precious ] || fail "the link's target was written"
  head -c 2 "$SCENE/STONE.ERR" | grep -q '^X=' || fail "STONE.ERR holds no echo"
  note "STONE.ERR a link: replaced by the echo, its target untouched"
}

case_control_bytes_in_output_name() {
  fresh_scene
  e2e_launch $'\e]0;owned\aSTONE'
  e2e_wait_exit 5
  grep -qF 'Output name "\x1B]0;owned\x07STONE" refused: ' "$E2E_TMP/out.txt" \
    || fail "message: $(od -c "$E2E_TMP/out.txt" | head)"
  no_raw_controls || fail "raw control bytes reached the output"
  note "$(cat "$E2E_TMP/out.txt")"
}

case_control_bytes_in_palette_name() {
  fresh_scene
  # Five lines of 25 characters and CR LF; the palette column holds two escape sequences.
  printf '%-25s\r\n' '000.500 000.500 000.500' '000.300 000.000 000.400' $'\e[2J\e[7mA.P' \
    '000.060 000.060 000.060' '140     030     000' >"$SCENE/STONE.CFG"
  e2e_launch STONE.TGA
  e2e_wait_exit 5
  [ "$APP_STATUS" -eq 1 ] || fail "status $APP_STATUS"
  grep -qF 'Palette file "\x1B[2J\x1B[7mA.P" cannot be read: No such file' "$E2E_TMP/out.txt" \
    || fail "message: $(od -c "$E2E_TMP/out.txt" | head)"
  no_raw_controls || fail "raw control bytes reached the output"
  note "$(tail -1 "$E2E_TMP/out.txt")"
}

case_too_long_output_name() {
  fresh_scene
  local name
  name="$(printf 'L%.0s' $(seq 5000)).TGA"
  e2e_launch "$name"
  e2e_wait_exit 5
  [ "$APP_STATUS" -eq 1 ] || fail "status $APP_STATUS"
  grep -qF "Output name \"$name\" refused: too long for the platform" "$E2E_TMP/out.txt" \
    || fail "message: $(cut -c 1-60,5000- "$E2E_TMP/out.txt")"
  note "Output name \"LLL...L.TGA\" refused: $(grep -o 'refused: .*' "$E2E_TMP/out.txt" | cut -c 10-)"
}

failed=0
for case in ordinary_user_saves sigint_mid_save sigterm_mid_save sighup_mid_save \
  sigkill_mid_save signal_after_failed_save fifo_config fifo_palette fifo_echo link_echo control_bytes_in_output_name \
  control_bytes_in_palette_name too_long_output_name; do
  echo "case $case"
  set +e
  (
    set -e
    trap '[ -n "$APP_PID" ] && kill -9 "$APP_PID" 2>/dev/null; true' EXIT
    "case_$case"
  )
  status=$?
  set -e
  QUELBOR="$REAL_QUELBOR"
  if [ "$status" -eq 0 ]; then
    RESULTS+=("  pass  $case")
  else
    RESULTS+=("  FAIL  $case")
    failed=1
  fi
done
printf '%s\n' "${RESULTS[@]}"
[ "$failed" -eq 0 ] || fail "some cases failed"
echo PASS
