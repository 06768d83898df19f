# Shell helpers shared by the checks that play the real program (terminal_checks/,
# audio_checks/). Sourced, not run.

# Waits up to `seconds` for a condition (a command and its arguments).
within() {  # seconds command...
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}
