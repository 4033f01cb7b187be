#!/bin/sh
# The movie window's goal: a 640 x 480 Qel movie keeps its frame rate with
# under 25 % of one core. Encodes the benchmark clip (30 frames, repeated to
# 150: ten seconds at 15 frames a second), plays it in `ventrix`'s movie
# window full screen and in a window of its own size, and prints for each
# the process's CPU time over the playing time, the wall time and the frames
# drawn and late. The CPU time of the same run with the window answered
# headless (start-up, script, no playback) is subtracted.
#   BUILD_DIR   build folder (default: the release preset's)
#   QT_QPA_PLATFORM  defaults to offscreen when no display is set
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build/release}

cmake --preset release -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target ventrix qelenc bench_qellib >/dev/null

. "$root/bench/window_bench_env.sh"
mkdir "$work/disc"

"$build/bin/bench_qellib" --dump_clip="$work/clip.rgb" >/dev/null
for i in 1 2 3 4 5; do cat "$work/clip.rgb"; done >"$work/clip5.rgb"
frames=150
fps=15
"$build/bin/qelenc" --raw 640x480 --fps $fps --quiet -o "$work/disc/clip.avi" <"$work/clip5.rgb"

# CPU seconds (user + system) of one run; its wall seconds and standard error kept.
cpu_of() {
  /usr/bin/time -f "%U %S %e" -o "$work/time" "$@" >/dev/null 2>"$work/stderr" || true
  awk '{ printf "%.3f %.3f", $1 + $2, $3 }' "$work/time"
}

for fullscreen in 1 0; do
  printf 'object movie_player m;\nm.fullscreen = %s;\nm:play("clip.avi");\n' $fullscreen >"$work/disc/ventrix.cfg"
  base=$(cpu_of "$build/bin/ventrix" --disc "$work/disc" --headless --answer 0 | cut -d' ' -f1)
  set -- $(KELVRA_MOVIE_STATS=1 cpu_of "$build/bin/ventrix" --disc "$work/disc" --answer 0)
  cpu=$1
  wall=$2
  stats=$(grep -o '[0-9]* frames drawn, [0-9]* late' "$work/stderr" || echo "no frame count")
  label=$([ $fullscreen = 1 ] && echo "full screen" || echo "own size (stretched one pixel past the window)")
  echo "640 x 480 movie, $frames frames at $fps/s, $label:"
  awk -v c="$cpu" -v b="$base" -v w="$wall" -v f=$frames -v r=$fps -v s="$stats" 'BEGIN {
    play = f / r; used = c - b;
    printf "  CPU %.2f s (%.2f s of it start-up and script) over %.1f s of movie, wall %.2f s; %s\n", c, b, play, w, s;
    printf "  CPU time / playing time: %.1f %% of one core (goal < 25 %%)\n", 100 * used / play }'
done
