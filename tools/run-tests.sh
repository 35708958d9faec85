#!/usr/bin/env bash
# Builds everything from this checkout and runs every test (ctest prints its summary).
# Usage: tools/run-tests.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/dev/ensure-packages.sh
build=${1:-build}
# Three tests a core: most end-to-end tests wait most of their time; a unit test or a benchmark's
# smoke run takes a whole core's three slots (cmake/pos_module.cmake).
slots=3
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOS_TEST_SLOTS_PER_CORE=$slots
started=$SECONDS
cmake --build "$build" -j"$(nproc)"
echo "== build: $((SECONDS - started)) s on $(nproc) cores"
ctest --test-dir "$build" --output-on-failure -j"$(( $(nproc) * slots ))"
