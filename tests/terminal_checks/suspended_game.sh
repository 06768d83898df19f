#!/usr/bin/env bash
# A suspended game (Ctrl-Z) that the shell holds in the background while it has the
# terminal itself. Two ways to get there that run.sh does not try:
# - the game started from a launcher script that stays in the job (no `exec`): Ctrl-Z
#   stops the launcher at once, and the shell may take the terminal back before the
#   game's own handler has run; this plays that order out on purpose. `fg` must bring
#   the game back.
# - `kill %1` on the suspended game (the shell sends SIGTERM, then SIGCONT): the game must
#   end as SIGTERM ends a process, while in the background.
# Prints one line per check and a closing count; exits non-zero when one fails, 77
# (skipped) without tmux.
#
# Usage: tests/terminal_checks/suspended_game.sh path/to/nova-gate
set -uo pipefail
source "$(dirname "$0")/../check_helpers.sh"  # within, require_tools, the work folder, tmux, pass, fail

if (($# != 1)) || [ ! -x "$1" ]; then
    echo "usage: $0 path/to/nova-gate" >&2
    exit 2
fi
require_tools tmux tmux
binary=$(realpath "$1")
make_work_folder
start_private_tmux suspended
checks_name="terminal-checks (suspended game)"
term=tmux-256color
infocmp "$term" >/dev/null 2>&1 || term=screen

open_window() {
    "${tmux[@]}" new-session -d -s "$1" -x 80 -y 25 \
        env -i PATH="$PATH" HOME="$work" HISTFILE=/dev/null TERM="$term" LANG=C.UTF-8 PS1='$ ' bash --norc --noprofile
}
shows() { "${tmux[@]}" capture-pane -p -t "$1" | grep -qF -- "$2"; }
state_of() { awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null || echo "gone"; }
outcome() {  # label ok? problem
    if [ "$2" = 0 ]; then pass "$1"; else fail "$1" "$3"; fi
}

check_launcher() {
    local label="Ctrl-Z on a game started from a launcher script, then fg" game
    printf 'echo $$ > %q\nsh -c %q %q %q\n' "$work/launcher.pid" 'echo $$ > "$0"; exec "$1"' "$work/game.pid" "$binary" \
        >"$work/launcher"
    open_window launcher
    "${tmux[@]}" send-keys -t launcher "bash $(printf %q "$work/launcher")" Enter
    if ! within 10 shows launcher "SETUP : ENTER SPEED"; then
        outcome "$label" 1 "no title screen"
        return
    fi
    kill -TSTP "$(<"$work/launcher.pid")"
    within 5 shows launcher "Stopped"
    game=$(<"$work/game.pid")
    kill -TSTP "$game"
    sleep 0.5
    "${tmux[@]}" send-keys -t launcher fg Enter
    within 5 shows launcher "SETUP : ENTER SPEED (1-9)"
    outcome "$label" $? "the game is in state $(state_of "$game") and its screen is gone"
}

check_kill_job() {
    local label="kill %1 on a suspended game ends it as SIGTERM does (the shell says Terminated)" game
    open_window job
    "${tmux[@]}" send-keys -t job -l "$(printf 'sh -c %q %q %q' 'echo $$ > "$0"; exec "$1"' "$work/job.pid" "$binary")"
    "${tmux[@]}" send-keys -t job Enter
    if ! within 10 shows job "SETUP : ENTER SPEED"; then
        outcome "$label" 1 "no title screen"
        return
    fi
    "${tmux[@]}" send-keys -t job C-z
    within 5 shows job "Stopped"
    game=$(<"$work/job.pid")
    "${tmux[@]}" send-keys -t job 'kill %1' Enter
    sleep 1
    "${tmux[@]}" send-keys -t job 'jobs' Enter
    within 5 shows job "Terminated"
    outcome "$label" $? "the game is in state $(state_of "$game")"
}

# A watched demo's clock counts what was watched: a Ctrl-Z stop of a few seconds is not.
check_replay_stop() {
    local label="a watched demo stopped by Ctrl-Z leaves the stop out of its watched time" before after
    local demo
    demo=$(realpath "$(dirname "$0")/../../demos/game_full.demo")
    "${tmux[@]}" new-session -d -s watch -x 80 -y 26 \
        env -i PATH="$PATH" HOME="$work" HISTFILE=/dev/null TERM="$term" LANG=C.UTF-8 PS1='$ ' bash --norc --noprofile
    "${tmux[@]}" send-keys -t watch -l "$(printf '%q --replay %q --mute' "$binary" "$demo")"
    "${tmux[@]}" send-keys -t watch Enter
    if ! within 10 shows watch "REPLAY 1x"; then
        outcome "$label" 1 "no replay"
        return
    fi
    seconds_watched() {  # the m:ss before the slash of "0:03/0:34"
        "${tmux[@]}" capture-pane -p -t watch | sed -n 's/.* \([0-9]*\):\([0-9][0-9]\)\/[0-9]*:[0-9][0-9] .*/\1 \2/p' |
            awk '{ print $1 * 60 + $2 }'
    }
    sleep 1
    before=$(seconds_watched)
    "${tmux[@]}" send-keys -t watch C-z
    within 5 shows watch "Stopped"
    sleep 4
    "${tmux[@]}" send-keys -t watch fg Enter
    sleep 1.5
    after=$(seconds_watched)
    "${tmux[@]}" send-keys -t watch q
    [ -n "$before" ] && [ -n "$after" ] && ((after - before <= 3))
    outcome "$label" $? "watched ${before:-?} s just before the stop, ${after:-?} s after 4 s stopped and 1.5 s more"
}

check_launcher
check_kill_job
check_replay_stop
closing_count
