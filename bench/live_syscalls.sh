#!/usr/bin/env bash
# System calls of a live game: the real program replays a demo (by default the minute of
# meteor field at speed key "1") in tmux at 80 x 25 under `strace -c -f`, and again an
# empty demo for what starting and ending cost. Prints both counts, and the calls per
# pause of the demo with and without the start and the end. Runs in real time (about a
# minute). Needs tmux and strace; with the option --window, Xvfb too: the window is then
# measured, on an X server of the bench's own.
#
# Usage: bench/live_syscalls.sh path/to/nova-gate [DEMO] [-- OPTIONS...]   (say -- --mute)
set -uo pipefail
source "$(dirname "$0")/../tests/check_helpers.sh"  # the work folder, tmux

if (($# < 1)) || [ ! -x "$1" ]; then
    echo "usage: $0 path/to/nova-gate [DEMO] [-- OPTIONS...]" >&2
    exit 2
fi
for tool in tmux strace; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done
binary=$(realpath "$1")
shift
demo=$(cd "$(dirname "$0")/../demos" && pwd)/meteor_minute.demo
if (($#)) && [ "$1" != -- ]; then
    demo=$(realpath "$1")
    shift
fi
[ "${1:-}" = -- ] && shift
options=("$@")

make_work_folder
start_private_tmux live
display=
if [[ " ${options[*]} " == *" --window "* ]]; then
    start_private_xvfb 1280x1024 || { echo "Xvfb did not start" >&2; exit 2; }
    display=$xvfb_display
fi
echo "@0" >"$work/empty.demo"

# strace's summary of the program replaying `demo` live; its last line is the total.
count() {  # demo output
    rm -f "$2.done"
    "${tmux[@]}" new-session -d -x 80 -y 25 \
        "env TERM=tmux-256color LANG=C.UTF-8 ${display:+DISPLAY=$display SDL_AUDIODRIVER=dummy} strace -c -f -o '$2' '$binary' --replay '$1' ${options[*]@Q}; touch '$2.done'"
    until [ -e "$2.done" ]; do sleep 0.2; done
}
total() { awk '$NF == "total" { print $(NF - 2) }' "$1"; }

echo "load average (1 minute): $(cut -d ' ' -f 1 /proc/loadavg)"
count "$work/empty.demo" "$work/empty.strace"
count "$demo" "$work/demo.strace"
pauses=$("$binary" --replay "$demo" --headless --trace | grep -c '^pause ')
echo "== $(basename "$demo") live in tmux at 80 x 25 ${options[*]}: $pauses pauses"
sed -n '1,/^------/p' "$work/demo.strace" | head -n -1
grep -E ' (ppoll|poll|write|read|clock_nanosleep|futex)$' "$work/demo.strace"
tail -n 1 "$work/demo.strace"
awk -v all="$(total "$work/demo.strace")" -v empty="$(total "$work/empty.strace")" -v pauses="$pauses" 'BEGIN {
    printf "calls in all                         %6d   %.2f per pause\n", all, all / pauses
    printf "calls of an empty demo (start, end)  %6d\n", empty
    printf "calls of the play itself             %6d   %.2f per pause (aim <= 3)\n", all - empty, (all - empty) / pauses
}'
