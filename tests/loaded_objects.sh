#!/usr/bin/env bash
# The shared objects that runs without a terminal really load, as the dynamic loader
# reports them (LD_DEBUG=files): a headless, traced replay loads libc and libm alone (no
# C++ runtime either: the program carries its own); a cast export loads no module and no
# device, picture or sound-file library; a screenshot and a share link load the PNG
# module and neither libsndfile nor its codecs; a WAV export loads the WAV module and no
# picture library; none of those loads a device library; a video export loads the video
# writer's module and none of the others (Debian's FFmpeg brings X's client libraries,
# which never reach for a display). A build that shares the C++ runtime (the
# sanitizers') says so with --shared-runtime: its headless run loads that runtime too.
#
# Usage: tests/loaded_objects.sh path/to/nova-gate path/to/demo [--shared-runtime]
set -uo pipefail

if (($# < 2 || $# > 3)) || [ ! -x "$1" ] || [ ! -f "$2" ] || [ "${3:---shared-runtime}" != --shared-runtime ]; then
    echo "usage: $0 path/to/nova-gate path/to/demo [--shared-runtime]" >&2
    exit 2
fi
binary=$1
demo=$2
shared_runtime=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

devices='SDL|ncurses|tinfo|X11|xcb|wayland|pulse|asound|nova-gate-live'
pictures='png|libz\.so|nova-gate-png'
sound_files='sndfile|FLAC|vorbis|opus|ogg|mpg123|mp3lame|nova-gate-wav'
files="$pictures|$sound_files"

# The objects loaded by a run (one line each), or nothing when the loader said nothing.
loaded() {
    LD_DEBUG=files "$binary" "$@" 2>&1 >/dev/null | sed -n 's/.*file=\([^ ]*\) .*/\1/p' | sort -u
}
check() {  # label forbidden-pattern required-pattern arguments...
    local label=$1 forbidden=$2 required=$3 objects
    shift 3
    objects=$(loaded "$@")
    if ! grep -q 'libc\.so' <<<"$objects"; then
        echo "FAIL  $label: the loader reported nothing"
        failed=1
    elif grep -Eq "$forbidden" <<<"$objects" || ! grep -Eq "$required" <<<"$objects"; then
        echo "FAIL  $label: $(tr '\n' ' ' <<<"$objects")"
        failed=1
    else
        echo "ok    $label"
    fi
}

if [ -n "$shared_runtime" ]; then
    check "a headless traced replay loads no module" "$devices|$files" 'libc' --replay "$demo" --headless --trace
else
    check "a headless traced replay loads libc and libm alone" '^([^l]|l[^i]|lib[^cm]|libc[^.]|libm[^.])' 'libc' \
        --replay "$demo" --headless --trace
fi
check "a cast export loads no module" "$devices|$files" 'libc' --replay "$demo" --export-cast "$work/run.cast"
check "a WAV export loads the WAV module alone" "$devices|$pictures|nova-gate-video" 'nova-gate-wav' \
    --replay "$demo" --export-wav "$work/run.wav"
check "a screenshot loads the PNG module alone, no libsndfile" "$devices|$sound_files|nova-gate-video" 'nova-gate-png' \
    --replay "$demo" --screenshot 1 "$work/shot.png"
check "a share link loads the PNG module alone, no libsndfile" "$devices|$sound_files|nova-gate-video" 'nova-gate-png' \
    --share-link "$demo"
check "a video export loads the video writer and no other module" 'SDL|ncurses|nova-gate-live|nova-gate-png|nova-gate-wav' \
    'nova-gate-video' --replay "$demo" --export-video "$work/run.webm"
exit "$failed"
