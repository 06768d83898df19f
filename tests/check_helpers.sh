# Shell helpers shared by the checks that play the real program (terminal_checks/,
# audio_checks/, cast_checks/, window_checks/). Sourced, not run.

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
