# lib.sh -- shared steps of the end-to-end tests: an X server of our own, the real program in a
# real window, keys from xdotool, and clean-up of every process the test started.
# Each test sources this file with: quelbor binary, source folder.
set -euo pipefail

QUELBOR="$1"
SOURCE_DIR="$2"
X_CLOSE="${3:-}"
NO_TMPFILE="${4:-}"
PREVIEW_STEPS="${5:-}"
E2E_TMP="$(mktemp -d /tmp/quelbor-e2e-XXXXXX)"
XVFB_PID=""
APP_PID=""
APP_STATUS=""

# Under a sanitizer build (ASan with UBSan, or TSan) every finding ends the program with a
# non-zero status, which the tests check. LeakSanitizer drops only the system libraries' blocks
# that lsan.supp names, ThreadSanitizer only the races inside Mesa that tsan.supp names (each
# copied where an ordinary user may read it). Mesa, which SDL loads and unloads again, is
# preloaded so that its blocks keep their owner's name. ASan's runtime must come first in the
# preload list: E2E_WRAP puts it and Mesa ahead of any preload asked for (faketime's, a test's
# shim) at the program's own exec.
E2E_PRELOAD=""
E2E_WRAP=()
# Read whole first: under pipefail, grep -q ending the pipe early would fail ldd with SIGPIPE.
E2E_LIBS="$(ldd "$QUELBOR" 2>/dev/null || true)"
if [[ "$E2E_LIBS" == *libasan* ]]; then
  E2E_PRELOAD="$(awk '/libasan/ { print $3 }' <<<"$E2E_LIBS")"
  # An ordinary user's PATH has no sbin, where ldconfig lives.
  mesa="$(PATH="$PATH:/usr/sbin:/sbin" ldconfig -p | awk '/libGLX_mesa\.so\.0 / && !found { print $NF; found = 1 }')"
  for lib in "$mesa" "${mesa%/*}"/dri/swrast_dri.so "${mesa%/*}"/libgallium-*.so; do
    [ -n "$lib" ] && [ -f "$lib" ] && E2E_PRELOAD="$E2E_PRELOAD:$lib"
  done
  cp "$SOURCE_DIR/tests/support/lsan.supp" "$E2E_TMP/lsan.supp"
  chmod 0644 "$E2E_TMP/lsan.supp"
  export LSAN_OPTIONS="suppressions=$E2E_TMP/lsan.supp"
  export UBSAN_OPTIONS="print_stacktrace=1"
elif [[ "$E2E_LIBS" == *libtsan* ]]; then
  cp "$SOURCE_DIR/tests/support/tsan.supp" "$E2E_TMP/tsan.supp"
  chmod 0644 "$E2E_TMP/tsan.supp"
  export TSAN_OPTIONS="suppressions=$E2E_TMP/tsan.supp"
fi
if [ -n "$E2E_PRELOAD" ]; then
  # shellcheck disable=SC2016 # expanded by that shell
  E2E_WRAP=(sh -c 'LD_PRELOAD="$0${LD_PRELOAD:+:$LD_PRELOAD}" exec "$@"' "$E2E_PRELOAD")
fi

e2e_cleanup() {
  # faketime runs the program as its child: take the child down with it.
  [ -n "$APP_PID" ] && pkill -9 -P "$APP_PID" 2>/dev/null || true
  [ -n "$APP_PID" ] && kill -9 "$APP_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && wait "$XVFB_PID" 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

# A failure shows the program's standard error too: a sanitizer's report lands there.
fail() {
  echo "FAIL: $*" >&2
  if [ -s "$E2E_TMP/err.txt" ]; then
    echo "the program's standard error:" >&2
    head -n 80 "$E2E_TMP/err.txt" >&2
  fi
  exit 1
}
note() { echo "  $*"; }

# An X server on a display number it picks itself (-displayfd), so that tests started at the same
# moment never share one. -noreset: without it the server resets when its last client leaves and
# refuses the next program for a moment.
e2e_start_x() {
  local numberFile="$E2E_TMP/xvfb.display"
  : >"$numberFile"
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset \
    3>"$numberFile" >"$E2E_TMP/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 200); do
    if [ "$(wc -l <"$numberFile")" -ge 1 ]; then
      export DISPLAY=":$(head -n 1 "$numberFile")"
      xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  kill "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
  fail "no X server could be started: $(tail -n 3 "$E2E_TMP/xvfb.log")"
}

# A scene folder: a copy of a bundled example.
e2e_scene() {
  local scene="${1:-granite}"
  SCENE="$E2E_TMP/scene"
  mkdir -p "$SCENE"
  cp "$SOURCE_DIR/examples/$scene/"* "$SCENE/"
}

# Starts the program in the scene folder, its output in $E2E_TMP/out.txt. A fixed clock (so a
# fixed tick count, hence a fixed stone) when FAKE_TIME is set.
e2e_launch() {
  (
    cd "$SCENE"
    if [ -n "${FAKE_TIME:-}" ]; then
      exec env TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f "$FAKE_TIME" ${E2E_WRAP[@]+"${E2E_WRAP[@]}"} "$QUELBOR" "$@"
    else
      exec ${E2E_WRAP[@]+"${E2E_WRAP[@]}"} "$QUELBOR" "$@"
    fi
  ) >"$E2E_TMP/out.txt" 2>"$E2E_TMP/err.txt" &
  APP_PID=$!
}

# Waits for the program's window and focuses it; WINDOW holds its id.
e2e_window() {
  local deadline=$((SECONDS + ${1:-15}))
  WINDOW=""
  while [ $SECONDS -lt $deadline ]; do
    WINDOW="$(xdotool search --name '^quelbor( - |$)' 2>/dev/null | head -1 || true)"
    [ -n "$WINDOW" ] && break
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended before its window opened: $(cat "$E2E_TMP/out.txt")"
    sleep 0.05
  done
  [ -n "$WINDOW" ] || fail "no window appeared"
  xdotool windowfocus --sync "$WINDOW" 2>/dev/null || xdotool windowfocus "$WINDOW"
}

e2e_has_window() { [ -n "$(xdotool search --name '^quelbor( - |$)' 2>/dev/null || true)" ]; }

# Presses a key for a realistic time: key down, hold, key up.
e2e_key() {
  local key="$1" hold="${2:-0.08}"
  xdotool keydown "$key"
  sleep "$hold"
  xdotool keyup "$key"
}

# Waits for the program to end within a bound; APP_STATUS holds its exit status.
e2e_wait_exit() {
  local deadline=$((SECONDS + ${1:-20}))
  while kill -0 "$APP_PID" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the program did not end in time"
    sleep 0.05
  done
  set +e
  wait "$APP_PID"
  APP_STATUS=$?
  set -e
  APP_PID=""
}

# The size of every image the program saves: a 640x480 colour-mapped TGA with its header and map.
E2E_IMAGE_SIZE=307986

# Waits until a file exists with the expected size (any size above 0 when none is given, read
# twice alike) and fails at the deadline.
e2e_wait_file() {
  local file="$1" size="${2:-}" deadline=$((SECONDS + ${3:-20})) now last=""
  while :; do
    now="$(stat -L -c %s "$file" 2>/dev/null || true)"
    if [ -n "$size" ]; then
      [ "$now" = "$size" ] && return 0
    elif [ -n "$now" ] && [ "$now" != 0 ] && [ "$now" = "$last" ]; then
      return 0
    fi
    last="$now"
    [ $SECONDS -lt $deadline ] || fail "no file $file${size:+ of $size bytes} (${now:-none})"
    sleep 0.05
  done
}

# Waits for a saved image in the scene folder, whole.
e2e_wait_image() { e2e_wait_file "$SCENE/$1" "$E2E_IMAGE_SIZE" "${2:-20}"; }

# The window's title: the program sets it when start-up is done and after every step, with
# " - rendering" at its end while a full render runs.
e2e_title() { xdotool getwindowname "$WINDOW" 2>/dev/null || true; }

# Waits until the title is the given text.
e2e_wait_title() {
  local want="$1" deadline=$((SECONDS + ${2:-15}))
  until [ "$(e2e_title)" = "$want" ]; do
    [ $SECONDS -lt $deadline ] || fail "title \"$(e2e_title)\", not \"$want\""
    sleep 0.02
  done
}

# Waits until the title differs from the given text; TITLE holds the new one.
e2e_wait_title_change() {
  local old="$1" deadline=$((SECONDS + ${2:-15}))
  TITLE="$(e2e_title)"
  while [ "$TITLE" = "$old" ]; do
    [ $SECONDS -lt $deadline ] || fail "the title stayed \"$old\""
    sleep 0.02
    TITLE="$(e2e_title)"
  done
}

# Waits until start-up is over: the echo file written, the keyboard handler in place, and the
# title naming the stone and the view.
e2e_wait_ready() {
  local deadline=$((SECONDS + ${1:-20}))
  until [[ "$(e2e_title)" == "quelbor - stone "* ]]; do
    [ $SECONDS -lt $deadline ] || fail "start-up did not end: title \"$(e2e_title)\""
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended: $(cat "$E2E_TMP/out.txt")"
    sleep 0.02
  done
  TITLE="$(e2e_title)"
}

# A step that moves the view: the keys given (an e2e_key or xdotool command line), then a wait for
# the title to show the new view. The loop has then also drawn that step's preview, so a key sent
# next is acted on after it.
e2e_step() {
  local before
  before="$(e2e_title)"
  "$@"
  e2e_wait_title_change "$before"
}

# Waits until the title has stayed the same for a quiet spell of the given milliseconds (500:
# longer than a held key's first repeat and six of its later ones), so no key is held in the
# program any more.
e2e_wait_title_settled() {
  local quiet_ms="$1" deadline=$((SECONDS + ${2:-15})) since now title last
  last="$(e2e_title)"
  since="$(date +%s%N)"
  while :; do
    sleep 0.02
    title="$(e2e_title)"
    now="$(date +%s%N)"
    if [ "$title" != "$last" ]; then
      last="$title"
      since="$now"
    fi
    [ $(((now - since) / 1000000)) -lt "$quiet_ms" ] || return 0
    [ $SECONDS -lt $deadline ] || fail "the title kept changing: \"$title\""
  done
}

# The window's pixels as PPM, at the program's own 640x480 (the window shows whole pixels).
e2e_screenshot_ppm() {
  import -window "$WINDOW" "$E2E_TMP/shot.png"
  convert "$E2E_TMP/shot.png" -sample 640x480! "$1"
}

# Waits until the window shows the same picture in two screenshots in a row, and keeps it as PPM:
# the frame the program presented last is on screen.
e2e_wait_frame() {
  local out="$1" deadline=$((SECONDS + ${2:-20})) hash last=""
  while :; do
    e2e_screenshot_ppm "$out"
    hash="$(md5sum <"$out")"
    [ "$hash" = "$last" ] && return 0
    last="$hash"
    [ $SECONDS -lt $deadline ] || fail "the window's picture kept changing"
    sleep 0.1
  done
}
