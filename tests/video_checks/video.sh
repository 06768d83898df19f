#!/usr/bin/env bash
# Video checks: exports a demo with --export-video as WebM and as MP4 and reads both back
# with FFmpeg's own tools: 1440 x 800 (the VGA picture at 2x) with a sound stream; as long
# as the cast of the same run, within a frame (1/60 s); the frame at the moment of a poll
# where the player waited is that poll's --screenshot scaled (PSNR 40 dB or more); the
# sound's loudness follows the WAV export's within a frame. Then --video-scale 1 on a short
# demo, and the progress line: on a terminal only. Prints one line per check and a closing
# count. Needs ffmpeg, ffprobe and python3 (exits 77, skipped, without them).
#
# Usage: tests/video_checks/video.sh path/to/nova-gate path/to/demos [demo]
set -uo pipefail
source "$(dirname "$0")/../check_helpers.sh"  # require_tools, the work folder, pass, fail

if (($# < 2)) || [ ! -x "$1" ] || [ ! -d "$2" ]; then
    echo "usage: $0 path/to/nova-gate path/to/demos [demo]" >&2
    exit 2
fi
require_tools "ffmpeg python3" ffmpeg ffprobe python3
binary=$(realpath "$1")
demos=$(realpath "$2")
demo=${3:-game_full}
measure="$(cd "$(dirname "$0")" && pwd)/measure.py"
make_work_folder
frame=0.016667  # s, at 60 frames a second
least_psnr=40

"$binary" --replay "$demos/$demo.demo" --export-cast "$work/run.cast" &&
    "$binary" --replay "$demos/$demo.demo" --export-wav "$work/run.wav" ||
    give_up "$demo" "the cast or the WAV export failed"
cast_length=$(tail -n 1 "$work/run.cast" | sed 's/^\[\([0-9.]*\),.*/\1/')
read -r poll moment < <(python3 "$measure" hold "$demos/$demo.demo" "$work/run.cast") ||
    give_up "$demo" "no long wait for the player to look at"
"$binary" --replay "$demos/$demo.demo" --screenshot "$poll" "$work/shot.png" || give_up "$demo" "no screenshot"

# The stream's value of `entry` (say width, or codec_type), one line per stream of `kind`.
probe() {  # file kind entry
    ffprobe -v error -select_streams "$2" -show_entries "stream=$3" -of csv=p=0 "$1"
}
# The end of the last picture: the last frame's time and length.
video_end() {  # file
    ffprobe -v error -select_streams v -show_entries packet=pts_time,duration_time -of csv=p=0 "$1" |
        sort -t, -k1 -g | tail -n 1 | awk -F, '{ printf "%.6f\n", $1 + $2 }'
}
# The PSNR of the video's frame at `moment` (times as written: -copyts) against the
# screenshot scaled 2x, both converted as the export converts (BT.709, video range). The
# screenshot's palette is spelled out as RGBA first: FFmpeg's scaler turns a palette's
# colours to YUV by a matrix of its own, not the one asked for.
psnr_at() {  # file moment
    ffmpeg -nostdin -v info -copyts -i "$1" -i "$work/shot.png" -lavfi \
        "[0:v]fps=60:start_time=0,trim=start=$2,setpts=PTS-STARTPTS[shown];
         [1:v]format=rgba,scale=1440:800:flags=neighbor:out_color_matrix=bt709:out_range=tv,format=yuv420p[shot];
         [shown][shot]psnr" -frames:v 1 -f null - 2>&1 | sed -n 's/.*PSNR.* average:\([0-9.a-z]*\).*/\1/p' | tail -n 1
}

for container in webm mp4; do
    video="$work/run.$container"
    started=$SECONDS
    if ! "$binary" --replay "$demos/$demo.demo" --export-video "$video" 2>"$work/err"; then
        fail "$container" "the export failed: $(head -n 1 "$work/err")"
        continue
    fi
    echo "      $container: $((SECONDS - started)) s, $(stat -c %s "$video") bytes"
    [ -s "$work/err" ] && fail "$container: nothing on standard error off a terminal" "$(head -c 200 "$work/err")"
    size=$(probe "$video" v width,height)
    audio=$(probe "$video" a codec_type)
    if [ "$size" = "1440,800" ] && [ "$audio" = audio ]; then
        pass "$container: 1440 x 800 with a sound stream"
    else
        fail "$container: the streams" "picture '$size', sound '$audio'"
    fi
    end=$(video_end "$video")
    if awk -v a="$end" -v b="$cast_length" -v f="$frame" 'BEGIN { d = a - b; exit !(d <= f && -d <= f) }'; then
        pass "$container: lasts ${end} s, the cast $cast_length s"
    else
        fail "$container: its length" "${end} s, the cast's $cast_length s"
    fi
    psnr=$(psnr_at "$video" "$moment")
    if awk -v p="$psnr" -v least="$least_psnr" 'BEGIN { exit !(p == "inf" || p + 0 >= least) }'; then
        pass "$container: at ${moment} s the screenshot of poll $poll (PSNR $psnr dB)"
    else
        fail "$container: the frame at ${moment} s" "PSNR '$psnr' dB against the screenshot of poll $poll"
    fi
    # The sound decoded in place (its times as written), against the WAV's.
    ffmpeg -nostdin -v error -y -copyts -i "$video" -af aresample=async=1:first_pts=0 -ac 1 -ar 48000 -f s16le "$work/sound.raw"
    read -r lag correlation < <(python3 "$measure" lag "$work/run.wav" "$work/sound.raw")
    if awk -v l="${lag:-99}" -v r="${correlation:-0}" 'BEGIN { exit !(l * l <= 16 * 16 && r >= 0.9) }'; then
        pass "$container: the sound follows the WAV's ($lag ms off, correlation $correlation)"
    else
        fail "$container: the sound" "${lag:-?} ms off the WAV's, correlation ${correlation:-?}"
    fi
done

if "$binary" --replay "$demos/title_to_stage.demo" --export-video "$work/small.webm" --video-scale 1 &&
    [ "$(probe "$work/small.webm" v width,height)" = "720,400" ]; then
    pass "--video-scale 1: 720 x 400"
else
    fail "--video-scale 1" "not a video of 720 x 400"
fi

# On a terminal (script's), standard error has the progress line, wiped at the end.
if command -v script >/dev/null; then
    script -qec "'$binary' --replay '$demos/title_to_stage.demo' --export-video '$work/small.mp4'" "$work/typescript" >/dev/null
    if grep -q "nova-gate: writing .*small.mp4: .*%" "$work/typescript"; then
        pass "a progress line on a terminal"
    else
        fail "a progress line on a terminal" "$(head -c 200 "$work/typescript")"
    fi
fi
closing_count
