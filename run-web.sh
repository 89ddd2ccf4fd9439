#!/usr/bin/env bash
# run-web.sh -- installs what is missing, builds the web page and serves it on localhost
#   ./run-web.sh [--plain] [--port N]     (--plain: without cross-origin isolation, one thread)
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"

"$top/tools/install-deps.sh"
cmake --preset web -S "$top" >/dev/null
cmake --build "$top/build/web"
echo "Serving build/web/site (Ctrl+C ends); open the address below in a browser."
exec python3 "$top/tools/serve-web.py" "$@"
