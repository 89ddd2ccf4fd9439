#!/usr/bin/env bash
# run-example.sh -- installs what the window needs, builds the program, opens it on a bundled scene
#   ./run-example.sh [granite|sandstone|marble|jade]
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
scene="${1:-granite}"
[ -d "$top/examples/$scene" ] || { echo "No example scene '$scene' in $top/examples"; exit 1; }

# Only what the window needs (./test.sh installs the rest), and a build of the program alone.
"$top/tools/install-deps.sh" --window
(cd "$top" && cmake --preset window >/dev/null && cmake --build --preset window --target quelbor)

# Saved images land in a scratch folder, so the bundled scene stays as it is.
work="$top/build/scenes/$scene"
mkdir -p "$work"
cp "$top/examples/$scene/"* "$work/"
cd "$work"
echo "Scene $scene in $work: arrows move, Enter renders, F10 saves, Esc ends."
exec "$top/build/window/quelbor" STONE.TGA
