#!/usr/bin/env bash
# Builds the suite, shows the demo disc's front end in windows when a display
# exists, else runs it headless (its transcript: the boxes and windows the
# disc shows, with the answers below standing in for the clicks: movie
# button, slides button, end of slide show, quit), then
# runs the main job: a generated Qel frame sequence is encoded, decoded and
# drawn in every output mode through the decompressor module, and a report
# is printed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  # In windows, for a person to click through.
  ./build/release/bin/ventrix --disc build/release/demo
else
  ./build/release/bin/ventrix --disc build/release/demo --headless \
    --answer 300 --answer 301 --answer 0 --answer 302
fi
mkdir -p build/demo
./build/release/bin/qeltool demo --out build/demo "$@"
