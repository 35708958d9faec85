#!/usr/bin/env bash
# Builds everything from this checkout and runs every test (ctest prints its summary).
# Usage: tools/run-tests.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/dev/ensure-packages.sh
build=${1:-build}
# Tests a core (cmake/pos_module.cmake): an end-to-end test takes one slot, a unit test or a
# benchmark's smoke run a whole core's. Three: an end-to-end test mostly waits, and on a machine
# of two cores one test a core leaves them idle most of the run.
slots=${POS_TEST_SLOTS_PER_CORE:-3}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOS_TEST_SLOTS_PER_CORE=$slots
started=$SECONDS
cmake --build "$build" -j"$(nproc)"
echo "== build: $((SECONDS - started)) s on $(nproc) cores"
ctest --test-dir "$build" --output-on-failure -j"$(( $(nproc) * slots ))"
