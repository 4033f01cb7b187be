#!/usr/bin/env bash
# Builds the suite, runs the demo disc's front end headless (its transcript:
# the boxes and windows the disc shows, with the answers below standing in
# for the clicks: movie button, slides button, end of slide show, quit), then
# runs the main job: a generated Qel frame sequence is encoded, decoded and
# drawn in every output mode through the decompressor module, and a report
# is printed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
./build/release/bin/ventrix --disc build/release/demo --headless \
  --answer 300 --answer 301 --answer 0 --answer 302
mkdir -p build/demo
./build/release/bin/qeltool demo --out build/demo "$@"
