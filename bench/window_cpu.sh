#!/usr/bin/env bash
# The processor time of a minute of play at speed key "1", in the window and in the
# terminal: the real program replays the same demo at its real pace (muted, so only the
# front-end and the game count) in tmux at 80 x 25 and in a window on an X server of its
# own (Xvfb), and the user and system time of each whole run is compared.
# Usage: bench/window_cpu.sh path/to/nova-gate [DEMO]   (default demos/meteor_minute.demo)
set -euo pipefail
game=$(realpath "$1")
demo=$(realpath "${2:-$(dirname "$0")/../demos/meteor_minute.demo}")
work=$(mktemp -d)
trap 'kill "${server:-}" 2>/dev/null; tmux -S "$work/sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT

# "user system" seconds of one run of the program with these arguments, from bash's time.
timed() { echo "TIMEFORMAT='%3U %3S'; { time '$game' --replay '$demo' --mute $*; } 2>'$work/time'"; }

tmux -S "$work/sock" new-session -d -x 80 -y 25 "$(timed --terminal)"
while tmux -S "$work/sock" has-session 2>/dev/null; do sleep 0.5; done
read -r terminal_user terminal_system <"$work/time"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
server=$!
while [ ! -s "$work/display" ]; do sleep 0.1; done
DISPLAY=":$(cat "$work/display")" bash -c "$(timed --window)"
read -r window_user window_system <"$work/time"

awk -v tu="$terminal_user" -v ts="$terminal_system" -v wu="$window_user" -v ws="$window_system" -v demo="$(basename "$demo")" 'BEGIN {
    printf "%s replayed at its real pace, muted; processor time of the whole run:\n", demo
    printf "terminal (tmux, 80 x 25)  %6.3f s user  %6.3f s system  %6.3f s in all\n", tu, ts, tu + ts
    printf "window (Xvfb, 1x)         %6.3f s user  %6.3f s system  %6.3f s in all\n", wu, ws, wu + ws
    printf "the window takes %.2f x the terminal'"'"'s time (aim <= 2)\n", (wu + ws) / (tu + ts)
}'
