#!/usr/bin/env bash
# The manual page as man shows it: groff reads it without a warning, and every option that
# `nova-gate --help` lists is described in it and named in its SYNOPSIS. Given the build
# directory, the page installed by `cmake --install --prefix` into a temporary prefix
# names under FILES the files installed there.
#
# Usage: tests/install_checks/manual_page.sh path/to/nova-gate.6 path/to/nova-gate [path/to/build-directory]
# Exits 77 (skipped) when man is not installed.
set -uo pipefail

if (($# < 2 || $# > 3)) || [ ! -f "$1" ] || [ ! -x "$2" ] || { (($# == 3)) && [ ! -f "$3/CMakeCache.txt" ]; }; then
    echo "usage: $0 path/to/nova-gate.6 path/to/nova-gate [path/to/build-directory]" >&2
    exit 2
fi
if ! command -v man >/dev/null; then
    echo "skipped: man is not installed (apt-get install man-db)"
    exit 77
fi
page=$1
binary=$2
export LC_ALL=C.UTF-8 MANWIDTH=80
failed=0

warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
if [ -z "$warnings" ]; then
    echo "ok    man --warnings reads $page without a warning"
else
    echo "FAIL  man --warnings: $warnings"
    failed=1
fi

# Each option stands at the head of its own entry in OPTIONS, in bold; the SYNOPSIS names
# it somewhere.
described=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page" | grep -o '^\.BI\? \\-\\-[-a-z\\]*' | sed 's/.* //; s/\\-/-/g')
synopsis=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH /p' "$page" | sed 's/\\-/-/g' | grep -o -- '--[a-z][a-z-]*')
for option in $("$binary" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    if ! grep -qx -- "$option" <<<"$described"; then
        echo "FAIL  $option, listed by --help, has no entry under OPTIONS in $page"
        failed=1
    elif ! grep -qx -- "$option" <<<"$synopsis"; then
        echo "FAIL  $option, listed by --help, is not in the SYNOPSIS of $page"
        failed=1
    else
        echo "ok    $option is described and in the SYNOPSIS"
    fi
done

# The installed page's FILES: each path but the font's, the player's runs folder and
# settings file (which the game makes in the player's folders) lies in the prefix and is there.
if (($# == 3)); then
    prefix=$(mktemp -d)
    trap 'rm -rf "$prefix"' EXIT
    if ! log=$(cmake --install "$3" --prefix "$prefix" 2>&1); then
        echo "FAIL  cmake --install: $(tail -n 3 <<<"$log")"
        exit 1
    fi
    installed=$(find "$prefix" -name nova-gate.6)
    named=$(sed -n '/^\.SH FILES/,/^\.SH /p' "$installed" | sed -n 's/^\.I //p' | sed 's/\\-/-/g' | grep -v -e '^/usr/share/unifont/' -e '^\$XDG_DATA_HOME/' -e '^\$XDG_CONFIG_HOME/')
    for path in $named; do
        if [[ "$path" == "$prefix"/* ]] && [ -e "$path" ]; then
            echo "ok    FILES names ${path#"$prefix"/}, installed in the prefix"
        else
            echo "FAIL  FILES of the page installed into $prefix names $path, not installed there"
            failed=1
        fi
    done
    if [ -z "$named" ]; then
        echo "FAIL  FILES of the installed page names nothing"
        failed=1
    fi
fi
exit "$failed"
