#!/usr/bin/env bash
# Fails when an include runs the wrong way between the source's rooms: the game's
# folders never reach src/platform/; in src/platform/, nothing below run/ includes run/,
# and a front-end wing (terminal/, window/, page/) never includes another one.
set -euo pipefail
cd "$1/src"

readonly front_ends=(terminal window page)
failed=0
wrong() {  # file include why
    echo "$1 includes $2: $3"
    failed=1
}

while IFS=: read -r file include; do
    wing=${file#platform/}
    wing=${wing%%/*}
    target=${include#platform/}
    target=${target%%/*}
    case "$file" in
        platform/*) ;;
        *) wrong "$file" "$include" "the game knows nothing of the platform"; continue ;;
    esac
    [ "$target" = "$wing" ] && continue
    if [ "$target" = run ]; then
        wrong "$file" "$include" "only run/ includes run/"
    elif [[ " ${front_ends[*]} " == *" $wing "* && " ${front_ends[*]} " == *" $target "* ]]; then
        wrong "$file" "$include" "a front-end never includes another"
    fi
done < <(grep -rHo --include='*.h' --include='*.cpp' '^#include "platform/[^"]*"' . |
    sed 's#^\./##; s#:\#include "#:#; s#"$##')
exit "$failed"
