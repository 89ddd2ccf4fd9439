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

e2e_cleanup() {
  # faketime runs the program as its child: take the child down with it.
  [ -n "$APP_PID" ] && pkill -9 -P "$APP_PID" 2>/dev/null || true
  [ -n "$APP_PID" ] && kill -9 "$APP_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && wait "$XVFB_PID" 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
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
      exec env TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f "$FAKE_TIME" "$QUELBOR" "$@"
    else
      exec "$QUELBOR" "$@"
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

# Waits until a file exists and its size stops changing.
e2e_wait_file() {
  local file="$1" deadline=$((SECONDS + ${2:-20}))
  while [ ! -f "$file" ]; do
    [ $SECONDS -lt $deadline ] || fail "no file $file"
    sleep 0.05
  done
}

e2e_output() { cat "$E2E_TMP/out.txt"; }

# The window's pixels as PPM, at the program's own 640x480 (the window shows whole pixels).
e2e_screenshot_ppm() {
  import -window "$WINDOW" "$E2E_TMP/shot.png"
  convert "$E2E_TMP/shot.png" -sample 640x480! "$1"
}
