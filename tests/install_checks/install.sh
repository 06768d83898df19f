#!/usr/bin/env bash
# `cmake --install` into a temporary prefix: the program lands in bin/ and runs from there,
# `man 6 nova-gate` finds the manual page, the modules it loads are found, the documents
# and example demos are in share/doc/nova-gate, the desktop entry and its icon where
# desktops look for them.
#
# Usage: tests/install_checks/install.sh path/to/build-directory
set -uo pipefail

if (($# != 1)) || [ ! -f "$1/CMakeCache.txt" ]; then
    echo "usage: $0 path/to/build-directory" >&2
    exit 2
fi
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
export LC_ALL=C.UTF-8 MANWIDTH=80
failed=0

check() {  # label command...
    local label=$1
    shift
    if "$@" >/dev/null 2>&1; then
        echo "ok    $label"
    else
        echo "FAIL  $label"
        failed=1
    fi
}

if ! log=$(cmake --install "$build" --prefix "$prefix" 2>&1); then
    echo "FAIL  cmake --install: $(tail -n 3 <<<"$log")"
    exit 1
fi

check "bin/nova-gate runs from the prefix" "$prefix/bin/nova-gate" --version
check "bin/nova-gate is the only program installed" test "$(ls "$prefix/bin")" = nova-gate
check "the manual page is in section 6" test -f "$prefix/share/man/man6/nova-gate.6"
if command -v man >/dev/null; then
    check "man 6 nova-gate shows it" eval \
        'man -M "$prefix/share/man" 6 nova-gate | grep -q "^NOVA-GATE(6)"'
fi
for document in README.md replay-and-trace.md; do
    check "share/doc/nova-gate/$document" test -f "$prefix/share/doc/nova-gate/$document"
done
check "example demos in share/doc/nova-gate/examples" eval \
    '"$prefix/bin/nova-gate" --replay "$prefix/share/doc/nova-gate/examples/game_full.demo" --headless'
# The parts loaded at run time come from lib/nova-gate: the WAV writer for a WAV, the PNG
# writer for a picture, the devices for a live run (which, with no terminal and no
# display, says so).
check "a WAV written from the prefix" eval \
    '"$prefix/bin/nova-gate" --replay "$prefix/share/doc/nova-gate/examples/title_to_stage.demo" --export-wav "$prefix/run.wav"'
check "a screenshot written from the prefix" eval \
    '"$prefix/bin/nova-gate" --replay "$prefix/share/doc/nova-gate/examples/title_to_stage.demo" --screenshot 1 "$prefix/shot.png"'
live=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/nova-gate" --mute </dev/null 2>&1)
check "a live run from the prefix finds its devices" test -n "$live" -a "${live/cannot load/}" = "$live"
check "the desktop entry in share/applications" test -f "$prefix/share/applications/nova-gate.desktop"
check "its icon in share/icons/hicolor" test -f "$prefix/share/icons/hicolor/192x192/apps/nova-gate.png"
exit "$failed"
