#!/usr/bin/env bash
# The processor time of a minute of play at speed key "1", in the window and in the
# terminal: the real program replays the same demo at its real pace (muted, so only the
# front-end and the game count) in tmux at 80 x 25 and in a window on an X server of its
# own (Xvfb) at 1x and at 2x, and the user and system time of each whole run is compared.
# Usage: bench/window_cpu.sh path/to/nova-gate [DEMO]   (default demos/meteor_minute.demo)
set -euo pipefail
source "$(dirname "$0")/../tests/check_helpers.sh"  # the work folder, tmux, Xvfb
game=$(realpath "$1")
demo=$(realpath "${2:-$(dirname "$0")/../demos/meteor_minute.demo}")
make_work_folder
start_private_tmux terminal

# Runs the program on the demo with these arguments; prints "user+system" seconds.
timed() { echo "TIMEFORMAT='%3U %3S'; { time '$game' --replay '$demo' --mute $*; } 2>'$work/time'"; }
seconds() { awk '{ printf "%.3f", $1 + $2 }' "$work/time"; }

"${tmux[@]}" new-session -d -x 80 -y 25 "$(timed --terminal)"
while "${tmux[@]}" has-session 2>/dev/null; do sleep 0.5; done
terminal=$(seconds)
printf '%s replayed at its real pace, muted; processor time of the whole run:\n' "$(basename "$demo")"
printf '%-36s %7.3f s\n' "terminal (tmux, 80 x 25)" "$terminal"

# The window opens at the largest whole scale that fits 85 % of the display.
for screen in 1280x1024:1x 1920x1080:2x; do
    start_private_xvfb "${screen%:*}"
    DISPLAY=$xvfb_display bash -c "$(timed --window)"
    window=$(seconds)
    printf '%-36s %7.3f s   %.2f x the terminal'"'"'s (aim <= 1.3)\n' "window at ${screen#*:} (Xvfb ${screen%:*})" "$window" \
        "$(awk -v w="$window" -v t="$terminal" 'BEGIN { print w / t }')"
done
