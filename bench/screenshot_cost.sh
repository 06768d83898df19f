#!/usr/bin/env bash
# What a screenshot costs beside the replay it is taken from: the real program replays a
# demo (by default the minute of meteor field) headless, and again with --screenshot at the
# demo's last poll; both RUNS times (default 21), run by run in turn. Prints the median
# wall time and page faults of each, and their ratio. Also lists any font file the
# screenshot opens.
#
# Usage: bench/screenshot_cost.sh path/to/nova-gate [DEMO [RUNS]]
set -uo pipefail

if (($# < 1)) || [ ! -x "$1" ]; then
    echo "usage: $0 path/to/nova-gate [DEMO [RUNS]]" >&2
    exit 2
fi
binary=$(realpath "$1")
demo=${2:-$(dirname "$0")/../demos/meteor_minute.demo}
runs=${3:-21}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The demo's polls, from the message a screenshot past its end gives.
polls=$("$binary" --replay "$demo" --screenshot 999999999 "$work/none.png" 2>&1 | sed -n 's/.*(it makes \([0-9]*\) polls).*/\1/p')
[ -n "$polls" ] || { echo "cannot count the polls of $demo" >&2; exit 2; }

# One run of the program with these options: its wall time (ms) and minor page faults.
timed_run() {
    local start=$EPOCHREALTIME
    /usr/bin/time -f '%R' -o "$work/time" "$binary" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 2; }
    local end=$EPOCHREALTIME
    echo "$(awk -v s="$start" -v e="$end" 'BEGIN { print (e - s) * 1000 }') $(cat "$work/time")"
}
# The median run of a file of runs, by wall time.
median() {
    sort -n "$1" | awk -v n="$runs" 'NR == int((n + 1) / 2) { printf "%9.1f %9d", $1, $2 }'
}

echo "load average (1 minute): $(cut -d' ' -f1 /proc/loadavg)"
echo "$(basename "$demo"), $polls polls, $runs runs each"
# The two alternate, run by run, so a change in the machine's load falls on both alike.
for _ in $(seq "$runs"); do
    timed_run --replay "$demo" --headless >>"$work/headless"
    timed_run --replay "$demo" --screenshot "$polls" "$work/shot.png" >>"$work/shot"
done
printf '%-34s %9s %9s\n' "" "median ms" "faults"
headless=$(median "$work/headless")
printf '%-34s %s\n' "headless replay" "$headless"
shot=$(median "$work/shot")
printf '%-34s %s\n' "--screenshot at the last poll" "$shot"
echo "$headless $shot" | awk '{ printf "%-34s %9.1f %9.1f\n", "screenshot / headless", $3 / $1, $4 / $2 }'
if command -v strace >/dev/null; then
    fonts=$(strace -f -e trace=open,openat "$binary" --replay "$demo" --screenshot "$polls" "$work/shot.png" 2>&1 | grep -e unifont -e '\.hex"')
    echo "font files the screenshot opens: ${fonts:-none}"
fi
