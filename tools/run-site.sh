#!/usr/bin/env bash
# Builds the suite, lays out the demo restaurant under ./site (POS_ROOT) and runs the terminal
# server, which starts the file server. Stays in the foreground until Ctrl-C, which stops both.
# Usage: tools/run-site.sh [-TEST]  (-TEST: the terminal server's test mode, with trace logs)
#   POS_PORT   the port (700 as root, else 7000)
#   POS_ROOT   the site root (./site)
#   BUILD_DIR  the build folder (./build)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/dev/ensure-packages.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)" --target TKV_TS TKV_FS posdb
export POS_ROOT=${POS_ROOT:-$PWD/site}
if [ -z "${POS_PORT:-}" ]; then
    if [ "$(id -u)" = 0 ]; then POS_PORT=700; else POS_PORT=7000; fi
fi
export POS_PORT
BUILD_DIR=$(cd "$build" && pwd) bash tools/demosite/make-demo-site.sh "$POS_ROOT"
echo "Site root: $POS_ROOT, port $POS_PORT. TKV_TS starts TKV_FS; Ctrl-C stops both."
echo "Trace logs (with TKV_TS -TEST): $POS_ROOT/C/Pos/TKV_TS.Log, $POS_ROOT/C/Pos/TKV_FS.Log"
exec "$POS_ROOT/C/Pos/TKV_TS" "$@"
