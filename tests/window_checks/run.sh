#!/usr/bin/env bash
# Window checks: the real program in a window on an X server of this run's own (Xvfb).
# The title a player sees is the renderer's picture pixel for pixel, at 1x and scaled;
# Print Screen saves that picture; keys sent with xdotool (a top-row digit, keypad digits)
# start the game and steer, and so does a pad (SDL's virtual one), taken and let go with a
# notice; a replay's title goes with its pictures and nothing looks at the devices with
# no pad (with strace, where it is installed); closing the window ends the game normally,
# and a window that another program destroys or a display that goes away as a hang-up,
# the demo kept and replayable each time; --window without a display says so. Needs
# Xvfb, xdotool, xwd, ImageMagick and python3 (exits 77, skipped, without them). Prints
# one line per check and a closing count.
#
# Usage: tests/window_checks/run.sh path/to/nova-gate path/to/demos
# WINDOW_CHECKS_DISPLAY=N starts the X servers at display N (and N + 1), where the numbers
# are shared out among several runs; otherwise Xvfb picks free ones.
set -uo pipefail
source "$(dirname "$0")/../check_helpers.sh"  # within, require_tools, the work folder, Xvfb, pass, fail

if (($# != 2)) || [ ! -x "$1" ] || [ ! -d "$2" ]; then
    echo "usage: $0 path/to/nova-gate path/to/demos" >&2
    exit 2
fi
require_tools "xvfb xdotool x11-apps imagemagick" Xvfb xdotool xwd convert compare python3
binary=$(realpath "$1")
demos=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
make_work_folder
game=""
finish() {
    [ -n "$game" ] && kill "$game" 2>/dev/null
    end_of_run
}
trap finish EXIT

# Displays of our own, at the numbers given or at free ones.
start_private_xvfb 1920x1080 "${WINDOW_CHECKS_DISPLAY:-}" || give_up "Xvfb did not start" "$xvfb_failure"
export DISPLAY=$xvfb_display
export SDL_AUDIODRIVER=dummy  # the sound is checked elsewhere

# Pixels that differ between two pictures (ImageMagick prints the count on stderr).
differing() { compare -metric AE "$1" "$2" null: 2>&1; }
capture() { xwd -id "$window" -silent | convert xwd:- "$1"; }
# Whether the window shows `expected` now or within a blink (blinking text is drawn
# with its glyphs in the expected picture).
shows() {  # expected
    local tries
    for tries in 1 2 3 4 5 6 7 8; do
        capture "$work/window.png"
        [ "$(differing "$work/window.png" "$1")" = 0 ] && return 0
        sleep 0.1
    done
    return 1
}

"$binary" --replay "$demos/title_to_stage.demo" --screenshot 1 "$work/title.png" ||
    give_up "the title's picture could not be made"

# Started without a terminal, the game opens its window by itself. The shell that started
# it goes on after it, and says its status.
mkdir "$work/folder"
(cd "$work/folder" &&
    exec sh -c '"$0" --record "$1" </dev/null >"$2" 2>"$3"; echo $?' "$binary" "$work/run.demo" "$work/out" "$work/err" \
        >"$work/run.status") &
window=$(within 10 xdotool search --sync --onlyvisible --name '^NOVA-GATE' 2>/dev/null | head -n 1)
[ -n "$window" ] || give_up "no window appeared: $(cat "$work/err")"
game=$(xdotool getwindowpid "$window")
xdotool windowmove "$window" 0 0
# On a 1920 x 1080 display the window opens at twice the PC's 720 x 400.
convert "$work/title.png" -scale 200% "$work/title-2x.png"
if shows "$work/title-2x.png"; then
    pass "the title in the window is the renderer's picture, pixel for pixel, at 2x"
else
    fail "the title in the window differs from the renderer's picture at 2x in $(differing "$work/window.png" "$work/title-2x.png") pixels"
fi
xdotool windowsize "$window" 720 400
if within 5 shows "$work/title.png"; then
    pass "at 720 x 400 the window shows the picture at 1x"
else
    fail "at 720 x 400 the window differs from the picture in $(differing "$work/window.png" "$work/title.png") pixels"
fi
xdotool windowsize "$window" 1500 850
convert "$work/title-2x.png" -background black -gravity center -extent 1500x850 "$work/title-2x-framed.png"
if within 5 shows "$work/title-2x-framed.png"; then
    pass "a window between two scales shows the smaller whole scale, in the middle, black around"
else
    fail "the window at 1500 x 850 differs from the picture at 2x in $(differing "$work/window.png" "$work/title-2x-framed.png") pixels"
fi

# Alt+M: the monitor's 4:3 shape stretches the picture's rows by 540/400; again, square pixels.
xdotool windowsize "$window" 720 540
convert "$work/title.png" -background black -gravity center -extent 720x540 "$work/title-framed.png"
trimmed() { convert "$1" -trim -format "%w %h" info:; }
read -r width height <<<"$(trimmed "$work/title.png")"
if within 5 shows "$work/title-framed.png" && xdotool key --window "$window" alt+m && sleep 0.5 && capture "$work/shape.png" &&
    read -r shape_width shape_height <<<"$(trimmed "$work/shape.png")" && ((shape_width == width)) &&
    ((shape_height * 400 >= height * 540 - 400 && shape_height * 400 <= height * 540 + 400)) &&
    xdotool key --window "$window" alt+m && within 5 shows "$work/title-framed.png"; then
    pass "Alt+M stretches the rows to a PC monitor's 4:3 shape and back"
else
    fail "Alt+M: the picture was ${shape_width:-?} x ${shape_height:-?} in the monitor's shape, from $width x $height"
fi
xdotool windowsize "$window" 720 400

xdotool key --window "$window" Print
if within 5 test -f "$work/folder/nova-gate-1.png" && [ "$(differing "$work/folder/nova-gate-1.png" "$work/title.png")" = 0 ] &&
    xdotool getwindowname "$window" | grep -q "nova-gate-1.png"; then
    pass "Print Screen saves the screen's picture and names it in the title"
else
    fail "Print Screen did not save the title's picture as nova-gate-1.png"
fi

xdotool key --window "$window" 1
sleep 0.5
capture "$work/stage.png"
xdotool key --window "$window" KP_8 KP_8 KP_4
sleep 0.5
if [ "$(differing "$work/stage.png" "$work/title.png")" != 0 ]; then
    pass "a top-row digit starts the game"
else
    fail "the title stayed after the speed key"
fi

# Esc opens the pause menu (its status in the title) and closes it.
title_paused() { xdotool getwindowname "$window" | grep -q PAUSED; }
if xdotool key --window "$window" Escape && within 3 title_paused && xdotool key --window "$window" Escape &&
    within 3 eval '! title_paused'; then
    pass "Esc opens the pause menu and closes it again"
else
    fail "Esc and the pause menu: the title was '$(xdotool getwindowname "$window")'"
fi

# Whether a demo ends with its cut (the run was ended in the middle) and replays.
cut_and_replays() {  # demo
    tr -s ' \n' '\n\n' <"$1" | tail -n 1 | grep -qx 'CUT:[0-9]*' && "$binary" --replay "$1" --headless >/dev/null
}

# The close button: the window manager asks the window to close (WM_DELETE_WINDOW).
"$here/close_window.py" "$window"
if within 5 test -s "$work/run.status"; then
    status=$(cat "$work/run.status")
    game=""
    # The presses among the demo's tokens (a poll's presses are joined by +).
    presses() { tr ' +' '\n\n' <"$work/run.demo" | grep -cx "$1"; }
    if [ "$status" = 0 ] && [ ! -s "$work/err" ] && cut_and_replays "$work/run.demo" && [ "$(presses 1)" = 1 ] &&
        [ "$(presses 8)" = 2 ] && [ "$(presses 4)" = 1 ]; then
        pass "closing the window ends the game with status 0, the shell going on; the demo (speed key, keypad steering) is cut there and replays"
    else
        fail "after closing: status $status, '$(cat "$work/err")', demo: $(tr '\n' ' ' <"$work/run.demo" | cut -c1-200)"
    fi
else
    fail "the game did not end when its window was closed, or its shell did not go on"
fi

# Starts a game that records NAME.demo in a window on `display`, and presses its speed key.
# Its messages go to NAME.err and, once it ended, its status to NAME.status.
start_recording() {  # display name
    (DISPLAY=$1 "$binary" --window --record "$work/$2.demo" </dev/null >/dev/null 2>"$work/$2.err"
        echo $? >"$work/$2.status") 2>/dev/null &  # not the shell's word on the signal
    window=$(DISPLAY=$1 within 10 xdotool search --sync --onlyvisible --name '^NOVA-GATE' 2>/dev/null | head -n 1)
    [ -n "$window" ] || return
    game=$(DISPLAY=$1 xdotool getwindowpid "$window")
    DISPLAY=$1 xdotool key --window "$window" 1
    sleep 0.5
}
# Whether NAME's game ended as on a hang-up: status 129, one line naming the hang-up, and
# its demo cut and replayable.
ended_as_hang_up() {  # name
    within 5 test -s "$work/$1.status" || return
    game=""
    [ "$(cat "$work/$1.status")" = 129 ] && [ "$(wc -l <"$work/$1.err")" = 1 ] && grep -q 'hang-up' "$work/$1.err" &&
        cut_and_replays "$work/$1.demo"
}

# Another program destroys the window: the display refuses what the game asks about it next.
start_recording "$DISPLAY" destroyed
xdotool windowclose "$window"
if ended_as_hang_up destroyed; then
    pass "a window destroyed by another program ends the game as a hang-up, its demo cut and replayable"
else
    fail "a destroyed window: status $(cat "$work/destroyed.status" 2>/dev/null), '$(cat "$work/destroyed.err")'"
fi

# Jumps in a watched demo: space holds it, ] and [ jump ten seconds forward and back, and
# each lands, held, on the picture `--screenshot` makes of the poll the title names.
jump_demo=$demos/meteor_minute.demo
("$binary" --window --replay "$jump_demo" --mute </dev/null >/dev/null 2>"$work/jumps.err"; echo $? >"$work/jumps.status") &
window=$(within 10 xdotool search --sync --onlyvisible --name '^NOVA-GATE' 2>/dev/null | head -n 1)
[ -n "$window" ] && game=$(xdotool getwindowpid "$window") && xdotool windowsize "$window" 720 400
held_poll() { xdotool getwindowname "$window" | sed -n 's/.*PAUSED 1x  poll \([0-9]*\)\/.*/\1/p'; }
landed=0 poll=""
if [ -n "$window" ] && sleep 2 && xdotool key --window "$window" space && within 3 test -n "$(held_poll)"; then
    for key in bracketright bracketleft; do
        before=$(held_poll)
        xdotool key --window "$window" "$key"
        within 5 eval '[ -n "$(held_poll)" ] && [ "$(held_poll)" != "$before" ]'
        poll=$(held_poll)
        [ -n "$poll" ] && "$binary" --replay "$jump_demo" --screenshot "$poll" "$work/jump-$key.png" 2>/dev/null &&
            within 5 shows "$work/jump-$key.png" && landed=$((landed + 1))
    done
fi
if ((landed == 2)); then
    pass "] and [ in a held demo land, held, on the picture of the poll they name"
else
    fail "the jumps in the window: $landed of 2 landed (title '$(xdotool getwindowname "$window" 2>/dev/null)', poll ${poll:-?})"
fi
[ -n "$window" ] && xdotool key --window "$window" q 2>/dev/null
within 5 test -s "$work/jumps.status" && game=""

# A pad: SDL's virtual controller, played by the program's test hook (NOVA_GATE_TEST_PAD,
# steps in milliseconds from the window's opening). A answers the title (speed 1); the
# stick held up steers the ship, again and again as a held key does (not for long: at the
# top the meteors soon end the game); the d-pad's Left once. The title tells of the pad
# plugged in and pulled out; the demo holds the keys typed.
pad_steps="300:plug 1000:a=1 1100:a=0 2000:lefty=-32767 2700:lefty=0 3000:dpleft=1 3100:dpleft=0 3500:unplug"
(NOVA_GATE_TEST_PAD=$pad_steps "$binary" --window --record "$work/pad.demo" </dev/null >/dev/null 2>"$work/pad.err"
    echo $? >"$work/pad.status") &
window=$(within 10 xdotool search --sync --onlyvisible --name '^NOVA-GATE' 2>/dev/null | head -n 1)
[ -n "$window" ] && game=$(xdotool getwindowpid "$window")
titled() { xdotool getwindowname "$window" | grep -q "$1"; }
if [ -n "$window" ] && within 5 titled "pad taken: Virtual Controller" && within 8 titled "pad let go: Virtual Controller"; then
    pass "a pad plugged in is taken and one pulled out let go, each told in the title"
else
    fail "the pad's notices: the title said '$(xdotool getwindowname "$window" 2>/dev/null)'"
fi
"$here/close_window.py" "$window"
within 5 test -s "$work/pad.status" && game=""
# The keys of the demo's polls, one a line.
keys_of() { grep -v '^#' "$1" | tr ' +' '\n\n' | grep -vE '^(@.*|\.[0-9]*|WAIT:.*|CUT:.*|)$'; }
# The highest row of the playfield the ship reached at any pause of the demo's replay.
ship_top() {
    "$binary" --replay "$1" --headless --dump | python3 -c '
import sys
lines = sys.stdin.read().split("\n")
rows = {r for i, line in enumerate(lines) if line == "screen" for r in range(1, 26) if "\u2584\u2591\u2584" in lines[i + r][10:36]}
print(min(rows, default="none"))'
}
keys=$(keys_of "$work/pad.demo" | sort | uniq -c | awk '{print $2 "x" $1}' | tr '\n' ' ')
if [ "$(cat "$work/pad.status")" = 0 ] && [ "$(keys_of "$work/pad.demo" | head -n 1)" = 1 ] &&
    [ "$(keys_of "$work/pad.demo" | grep -vcE '^[148]$')" = 0 ] && (($(keys_of "$work/pad.demo" | grep -c '^8$') >= 4)) &&
    [ "$(keys_of "$work/pad.demo" | grep -c '^4$')" = 1 ] && top=$(ship_top "$work/pad.demo") &&
    [[ "$top" =~ ^[0-9]+$ ]] && ((top < 18)); then
    pass "the pad answers the title with a digit and steers the ship; the demo holds the keys 1, 8 and 4"
else
    fail "the pad's game: status $(cat "$work/pad.status"), keys $keys, the ship's highest row ${top:-?}, '$(cat "$work/pad.err")'"
fi

# What the window asks of the system while a replay plays on its own, from its first second
# on (the start opens the window and SDL's devices): the title (the replay's position,
# four times a second) goes in the write of a picture, never in a write of its own; and
# with no pad plugged in nothing looks at the devices (a poll of SDL's device monitors,
# which answers at once).
if command -v strace >/dev/null; then
    strace -f -tt -o "$work/calls" timeout -s INT 4 "$binary" --replay "$demos/meteor_minute.demo" --mute --window \
        </dev/null >/dev/null 2>&1
    awk '/ ppoll\(/ && !start { split($2, t, ":"); start = t[2] * 60 + t[3] }
         start { split($2, t, ":"); if (t[2] * 60 + t[3] >= start + 1) print }' "$work/calls" |
        sed -n '1,/ ppoll(/d; /--- SIGINT/q; p' >"$work/play.calls"
    waits=$(grep -c ' ppoll(' "$work/play.calls")
    writes=$(grep -c ' writev(' "$work/play.calls")
    looks=$(grep -cE ' poll\(\[\{fd=[0-9]+, events=POLLIN[^]]*\], 1, 0\)' "$work/play.calls")
    if ((waits > 50 && writes <= waits && looks == 0)); then
        pass "a replay in the window: its title goes with its pictures, and no look at the devices without a pad"
    else
        fail "a replay in the window: $writes writes in $waits waits, $looks looks at the devices"
    fi
fi

if message=$(env -u DISPLAY -u WAYLAND_DISPLAY "$binary" --window 2>&1 </dev/null); then
    fail "--window without a display did not fail"
else
    status=$?
    if [ "$status" = 2 ] && [ "$(wc -l <<<"$message")" = 1 ] && grep -q DISPLAY <<<"$message"; then
        pass "--window without a display: one line naming DISPLAY, status 2"
    else
        fail "--window without a display: status $status, '$message'"
    fi
fi
# The display goes away in the middle of a game (the session ended): the game ends as on a
# hang-up, its demo finished.
start_private_xvfb 1280x1024 "${WINDOW_CHECKS_DISPLAY:+$((WINDOW_CHECKS_DISPLAY + 1))}"
start_recording "$xvfb_display" lost
lost_display=$xvfb_display
kill "$xvfb_pid"
if ended_as_hang_up lost; then
    pass "a display that goes away ends the game as a hang-up, its demo cut and replayable"
else
    fail "a display that went away: status $(cat "$work/lost.status" 2>/dev/null), '$(cat "$work/lost.err")'"
fi

# The display that went away, once its server has quite gone: it answers no one. (A
# number picked beside ours could be another server's.)
wait "$xvfb_pid" 2>/dev/null
echo "an earlier game" >"$work/kept.demo"
message=$(DISPLAY="$lost_display" "$binary" --record "$work/kept.demo" 2>&1 </dev/null)
status=$?
if [ "$status" = 2 ] && [ "$(wc -l <<<"$message")" = 1 ] && grep -q "cannot open a window" <<<"$message" &&
    [ "$(cat "$work/kept.demo")" = "an earlier game" ]; then
    pass "a display that does not answer: one line, status 2, the demo file left as it was"
else
    fail "a display that does not answer: status $status, '$message'"
fi
closing_count
