#!/usr/bin/env bash
# Builds the suite, lays out the demo restaurant under ./site (POS_ROOT) and runs it: the terminal
# server, which starts the file server, and Pelmora as terminal 4. With a display (DISPLAY set)
# Pelmora opens on the desktop; without one it runs on a virtual X server of its own (Xvfb) and
# one line tells how to look at it and touch it. The servers print a line when the site is up, a
# terminal connects and an order is posted. Ctrl-C stops Pelmora, then the servers, then Xvfb.
# Usage: tools/run-site.sh [-TEST]  (-TEST: the terminal server's test mode, with trace logs)
#   POS_PORT          the port (700 as root, else 7000)
#   POS_ROOT          the site root (./site)
#   BUILD_DIR         the build folder (./build)
#   PELMORA_TERMINAL  Pelmora's terminal number (4)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/dev/ensure-packages.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)" --target TKV_TS TKV_FS posdb Pelmora xshot
build=$(cd "$build" && pwd)
export POS_ROOT=${POS_ROOT:-$PWD/site}
if [ -z "${POS_PORT:-}" ]; then
    if [ "$(id -u)" = 0 ]; then POS_PORT=700; else POS_PORT=7000; fi
fi
export POS_PORT
terminal=${PELMORA_TERMINAL:-4}
BUILD_DIR=$build bash tools/demosite/make-demo-site.sh "$POS_ROOT"

# Every program runs in a process group of its own, so that Ctrl-C reaches this script alone and
# the programs are stopped in order: Pelmora, then TKV_TS (which stops TKV_FS), then Xvfb.
set -m
ts_pid='' pelmora_pid='' xvfb_pid=''
stop_one() {
    [ -n "$1" ] || return 0
    kill -TERM "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
stop_all() {
    trap - INT TERM
    stop_one "$pelmora_pid"
    stop_one "$ts_pid"
    stop_one "$xvfb_pid"
}
trap 'echo "Stopping the site."; stop_all; exit 0' INT TERM

echo "Site root: $POS_ROOT, port $POS_PORT. TKV_TS starts TKV_FS; Ctrl-C stops everything."
echo "Trace logs (with TKV_TS -TEST): $POS_ROOT/C/Pos/TKV_TS.Log, $POS_ROOT/C/Pos/TKV_FS.Log"
console_log="$POS_ROOT/console.log"
: >"$console_log"
# The status lines go to the console and to a file the start of Pelmora waits on.
(cd "$POS_ROOT/C/Pos" && POS_CONSOLE_STATUS=1 exec ./TKV_TS "$@" > >(tee -a "$console_log")) &
ts_pid=$!

# Pelmora loads its program from the file server: it starts once TKV_TS has linked TKV_FS (a
# terminal that came earlier would find its records missing).
for _ in $(seq 600); do
    grep -q "TKV_FS linked" "$console_log" && break
    kill -0 "$ts_pid" 2>/dev/null || break
    sleep 0.1
done
if ! grep -q "TKV_FS linked" "$console_log"; then
    echo "TKV_TS has not linked TKV_FS on port $POS_PORT." >&2
    stop_all
    exit 1
fi

pelmora_env=()
if [ -z "${DISPLAY:-}" ]; then
    # A display of Xvfb's own choosing (the first free one), told on file descriptor 9.
    number_file=$(mktemp)
    Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp 9>"$number_file" >"$POS_ROOT/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 300); do
        [ -s "$number_file" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    display=":$(head -n1 "$number_file")"
    rm -f "$number_file"
    if [ "$display" = ":" ]; then
        echo "No display, and Xvfb did not start (see $POS_ROOT/xvfb.log): Pelmora runs without a window." >&2
        xvfb_pid=''
        pelmora_env=(QT_QPA_PLATFORM=offscreen)
    else
        pelmora_env=(DISPLAY="$display")
        echo "No display: Pelmora runs on the virtual X server $display; see it with" \
             "DISPLAY=$display $build/tools/xtest/xshot pelmora.png (a picture of its screen)" \
             "and touch it with DISPLAY=$display xdotool mousemove X Y click 1"
    fi
fi
echo "Pelmora: terminal $terminal of 127.0.0.1 (its output: $POS_ROOT/pelmora.log)"
env "${pelmora_env[@]}" "$build/terminal/program/Pelmora" 127.0.0.1 "$terminal" >"$POS_ROOT/pelmora.log" 2>&1 &
pelmora_pid=$!

# Until Ctrl-C, or until the terminal server ends by itself.
rc=0
wait "$ts_pid" || rc=$?
ts_pid=''
stop_all
exit "$rc"
