#!/bin/sh
# The movie benchmarks in one run, printed as the figures the goals are
# stated in: the playback path (read, validate, decode, draw) against decode
# and draw from memory, qelenc's speed at 320 x 240 and the PSNR at the
# default setting; and, as context, the same 640 x 480 clip encoded with
# cinepak and msvideo1 and decoded by ffmpeg (bench/setup_bench.sh installs
# it; without it those lines are left out).
#   BUILD_DIR   build folder (default: the release preset's)
#   LOOPS       times ffmpeg decodes the 30-frame clip per timing (default 20)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build/release}
loops=${LOOPS:-20}

cmake --preset release -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target qeldrv32 qelenc bench_qellib >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT INT TERM

echo "== movie library (640 x 480 clip, CPU time, medians of 7 repetitions; ratio also from passes in turns) =="
"$build/bin/bench_qellib" --benchmark_enable_random_interleaving=true >"$out/bench.txt" 2>&1 || { cat "$out/bench.txt"; exit 1; }
sed 's/\x1b\[[0-9;]*m//g' "$out/bench.txt" | grep -E '_median|frames/s|dB|speed|validating|in turns'

"$build/bin/bench_qellib" --dump_clip="$out/clip.rgb"
frames=30

echo
echo "== qelenc at 320 x 240 (the program, raw frames on standard input) =="
if command -v ffmpeg >/dev/null 2>&1; then
  ffmpeg -v error -f rawvideo -pix_fmt rgb24 -s 640x480 -r 15 -i "$out/clip.rgb" \
    -vf scale=320:240 -f rawvideo -pix_fmt rgb24 - >"$out/clip320.rgb"
  "$build/bin/qelenc" --raw 320x240 --fps 15 -o "$out/qel320.avi" <"$out/clip320.rgb" 2>&1 | tr '\r' '\n' | tail -2
else
  echo "(ffmpeg missing: see the in-process BM_Encode320 figures above)"
fi

if ! command -v ffmpeg >/dev/null 2>&1; then
  echo
  echo "ffmpeg is not installed: run bench/setup_bench.sh for the comparison with other codecs"
  exit 0
fi

echo
echo "== context: the same 640 x 480 clip through ffmpeg's encoders and decoders (one thread) =="
# Median of three user-time readings of `ffmpeg -benchmark` decoding the
# clip $loops times over into the null muxer.
decode_fps() {
  for i in 1 2 3; do
    ffmpeg -hide_banner -nostdin -threads 1 -benchmark -stream_loop $((loops - 1)) -i "$1" -an -f null - 2>&1 |
      sed -n 's/.*bench: utime=\([0-9.]*\)s.*/\1/p'
  done | sort -n | sed -n 2p | awk -v f=$((frames * loops)) '{ printf "%.0f", ($1 > 0 ? f / $1 : 0) }'
}
psnr_of() {
  ffmpeg -hide_banner -nostdin -i "$1" -f rawvideo -pix_fmt rgb24 -s 640x480 -r 15 -i "$out/clip.rgb" \
    -lavfi "[0:v]format=rgb24[a];[a][1:v]psnr" -f null - 2>&1 | sed -n 's/.*PSNR.* average:\([0-9.inf]*\).*/\1/p' | tail -1
}
for codec in cinepak msvideo1; do
  case $codec in
    msvideo1) pix=rgb555le ;;
    *) pix=rgb24 ;;
  esac
  ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 -s 640x480 -r 15 -i "$out/clip.rgb" \
    -pix_fmt $pix -c:v $codec "$out/$codec.avi"
  size=$(wc -c <"$out/$codec.avi")
  printf '  %-9s decode %6s frames/s   PSNR %6s dB   %8d bytes\n' "$codec" "$(decode_fps "$out/$codec.avi")" \
    "$(psnr_of "$out/$codec.avi")" "$size"
done
qel=$(sed -n 's/^playback path: \([0-9]*\) frames\/s.*/\1/p' "$out/bench.txt")
printf '  %-9s decode %6s frames/s   (our playback path: read, validate, decode, draw to 16 bits)\n' qel "$qel"
