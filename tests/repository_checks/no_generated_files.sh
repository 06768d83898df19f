#!/usr/bin/env bash
# Fails when the repository tracks a generated file: a core dump anywhere, or any file over
# 1 MB outside docs/screenshots/ (builds, captures and dumps are made, never committed).
# Exits 77 (skipped) outside a git checkout, as in a source tarball.
set -euo pipefail
cd "$1"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "skipped: not a git checkout"; exit 77; }

readonly limit=$((1024 * 1024))
# Every tracked file's size as the index holds it (a file deleted in the work tree but
# still tracked counts too), one process for all of them.
git ls-files --stage | sed 's/^[0-9]* \([0-9a-f]*\) [0-9]*\t/\1 /' |
    git cat-file --batch-check='%(objectsize) %(rest)' |
    awk -v limit="$limit" '
        $2 ~ /(^|\/)core(\.[^\/]*)?$/ { print "tracked core dump: " $2; failed = 1; next }
        $2 ~ /^docs\/screenshots\// { next }
        $1 > limit { print "tracked file over 1 MB: " $2 " (" $1 " bytes)"; failed = 1 }
        END { exit failed }'
