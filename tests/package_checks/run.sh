#!/usr/bin/env bash
# The Debian package as cpack makes it from a build directory: lintian finds no error in
# it, its AppStream entry and desktop entry validate, and, unpacked into a scratch root,
# it holds the program in usr/games (which runs from there and finds its modules), the
# modules, the manual page (whose FILES are all in the package), the desktop entry, the
# icon, the metainfo, the examples, and the copyright and changelog Debian asks for, at
# the versions the build says.
#
# Usage: tests/package_checks/run.sh path/to/build-directory
# Exits 77 (skipped) without cpack, dpkg-deb, dpkg-shlibdeps, lintian, appstreamcli or file.
set -uo pipefail
source "$(dirname "$0")/../check_helpers.sh"  # require_tools, the work folder, pass, fail

if (($# != 1)) || [ ! -f "$1/CPackConfig.cmake" ]; then
    echo "usage: $0 path/to/build-directory" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
require_tools "cmake dpkg-dev lintian appstream file" cpack dpkg-deb dpkg-shlibdeps lintian appstreamcli file
export LC_ALL=C.UTF-8 MANWIDTH=80
make_work_folder
root=$work/root

check() {  # label command...
    local label=$1
    shift
    if "$@" >/dev/null 2>&1; then pass "$label"; else fail "$label"; fi
}

if ! log=$(cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" 2>&1); then
    give_up "cpack -G DEB" "$(tail -n 3 <<<"$log")"
fi
deb=$(ls "$work"/package/nova-gate_*.deb)
upstream=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
version=$(dpkg-deb -f "$deb" Version)
check "the package's version is the build's, $upstream, with a Debian revision" \
    eval '[[ "$version" == "$upstream"-* ]]'
check "its section is games" test "$(dpkg-deb -f "$deb" Section)" = games
depends=$(dpkg-deb -f "$deb" Depends)
for library in libncursesw6 libpng16 libsndfile1; do
    check "it depends on $library" grep -q "$library" <<<"$depends"
done
check "it needs no font package: the glyphs are in the program" eval '! grep -q unifont <<<"$depends"'

# Errors fail; warnings and notes are shown, to be weighed (the root warning is not lintian's about the package).
report=$(lintian "$deb" 2>&1 | grep -v 'running with root privileges')
[ -n "$report" ] && sed 's/^/      /' <<<"$report"
check "lintian finds no error" eval '! grep -q "^E:" <<<"$report"'

dpkg-deb -x "$deb" "$root"
listing=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
installed=(
    /usr/games/nova-gate
    /usr/lib/nova-gate/nova-gate-live.so
    /usr/lib/nova-gate/nova-gate-png.so
    /usr/lib/nova-gate/nova-gate-wav.so
    /usr/share/man/man6/nova-gate.6.gz
    /usr/share/applications/nova-gate.desktop
    /usr/share/icons/hicolor/192x192/apps/nova-gate.png
    /usr/share/metainfo/io.github.novagate.NovaGate.metainfo.xml
    /usr/share/doc/nova-gate/copyright
    /usr/share/doc/nova-gate/changelog.Debian.gz
    /usr/share/doc/nova-gate/README.md
    /usr/share/doc/nova-gate/examples/game_full.demo
)
for path in "${installed[@]}"; do
    check "the package holds $path" grep -qx -- "$path" <<<"$listing"
done
check "nothing in usr/bin (a game's program is in usr/games)" eval '! grep -q "^/usr/bin/" <<<"$listing"'
check "the icon is a 192 x 192 PNG" eval \
    'file "$root/usr/share/icons/hicolor/192x192/apps/nova-gate.png" | grep -q "PNG image data, 192 x 192"'
check "the changelog's newest entry is the package's version" eval \
    'zcat "$root/usr/share/doc/nova-gate/changelog.Debian.gz" | head -n 1 | grep -qF "nova-gate ($version)"'
check "the metainfo's newest release is $upstream" eval \
    'grep -m 1 "<release " "$root/usr/share/metainfo/io.github.novagate.NovaGate.metainfo.xml" | grep -qF "version=\"$upstream\""'

# The entries software centres and desktops read.
if ! log=$(appstreamcli validate-tree --no-net "$root" 2>&1); then
    fail "appstreamcli validate-tree" "$log"
else
    pass "appstreamcli validates the metainfo and its desktop entry"
fi
if command -v desktop-file-validate >/dev/null; then
    check "desktop-file-validate passes the desktop entry" \
        desktop-file-validate "$root/usr/share/applications/nova-gate.desktop"
fi

# The program runs from the unpacked root and finds its modules there.
program=$root/usr/games/nova-gate
examples=$root/usr/share/doc/nova-gate/examples
check "usr/games/nova-gate --version says $upstream" eval '"$program" --version | grep -qF "$upstream"'
check "an example replays headless" "$program" --replay "$examples/game_full.demo" --headless
check "a WAV written through the WAV module" \
    "$program" --replay "$examples/title_to_stage.demo" --export-wav "$work/run.wav"
check "a screenshot written through the PNG module" \
    "$program" --replay "$examples/title_to_stage.demo" --screenshot 1 "$work/shot.png"
live=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --mute </dev/null 2>&1)
check "a live run finds the live module" test -n "$live" -a "${live/cannot load/}" = "$live"

# The manual's FILES name the paths the package installs (the player's
# own files aside).
named=$(zcat "$root/usr/share/man/man6/nova-gate.6.gz" | sed -n '/^\.SH FILES/,/^\.SH /p' | sed -n 's/^\.I //p' |
    sed 's/\\-/-/g' | grep -v -e '^\$XDG_')
for path in $named; do
    check "the manual's FILES names $path, in the package" test -e "$root$path"
done
[ -n "$named" ] || fail "the manual's FILES name the package's paths" "none found"
closing_count
