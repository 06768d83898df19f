#!/usr/bin/env bash
# The manual page as man shows it: groff reads it without a warning, and every option that
# `nova-gate --help` lists is described in it.
#
# Usage: tests/install_checks/manual_page.sh path/to/nova-gate.6 path/to/nova-gate
# Exits 77 (skipped) when man is not installed.
set -uo pipefail

if (($# != 2)) || [ ! -f "$1" ] || [ ! -x "$2" ]; then
    echo "usage: $0 path/to/nova-gate.6 path/to/nova-gate" >&2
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

# Each option stands at the head of its own entry in OPTIONS, in bold.
described=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page" | grep -o '^\.BI\? \\-\\-[-a-z\\]*' | sed 's/.* //; s/\\-/-/g')
for option in $("$binary" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    if grep -qx -- "$option" <<<"$described"; then
        echo "ok    $option is described"
    else
        echo "FAIL  $option, listed by --help, has no entry under OPTIONS in $page"
        failed=1
    fi
done
exit "$failed"
