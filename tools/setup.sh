#!/usr/bin/env bash
# Installs the Debian packages that are missing, then builds into build/. Warnings are
# errors when CI is set.
#
# Usage: tools/setup.sh           the game, its tests and benchmarks
#        tools/setup.sh --game    the game alone: the quickest way from a fresh clone to play
set -euo pipefail
cd "$(dirname "$0")/.."

# The game draws screenshots and its window with Unifont's glyphs and writes pictures with
# libpng; it writes sound with libsndfile and videos with FFmpeg's libraries; it compresses
# a demo for a link with zlib (which libpng needs too); its window waits on the X server
# through Xlib; it reads and writes the player's settings.toml with toml++.
game_packages=(g++ cmake ninja-build pkg-config libncurses-dev libsdl2-dev libx11-dev libsndfile1-dev libpng-dev
  zlib1g-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev libtomlplusplus-dev unifont)
# The tests also read the manual page with man, play the game in tmux, play its casts
# there with asciinema (a Python program: its python3 checks the files too), and open its
# window on an X server of their own (Xvfb), with xdotool for keys, xwd and ImageMagick
# for its pictures, and read its videos back with FFmpeg's ffmpeg and ffprobe.
test_packages=(libgtest-dev man-db tmux asciinema xvfb xdotool x11-apps imagemagick ffmpeg)

case "${1:-}" in
  --game)
    packages=("${game_packages[@]}")
    build=(--target nova-gate)
    # A first configuration leaves the tests out, so it needs no test packages; a build
    # directory that already has them keeps them.
    options=()
    [ -f build/CMakeCache.txt ] || options=(-DNOVA_TESTS=OFF -DNOVA_BENCH=OFF)
    ;;
  "")
    packages=("${game_packages[@]}" "${test_packages[@]}")
    build=()
    options=(-DNOVA_TESTS=ON -DNOVA_BENCH=ON)
    ;;
  *)
    echo "usage: $0 [--game]" >&2
    exit 2
    ;;
esac

tools/install-missing.sh "${packages[@]}"

werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S . -B build -G Ninja -DNOVA_WERROR="$werror" "${options[@]}" >/dev/null
cmake --build build "${build[@]}"
