#!/bin/sh
# Ventrix's start-up goal: from process start to its first dialog painted,
# against an empty Qt Widgets program that shows one window, on this machine
# in this run. Each run ends right after its first paint (ventrix: the
# answer 2 closes the dialog as soon as it has painted), so whole-process
# times compare the two. Prints the medians and their ratio (goal: <= 1.3).
#   BUILD_DIR   build folder (default: the release preset's)
#   RUNS        runs of each program, taken in turns (default 21)
#   QT_QPA_PLATFORM  defaults to offscreen when no display is set
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build/release}
runs=${RUNS:-21}

cmake --preset release -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target ventrix empty_qt_window demo_disc >/dev/null

. "$root/bench/window_bench_env.sh"
# A disc of one dialog on the demo disc's artwork.
mkdir "$work/disc"
cp "$build/demo/ventrix.tre" "$work/disc/"
cat > "$work/disc/start.cfg" <<'CFG'
object dialog d; object button a;
d.backdrop = "backdrop.bmp"; d.logo = "logo.bmp"; a.art = "quit.bmp";
d:add_buttons(a); d:display();
CFG

# Milliseconds of one run of a command.
elapsed() {
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 ))
}

: > "$work/ventrix.ms"
: > "$work/empty.ms"
i=0
while [ "$i" -lt "$runs" ]; do
  elapsed "$build/bin/ventrix" --disc "$work/disc" --answer 2 start.cfg >> "$work/ventrix.ms"
  elapsed "$build/bin/empty_qt_window" >> "$work/empty.ms"
  i=$((i + 1))
done

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
v=$(median "$work/ventrix.ms")
e=$(median "$work/empty.ms")
echo "ventrix to first dialog painted: ${v} ms (median of $runs)"
echo "empty Qt Widgets window:         ${e} ms (median of $runs)"
awk -v v="$v" -v e="$e" 'BEGIN { r = e > 0 ? v / e : -1; printf "ratio: %.2f (goal <= 1.30)\n", r }'
