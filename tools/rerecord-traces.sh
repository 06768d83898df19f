#!/usr/bin/env bash
# After a change that is meant to alter what the game draws or plays: replays every
# committed demo that has a trace beside it, writes the new trace over the old one and
# shows what changed, for review before committing. A trace that does not change is left
# untouched. Never use it to make a failing test pass without reading the diff.
#
# Usage: tools/rerecord-traces.sh [path/to/nova-gate]    (default: build/nova-gate)
set -euo pipefail
cd "$(dirname "$0")/.."

binary=${1:-build/nova-gate}
if [ ! -x "$binary" ]; then
    echo "$0: no program at '$binary'; build it first (tools/setup.sh --game)" >&2
    exit 2
fi

for demo in demos/*.demo; do
    trace=${demo%.demo}.trace
    [ -f "$trace" ] || continue
    new=$(mktemp)
    # The command the tests compare against. Status 1 (a broken console or sound limit)
    # still gives a trace; status 2 means the demo could not be read.
    status=0
    "$binary" --replay "$demo" --headless --trace >"$new" </dev/null || status=$?
    if ((status > 1)); then
        echo "$0: '$demo' could not be replayed (exit status $status); '$trace' is left as it was" >&2
        rm -f "$new"
        exit 1
    fi
    if cmp -s "$new" "$trace"; then rm -f "$new"; else mv "$new" "$trace"; fi
done

if git diff --quiet -- 'demos/*.trace'; then
    echo "Every trace is the same as committed."
    exit 0
fi
git --no-pager diff --stat -- 'demos/*.trace'
git --no-pager diff -- 'demos/*.trace'
echo "Review the diff above; commit the traces only if every change is the one intended."
