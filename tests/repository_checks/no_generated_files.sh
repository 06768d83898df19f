#!/usr/bin/env bash
# Fails when the repository tracks a generated file: a core dump anywhere, or any file over
# 1 MB outside docs/screenshots/ (builds, captures and dumps are made, never committed).
# Exits 77 (skipped) outside a git checkout, as in a source tarball.
set -euo pipefail
cd "$1"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "skipped: not a git checkout"; exit 77; }

readonly limit=$((1024 * 1024))
failed=0
while IFS= read -r -d '' file; do
    case "$file" in
        core | core.* | */core | */core.*)
            echo "tracked core dump: $file"
            failed=1
            continue
            ;;
        docs/screenshots/*) continue ;;
    esac
    # Files deleted in the work tree but still tracked are caught by the size of the blob.
    size=$(git cat-file -s ":$file")
    if ((size > limit)); then
        echo "tracked file over 1 MB: $file ($size bytes)"
        failed=1
    fi
done < <(git ls-files -z)
exit "$failed"
