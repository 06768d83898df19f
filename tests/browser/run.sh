#!/usr/bin/env bash
# The page in a real browser: installs what is missing (Debian's emscripten, chromium,
# unifont and node; puppeteer-core from the lock file), builds the page into build-web/
# and plays it in headless Chromium against the native game NATIVE_BINARY, in each
# tests/browser/*_test.mjs (online and, once the page has been visited, offline).
#   tests/browser/run.sh build/nova-gate
set -euo pipefail
native=$(realpath "${1:?usage: tests/browser/run.sh NATIVE_BINARY}")
cd "$(dirname "$0")/../.."

tools/install-missing.sh emscripten:emcmake chromium:chromium unifont:/usr/share/unifont/unifont.hex nodejs:node npm:npm

emcmake cmake -S . -B build-web -G Ninja -DNOVA_WERROR=ON >/dev/null
cmake --build build-web
(cd tests/browser && npm ci --no-audit --no-fund --loglevel=error)
# Every *_test.mjs here, each against the same page and the same native game.
status=0
for test in tests/browser/*_test.mjs; do
    node "$test" build-web/page "$native" demos || status=1
done
exit "$status"
