#!/usr/bin/env bash
# check_package.sh -- builds the Debian package of a release build and checks it unpacked in a
# scratch root (never installed on this machine): lintian --pedantic finds no error or warning,
# its fields and computed dependencies, that it holds nothing outside /usr, the installed programs
# run from there, the manual pages lint clean, the desktop entry validates, and quelbor-example
# refuses what it must and opens an installed scene in a real window.
#   tests/package/check_package.sh [BUILD_DIR]
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="$(cd "${1:-$source_dir/build/release}" && pwd)"

# The window test reuses the end-to-end tests' X server and window steps; the program it starts
# is quelbor-example from the package.
source "$source_dir/tests/e2e/lib.sh" "" "$source_dir"
export -n QUELBOR
root="$E2E_TMP/root"
usr="$root/usr"

# --- the package ---------------------------------------------------------------------------------
rm -f "$build_dir"/quelbor_*.deb
(cd "$build_dir" && cpack -G DEB >"$E2E_TMP/cpack.log" 2>&1) || {
  cat "$E2E_TMP/cpack.log"
  fail "cpack -G DEB failed"
}
debs=("$build_dir"/quelbor_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one quelbor_*.deb, found: ${debs[*]}"
deb="${debs[0]}"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quelbor ] || fail "package name '$(field Package)'"
[ "$(field Version)" = 1.0.0 ] || fail "version '$(field Version)'"
[ -n "$(field Maintainer)" ] || fail "no maintainer"
[ -n "$(field Description)" ] || fail "no description"
depends="$(field Depends)"
for lib in libc6 libstdc++6 libsdl2-2.0-0; do
  [[ ", $depends," == *", $lib "* ]] || fail "Depends lacks $lib: $depends"
done
note "$(basename "$deb"), $(stat -c %s "$deb") bytes; Depends: $depends"

# Debian's own checks: no error or warning, pedantic ones included (info tags are shown).
command -v lintian >/dev/null || fail "lintian is missing (tools/install-deps.sh installs it)"
lintian --pedantic -I --fail-on error,warning "$deb" >"$E2E_TMP/lintian.txt" 2>&1 || {
  cat "$E2E_TMP/lintian.txt"
  fail "lintian reports errors or warnings"
}
tags="$(grep -E '^[A-Z]: ' "$E2E_TMP/lintian.txt" || true)"
note "lintian --pedantic: ${tags:-no tag at all}"

# Every entry lies under ./usr/.
outside="$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v -e '^\./usr/' -e '^\./$' || true)"
[ -z "$outside" ] || fail "entries outside /usr: $outside"
dpkg-deb -x "$deb" "$root"
for file in bin/quelbor bin/quelbor-example bin/quelbor-render share/man/man1/quelbor.1.gz \
  share/man/man1/quelbor-render.1.gz share/doc/quelbor/README.md \
  share/doc/quelbor/copyright share/doc/quelbor/changelog.gz \
  share/applications/quelbor.desktop share/quelbor/examples/granite/STONE.CFG; do
  [ -f "$usr/$file" ] || fail "the package lacks /usr/$file"
done
note "nothing outside /usr; programs, manual, README, examples and desktop entry present"

# --- the programs, run from the scratch root ---------------------------------------------------
programs=("$usr"/bin/*)
for program in "${programs[@]}"; do
  [ -x "$program" ] || fail "$program is not executable"
  if [ "$(head -c 4 "$program" | od -An -c | tr -d ' ')" = 177ELF ]; then
    # A run path would tie the program to this build tree; the system's libraries must do.
    readelf -d "$program" | grep -qE 'R(UN)?PATH' && fail "$program carries a run path"
    [ -z "$(ldd "$program" | grep 'not found' || true)" ] || fail "$program: $(ldd "$program")"
  fi
  [ -f "$usr/share/man/man1/$(basename "$program").1.gz" ] || fail "no manual page for $program"
done
[[ ", $depends," == *", libpng16-16 "* ]] || fail "Depends lacks libpng16-16: $depends"

work="$E2E_TMP/work"
mkdir -p "$work"
banner=$'quelbor 1.00 -- procedural stone textures \nArrows move the slice, Enter renders, F10 saves, Esc ends. '
# No display is needed before the window would open.
run_quiet() { (cd "$work" && env -u DISPLAY "$@" >"$E2E_TMP/out.txt" 2>"$E2E_TMP/err.txt"); }

run_quiet "$usr/bin/quelbor" --version || fail "quelbor --version: status $?"
[ "$(cat "$E2E_TMP/out.txt")" = "quelbor 1.00" ] || fail "quelbor --version: $(cat "$E2E_TMP/out.txt")"
run_quiet "$usr/bin/quelbor" || fail "quelbor with no argument: status $?"
[ "$(cat "$E2E_TMP/out.txt")" = "$banner"$'\n\nUsage: quelbor [outfile.TGA] ' ] ||
  fail "quelbor with no argument: $(cat "$E2E_TMP/out.txt")"
run_quiet "$usr/bin/quelbor" --help || fail "quelbor --help: status $?"
[ "$(head -4 "$E2E_TMP/out.txt")" = "$banner"$'\n\nUsage: quelbor [outfile.TGA] ' ] ||
  fail "quelbor --help: $(cat "$E2E_TMP/out.txt")"
[ -z "$(ls -A "$work")" ] || fail "files written: $(ls -A "$work")"
note "installed quelbor: --version, no argument and --help answer without a display, status 0"

# The installed examples stay as they are: whatever runs on them writes elsewhere.
examples="$usr/share/quelbor/examples"
examples_before="$(cd "$examples" && find . -type f -exec md5sum {} + | sort)"

run_quiet "$usr/bin/quelbor-render" --config "$examples/granite/STONE.CFG" --stone 1234 \
  "$work/granite.TGA" || fail "quelbor-render: status $?: $(cat "$E2E_TMP/out.txt" "$E2E_TMP/err.txt")"
[ "$(stat -c %s "$work/granite.TGA")" -eq 307986 ] || fail "quelbor-render: $(stat -c %s "$work/granite.TGA") bytes"
[ "$(head -c 18 "$work/granite.TGA" | od -An -tx1 | tr -d ' \n')" = 0001010000000118000000008002e0010820 ] ||
  fail "quelbor-render: TGA header $(head -c 18 "$work/granite.TGA" | od -An -tx1)"
[ "$(identify -format '%w %h' "$work/granite.TGA")" = "640 480" ] || fail "quelbor-render: not a 640x480 image"
# The exit statuses its manual page gives.
render_status() {
  set +e
  (cd "$work" && env -u DISPLAY "$usr/bin/quelbor-render" "$@" >/dev/null 2>&1)
  local status=$?
  set -e
  echo $status
}
[ "$(render_status --scale 9 "$work/x.TGA")" -eq 2 ] || fail "quelbor-render: a bad option is not status 2"
[ "$(render_status --config "$work/none/STONE.CFG" "$work/x.TGA")" -eq 3 ] ||
  fail "quelbor-render: an unreadable STONE.CFG is not status 3"
[ "$(render_status --config "$examples/granite/STONE.CFG" --stone 1 "$work/none/x.TGA")" -eq 4 ] ||
  fail "quelbor-render: an image that cannot be written is not status 4"
[ ! -e "$work/x.TGA" ] && [ ! -e "$work/none" ] || fail "quelbor-render: a refused run left a file"
note "installed quelbor-render renders the installed granite example to a 640x480 TGA; statuses 2, 3, 4 as documented"

# --- manual pages and desktop entry --------------------------------------------------------------
for page in "$usr"/share/man/man1/*.1.gz; do
  lint="$(zcat "$page" | mandoc -T lint 2>&1)" || true
  [ -z "$lint" ] || fail "mandoc -T lint $(basename "$page"): $lint"
  [ -z "$(zcat "$page" | groff -ww -z -man 2>&1)" ] || fail "groff warns on $(basename "$page")"
done
note "manual pages lint clean: $(cd "$usr/share/man/man1" && echo *.1.gz)"

desktop="$usr/share/applications/quelbor.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate failed"
icon="$(sed -n 's/^Icon=//p' "$desktop")"
ls "$usr"/share/icons/hicolor/*/apps/"$icon.png" >/dev/null 2>&1 || fail "no icon '$icon' in the package"
for command in $(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop" | sort -u); do
  [ -x "$usr/bin/$command" ] || fail "the desktop entry runs '$command', which the package lacks"
done
note "desktop entry valid; its icon and its commands are in the package"

# --- quelbor-example -----------------------------------------------------------------------------
example="$usr/bin/quelbor-example"
set +e
(cd "$work" && env -u DISPLAY "$example" basalt >"$E2E_TMP/out.txt" 2>&1)
status=$?
set -e
[ $status -eq 2 ] || fail "quelbor-example basalt: status $status"
grep -q 'granite jade marble sandstone' "$E2E_TMP/out.txt" || fail "quelbor-example basalt: $(cat "$E2E_TMP/out.txt")"

# A folder that already holds a scene file is left alone, and no window opens.
mkdir "$work/mine"
printf 'my own scene\n' >"$work/mine/STONE.CFG"
set +e
(cd "$work" && env -u DISPLAY "$example" marble mine >"$E2E_TMP/out.txt" 2>&1)
status=$?
set -e
[ $status -eq 1 ] || fail "quelbor-example over an existing STONE.CFG: status $status"
[ "$(cat "$work/mine/STONE.CFG")" = "my own scene" ] && [ "$(ls "$work/mine")" = STONE.CFG ] ||
  fail "quelbor-example changed a folder it refused: $(ls "$work/mine")"
note "quelbor-example: an unknown scene and a taken folder are refused; nothing is changed"

# A folder it may not write: the reason, at once (not 999 names tried). Root writes anywhere, so
# as root the command runs as nobody in a folder of root's.
mkdir "$work/locked"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chmod 0711 "$E2E_TMP"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
  chmod 0555 "$work/locked"
fi
set +e
(cd "$work/locked" && env -u DISPLAY QUELBOR=/bin/true "${as_user[@]}" "$example" jade \
  >"$E2E_TMP/out.txt" 2>&1)
status=$?
set -e
[ $status -eq 1 ] || fail "quelbor-example in an unwritable folder: status $status"
[ "$(cat "$E2E_TMP/out.txt")" = "quelbor-example: cannot make the folder ./jade: Permission denied" ] ||
  fail "quelbor-example in an unwritable folder: $(cat "$E2E_TMP/out.txt")"
[ -z "$(ls -A "$work/locked")" ] || fail "quelbor-example wrote into $work/locked"
# A relative XDG_DATA_HOME is ignored: the data folder is ~/.local/share.
(cd "$work" && env -u DISPLAY QUELBOR=/bin/true HOME="$work/home" XDG_DATA_HOME=relative \
  "$example" --data sandstone >/dev/null 2>&1) || fail "quelbor-example --data: status $?"
[ -f "$work/home/.local/share/quelbor/sandstone/STONE.CFG" ] && [ ! -e "$work/relative" ] ||
  fail "quelbor-example took the relative XDG_DATA_HOME: $(cd "$work" && find . -name sandstone)"
note "quelbor-example: an unwritable folder is refused with its reason; a relative XDG_DATA_HOME is ignored"

# In a window: a new folder per start, under the current folder or the user's data folder.
e2e_start_x
SCENE="$work"
QUELBOR="$example"
open_and_quit() {
  e2e_launch "$@"
  e2e_window
  e2e_key Escape
  e2e_wait_exit 20
  [ "$APP_STATUS" -eq 0 ] || fail "quelbor-example $*: status $APP_STATUS: $(e2e_output)"
}
check_scene() {
  local dir="$1" scene="$2"
  for file in "$examples/$scene"/*; do
    cmp -s "$file" "$dir/$(basename "$file")" || fail "$dir lacks the $scene scene's $(basename "$file")"
  done
  [ -f "$dir/STONE.ERR" ] || fail "no STONE.ERR in $dir: the program did not start there"
}
open_and_quit marble
check_scene "$work/marble" marble
open_and_quit marble
check_scene "$work/marble-2" marble
# The desktop entry's own command line (it has no field codes), in a fresh data folder.
read -r -a exec_words <<<"$(sed -n '/^\[Desktop Entry\]/,/^\[/s/^Exec=//p' "$desktop")"
[ "${exec_words[0]}" = quelbor-example ] || fail "the desktop entry runs ${exec_words[*]}"
XDG_DATA_HOME="$work/data" open_and_quit "${exec_words[@]:1}"
check_scene "$work/data/quelbor/granite" granite
note "quelbor-example opened marble in ./marble, then ./marble-2; the desktop entry's command" \
  "(${exec_words[*]}) opened granite in the data folder"

[ "$(cd "$examples" && find . -type f -exec md5sum {} + | sort)" = "$examples_before" ] ||
  fail "the installed examples were changed"

# From the source tree the same script finds the bundled scenes.
"$source_dir/packaging/quelbor-example" --help | grep -q 'granite jade marble sandstone' ||
  fail "quelbor-example in the source tree does not find examples/"
echo PASS
