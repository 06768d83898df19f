# shellcheck shell=bash
# Shell helpers shared by the checks that play the real program (terminal_checks/,
# audio_checks/, cast_checks/, window_checks/) and by the benchmarks that do (bench/*.sh).
# Sourced, not run.
#
#   within SECONDS COMMAND...        waits for a condition
#   require_tools PACKAGES TOOL...   exits 77 (skipped) without one of the tools
#   make_work_folder                 $work, removed with all started in it when the run ends
#                                    (and XDG_DATA_HOME in it: the runs of games played;
#                                    XDG_CONFIG_HOME: the settings, none at first)
#   start_private_tmux NAME [SET...] $tmux, the command of a tmux server of the run's own
#   start_private_xvfb SIZE [N]      $xvfb_display and $xvfb_pid, an X server of the run's own
#   stop_at_end PID...               a background server killed when the run ends
#   pass LABEL / fail LABEL [WHY]    one line per check: "ok    ..." or "FAIL  ...: why"
#   closing_count                    the last line, "NAME: P passed, F failed"; fails when F > 0
#   give_up LABEL [WHY]              fails, closes the count and exits 1

# Waits up to `seconds` for a condition (a command and its arguments).
within() {  # seconds command...
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# Exits 77 (skipped) when one of the tools is not installed, naming it and the packages
# that bring them.
require_tools() {  # "packages" tool...
    local packages=$1 tool
    shift
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "skipped: $tool is not installed (apt-get install $packages)"
            exit 77
        fi
    done
}

# A folder of the run's own for its files, servers' sockets included. When the run ends
# (however it ends) its tmux servers and the servers given to stop_at_end are killed, then
# the folder is removed. A script with more to end sets its own EXIT trap, which calls
# end_of_run last.
started_pids=()
make_work_folder() {
    work=$(mktemp -d)
    export XDG_DATA_HOME=$work/data  # the games the checks play are kept there, not among the player's
    export XDG_CONFIG_HOME=$work/config  # and the settings they read are theirs, none at first
    trap end_of_run EXIT
}
stop_at_end() {  # pid...
    started_pids+=("$@")
}
end_of_run() {
    local socket killed=0 pid
    set +e  # all of it, whatever is gone already
    for socket in "$work"/tmux/*.socket; do
        [ -S "$socket" ] && tmux -S "$socket" kill-server 2>/dev/null && killed=1
    done
    ((killed)) && sleep 0.2  # the windows' last writes into the folder
    for pid in "${started_pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${started_pids[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}

# A tmux server of the run's own (or of one check's own: give each its name), its socket
# in the work folder, so that runs and checks side by side never meet. It reads no
# configuration but the settings given. It starts with its first session and is killed
# when the run ends, never at its start: a server found there is not ours.
start_private_tmux() {  # name [setting...]
    local name=$1 config=/dev/null
    shift
    mkdir -p "$work/tmux"
    if (($#)); then
        config=$work/tmux/$name.conf
        printf '%s\n' "$@" >"$config"
    fi
    tmux=(tmux -S "$work/tmux/$name.socket" -f "$config")
}

# An X server of the run's own (Xvfb), at `size` (WIDTHxHEIGHT, 24-bit colour), killed
# when the run ends. Given a number, it takes that display (where numbers are shared out
# among runs); otherwise it takes a free one. Sets xvfb_display (":N") and xvfb_pid; when
# the server does not come up within 10 s, returns 1 with its last word in xvfb_failure.
start_private_xvfb() {  # size [display-number]
    local number=${2:-} file
    xvfb_display=""
    file=$(mktemp "$work/xvfb-XXXXXX")
    # Xvfb writes the number of its display, picked or given, to descriptor 3.
    Xvfb ${number:+":$number"} -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$file" 2>"$file.log" &
    xvfb_pid=$!
    stop_at_end "$xvfb_pid"
    if ! within 10 test -s "$file"; then
        xvfb_failure=$(tail -n 1 "$file.log")
        return 1
    fi
    xvfb_display=":$(<"$file")"
}

# One line per check, the same for every script, and the count of each kind. The closing
# line is named after the checks' folder (terminal_checks: "terminal-checks") unless the
# script names its checks itself.
checks_name=$(basename "$(dirname "$0")" | tr _ -)
passed=0
failed=0
pass() {  # label
    printf 'ok    %s\n' "$1"
    passed=$((passed + 1))
}
fail() {  # label [what went wrong]
    printf 'FAIL  %s%s\n' "$1" "${2+: $2}"
    failed=$((failed + 1))
}
# The run's last line; its status is the run's: 1 when any check failed.
closing_count() {
    echo "$checks_name: $passed passed, $failed failed"
    ((failed == 0))
}
# For a failure the rest of the checks cannot go on from.
give_up() {  # label [what went wrong]
    fail "$@"
    closing_count
    exit 1
}
