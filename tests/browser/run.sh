#!/usr/bin/env bash
# The page in a real browser: installs what is missing (Debian's emscripten, chromium,
# unifont and node; puppeteer-core from the lock file), builds the page into build-web/
# and plays it in headless Chromium against the native game NATIVE_BINARY, in each
# tests/browser/*_test.mjs (online and, once the page has been visited, offline). With
# --checked the page is built with Emscripten's checks into build-web-checked/, so that a
# function wrongly left out of Asyncify (web/page.cmake) traps instead of misbehaving.
#   tests/browser/run.sh build/nova-gate [--checked]
set -euo pipefail
native=$(realpath "${1:?usage: tests/browser/run.sh NATIVE_BINARY [--checked]}")
web=build-web checked=OFF
if [[ ${2:-} == --checked ]]; then
    web=build-web-checked checked=ON
fi
cd "$(dirname "$0")/../.."

tools/install-missing.sh emscripten:emcmake chromium:chromium unifont:/usr/share/unifont/unifont.hex nodejs:node npm:npm

emcmake cmake -S . -B "$web" -G Ninja -DNOVA_WERROR=ON -DNOVA_PAGE_CHECKED="$checked" >/dev/null
cmake --build "$web"
(cd tests/browser && npm ci --no-audit --no-fund --loglevel=error)
# Every *_test.mjs here, each against the same page and the same native game.
status=0
for test in tests/browser/*_test.mjs; do
    node "$test" "$web/page" "$native" demos || status=1
done
exit "$status"
