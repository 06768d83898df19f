#!/usr/bin/env bash
# The page against the window, side by side: the same demo (default
# demos/meteor_minute.demo) watched at its real pace, muted, in headless Chromium (every
# process of it) and in the real program's window on an X server of its own (Xvfb), both
# at 1x; prints the processor time of each, per minute of the demo, and their ratio (also
# with the X server's time, which does for the window what the browser's display
# compositor does for the page), where the browser's time went by kind of process, and
# the browser's floor: a page without the game painting as many frames of a canvas, and
# the same page standing still.
# Needs the page built (build-web/page) and tests/browser's node modules (npm ci there).
# Usage: bench/page_cpu.sh path/to/nova-gate [DEMO]
set -euo pipefail
source "$(dirname "$0")/../tests/check_helpers.sh"  # the work folder, Xvfb
game=$(realpath "$1")
demo=$(realpath "${2:-$(dirname "$0")/../demos/meteor_minute.demo}")
root=$(realpath "$(dirname "$0")/..")
make_work_folder

node "$root/bench/page_cpu.mjs" "$root/build-web/page" "$demo" >"$work/page"
read -r page wall puts pixels frames floor <"$work/page"

# The X server draws the window's pictures as the browser's display compositor draws the
# page's: its time is counted beside the window's.
server_seconds() { awk '{ sub(/^.*\) /, ""); printf "%.2f", ($12 + $13) / 100 }' "/proc/$xvfb_pid/stat"; }
start_private_xvfb 1280x1024
server_before=$(server_seconds)
TIMEFORMAT='%3R %3U %3S'
{ time DISPLAY=$xvfb_display "$game" --replay "$demo" --mute --window; } 2>"$work/time"
read -r window_wall user system <"$work/time"
window=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.3f", u + s }')
server=$(awk -v a="$server_before" -v b="$(server_seconds)" 'BEGIN { printf "%.3f", b - a }')

per_minute() { awk -v cpu="$1" -v wall="$2" 'BEGIN { printf "%.2f", cpu * 60 / wall }'; }
printf '%s watched at its real pace, muted; load average %s\n' "$(basename "$demo")" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-34s %8.3f CPU-s in %5.1f s  %s CPU-s a minute  (%s canvas puts, %.1f MB)\n' \
    "page (headless Chromium, 1x)" "$page" "$wall" "$(per_minute "$page" "$wall")" "$puts" \
    "$(awk -v p="$pixels" 'BEGIN { print p * 4 / 1e6 }')"
printf '%-34s %8.3f CPU-s in %5.1f s  %s CPU-s a minute  (%s frames painted)\n' \
    "browser floor: 9 x 16 pixels a frame" "$floor" "$wall" "$(per_minute "$floor" "$wall")" "$frames"
tail -n +2 "$work/page"
printf '%-34s %8.3f CPU-s in %5.1f s  %s CPU-s a minute\n' \
    "window (Xvfb 1280x1024, 1x)" "$window" "$window_wall" "$(per_minute "$window" "$window_wall")"
printf '%-34s %8.3f CPU-s in %5.1f s  %s CPU-s a minute\n' \
    "  its X server meanwhile" "$server" "$window_wall" "$(per_minute "$server" "$window_wall")"
printf '%-34s %8.2f x\n' "page / (window + its X server)" \
    "$(awk -v p="$page" -v pw="$wall" -v w="$window" -v x="$server" -v ww="$window_wall" 'BEGIN { print (p / pw) / ((w + x) / ww) }')"
printf '%-34s %8.2f x\n' "browser floor / window" \
    "$(awk -v f="$floor" -v pw="$wall" -v w="$window" -v ww="$window_wall" 'BEGIN { print (f / pw) / (w / ww) }')"
printf '%-34s %8.2f x (aim <= 2)\n' "page / window" \
    "$(awk -v p="$page" -v pw="$wall" -v w="$window" -v ww="$window_wall" 'BEGIN { print (p / pw) / (w / ww) }')"
