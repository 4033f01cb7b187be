#!/bin/sh
# Builds the codec benchmarks with the release preset, runs them (random
# interleaving, repetitions) and prints the ratios the goals are stated in,
# all taken from medians of this one run.
#   BUILD_DIR   build folder (default: the release preset's)
#   REPS        repetitions per benchmark (default 7)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build/release}
reps=${REPS:-7}

cmake --preset release -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target qeldrv32 qel_codec_bench kelvra_lz_bench

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT INT TERM

for bench in qel_codec_bench kelvra_lz_bench; do
  "$build/bin/$bench" --benchmark_enable_random_interleaving=true \
    --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    --benchmark_out="$out/$bench.csv" --benchmark_out_format=csv
done

# Medians of CPU time in nanoseconds, keyed by benchmark name.
cat "$out"/*.csv | awk -F, '
  function ns(v, unit) { return unit == "us" ? v * 1e3 : unit == "ms" ? v * 1e6 : unit == "s" ? v * 1e9 : v }
  { gsub(/"/, "", $1) }
  $1 ~ /_median$/ { name = $1; sub(/_median$/, "", name); t[name] = ns($4, $5) }
  function ratio(a, b) { return (a in t) && (b in t) && t[b] > 0 ? t[a] / t[b] : -1 }
  function verdict(ok) { return ok ? "ok" : "MISSED" }
  END {
    print ""
    print "Writers: module time / plain table loop (goal <= 1.25)"
    for (m = 2; m <= 5; m++) for (w = 0; w < 2; w++) {
      base = "writer/mode" m "/" (w ? "double" : "normal")
      r = ratio(base "/module", base "/plain")
      printf "  %-22s %6.2f  %s\n", base, r, verdict(r > 0 && r <= 1.25)
    }
    print "Prefix-code decoding: bit walk time / module time (goal >= 2)"
    split("intra delta", kinds, " ")
    for (k = 1; k <= 2; k++) {
      base = "tree/" kinds[k]
      r = ratio(base "/plain", base "/module")
      printf "  %-22s %6.2f  %s\n", base, r, verdict(r >= 2)
    }
    print "Whole 640 x 480 frames, decode + draw (goal for delta: >= 1000 frames/s)"
    for (k = 1; k <= 2; k++) {
      name = "frame/" kinds[k] "/decode_draw"
      if (name in t) printf "  %-22s %8.0f frames/s  %.3f ms%s\n", kinds[k], 1e9 / t[name], t[name] / 1e6,
                            kinds[k] == "delta" ? "  " verdict(t[name] <= 1e6) : ""
    }
    print "Frame validation (what a host reading files adds per frame)"
    for (k = 1; k <= 2; k++) {
      name = "frame/" kinds[k] "/validate"
      if (name in t) printf "  %-22s %8.3f ms\n", kinds[k], t[name] / 1e6
    }
    print "LZ unpack: other decoder time / ours (goals: >= 1 against LZ4, >= 2.4 against zlib)"
    r = ratio("lz/unpack/lz4_plain", "lz/unpack/kelvra"); printf "  %-22s %6.2f  %s\n", "vs plain LZ4", r, verdict(r >= 1)
    r = ratio("lz/unpack/zlib", "lz/unpack/kelvra"); printf "  %-22s %6.2f  %s\n", "vs zlib inflate", r, verdict(r >= 2.4)
  }'
