#!/usr/bin/env bash
# Runs the Ventrix script machine and Lua 5.4 side by side on equivalent
# programs and prints the ratios (ours / Lua; lower is better):
#   (a) a counting loop on an object's field         goal <= 0.6
#   (b) the same loop counting through one call      goal <= 0.9
#   (c) compiling a generated 20,000-line script      goal <= 1.0 (against luac -p's parse)
# Times are process CPU time; each figure is the best of several runs.
# Usage: run_script_bench.sh [build-dir]   (default: build/release)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build/release}"
bench="$build/bin/script_bench"
runs="${RUNS:-5}"
[[ -x "$bench" ]] || { echo "no $bench; build the script_bench target first" >&2; exit 1; }
command -v lua5.4 >/dev/null || { echo "lua5.4 is not installed" >&2; exit 1; }
command -v luac5.4 >/dev/null || { echo "luac5.4 is not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat > "$work/loop.lua" <<'LUA'
local n = {value = 0}
local t0 = os.clock()
while n.value < 10000000 do n.value = n.value + 1 end
print(string.format("%.3f", (os.clock() - t0) * 1e9 / 10000000))
LUA
cat > "$work/native.lua" <<'LUA'
local n = {value = 0}
local function inc(x) return x + 1 end
local t0 = os.clock()
while n.value < 10000000 do n.value = inc(n.value) end
print(string.format("%.3f", (os.clock() - t0) * 1e9 / 10000000))
LUA
cat > "$work/compile.lua" <<'LUA'
local file = assert(io.open(arg[1], "rb"))
local source = file:read("a")
file:close()
local best = math.huge
for _ = 1, tonumber(arg[2]) do
  local t0 = os.clock()
  assert(load(source))  -- parse and generate code only, as luac -p does
  best = math.min(best, os.clock() - t0)
end
print(string.format("%.3f", best * 1e9))
LUA

# The same 20,000 lines in both languages: assignments, if/else, while, calls, texts.
awk 'BEGIN {
  print "object number n; object panel p;"
  for (i = 1; i < 20000; i++) {
    k = i % 5
    if (k == 0) print "n.value = n.value + 1;"
    if (k == 1) print "if (n.value > 5) { n.value = n.value - 2; } else { n.value = n.value * 3; }"
    if (k == 2) print "while (n.value < 3) { n.value = n.value + 1; }"
    if (k == 3) print "n.value = f(n.value);"
    if (k == 4) printf "p.caption = \"line %d\";\n", i
  }
}' > "$work/big.vx"
awk 'BEGIN {
  print "local n, p, f = {value = 0}, {caption = \"\"}, function(x) return x + 1 end"
  for (i = 1; i < 20000; i++) {
    k = i % 5
    if (k == 0) print "n.value = n.value + 1"
    if (k == 1) print "if n.value > 5 then n.value = n.value - 2 else n.value = n.value * 3 end"
    if (k == 2) print "while n.value < 3 do n.value = n.value + 1 end"
    if (k == 3) print "n.value = f(n.value)"
    if (k == 4) printf "p.caption = \"line %d\"\n", i
  }
}' > "$work/big.lua"
luac5.4 -p "$work/big.lua"

best() { sort -g | head -1; }
ours() { for _ in $(seq "$runs"); do "$bench" "$@" | awk '{print $2}'; done | best; }
theirs() { for _ in $(seq "$runs"); do lua5.4 "$@"; done | best; }

allocations="$("$bench" loop 1000000 | sed 's/.*allocations=//')+$("$bench" native 1000000 | sed 's/.*allocations=//')"

a_ours="$(ours loop)";       a_lua="$(theirs "$work/loop.lua")"
b_ours="$(ours native)";     b_lua="$(theirs "$work/native.lua")"
c_ours="$("$bench" compile "$work/big.vx" "$runs" | awk '{print $2}')"
c_lua="$(lua5.4 "$work/compile.lua" "$work/big.lua" "$runs")"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf "%-34s %12s %12s %7s %6s\n" "benchmark" "ours" "lua 5.4" "ratio" "goal"
printf "%-34s %9.2f ns %9.2f ns %7s %6s\n" "(a) loop, per iteration" "$a_ours" "$a_lua" "$(ratio "$a_ours" "$a_lua")" "0.60"
printf "%-34s %9.2f ns %9.2f ns %7s %6s\n" "(b) loop with a call, per iteration" "$b_ours" "$b_lua" "$(ratio "$b_ours" "$b_lua")" "0.90"
printf "%-34s %9.2f ms %9.2f ms %7s %6s\n" "(c) compile 20,000 lines" \
  "$(awk -v t="$c_ours" 'BEGIN{print t/1e6}')" "$(awk -v t="$c_lua" 'BEGIN{print t/1e6}')" "$(ratio "$c_ours" "$c_lua")" "1.00"
echo "allocations while scripts ran: $allocations"
