#!/usr/bin/env bash
# The seam between the program and its modules, as linked: each module carries its own
# C++ runtime (no libstdc++ or libgcc_s among what it needs), so no runtime and no
# unwinder is shared or mixed, and it offers nothing but its stamp and its C entry points.
#
# Usage: tests/module_exports.sh path/to/module.so...
set -uo pipefail

command -v readelf >/dev/null && command -v nm >/dev/null || { echo "skipped: readelf and nm are needed"; exit 77; }
(($# > 0)) || { echo "usage: $0 path/to/module.so..." >&2; exit 2; }
failed=0
for module in "$@"; do
    name=$(basename "$module")
    shared=$(readelf -d "$module" | grep -oE 'lib(stdc\+\+|gcc_s)[^]]*')
    offered=$(nm -D --defined-only "$module" | awk '{ print $3 }' | grep -vE '^(nova_[a-z_]+|_init|_fini|_edata|_end|__bss_start)$')
    if [ -n "$shared" ]; then
        echo "FAIL  $name shares the C++ runtime: $(tr '\n' ' ' <<<"$shared")"
        failed=1
    elif [ -n "$offered" ]; then
        echo "FAIL  $name offers more than its entry points: $(head -n 5 <<<"$offered" | tr '\n' ' ')"
        failed=1
    else
        echo "ok    $name has a runtime of its own and offers only its entry points"
    fi
done
exit "$failed"
