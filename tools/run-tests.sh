#!/usr/bin/env bash
# Builds everything from this checkout and runs every test (ctest prints its summary).
# Usage: tools/run-tests.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/dev/ensure-packages.sh
build=${1:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"
# The end-to-end tests mostly wait on their programs and the X server: on a machine of few cores
# four run at a time.
jobs=$(nproc)
if [ "$jobs" -lt 4 ]; then jobs=4; fi
ctest --test-dir "$build" --output-on-failure -j"$jobs"
