#!/usr/bin/env bash
# Terminal checks: plays the real program in tmux, on private tmux servers, and checks
# what the player sees and how the terminal is left on every way out: Ctrl-C, SIGTERM,
# SIGHUP, Ctrl-Z and fg, a terminal too small, the pace with and without sound, a
# recording cut short, a terminal whose terminfo carries padding, a settings file.
# Needs tmux (exits 77, skipped, without it); no X, no sound server. Prints one line per
# check and a closing count; exits non-zero when any check fails.
#
# Usage: tests/terminal_checks/run.sh path/to/nova-gate [check ...]   (default: all)
#        tests/terminal_checks/run.sh path/to/nova-gate -check ...    (all but these)
set -uo pipefail
source "$(dirname "$0")/../check_helpers.sh"  # within, require_tools, the work folder, tmux, pass, fail

if (($# < 1)) || [ ! -x "$1" ]; then
    echo "usage: $0 path/to/nova-gate [check ...]" >&2
    exit 2
fi
require_tools tmux tmux
binary=$(realpath "$1")
fixtures=$(cd "$(dirname "$0")/fixtures" && pwd)
make_work_folder  # each check has a tmux server of its own in it (see the end)
export LC_ALL=C.UTF-8  # screen lines are cut by characters, not bytes
term=tmux-256color
infocmp "$term" >/dev/null 2>&1 || term=screen
readonly ship="▄░▄"

# A window of its own with a plain shell that knows nothing of this environment but PATH,
# and prints the exit status of every command before its prompt.
open_window() {  # name columns rows
    "${tmux[@]}" new-session -d -s "$1" -x "$2" -y "$3" \
        env -i PATH="$PATH" HOME="$work" HISTFILE=/dev/null TERM="$term" LANG=C.UTF-8 PS1='$ ' \
        PROMPT_COMMAND='echo "exit status $?"' bash --norc --noprofile
}

# Runs a command (the game, maybe behind `env VAR=value`) in the window. A plain script
# between the window's shell and the game notes the game's process id (for signals), how
# long it ran, `stty -a` of the terminal right after it (before an interactive shell can
# put the terminal modes back itself) and, last, its exit status.
start_game() {  # name command...
    local name=$1 script="$work/$1.run"
    shift
    rm -f "$work/$name".*
    {
        echo 'trap : INT  # the game gets Ctrl-C; this script goes on when it has ended'
        echo 'started=$(date +%s%N)'
        printf 'sh -c %q %q %s\n' 'echo $$ > "$0"; exec "$@"' "$work/$name.pid" "${*@Q}"
        echo 'status=$?'
        printf 'echo $((($(date +%%s%%N) - started) / 1000000)) > %q\n' "$work/$name.ms"
        printf 'stty -a > %q\n' "$work/$name.stty"
        printf 'echo $status > %q\n' "$work/$name.status"
        echo 'exit $status'
    } >"$script"
    "${tmux[@]}" send-keys -t "$name" -l "bash $(printf %q "$script")"
    "${tmux[@]}" send-keys -t "$name" Enter
}

# Checks that look for the status panel choose speed 1: at 9 the game can be over between
# two looks at the screen on a busy machine.
screen_of() { "${tmux[@]}" capture-pane -p -t "$1"; }
# A screen as text without trailing blanks and blank last lines.
trimmed() { sed 's/ *$//' | awk '{ line[NR] = $0 } END { n = NR; while (n > 0 && line[n] == "") n--; for (i = 1; i <= n; i++) print line[i] }'; }

shows() { screen_of "$1" | grep -qF -- "$2"; }
has_file() { [ -s "$1" ]; }
ship_at() {  # name row column
    local line
    line=$(screen_of "$1" | sed -n "$2p")
    [ "${line:$(($3 - 1)):3}" = "$ship" ]
}

signal_game() {  # name signal
    within 5 has_file "$work/$1.pid" && kill "-$2" "$(<"$work/$1.pid")"
}

# How the terminal was left when the game ended: the expected exit status printed by the
# shell, echo and line mode on, the cursor shown, the normal screen back.
check_way_out() {  # label name expected-status
    local label=$1 name=$2 expected=$3 problems=() status flags
    if ! within 15 has_file "$work/$name.status"; then
        fail "$label" "the game did not end"
        return
    fi
    status=$(<"$work/$name.status")
    [ "$status" = "$expected" ] || problems+=("exit status $status")
    within 2 shows "$name" "exit status $status" || problems+=("the shell printed no exit status")
    tr ' ;' '\n\n' <"$work/$name.stty" | grep -qx echo || problems+=("echo is off")
    tr ' ;' '\n\n' <"$work/$name.stty" | grep -qx icanon || problems+=("line mode is off")
    flags=$("${tmux[@]}" display -p -t "$name" '#{cursor_flag} #{alternate_on}')
    [ "${flags% *}" = 1 ] || problems+=("the cursor is hidden")
    [ "${flags#* }" = 0 ] || problems+=("the alternate screen is still on")
    if ((${#problems[@]})); then
        fail "$label" "$(IFS=,; echo "${problems[*]}")"
    else
        pass "$label: exit status $expected, echo and line mode on, cursor shown, normal screen"
    fi
}

check_play() {
    open_window play 80 25
    "${tmux[@]}" pipe-pane -t play -o "cat >> $(printf %q "$work/output-of-play")"
    start_game play "$binary"
    if within 10 shows play "SETUP : ENTER SPEED (1-9)"; then
        pass "the title screen shows in an 80 x 25 terminal"
    else
        fail "the title screen shows in an 80 x 25 terminal" "no speed question"
        return
    fi
    # "4" and "8" typed during the banners wait for the first two polls of the meteor field,
    # long before a meteor can come down to the ship's rows.
    "${tmux[@]}" send-keys -t play 1 4 8
    # The banners stand for 0.2 s only, so they are looked for in all the game wrote; the
    # blinking "GET READY !" may fall into the dark half of its blink throughout.
    if ! within 5 shows play "SPACE LIFE:"; then
        fail "speed key 1 brings the stage banner, then the status panel" "no panel"
    elif ! grep -qF "STAGE  1" "$work/output-of-play"; then
        fail "speed key 1 brings the stage banner, then the status panel" "no \"STAGE  1\" banner"
    else
        pass "speed key 1 brings the stage banner, then the status panel"
    fi
    if within 3 ship_at play 17 22 && ! ship_at play 18 23; then
        pass "keys 4 and 8 move the ship from row 18, column 23 to row 17, column 22"
    else
        fail "keys 4 and 8 move the ship" "$(screen_of play | sed -n 17,18p | tr '\n' '|')"
    fi
    "${tmux[@]}" send-keys -t play C-c
    check_way_out "Ctrl-C during a pause (meteor field)" play 130
}

check_interrupts() {
    open_window title 80 25
    start_game title "$binary"
    within 10 shows title "SETUP : ENTER SPEED" && "${tmux[@]}" send-keys -t title C-c
    check_way_out "Ctrl-C during a key wait (title screen)" title 130

    open_window term 80 25
    start_game term "$binary"
    within 10 shows term "SETUP : ENTER SPEED" && "${tmux[@]}" send-keys -t term 1 &&
        within 5 shows term "SPACE LIFE:" && signal_game term TERM
    check_way_out "SIGTERM during the meteor field" term 143

    open_window hangup 80 25
    start_game hangup "$binary"
    within 10 shows hangup "SETUP : ENTER SPEED" && signal_game hangup HUP
    check_way_out "SIGHUP during a key wait (title screen)" hangup 129
}

# Ctrl-Z gives the terminal back while the game is stopped; `fg` brings the game back
# where it was, and it goes on reading keys. Here the game is alone in its job, as when it
# is started from the prompt, so the shell takes the terminal only once the game has
# stopped itself.
check_suspend() {
    local name=suspend flags
    open_window "$name" 80 25
    rm -f "$work/$name".*
    "${tmux[@]}" send-keys -t "$name" -l "$(printf 'sh -c %q %q %q' 'echo $$ > "$0"; exec "$1"' "$work/$name.pid" "$binary")"
    "${tmux[@]}" send-keys -t "$name" Enter
    within 10 shows "$name" "SETUP : ENTER SPEED" && "${tmux[@]}" send-keys -t "$name" C-z
    if ! within 5 shows "$name" "Stopped"; then
        fail "Ctrl-Z at the title screen" "the game did not stop"
        return
    fi
    flags=$("${tmux[@]}" display -p -t "$name" '#{cursor_flag} #{alternate_on}')
    if [ "$flags" = "1 0" ]; then
        pass "Ctrl-Z stops the game with the cursor shown and the normal screen back"
    else
        fail "Ctrl-Z stops the game with the cursor shown and the normal screen back" "cursor and alternate screen: $flags"
    fi
    "${tmux[@]}" send-keys -t "$name" fg Enter
    if within 5 shows "$name" "SETUP : ENTER SPEED (1-9)" && "${tmux[@]}" send-keys -t "$name" 1 &&
        within 5 shows "$name" "SPACE LIFE:"; then
        pass "fg brings the title screen back and the game takes its speed key"
    else
        fail "fg brings the title screen back and the game takes its speed key" "$(screen_of "$name" | tail -3 | tr '\n' '|')"
    fi
    "${tmux[@]}" send-keys -t "$name" C-c
    within 5 shows "$name" "exit status 130" &&
        "${tmux[@]}" send-keys -t "$name" "echo \$? > $(printf %q "$work/$name.status.now"); stty -a > $(printf %q "$work/$name.stty"); mv $(printf '%q %q' "$work/$name.status.now" "$work/$name.status")" Enter
    check_way_out "Ctrl-C after a suspension" "$name" 130
}

check_small_terminal() {
    open_window small 70 20
    start_game small "$binary"
    if within 10 shows small "needs a terminal of at least 80 x 24"; then
        pass "a 70 x 20 terminal shows the too-small notice"
    else
        fail "a 70 x 20 terminal shows the too-small notice" "$(screen_of small | head -3 | tr '\n' '|')"
    fi
    "${tmux[@]}" resize-window -t small -x 80 -y 25
    if within 10 shows small "SETUP : ENTER SPEED (1-9)" && "${tmux[@]}" send-keys -t small 1 && within 5 shows small "SPACE LIFE:"; then
        pass "resized to 80 x 25, the game goes on from the title screen"
    else
        fail "resized to 80 x 25, the game goes on" "$(screen_of small | head -3 | tr '\n' '|')"
    fi
    "${tmux[@]}" send-keys -t small C-c
    check_way_out "Ctrl-C after the resize" small 130
}

# The length of a run by its own timeline: the time of its cast's last event, in ms.
cast_ms() {  # demo options...
    local demo=$1 cast seconds
    shift
    cast=$(mktemp "$work/length-XXXXXX.cast")
    "$binary" --replay "$demo" "$@" --export-cast "$cast" || return
    seconds=$(tail -n 1 "$cast" | sed 's/^\[\([0-9.]*\),.*/\1/')
    rm -f "$cast"
    awk -v seconds="$seconds" 'BEGIN { printf "%d\n", seconds * 1000 + 0.5 }'
}

# The same demo watched three ways at once: muted, with an audio driver that does not
# exist, and as the machine has it. The game must keep its own pace (tunes and full tone
# queues make it wait for the sound): each run lasts what the demo's cast says, within
# two display frames, plus the time the program takes to start and end, which a demo
# that ends at its first poll, watched the same way just before, measures, plus 2 % for a
# busy machine, which wakes the game late after each of its many waits for the sound (a
# 4x oversubscribed one took 1.7 %). Shown without the pictures held for a frame, whose
# timing is not this check's matter.
check_silent_pace() {
    local demo="$fixtures/sound_pace_short.demo" empty="$work/empty.demo" frame=33 cast name took
    local -A startup
    watch_three_ways() {  # demo
        start_game muted "$binary" --replay "$1" --no-hold --mute
        start_game nodriver env SDL_AUDIODRIVER=nonexistent "$binary" --replay "$1" --no-hold
        start_game default "$binary" --replay "$1" --no-hold
        for name in muted nodriver default; do
            if ! within $((cast / 1000 + 30)) has_file "$work/$name.status" || [ "$(<"$work/$name.status")" != 0 ]; then
                fail "$(basename "$1") watched in window '$name'" "did not end with exit status 0"
                return 1
            fi
        done
    }
    if ! cast=$(cast_ms "$demo" --no-hold); then
        fail "the paced demo's cast" "the export failed"
        return
    fi
    for name in muted nodriver default; do open_window "$name" 80 25; done
    echo "# no key: the run ends at its first poll" >"$empty"
    watch_three_ways "$empty" || return
    for name in muted nodriver default; do startup[$name]=$(<"$work/$name.ms"); done
    watch_three_ways "$demo" || return
    for name in muted nodriver default; do
        took=$(<"$work/$name.ms")
        if ((took >= cast - frame && took <= cast + startup[$name] + 2 * frame + cast / 50)); then
            pass "audio '$name' keeps the game's pace ($took ms: its cast's $cast ms, start and end ${startup[$name]} ms)"
        else
            fail "audio '$name' keeps the game's pace" "$took ms against its cast's $cast ms and ${startup[$name]} ms to start and end"
        fi
    done
}

# A game recorded from keys typed into the terminal, cut short by Ctrl-C on the game-over
# screen, replays headless the same way twice and ends on the screen the player saw.
check_recording() {
    local demo="$work/recorded.demo" label="a recording cut short by Ctrl-C"
    open_window record 80 25
    start_game record "$binary" --record "$demo"
    within 10 shows record "SETUP : ENTER SPEED" && "${tmux[@]}" send-keys -t record 9
    if ! within 90 shows record "CONTINUE (Y/N)"; then
        fail "$label" "the game-over screen never came"
        return
    fi
    sleep 0.3  # the screen stands still at the question; let the last of it arrive
    screen_of record | trimmed >"$work/seen.txt"
    "${tmux[@]}" send-keys -t record C-c
    check_way_out "Ctrl-C while recording (game-over screen)" record 130
    if ! has_file "$demo" || ! "$binary" --replay "$demo" --headless --trace >"$work/first.txt" 2>&1; then
        fail "$label" "no demo written, or it does not replay: $(head -c 200 "$work/first.txt" 2>/dev/null)"
        return
    fi
    pass "$label is written and replays headless"
    "$binary" --replay "$demo" --headless --trace >"$work/second.txt" 2>&1
    if cmp -s "$work/first.txt" "$work/second.txt" && grep -q '^end keys ' "$work/first.txt"; then
        pass "the recording replays twice with the same trace ($(grep -c '^pause' "$work/first.txt") pauses)"
    else
        fail "the recording replays twice with the same trace" "the traces differ or the end is not 'keys'"
    fi
    sed -n '/^screen$/,/^attributes$/p' "$work/first.txt" | sed '1d;$d' | trimmed >"$work/replayed.txt"
    if cmp -s "$work/seen.txt" "$work/replayed.txt"; then
        pass "the replay ends on the screen the terminal showed"
    else
        fail "the replay ends on the screen the terminal showed" "$(diff "$work/seen.txt" "$work/replayed.txt" | head -5 | tr '\n' '|')"
    fi
}

# Signals beyond Ctrl-C, SIGTERM and SIGHUP that end a process by default: each gives the
# terminal back first, then the process ends as the signal would have ended it.
check_other_signals() {
    local signal number
    for signal in QUIT USR1 ALRM; do
        number=$(kill -l "$signal")
        open_window "sig$signal" 80 25
        start_game "sig$signal" "$binary"
        within 10 shows "sig$signal" "SETUP : ENTER SPEED" && signal_game "sig$signal" "$signal"
        check_way_out "SIG$signal at the title screen" "sig$signal" $((128 + number))
    done
}

# What is refused is refused before the terminal is touched: the shell's screen stays.
check_refused_at_start() {
    local name=refused fifo="$work/fifo"
    mkfifo "$fifo"
    open_window "$name" 80 25
    "${tmux[@]}" send-keys -t "$name" "echo shell-output-stays" Enter
    start_game "$name" env TERM=dumb "$binary"
    if within 5 has_file "$work/$name.status" && [ "$(<"$work/$name.status")" = 2 ] && within 2 shows "$name" "'dumb' cannot place the cursor"; then
        pass "TERM=dumb is refused with a message naming the terminal, exit status 2"
    else
        fail "TERM=dumb is refused" "$(screen_of "$name" | grep -v '^$' | tail -2 | tr '\n' '|')"
    fi
    for target in /dev/null "$fifo"; do
        start_game "$name" "$binary" --record "$target"
        if within 5 has_file "$work/$name.status" && [ "$(<"$work/$name.status")" = 2 ] &&
            within 2 shows "$name" "cannot record to '$target'" && shows "$name" "shell-output-stays"; then
            pass "--record $target is refused before the terminal is touched"
        else
            fail "--record $target is refused before the terminal is touched" "$(screen_of "$name" | grep -v '^$' | tail -2 | tr '\n' '|')"
        fi
    done
}

# The game alone in its job, as when started from the prompt, so Ctrl-Z stops it.
start_alone() {  # name arguments...
    local name=$1
    shift
    rm -f "$work/$name".*
    "${tmux[@]}" send-keys -t "$name" -l "$(printf 'sh -c %q %q %q' 'echo $$ > "$0"; exec "$@"' "$work/$name.pid" "$binary") $*"
    "${tmux[@]}" send-keys -t "$name" Enter
}
stopped() { within 5 shows "$1" "Stopped"; }
hides() { ! shows "$1" "$2"; }
unchanged_for() {  # name seconds: the screen does not move meanwhile
    local before
    before=$(screen_of "$1")
    sleep "$2"
    [ "$before" = "$(screen_of "$1")" ]
}
# A watched demo stands still: its position (poll and time, on the row below the screen)
# does not move. The screen itself may: blinking cells go on blinking, as on a PC.
position_unchanged_for() {  # name seconds
    local before
    before=$(screen_of "$1" | tail -1)
    sleep "$2"
    [ "$before" = "$(screen_of "$1" | tail -1)" ]
}

# Ctrl-Z and a resize in either order: after fg the game measures the terminal afresh.
check_suspend_and_resize() {
    local label
    label="too small, Ctrl-Z, fg at the same size: the notice is back"
    open_window sr1 70 20
    start_alone sr1
    if within 10 shows sr1 "needs a terminal of at least 80 x 24" && "${tmux[@]}" send-keys -t sr1 C-z && stopped sr1 &&
        "${tmux[@]}" send-keys -t sr1 fg Enter && within 5 shows sr1 "needs a terminal of at least 80 x 24"; then
        pass "$label"
    else
        fail "$label" "$(screen_of sr1 | grep -v '^$' | tail -2 | tr '\n' '|')"
    fi
    "${tmux[@]}" resize-window -t sr1 -x 80 -y 25
    if within 5 shows sr1 "SETUP : ENTER SPEED" && "${tmux[@]}" send-keys -t sr1 1 && within 5 shows sr1 "SPACE LIFE:"; then
        pass "then grown to 80 x 25, the game shows and takes keys"
    else
        fail "then grown to 80 x 25, the game shows and takes keys" "$(screen_of sr1 | head -2 | tr '\n' '|')"
    fi
    "${tmux[@]}" send-keys -t sr1 C-c

    label="Ctrl-Z at 80 x 25, shrunk to 70 x 20, fg: the notice shows and the game waits"
    open_window sr2 80 25
    start_alone sr2
    if within 10 shows sr2 "SETUP : ENTER SPEED" && "${tmux[@]}" send-keys -t sr2 C-z && stopped sr2 &&
        "${tmux[@]}" resize-window -t sr2 -x 70 -y 20 && "${tmux[@]}" send-keys -t sr2 fg Enter &&
        within 5 shows sr2 "needs a terminal of at least 80 x 24" && ! shows sr2 "SETUP"; then
        pass "$label"
    else
        fail "$label" "$(screen_of sr2 | grep -v '^$' | tail -2 | tr '\n' '|')"
    fi
    "${tmux[@]}" send-keys -t sr2 C-c

    label="Ctrl-Z at 60 x 20, grown to 80 x 25, fg: the game shows and takes keys"
    open_window sr3 60 20
    start_alone sr3
    if within 10 shows sr3 "needs a terminal" && "${tmux[@]}" send-keys -t sr3 C-z && stopped sr3 &&
        "${tmux[@]}" resize-window -t sr3 -x 80 -y 25 && "${tmux[@]}" send-keys -t sr3 fg Enter &&
        within 5 shows sr3 "SETUP : ENTER SPEED" && "${tmux[@]}" send-keys -t sr3 1 && within 5 shows sr3 "SPACE LIFE:"; then
        pass "$label"
    else
        fail "$label" "$(screen_of sr3 | grep -v '^$' | tail -2 | tr '\n' '|')"
    fi
    "${tmux[@]}" send-keys -t sr3 C-c

    label="bg after Ctrl-Z: nothing is drawn over the shell; fg brings the game back"
    open_window sr4 80 25
    start_alone sr4
    if within 10 shows sr4 "SETUP : ENTER SPEED" && "${tmux[@]}" send-keys -t sr4 C-z && stopped sr4 &&
        "${tmux[@]}" send-keys -t sr4 bg Enter && sleep 1 && ! shows sr4 "SETUP" &&
        [ "$("${tmux[@]}" display -p -t sr4 '#{alternate_on}')" = 0 ] &&
        "${tmux[@]}" send-keys -t sr4 fg Enter && within 5 shows sr4 "SETUP : ENTER SPEED"; then
        pass "$label"
    else
        fail "$label" "$(screen_of sr4 | grep -v '^$' | tail -2 | tr '\n' '|')"
    fi
    "${tmux[@]}" send-keys -t sr4 C-c
}

# Ctrl-P stops the game where it is, says so below the screen, and goes on when pressed
# again; the pause leaves no trace in the recording, which replays to the screen on show
# when the game is ended while paused.
# A screen with the place of the pause menu (rows 4-21, columns 11-70) blanked.
without_menu() {
    python3 -c 'import sys
for number, line in enumerate(sys.stdin.read().splitlines(), 1):
    if 4 <= number <= 21:
        line = line.ljust(80)
        line = line[:10] + " " * 60 + line[70:]
    print(line)'
}

check_pause_key() {
    local name=paused demo="$work/paused.demo"
    open_window "$name" 80 26
    start_game "$name" "$binary" --record "$demo" --mute
    within 10 shows "$name" "SETUP : ENTER SPEED" && "${tmux[@]}" send-keys -t "$name" 1
    if within 5 shows "$name" "SPACE LIFE:" && "${tmux[@]}" send-keys -t "$name" C-p && within 2 shows "$name" "PAUSED" &&
        unchanged_for "$name" 1; then
        pass "Ctrl-P holds the meteor field still and says PAUSED below the screen"
    else
        fail "Ctrl-P holds the meteor field still" "$(screen_of "$name" | tail -2 | tr '\n' '|')"
    fi
    "${tmux[@]}" send-keys -t "$name" C-p
    if within 2 hides "$name" "PAUSED" && ! unchanged_for "$name" 1; then
        pass "Ctrl-P again lets the game go on"
    else
        fail "Ctrl-P again lets the game go on" "$(screen_of "$name" | tail -2 | tr '\n' '|')"
    fi
    # Paused again and ended there: the recording replays to the screen on show around the
    # pause menu. Blinking text ("STAGE :  1") is there in one half of the blink only, so the
    # screen is taken in both halves.
    "${tmux[@]}" send-keys -t "$name" C-p
    within 2 shows "$name" "PAUSED" && sleep 0.3
    screen_of "$name" | head -n 25 | without_menu | trimmed >"$work/paused-seen.txt"
    sleep 0.3
    screen_of "$name" | head -n 25 | without_menu | trimmed >"$work/paused-seen-later.txt"
    "${tmux[@]}" send-keys -t "$name" C-c
    check_way_out "Ctrl-C during a pause" "$name" 130
    "$binary" --replay "$demo" --headless 2>&1 | sed -n '/^screen$/,/^attributes$/p' | sed '1d;$d' | without_menu |
        trimmed >"$work/paused-replayed.txt"
    if cmp -s "$work/paused-seen.txt" "$work/paused-replayed.txt" ||
        cmp -s "$work/paused-seen-later.txt" "$work/paused-replayed.txt"; then
        pass "the recording of a paused game replays to the screen on show"
    else
        fail "the recording of a paused game replays to the screen on show" \
            "$(diff "$work/paused-seen.txt" "$work/paused-replayed.txt" | head -5 | tr '\n' '|')"
    fi
}

# A demo watched with the viewer's controls: the position below the screen, a faster
# speed, a pause that holds, one step, a skip to the next wait, and the demo's last screen.
check_replay_controls() {
    local name=controls demo="$fixtures/../../../demos/game_over_meteor.demo" poll
    open_window "$name" 80 26
    start_game "$name" "$binary" --replay "$demo" --mute
    if within 10 shows "$name" "REPLAY 1x  poll" && "${tmux[@]}" send-keys -t "$name" + && within 2 shows "$name" "REPLAY 2x"; then
        pass "a watched demo shows its position below the screen, and + doubles the speed"
    else
        fail "a watched demo shows its position, and + doubles the speed" "$(screen_of "$name" | tail -1)"
    fi
    "${tmux[@]}" send-keys -t "$name" Space
    if within 2 shows "$name" "PAUSED 2x" && position_unchanged_for "$name" 1; then
        pass "space holds the watched game still"
    else
        fail "space holds the watched game still" "$(screen_of "$name" | tail -1)"
    fi
    poll=$(screen_of "$name" | tail -1 | sed -n 's/.*poll \([0-9]*\)\/.*/\1/p')
    "${tmux[@]}" send-keys -t "$name" .
    if within 2 shows "$name" "PAUSED 2x  poll $((poll + 1))/"; then
        pass "a dot steps one poll while paused"
    else
        fail "a dot steps one poll while paused" "from poll $poll: $(screen_of "$name" | tail -1)"
    fi
    "${tmux[@]}" send-keys -t "$name" n
    if ! within 60 has_file "$work/$name.status"; then
        fail "the watched demo runs to its end" "it did not end"
        return
    fi
    if [ "$(<"$work/$name.status")" = 0 ] && shows "$name" "CONTINUE (Y/N)"; then
        pass "after a skip the watched demo runs to its last screen and ends with status 0"
    else
        fail "after a skip the watched demo ends with status 0" "status $(<"$work/$name.status")"
    fi
}

# The screen of a demo as the game makes poll N: the demo cut before that poll, replayed.
screen_at_poll() {  # demo poll
    python3 - "$1" "$2" >"$work/cut.demo" <<'CUT'
import sys
text, wanted = open(sys.argv[1]).read(), int(sys.argv[2]) - 1
kept, polls = [], 0
for token in " ".join(line for line in text.splitlines() if not line.startswith("#")).split():
    if token.startswith(("@", "WAIT:")):
        kept.append(token)
        continue
    if token.startswith("CUT:") or polls == wanted:
        break
    count = int(token[1:] or 1) if token.startswith(".") else 1
    take = min(count, wanted - polls)
    kept.append(token if take == count else "." + str(take))
    polls += take
print(" ".join(kept))
CUT
    "$binary" --replay "$work/cut.demo" --headless 2>&1 | sed -n '/^screen$/,/^attributes$/p' | sed '1d;$d' | trimmed
}

# Jumps in a watched demo: ] forward and [ back by ten seconds, held as the watcher held
# it, each on the screen the game has at the poll it names.
check_replay_jumps() {
    local name=jumps demo="$fixtures/../../../demos/meteor_minute.demo" poll key landed=0
    open_window "$name" 80 26
    start_game "$name" "$binary" --replay "$demo" --mute
    within 10 shows "$name" "REPLAY 1x  poll" && sleep 2 && "${tmux[@]}" send-keys -t "$name" Space
    within 2 shows "$name" "PAUSED 1x"
    for key in ']' '['; do
        poll=$(screen_of "$name" | tail -1 | sed -n 's/.*poll \([0-9]*\)\/.*/\1/p')
        "${tmux[@]}" send-keys -t "$name" "$key"
        within 3 eval '! shows "$name" "PAUSED 1x  poll $poll/"' && sleep 0.3
        local now
        now=$(screen_of "$name" | tail -1 | sed -n 's/^PAUSED 1x  poll \([0-9]*\)\/.*/\1/p')
        screen_at_poll "$demo" "${now:-0}" >"$work/jump-expected.txt"
        screen_of "$name" | head -n 25 | trimmed >"$work/jump-seen.txt"
        sleep 0.3
        screen_of "$name" | head -n 25 | trimmed >"$work/jump-seen-later.txt"
        if [ -n "$now" ] && { { [ "$key" = ']' ] && ((now > poll)); } || { [ "$key" = '[' ] && ((now < poll)); }; } &&
            { cmp -s "$work/jump-seen.txt" "$work/jump-expected.txt" || cmp -s "$work/jump-seen-later.txt" "$work/jump-expected.txt"; }; then
            landed=$((landed + 1))
        else
            fail "$key in a held demo lands on its poll's screen" "from poll $poll to ${now:-?}: $(diff "$work/jump-seen.txt" "$work/jump-expected.txt" | head -4 | tr '\n' '|')"
        fi
    done
    ((landed == 2)) && pass "] and [ in a held demo land, held, on the screen the game has at each poll"
    "${tmux[@]}" send-keys -t "$name" q
    check_way_out "q after the jumps" "$name" 0
}

# The crash picture is drawn and wiped with no time between: it reaches the terminal only
# because it is held for a display frame (light magenta on blue, as a 256-colour terminal
# gets it), and not at all with --no-hold.
check_instant_hold() {
    local demo="$fixtures/../../../demos/game_over_meteor.demo" name crash=$'\e[0;38;5;207;48;5;19m'
    for name in held unheld; do
        open_window "$name" 80 25
        "${tmux[@]}" pipe-pane -t "$name" -o "cat >> $(printf %q "$work/output-of-$name")"
    done
    start_game held "$binary" --replay "$demo" --mute
    start_game unheld "$binary" --replay "$demo" --mute --no-hold
    for name in held unheld; do
        if ! within 60 has_file "$work/$name.status"; then
            fail "the crash in window '$name'" "the replay did not end"
            return
        fi
    done
    if grep -qF "$crash" "$work/output-of-held" && ! grep -qF "$crash" "$work/output-of-unheld"; then
        pass "a crash shows its picture for a frame (and with --no-hold not at all)"
    else
        fail "a crash shows its picture for a frame" "held: $(grep -cF "$crash" "$work/output-of-held"), unheld: $(grep -cF "$crash" "$work/output-of-unheld")"
    fi
}

# vt100's terminfo strings carry padding ("$<5>" after its cursor address): a delay for
# tputs on a slow line, and text on the screen when written as it stands.
check_padded_terminal() {
    local name=vt100 label="TERM=vt100: the game plays and leaves with no terminfo padding shown"
    open_window "$name" 80 25
    "${tmux[@]}" pipe-pane -t "$name" -o "cat >> $(printf %q "$work/output-of-$name")"
    start_game "$name" env TERM=vt100 "$binary" --mute
    if ! within 10 shows "$name" "SETUP : ENTER SPEED (1-9)" || ! "${tmux[@]}" send-keys -t "$name" 1 ||
        ! within 5 shows "$name" "SPACE LIFE:"; then
        fail "$label" "the game did not reach the meteor field: $(screen_of "$name" | grep -v '^$' | head -2 | tr '\n' '|')"
        return
    fi
    "${tmux[@]}" send-keys -t "$name" C-c
    check_way_out "Ctrl-C in a vt100 terminal" "$name" 130
    if grep -qF '$<' "$work/output-of-$name"; then
        fail "$label" "$(grep -oaF '$<' "$work/output-of-$name" | wc -l) padding marks written"
    else
        pass "$label"
    fi
}

# 80 x 24 is enough: the game never draws on its screen's 25th row, so it plays on rows 1-24
# as it does at 80 x 25, with the pause in the terminal's title; 80 x 23 gets the notice.
check_twenty_four_rows() {
    local name=rows24 title
    open_window "$name" 80 24
    start_game "$name" "$binary" --mute
    if within 10 shows "$name" "SETUP : ENTER SPEED (1-9)"; then
        pass "the title screen shows in an 80 x 24 terminal"
    else
        fail "the title screen shows in an 80 x 24 terminal" "$(screen_of "$name" | grep -v '^$' | head -2 | tr '\n' '|')"
        return
    fi
    "${tmux[@]}" send-keys -t "$name" 1 4 8
    if within 5 shows "$name" "SPACE LIFE:" && within 3 ship_at "$name" 17 22 && ! ship_at "$name" 18 23; then
        pass "at 80 x 24 keys 4 and 8 move the ship from row 18, column 23 to row 17, column 22"
    else
        fail "at 80 x 24 the ship moves" "$(screen_of "$name" | sed -n 17,18p | tr '\n' '|')"
    fi
    "${tmux[@]}" send-keys -t "$name" C-p
    title_has_pause() { title=$("${tmux[@]}" display -p -t "$name" '#{pane_title}'); [[ $title == *PAUSED* ]]; }
    if within 2 title_has_pause && ! shows "$name" "the pause key goes on"; then
        pass "at 80 x 24 Ctrl-P says PAUSED in the terminal's title"
    else
        fail "at 80 x 24 Ctrl-P says PAUSED in the terminal's title" "title '$title'"
    fi
    "${tmux[@]}" send-keys -t "$name" C-c
    check_way_out "Ctrl-C at 80 x 24" "$name" 130

    open_window rows23 80 23
    start_game rows23 "$binary" --mute
    if within 10 shows rows23 "needs a terminal of at least 80 x 24 characters; this one is 80 x 23"; then
        pass "an 80 x 23 terminal shows the too-small notice"
    else
        fail "an 80 x 23 terminal shows the too-small notice" "$(screen_of rows23 | grep -v '^$' | head -3 | tr '\n' '|')"
    fi
    "${tmux[@]}" send-keys -t rows23 C-c
    check_way_out "Ctrl-C at the notice of an 80 x 23 terminal" rows23 130
}

# Without an audio device the game plays silently and, once it has given the terminal
# back, says so with SDL's reason; muted, it says nothing.
check_no_sound_told() {
    local empty="$work/empty.demo" line="nova-gate: the game played silently: no audio device could be opened (SDL: "
    echo "# no key: the run ends at its first poll" >"$empty"
    open_window unheard 80 25
    open_window muted 80 25
    start_game unheard env SDL_AUDIODRIVER=nonexistent "$binary" --replay "$empty"
    start_game muted env SDL_AUDIODRIVER=nonexistent "$binary" --replay "$empty" --mute
    check_way_out "a game without an audio device" unheard 0
    if [ "$(screen_of unheard | grep -cF -- "$line")" = 1 ]; then
        pass "without an audio device the game says once, after it, that it played silently"
    else
        fail "without an audio device the game says it played silently" "$(screen_of unheard | grep -v '^$' | tail -3 | tr '\n' '|')"
    fi
    check_way_out "a muted game without an audio device" muted 0
    if shows muted "played silently"; then
        fail "a muted game says nothing of its silence" "$(screen_of muted | grep -v '^$' | tail -3 | tr '\n' '|')"
    else
        pass "a muted game says nothing of its silence"
    fi
}

# A short game (speed 9, no key: over in well under a second) answered N at its end.
play_short_game() {  # name arguments...
    local name=$1
    shift
    open_window "$name" 80 25
    start_game "$name" "$@"
    if within 30 shows "$name" "CONTINUE (Y/N)"; then
        "${tmux[@]}" send-keys -t "$name" N
    fi
    check_way_out "a short game answered N ($name)" "$name" 0
}

# Every game played is kept in the runs folder: two games leave two runs (the second also
# recorded to a file of the player's, whose copy is kept), --runs lists both, and the last
# replays headless as the second game's recording does. A folder that cannot be made
# leaves the game alone and says the run was not kept.
check_runs_kept() {
    local home="$work/kept-home" label="two games played are kept as two runs"  # the other checks' games are not here
    local runs="$home/.local/share/nova-gate/runs"
    play_short_game kept1 env HOME="$home" "$binary" --speed 9 --mute
    play_short_game kept2 env HOME="$home" "$binary" --speed 9 --mute --record "$work/second.demo"
    local kept
    kept=$(find "$runs" -name '*.demo' 2>/dev/null | wc -l)
    if [ "$kept" = 2 ]; then pass "$label"; else fail "$label" "$kept runs in $runs"; fi
    env -u XDG_DATA_HOME HOME="$home" "$binary" --runs >"$work/runs.txt" 2>&1
    if [ "$(grep -cE '^ +[12]  [0-9-]+ [0-9:]+ +0:[0-9]{2}  stage 1, [a-z ]+: lost$' "$work/runs.txt")" = 2 ]; then
        pass "--runs lists both, newest first, each lost in stage 1 (where the clock's seed let a still ship get)"
    else
        fail "--runs lists both" "$(tr '\n' '|' <"$work/runs.txt")"
    fi
    env -u XDG_DATA_HOME HOME="$home" "$binary" --replay last --headless --trace >"$work/last.txt" 2>&1
    "$binary" --replay "$work/second.demo" --headless --trace >"$work/second.txt" 2>&1
    if grep -q '^end ' "$work/last.txt" && cmp -s "$work/last.txt" "$work/second.txt"; then
        pass "--replay last --headless replays the second game"
    else
        fail "--replay last --headless replays the second game" "$(head -c 200 "$work/last.txt")"
    fi
    env -u XDG_DATA_HOME HOME="$home" "$binary" --replay 3 --headless >"$work/third.txt" 2>&1
    if [ $? = 2 ] && [ "$(wc -l <"$work/third.txt")" = 1 ] && grep -q '^nova-gate: there is no run 3' "$work/third.txt"; then
        pass "--replay 3 of two runs is refused in one line, status 2"
    else
        fail "--replay 3 of two runs is refused in one line, status 2" "$(head -c 200 "$work/third.txt")"
    fi
    echo "a file where the folder would be" >"$work/blocked"
    play_short_game blocked env XDG_DATA_HOME="$work/blocked" "$binary" --speed 9 --mute
    if within 2 shows blocked "nova-gate: this run was not kept: cannot make"; then
        pass "a runs folder that cannot be made leaves the game alone and says so after it"
    else
        fail "a runs folder that cannot be made says so after the game" "$(screen_of blocked | grep -v '^$' | tail -3 | tr '\n' '|')"
    fi
}

# The arrow keys in flight, the pause menu from F1 with the keys of the screen on show, and
# its Quit: the game ends as played and its recording holds digits for the arrows.
check_pause_menu() {
    local name=menu demo="$work/arrows.demo"
    open_window "$name" 80 25
    start_game "$name" "$binary" --record "$demo" --mute
    within 10 shows "$name" "SETUP : ENTER SPEED" && "${tmux[@]}" send-keys -t "$name" 1
    if within 5 shows "$name" "SPACE LIFE:" && "${tmux[@]}" send-keys -t "$name" Up && within 5 ship_at "$name" 17 23 &&
        "${tmux[@]}" send-keys -t "$name" Left && within 5 ship_at "$name" 17 22; then
        pass "the arrow keys steer the ship in the meteor field"
    else
        fail "the arrow keys steer the ship" "$(screen_of "$name" | sed -n 17,18p | tr '\n' '|')"
    fi
    "${tmux[@]}" send-keys -t "$name" F1
    if within 2 shows "$name" "Keys here, on the meteor field" && shows "$name" "steer as 8 2 4 6 do"; then
        pass "F1 opens the pause menu with the keys of the meteor field"
    else
        fail "F1 opens the pause menu" "$(screen_of "$name" | sed -n 4,21p | tr '\n' '|')"
    fi
    "${tmux[@]}" send-keys -t "$name" Down Down Left Down Down Enter  # the volume down a step, then Quit
    check_way_out "Quit in the pause menu" "$name" 0
    local settings="$work/.config/nova-gate/settings.toml"  # the window's HOME; no XDG_CONFIG_HOME there
    if grep -qx 'volume = 90' "$settings" 2>/dev/null && ! grep -q mute "$settings"; then
        pass "the menu's volume is kept in settings.toml, and the --mute of the command line is not"
    else
        fail "the menu's volume is kept in settings.toml" "$(tr '\n' '|' <"$settings" 2>&1)"
    fi
    start_game "$name" "$binary" --speed 1 --mute
    if within 5 shows "$name" "SPACE LIFE:" && "${tmux[@]}" send-keys -t "$name" C-p && within 2 shows "$name" "< 90 % >"; then
        pass "the next game's menu starts at the volume kept"
    else
        fail "the next game's menu starts at the volume kept" "$(screen_of "$name" | sed -n 6,12p | tr '\n' '|')"
    fi
    "${tmux[@]}" send-keys -t "$name" q
    check_way_out "Q in the pause menu" "$name" 0
    local keys
    keys=$(grep -v '^#' "$demo" 2>/dev/null | tr ' +' '\n\n')
    if grep -qx 8 <<<"$keys" && grep -qx 4 <<<"$keys" && ! grep -qE 'UP|LEFT' <<<"$keys" &&
        "$binary" --replay "$demo" --headless >/dev/null 2>&1; then
        pass "its recording holds 8 and 4 for the arrows and replays"
    else
        fail "the recording holds digits for the arrows" "$(tr '\n' ' ' <"$demo" | head -c 300)"
    fi
}

# The settings file: a broken one is told in one line once the game has given the terminal
# back, naming the line and the key, and is left as it was; a sound one is followed (here
# keep_runs, which the runs folder shows).
check_settings_file() {
    local config="$work/settings-config" label="a broken settings file is told in one line after the game"
    local file="$work/settings-config/nova-gate/settings.toml" told
    mkdir -p "$(dirname "$file")"
    printf 'mute = true\nvolume = 250\n' >"$file"
    cp "$file" "$work/settings.before"
    play_short_game broken_settings env XDG_CONFIG_HOME="$config" "$binary" --speed 9 --mute
    told=$("${tmux[@]}" capture-pane -p -J -t broken_settings |
        grep -c -- "^nova-gate: $file line 2, key volume: wants a whole number from 0 to 100, not 250; playing on the defaults$")
    if [ "$told" = 1 ] && cmp -s "$file" "$work/settings.before"; then
        pass "$label, and left as it was"
    else
        fail "$label" "told $told times; $(screen_of broken_settings | grep -v '^$' | tail -3 | tr '\n' '|')"
    fi
    local data="$work/settings-data" kept
    mkdir -p "$data/nova-gate/runs"
    touch "$data/nova-gate/runs/2026-01-01T00-00-00.demo" "$data/nova-gate/runs/2026-01-02T00-00-00.demo"
    printf 'keep_runs = 1\n' >"$file"
    play_short_game kept_one env XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$data" "$binary" --speed 9 --mute
    kept=$(find "$data/nova-gate/runs" -name '*.demo' -size +0 | wc -l)
    if [ "$kept" = 1 ] && [ "$(find "$data/nova-gate/runs" -name '*.demo' | wc -l)" = 1 ]; then
        pass "keep_runs = 1 keeps the game just played alone"
    else
        fail "keep_runs = 1 keeps the game just played alone" "$(ls "$data/nova-gate/runs" | tr '\n' ' ')"
    fi
}

# The checks named, or all but those named with a leading "-".
checks=() left_out=" "
for name in "${@:2}"; do
    declare -F "${name#-}" >/dev/null || { echo "$0: no check named '${name#-}'" >&2; exit 2; }
    if [ "${name#-}" != "$name" ]; then left_out+="${name#-} "; else checks+=("$name"); fi
done
if ((${#checks[@]} == 0)); then
    for name in check_silent_pace check_play check_interrupts check_suspend check_small_terminal \
        check_recording check_other_signals check_refused_at_start check_suspend_and_resize check_pause_key \
        check_replay_controls check_instant_hold check_padded_terminal check_twenty_four_rows check_no_sound_told \
        check_runs_kept check_pause_menu check_settings_file check_replay_jumps; do
        [[ $left_out == *" $name "* ]] || checks+=("$name")
    done
fi
# The checks run four at a time, the longest (the pace) first, each in a subshell with a
# tmux server and files of its own: they spend their time waiting for the game. All at once
# made the game late for keys on a busy machine. Each check's lines come out together, in
# the list's order.
readonly side_by_side=4
for check in "${checks[@]}"; do
    while (($(jobs -pr | wc -l) >= side_by_side)); do wait -n; done
    (start_private_tmux "$check"; "$check"; echo "$passed $failed" >"$work/$check.counts") >"$work/$check.out" 2>&1 &
done
wait
for check in "${checks[@]}"; do
    cat "$work/$check.out"
    if read -r check_passed check_failed <"$work/$check.counts" 2>/dev/null; then
        passed=$((passed + check_passed))
        failed=$((failed + check_failed))
    else
        fail "$check" "it stopped before its end"
    fi
done

closing_count
