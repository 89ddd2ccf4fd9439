#!/usr/bin/env bash
# run-example.sh -- installs what is missing, builds, and opens quelbor on a bundled example scene
#   ./run-example.sh [granite|sandstone|marble|jade]
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
scene="${1:-granite}"
[ -d "$top/examples/$scene" ] || { echo "No example scene '$scene' in $top/examples"; exit 1; }

"$top/tools/install-deps.sh"
cmake --preset release -S "$top" >/dev/null
cmake --build "$top/build/release" --target quelbor

# Saved images land in a scratch folder, so the bundled scene stays as it is.
work="$top/build/scenes/$scene"
mkdir -p "$work"
cp "$top/examples/$scene/"* "$work/"
cd "$work"
echo "Scene $scene in $work: arrows move, Enter renders, F10 saves, Esc ends."
exec "$top/build/release/quelbor" STONE.TGA
