#!/usr/bin/env bash
# Builds everything from this checkout and runs every test (ctest prints its summary).
# Usage: tools/run-tests.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
bash tools/dev/ensure-packages.sh
echo "== packages: $((SECONDS - started)) s"
build=${1:-build}
# Tests a core (cmake/pos_module.cmake): an end-to-end test takes one slot, a unit test or a
# benchmark's smoke run a whole core's. Three: an end-to-end test mostly waits, and on a machine
# of two cores one test a core leaves them idle most of the run.
slots=${POS_TEST_SLOTS_PER_CORE:-3}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOS_TEST_SLOTS_PER_CORE=$slots
started=$SECONDS
cmake --build "$build" -j"$(nproc)"
echo "== build: $((SECONDS - started)) s on $(nproc) cores"
# POS_WHILE_TESTS: a command run while the tests run (CI builds its sanitizer tree so, at the lowest
# priority, in the processor time the end-to-end tests leave idle while they wait); its output goes
# to BUILD/while-tests.log, and its failure fails the command.
while_pid=
if [ -n "${POS_WHILE_TESTS:-}" ]; then
  bash -c "$POS_WHILE_TESTS" >"$build/while-tests.log" 2>&1 &
  while_pid=$!
fi
started=$SECONDS
status=0
ctest --test-dir "$build" --output-on-failure -j"$(( $(nproc) * slots ))" || status=$?
echo "== tests: $((SECONDS - started)) s"
if [ -n "$while_pid" ]; then
  started=$SECONDS
  if ! wait "$while_pid"; then
    echo "== the work beside the tests failed ($POS_WHILE_TESTS):"
    tail -n 100 "$build/while-tests.log"
    status=1
  fi
  echo "== the work beside the tests ended $((SECONDS - started)) s after them"
fi
exit $status
