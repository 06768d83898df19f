#!/usr/bin/env bash
# The live sound through a real sound server: starts a PulseAudio daemon of its own (a
# null sink and the native protocol on a private socket, nothing else: no system
# configuration, its own runtime directory), plays a committed demo through
# `nova-gate --replay` in tmux with SDL's pulseaudio driver, records the sink's monitor
# with parec, and checks the tones found in the recording against the trace's requests in
# order, pitch and length (tools/nova-listen). It states the time from a tone's request
# to its first sample, measured from when the server saw the game's stream appear.
# Runs in real time, about ten seconds. Exits 77 when pulseaudio, parec or tmux is missing.
# With `--window` the game plays in its window, on an X server of the check's own (Xvfb).
#
# Usage: tests/audio_checks/pulse.sh path/to/nova-gate path/to/nova-listen [--window]
set -uo pipefail
source "$(dirname "$0")/../check_helpers.sh"  # within, require_tools, the work folder, tmux, Xvfb, give_up

if (($# < 2 || $# > 3)) || [ ! -x "$1" ] || [ ! -x "$2" ] || { (($# == 3)) && [ "$3" != --window ]; }; then
    echo "usage: $0 path/to/nova-gate path/to/nova-listen [--window]" >&2
    exit 2
fi
front_end=${3:---terminal}
tools=(pulseaudio pactl parec tmux)
[ "$front_end" = --window ] && tools+=(Xvfb)
require_tools "pulseaudio pulseaudio-utils tmux xvfb" "${tools[@]}"
binary=$(realpath "$1")
listen=$(realpath "$2")
demos=$(cd "$(dirname "$0")/../../demos" && pwd)
# Crash tones three times, then a beep at the game-over screen; speed key 5.
demo=$demos/game_over_meteor.demo
trace=$demos/game_over_meteor.trace
speeds=0,1500

make_work_folder  # the sound server and the recording are ended with it
start_private_tmux game
mkdir -m 700 "$work/runtime"
: >"$work/empty.conf"
# The daemon and its clients read empty configurations instead of the system's.
export HOME=$work XDG_RUNTIME_DIR=$work/runtime PULSE_SERVER=unix:$work/pulse.socket
export PULSE_CONFIG=$work/empty.conf PULSE_CLIENTCONFIG=$work/empty.conf
unset PULSE_SINK PULSE_SOURCE

# -n: no start-up script; only the two modules named here. The null sink never takes back
# what it has rendered (norewinds), so the recording keeps the time line of its samples
# when the game's stream joins with a shorter latency.
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
    --log-target=file:"$work/pulse.log" \
    --load="module-null-sink sink_name=check rate=48000 channels=1 format=s16le norewinds=1" \
    --load="module-native-protocol-unix socket=$work/pulse.socket auth-anonymous=1" &
stop_at_end $!
within 10 pactl info >/dev/null 2>&1 || give_up "the sound server did not start: $(tail -n 3 "$work/pulse.log")"

# Every stream the server sees appear, with the time it was told (line by line: stdbuf).
stdbuf -oL pactl subscribe 2>/dev/null | while IFS= read -r event; do echo "$EPOCHREALTIME $event"; done >"$work/events" &
stop_at_end $!
sleep 0.2
# At the server's own latency: asked for a short one, a loaded machine loses samples.
# The data then comes in fragments of about two seconds.
parec --device=check.monitor --rate=48000 --channels=1 --format=s16le --file-format=wav "$work/heard.wav" &
parec=$!
stop_at_end "$parec"
appeared() { grep -m 1 "'new' on $1" "$work/events" | cut -d ' ' -f 1; }
has_appeared() { [ -n "$(appeared "$1")" ]; }
within 5 has_appeared source-output || give_up "the recording did not start"

display=""
if [ "$front_end" = --window ]; then
    start_private_xvfb 1280x1024 || give_up "Xvfb did not start"
    display=$xvfb_display
fi
"${tmux[@]}" new-session -d -x 80 -y 25 \
    "env DISPLAY='$display' SDL_AUDIODRIVER=pulseaudio PULSE_SERVER='$PULSE_SERVER' '$binary' --replay '$demo' $front_end; echo \$? >'$work/status'"
within 5 has_appeared sink-input || give_up "the game's sound never reached the server"
sleep 1
echo "the server's latency of the game's stream:" \
    $(pactl list sink-inputs | grep -E "(Buffer|Sink) Latency" | sed 's/^[[:space:]]*//')
within 30 test -s "$work/status" || give_up "the replay did not end within 30 s"
[ "$(cat "$work/status")" = 0 ] || give_up "the replay ended with status $(cat "$work/status")"
sleep 2.5  # the recording's last fragment
kill -INT "$parec"
wait "$parec" 2>/dev/null

# The recording and the game are lined up by the times the server's two streams appeared,
# which holds to about 20 ms: the times of request to first sample are good to that.
start=$(awk -v a="$(appeared source-output)" -v b="$(appeared sink-input)" 'BEGIN { printf "%.6f", b - a }')
echo "the game's stream appeared ${start} s into the recording (times below good to about 20 ms)"
"$listen" "$work/heard.wav" "$trace" "$speeds" "$start"
