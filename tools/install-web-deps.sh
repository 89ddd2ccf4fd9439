#!/usr/bin/env bash
# install-web-deps.sh -- installs what the web page needs to build and be tested, if missing:
# Emscripten, Chromium, Firefox ESR and node with npm from Debian, and puppeteer-core (without a
# browser of its own) from npm into tests/web/node_modules, as package-lock.json pins it.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"

# Each tool by the command it gives: a machine may have node and npm from elsewhere than Debian.
missing=()
command -v emcc >/dev/null || missing+=(emscripten)
command -v chromium >/dev/null || missing+=(chromium)
command -v firefox-esr >/dev/null || missing+=(firefox-esr)
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Again when the pinned version changed since the last install.
pinned="$(node -p "require('$top/tests/web/package-lock.json').packages['node_modules/puppeteer-core'].version")"
installed="$(node -p "try { require('$top/tests/web/node_modules/puppeteer-core/package.json').version } catch (e) { '' }")"
if [ "$pinned" != "$installed" ]; then
  (cd "$top/tests/web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
