#!/usr/bin/env bash
# soak.sh -- soak benchmark of the real program (not part of CI): memory stays put over thousands
# of previews and a hundred full renders, and nothing leaks under LeakSanitizer or valgrind.
#
# What it does, each session in a fresh copy of examples/granite, in a window on an X server of
# its own (Xvfb, first free display from :60 on, killed at the end):
#   1. builds build/release/quelbor (preset release) and build/sanitize/quelbor (preset sanitize:
#      ASan + UBSan, LeakSanitizer included); SOAK_NO_BUILD=1 uses the binaries as they are.
#   2. release soak: left Ctrl + Left held for SOAK_HOLD seconds (60): the view turns about its
#      centre by one step per pass (QUELBOR_PACING=off: the keys' repeat would space the
#      steps out), so it stays fully inside the stone and every pass draws a preview; then Enter held until SOAK_RENDERS (100) full renders have run; then Esc.
#      VmRSS of the process is sampled every second.
#   3. the same under the sanitizer build with ASAN_OPTIONS=detect_leaks=1 (20 s hold, 20
#      renders): fails if LeakSanitizer or UBSan reports anything at exit.
#   4. valgrind --leak-check=full on the release binary: a 2 s hold and one full render; fails on any error or on bytes definitely or indirectly lost, outside the
#      system libraries named in tools/valgrind.supp.
# Every session must end with status 0 and the banner.
#
# Counting: the program sounds one 10 ms tone per preview and thirty per full render. The sound
# goes to a file (SDL's disk audio driver) and the tones are counted in it as runs of non-silent
# samples, so previews and renders are counted, not estimated; Enter is let go as soon as the last
# wanted render has sounded its first tone (a render, once begun, runs to its end).
#
# How long: about 2 minutes for the release soak (60 s hold, 100 renders of ~0.3 s), 1 for
# the sanitizer run, about 2 for valgrind (Mesa's software GL is slow under it): 5 in all.
#
# What it prints, per session: previews and full renders counted, passes per second and seconds
# per render, VmRSS at the start of the loop, its maximum and at the end, the growth after
# warm-up (the first 5 s of each phase) and the verdict "memory steady" (growth below 2 MiB in
# both phases) or "memory GROWS"; then the leak verdicts. Exit status 0 only if all held.
#
#   tools/soak.sh                     all three sessions
#   SOAK_ONLY="release valgrind" ...  a subset (release, sanitize, valgrind)
#   SOAK_KEEP=1 ...                   keep the work folder (audio, RSS samples, logs)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"

hold="${SOAK_HOLD:-60}"
renders="${SOAK_RENDERS:-100}"
san_hold="${SOAK_SAN_HOLD:-20}"
san_renders="${SOAK_SAN_RENDERS:-20}"
vg_hold="${SOAK_VG_HOLD:-2}"
vg_renders="${SOAK_VG_RENDERS:-1}"
only="${SOAK_ONLY:-release sanitize valgrind}"
release_bin="$top/build/release/quelbor"
sanitize_bin="$top/build/sanitize/quelbor"
warmup=5          # seconds at the start of each phase that may still touch new memory
bound_kib=2048    # growth after warm-up that still counts as steady

work="$(mktemp -d /tmp/quelbor-soak-XXXXXX)"
xvfb_pid=""
app_pid=""
sampler_pid=""
counter_pid=""
failures=0

cleanup() {
  [ -n "$sampler_pid" ] && kill "$sampler_pid" 2>/dev/null || true
  [ -n "$counter_pid" ] && kill "$counter_pid" 2>/dev/null || true
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  if [ -n "${SOAK_KEEP:-}" ]; then echo "work folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

die() { echo "soak: $*" >&2; exit 1; }
bad() { echo "  FAIL: $*"; failures=$((failures + 1)); }
wants() { [[ " $only " == *" $1 "* ]]; }

# Counts tones in the raw sound file as it grows: signed 16-bit mono samples at 48 kHz, silence
# exactly 0, a tone a square wave of +-9000 (never 0, and its high byte never 0). Writes the
# running count and the bytes read to the status file.
cat >"$work/count_tones.py" <<'EOF'
import os, sys, time
path, status = sys.argv[1], sys.argv[2]
flags = bytes([0x30] + [0x31] * 255)  # high byte -> '0' silent, '1' sounding
tones, last, offset, carry = 0, b"0", 0, b""
while True:
    try:
        with open(path, "rb") as f:
            f.seek(offset)
            data = f.read()
    except FileNotFoundError:
        data = b""
    offset += len(data)
    data = carry + data
    whole = len(data) - len(data) % 2
    carry = data[whole:]
    marks = last + data[1:whole:2].translate(flags)
    tones += marks.count(b"01")
    last = marks[-1:]
    with open(status + ".tmp", "w") as f:
        f.write("%d %d\n" % (tones, offset - len(carry)))
    os.replace(status + ".tmp", status)
    time.sleep(0.1)
EOF

# The whole sound file once the program has ended, split at a byte offset between the phases:
# "previews span_s tones period_s": the previews' tones and the time from the first to the last,
# the renders' tones and the time from one render's first tone to the next one's.
cat >"$work/tone_figures.py" <<'EOF'
import re, sys
data = open(sys.argv[1], "rb").read()
split = int(sys.argv[2]) // 2
marks = data[1::2].translate(bytes([0x30] + [0x31] * 255))
runs = [(m.start(), m.end()) for m in re.finditer(b"1+", marks)]
hold = [r for r in runs if r[0] < split]
full = [r for r in runs if r[0] >= split]
span = (hold[-1][1] - hold[0][0]) / 48000 if hold else 0
firsts = [full[i][0] for i in range(0, len(full), 30)]
period = (firsts[-1] - firsts[0]) / 48000 / (len(firsts) - 1) if len(firsts) > 1 else 0
print(len(hold), "%.1f" % span, len(full), "%.3f" % period)
EOF

# Resident memory of the app, every second: "seconds phase kib".
cat >"$work/sample_rss.sh" <<'EOF'
pid="$1" phase_file="$2" out="$3"
start=$(date +%s.%N)
while [ -r "/proc/$pid/status" ]; do
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  [ -n "$rss" ] || break
  now=$(date +%s.%N)
  echo "$(echo "$now - $start" | bc) $(cat "$phase_file") $rss" >>"$out"
  sleep 1
done
EOF

build() {
  [ -n "${SOAK_NO_BUILD:-}" ] && return 0
  if wants release || wants valgrind; then
    cmake --preset release -S "$top" >/dev/null
    cmake --build "$top/build/release" --target quelbor >/dev/null
  fi
  if wants sanitize; then
    cmake --preset sanitize -S "$top" >/dev/null
    cmake --build "$top/build/sanitize" --target quelbor >/dev/null
  fi
}

start_x() {
  local n
  for n in $(seq 60 160); do
    { [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; } && continue
    Xvfb ":$n" -screen 0 1600x1200x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 100); do
      xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  die "no X server could be started"
}

# Waits until the tone count has stood still for SETTLE_S seconds.
settle() {
  local before=-1 now
  while now="$(tones_now "$status")" && [ "$now" != "$before" ]; do
    before="$now"
    sleep "${SETTLE_S:-2}"
  done
}

tones_now() { cut -d' ' -f1 "$1" 2>/dev/null || echo 0; }

# One session: session NAME HOLD RENDERS COMMAND... (the command is run as COMMAND STONE.TGA).
session() {
  local name="$1" hold_s="$2" want="$3"
  shift 3
  local dir="$work/$name"
  local scene="$dir/scene" audio="$dir/audio.raw" status="$dir/tones" phase="$dir/phase"
  local rss="$dir/rss.txt" window="" deadline colours
  mkdir -p "$scene"
  cp "$top/examples/granite/"* "$scene/"
  echo start >"$phase"
  echo "== $name: $* (hold ${hold_s} s, $want full renders)"

  (cd "$scene" && exec env QUELBOR_PACING=off SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" "$@" STONE.TGA) \
    >"$dir/out.txt" 2>"$dir/err.txt" &
  app_pid=$!
  deadline=$((SECONDS + 120))
  while [ -z "$window" ]; do
    window="$(xdotool search --name '^quelbor$' 2>/dev/null | head -1 || true)"
    kill -0 "$app_pid" 2>/dev/null || die "$name: the program ended before its window opened"
    [ $SECONDS -lt $deadline ] || die "$name: no window"
    sleep 0.1
  done
  until [ -f "$scene/STONE.ERR" ]; do
    [ $SECONDS -lt $deadline ] || die "$name: no STONE.ERR"
    sleep 0.1
  done
  sleep 0.5
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  bash "$work/sample_rss.sh" "$app_pid" "$phase" "$rss" &
  sampler_pid=$!
  python3 "$work/count_tones.py" "$audio" "$status" &
  counter_pid=$!
  sleep 1.5

  # Phase 1: left Ctrl + Left turns the view about its centre, one step a pass. A slow run
  # (valgrind) keeps holding until a few previews have sounded.
  echo hold >"$phase"
  xdotool keydown Control_L
  sleep 0.05
  xdotool keydown Left
  sleep "$hold_s"
  deadline=$((SECONDS + 600))
  while [ "$(tones_now "$status")" -lt 3 ]; do
    [ $SECONDS -lt $deadline ] || die "$name: no previews sounded"
    sleep 0.2
  done
  # The window must show stone, a turned view of it, not a flat background.
  import -window "$window" "$dir/hold.png"
  colours="$(convert "$dir/hold.png" -format %k info:)"
  xdotool keyup Left
  sleep 0.05
  xdotool keyup Control_L
  echo gap >"$phase"
  settle # the last preview's tone reaches the sound file
  local after_hold split
  after_hold="$(tones_now "$status")"
  split="$(cut -d' ' -f2 "$status")"

  # Phase 2: Enter until the last wanted render has begun; it then runs to its end.
  echo render >"$phase"
  deadline=$((SECONDS + 60 + want * 600))
  xdotool keydown Return
  while [ "$(tones_now "$status")" -lt $((after_hold + 30 * (want - 1) + 1)) ]; do
    [ $SECONDS -lt $deadline ] || { xdotool keyup Return; die "$name: renders stopped sounding"; }
    kill -0 "$app_pid" 2>/dev/null || die "$name: the program ended during the renders"
    sleep 0.05
  done
  xdotool keyup Return
  while [ "$(tones_now "$status")" -lt $((after_hold + 30 * want)) ]; do
    [ $SECONDS -lt $deadline ] || die "$name: the last render did not finish"
    sleep 0.1
  done
  settle
  echo end >"$phase"
  sleep 1.2

  xdotool keydown Escape
  sleep 0.08
  xdotool keyup Escape
  deadline=$((SECONDS + 300))
  while kill -0 "$app_pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || die "$name: the program did not end"
    sleep 0.2
  done
  local app_status=0
  wait "$app_pid" || app_status=$?
  app_pid=""
  kill "$counter_pid" 2>/dev/null || true
  wait "$counter_pid" 2>/dev/null || true
  counter_pid=""
  wait "$sampler_pid" 2>/dev/null || true
  sampler_pid=""

  local previews span tones_render period full
  read -r previews span tones_render period < <(python3 "$work/tone_figures.py" "$audio" "$split")
  full=$((tones_render / 30))
  echo "  previews: $previews in $span s ($(awk -v p="$previews" -v s="$span" 'BEGIN { printf "%.0f", (s > 0 ? p / s : 0) }') a second)"
  echo "  full renders: $full ($tones_render tones), one every $period s"
  echo "  colours on the screen at the end of the hold: $colours"
  [ "$colours" -gt 5 ] || bad "$name: the view left the stone during the hold"
  [ "$previews" -ge "$hold_s" ] || bad "$name: too few previews ($previews)"
  [ $((tones_render % 30)) -eq 0 ] || bad "$name: $tones_render render tones is no whole number of renders"
  [ "$full" -ge "$want" ] || bad "$name: $full full renders, wanted $want"
  [ "$app_status" -eq 0 ] || bad "$name: exit status $app_status"
  grep -q "1.00" "$dir/out.txt" || bad "$name: no banner at the end"
  report_rss "$name" "$rss"
  SESSION_DIR="$dir"
}

# RSS figures from the samples; the verdict looks at each phase after its warm-up.
report_rss() {
  local name="$1" file="$2"
  awk -v warm="$warmup" -v bound="$bound_kib" -v judge="$([ "$name" = release ] && echo 1 || echo 0)" '
    $2 == "start" { last_start = $3 }
    $2 == "hold" || $2 == "render" || $2 == "gap" || $2 == "end" {
      if (!seen) { first = last_start ? last_start : $3; seen = 1 }
      if ($3 > max) max = $3
      end = $3
    }
    $2 == "hold" || $2 == "render" {
      p = $2
      if (!(p in t0)) t0[p] = $1
      if ($1 - t0[p] >= warm) {
        if (!(p in base)) base[p] = $3
        if ($3 > top[p]) top[p] = $3
      }
    }
    END {
      if (!seen) { print "  no RSS samples"; exit 1 }
      printf "  VmRSS: start of loop %.1f MiB, max %.1f MiB, end %.1f MiB\n", first/1024, max/1024, end/1024
      ok = 1
      for (p in base) {
        g = top[p] - base[p]
        printf "  growth after %d s of %s: %d KiB\n", warm, p, g
        if (g >= bound) ok = 0
      }
      if (!judge) { print "  (memory figures only: no verdict for this build)"; exit 0 }
      if (!("hold" in base) || !("render" in base)) { print "  a phase too short to judge memory"; exit 1 }
      print (ok ? "  memory steady" : "  memory GROWS")
      exit ok ? 0 : 1
    }' "$file" || {
    [ "$name" = release ] && bad "$name: memory not steady"
    true
  }
}

build
start_x
echo "X server $DISPLAY; work folder $work"

if wants release; then
  [ -x "$release_bin" ] || die "no $release_bin"
  session release "$hold" "$renders" "$release_bin"
fi

if wants sanitize; then
  [ -x "$sanitize_bin" ] || die "no $sanitize_bin"
  # SDL's OpenGL renderer loads Mesa (libGLX_mesa, the swrast/llvmpipe driver) at run time and
  # unloads it at shut-down, and Mesa and libdbus keep a few blocks to the end on purpose. Loaded
  # ahead of time, Mesa stays mapped, so LeakSanitizer can name those blocks' owners and the
  # suppressions below drop them; any block whose stack holds none of these libraries (ours, the
  # C++ library's, SDL's) is still reported. ASan must come first in the preload list.
  preload="$(ldd "$sanitize_bin" | awk '/libasan/ { print $3 }')"
  mesa="$(PATH="$PATH:/usr/sbin:/sbin" ldconfig -p | awk '/libGLX_mesa\.so\.0 / { print $NF; exit }')"
  for lib in "$mesa" "${mesa%/*}/dri/swrast_dri.so"; do
    [ -n "$lib" ] && [ -f "$lib" ] && preload="$preload:$lib"
  done
  printf '%s\n' leak:libGLX_mesa.so leak:swrast_dri.so leak:libdbus-1.so >"$work/lsan.supp"
  # Memory under ASan includes its quarantine and shadow: figures only, no memory verdict.
  session sanitize "$san_hold" "$san_renders" \
    env LD_PRELOAD="$preload" LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=1" \
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 "$sanitize_bin"
  if grep -q "ERROR: LeakSanitizer" "$SESSION_DIR/err.txt"; then
    bad "sanitize: LeakSanitizer reports leaks:"
    grep -E "^(Direct|Indirect) leak|^    #[0-9]" "$SESSION_DIR/err.txt" | head -40
  else
    echo "  LeakSanitizer: no leaks"
  fi
  if grep -qE "ERROR: AddressSanitizer|runtime error:" "$SESSION_DIR/err.txt"; then
    bad "sanitize: ASan/UBSan errors:"
    grep -E "ERROR: AddressSanitizer|runtime error:" "$SESSION_DIR/err.txt" | head -20
  else
    echo "  ASan/UBSan: silent"
  fi
fi

if wants valgrind; then
  [ -x "$release_bin" ] || die "no $release_bin"
  vg_log="$work/valgrind.log"
  supp=()
  [ -f "$top/tools/valgrind.supp" ] && supp=(--suppressions="$top/tools/valgrind.supp")
  # Under valgrind one row of a render may take seconds: a longer wait counts as quiet. Fair
  # scheduling, or the busy window thread starves the sound thread and no tone is ever counted.
  SETTLE_S=20 session valgrind "$vg_hold" "$vg_renders" \
    valgrind --leak-check=full --show-leak-kinds=definite,indirect \
    --errors-for-leak-kinds=definite,indirect --error-exitcode=3 --keep-debuginfo=yes --child-silent-after-fork=yes --fair-sched=yes \
    --num-callers=30 --log-file="$vg_log" "${supp[@]}" "$release_bin"
  grep -E "definitely lost|indirectly lost|ERROR SUMMARY" "$vg_log" | sed 's/^==[0-9]*== /  valgrind: /'
  if ! grep -q "ERROR SUMMARY: 0 errors" "$vg_log"; then
    bad "valgrind: errors or leaks, see below"
    grep -vE "^==[0-9]+== *$" "$vg_log" | sed -n '/HEAP SUMMARY/,$p' | head -60
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "soak: $failures check(s) failed"
  SOAK_KEEP=1
  exit 1
fi
echo "soak: all checks held"
