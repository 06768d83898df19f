#!/usr/bin/env bash
# The page in a real browser: installs what is missing (Debian's emscripten, chromium,
# unifont and node; puppeteer-core from the lock file), builds the page into build-web/
# and plays it in headless Chromium against the native game NATIVE_BINARY.
#   tests/browser/run.sh build/nova-gate
set -euo pipefail
native=$(realpath "${1:?usage: tests/browser/run.sh NATIVE_BINARY}")
cd "$(dirname "$0")/../.."

missing=()
command -v emcmake >/dev/null || missing+=(emscripten)
command -v chromium >/dev/null || missing+=(chromium)
[ -e /usr/share/unifont/unifont.hex ] || missing+=(unifont)
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q && apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

emcmake cmake -S . -B build-web -G Ninja -DNOVA_WERROR=ON >/dev/null
cmake --build build-web
(cd tests/browser && npm ci --no-audit --no-fund --loglevel=error)
node tests/browser/page_test.mjs build-web/page "$native" demos
