#!/bin/sh
# The player's goals: a 640 x 480 movie (the movie benchmark's clip, three
# times over, key frames 30 apart, 15 frames a second) played in the
# offscreen windows for a fixed number of frames (CPU time / playing time),
# and the seek to the frame before the next key frame against the decoding
# it must do.
#   BUILD_DIR   build folder (default: the release preset's)
#   FRAMES      frames to play (default 60)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build/release}
frames=${FRAMES:-60}

cmake --preset release -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target qeldrv32 qelenc bench_qellib bench_sunvel_player >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT INT TERM

"$build/bin/bench_qellib" --dump_clip="$out/clip.rgb" >/dev/null
cat "$out/clip.rgb" "$out/clip.rgb" "$out/clip.rgb" >"$out/clip3.rgb"
"$build/bin/qelenc" --quiet --raw 640x480 --fps 15 --keyint 30 -o "$out/movie.avi" <"$out/clip3.rgb"

runtime=$(mktemp -d)
chmod 700 "$runtime"
QT_QPA_PLATFORM=offscreen QT_QPA_PLATFORMTHEME= QT_STYLE_OVERRIDE=fusion SDL_AUDIODRIVER=dummy \
  XDG_RUNTIME_DIR="$runtime" KELVRA_HOME="$out/home" \
  "$build/bin/bench_sunvel_player" "$out/movie.avi" "$frames"
rm -rf "$runtime"
