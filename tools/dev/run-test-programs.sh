#!/usr/bin/env bash
# Runs each test program of a list once, all its cases in one process, several programs at a
# time; a failing program's output is printed. Exit status 1 when any program fails.
# Usage: tools/dev/run-test-programs.sh LIST BINARY_DIR [JOBS]
#   LIST: one program a line, its path and its working folder separated by a tab
#   (sanitized_tests.txt of a build).
set -euo pipefail
list=$1
binary_dir=$(cd "$2" && pwd)
jobs=${3:-$(nproc)}
logs="$binary_dir/test-program-logs"
rm -rf "$logs"
mkdir -p "$logs"
export POS_TEST_BINARY_DIR="$binary_dir"

run_one() {
  local program=$1 folder=$2 logs=$3 name
  name=$(basename "$program")
  if (cd "$folder" && "$program") >"$logs/$name.log" 2>&1; then
    echo "passed  $name ($(grep -c '^\[       OK \]' "$logs/$name.log") cases)"
  else
    echo "FAILED  $name"
    touch "$logs/$name.failed"
  fi
}
export -f run_one

grep -v '^\s*$' "$list" | tr '\t' '\n' | xargs -d '\n' -n 2 -P "$jobs" bash -c 'run_one "$0" "$1" "'"$logs"'"'

failed=0
for mark in "$logs"/*.failed; do
  [ -e "$mark" ] || continue
  failed=1
  name=$(basename "$mark" .failed)
  echo "==== $name"
  cat "$logs/$name.log"
done
exit $failed
