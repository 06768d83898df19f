#!/usr/bin/env bash
# Cast checks: exports demos with --export-cast, checks each file as asciicast v2 (a
# header of version 2 and 80 x 25, then output events with strictly increasing times),
# plays it with asciinema into tmux at 80 x 25 and compares the last screen with the
# headless replay's final screen, cell by cell: the glyphs, and the colours of the
# 256-colour terminal the cast is written for. Prints one line per check and a closing
# count. Needs tmux, asciinema and python3 (exits
# 77, skipped, without them).
#
# Played into a window one row taller, a cast leaves the cursor shown on the row below
# the picture, where the shell's prompt comes next.
#
# Usage: tests/cast_checks/play.sh path/to/nova-gate path/to/demos [demo ...]
set -uo pipefail
source "$(dirname "$0")/../check_helpers.sh"  # within, require_tools, the work folder, tmux, pass, fail

if (($# < 2)) || [ ! -x "$1" ] || [ ! -d "$2" ]; then
    echo "usage: $0 path/to/nova-gate path/to/demos [demo ...]" >&2
    exit 2
fi
require_tools "tmux asciinema" tmux asciinema python3
binary=$(realpath "$1")
demos=$(realpath "$2")
shift 2
(($#)) || set -- game_full game_over_meteor meteor_minute
here=$(cd "$(dirname "$0")" && pwd)
make_work_folder
export LC_ALL=C.UTF-8
# No status line, so the window is the whole 80 x 25.
start_private_tmux play "set -g status off"

for demo in "$@"; do
    cast="$work/$demo.cast"
    if ! "$binary" --replay "$demos/$demo.demo" --export-cast "$cast"; then
        fail "$demo" "the export failed"
        continue
    fi
    if ! python3 "$here/cast_file.py" "$cast"; then
        fail "$demo" "not a valid asciicast v2 file"
        continue
    fi
    "$binary" --replay "$demos/$demo.demo" --headless >"$work/$demo.final"
    rm -f "$work/played"
    # Idle times cut to 10 ms, played 10 times as fast: the last screen is the same, sooner.
    "${tmux[@]}" new-session -d -s "$demo" -x 80 -y 25 \
        "asciinema play -i 0.01 -s 10 '$cast'; touch '$work/played'; sleep 600"
    if ! within 120 test -e "$work/played"; then
        fail "$demo" "asciinema did not finish playing"
        "${tmux[@]}" kill-session -t "$demo"
        continue
    fi
    "${tmux[@]}" capture-pane -p -e -N -t "$demo" >"$work/$demo.screen"
    "${tmux[@]}" kill-session -t "$demo"
    if python3 "$here/compare_screen.py" "$work/$demo.screen" "$work/$demo.final"; then
        pass "$demo: valid cast, its last screen played in tmux is the final screen"
    else
        fail "$demo" "the played cast's last screen differs from the final screen"
    fi
done

# The first demo's cast again, in 80 x 26: the picture stays whole, the cursor shows on row 26.
demo=$1
"${tmux[@]}" new-session -d -s below -x 80 -y 26 \
    "asciinema play -i 0.01 -s 10 '$work/$demo.cast'; touch '$work/played-below'; sleep 600"
if ! within 120 test -e "$work/played-below"; then
    fail "$demo in 80 x 26" "asciinema did not finish playing"
else
    cursor=$("${tmux[@]}" display -p -t below '#{cursor_flag} #{cursor_y} #{cursor_x}')
    "${tmux[@]}" capture-pane -p -e -N -t below >"$work/below.screen"
    if [ "$cursor" != "1 25 0" ]; then
        fail "$demo in 80 x 26" "the cursor (shown, row, column from 0) is $cursor, not 1 25 0"
    elif ! python3 "$here/compare_screen.py" "$work/below.screen" "$work/$demo.final"; then
        fail "$demo in 80 x 26" "the picture above the cursor is not the final screen"
    else
        pass "$demo in 80 x 26: the cast ends with the cursor shown below the picture"
    fi
fi
closing_count
