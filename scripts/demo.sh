#!/usr/bin/env bash
# Builds the suite and runs the main job: a generated Qel frame sequence is
# encoded, decoded and drawn in every output mode through the decompressor
# module, and a report is printed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
mkdir -p build/demo
./build/release/bin/qeltool demo --out build/demo "$@"
