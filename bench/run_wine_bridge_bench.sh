#!/usr/bin/env bash
# What the registry bridge adds to one `exec` of a Windows program: the same
# small program run N times through `ventrix --headless --allow-exec` (bridge:
# server waits, registry files read and written, store updated) and N times
# as plain `wine` followed by `wineserver -w` (the wait any registry reader
# needs), in one throw-away prefix. Prints the mean of each and the difference.
# Usage: bench/run_wine_bridge_bench.sh [build dir] [runs]
set -euo pipefail
build=${1:-build/release}
runs=${2:-5}
ventrix=$(realpath "$build/bin/ventrix")
work=$(mktemp -d)
trap 'WINEPREFIX="$work/home" wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
export KELVRA_HOME="$work/home" WINEPREFIX="$work/home" HOME="$work" WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$work/disc" "$KELVRA_HOME"
printf '#include <windows.h>\nint main(void){HKEY k;RegCreateKeyExA(HKEY_LOCAL_MACHINE,"Software\\\\Bench",0,0,0,KEY_ALL_ACCESS,0,&k,0);RegCloseKey(k);return 0;}\n' > "$work/p.c"
x86_64-w64-mingw32-gcc -O2 -s -o "$work/disc/PROG.EXE" "$work/p.c"
echo 'exec("PROG.EXE");' > "$work/disc/ventrix.cfg"
"$ventrix" --headless --allow-exec --disc "$work/disc" > /dev/null   # creates the prefix
now() { date +%s.%N; }
bridged=0 plain=0
for _ in $(seq "$runs"); do
  s=$(now); "$ventrix" --headless --allow-exec --disc "$work/disc" > /dev/null; e=$(now)
  bridged=$(echo "$bridged + $e - $s" | bc)
  s=$(now); (cd "$work/disc" && wine PROG.EXE && wineserver -w); e=$(now)
  plain=$(echo "$plain + $e - $s" | bc)
done
echo "exec through ventrix with the bridge: $(echo "scale=2; $bridged / $runs" | bc) s"
echo "plain wine + wineserver -w:           $(echo "scale=2; $plain / $runs" | bc) s"
echo "bridge adds:                          $(echo "scale=2; ($bridged - $plain) / $runs" | bc) s"
