#!/usr/bin/env bash
# Builds the suite, lays out the demo restaurant under ./site (POS_ROOT) and runs it: the kitchen
# printer simulator, the modem simulator with the card processor's host behind it (COM6), the
# terminal server, which starts the file server and the credit program, and Pelmora as terminal 4.
# With a display (DISPLAY set) Pelmora opens on the desktop; without one it runs on a virtual X
# server of its own (Xvfb) and one line tells how to look at it and touch it. The servers print a
# line when the site is up, a terminal connects, an order is posted and kitchen printers go off or
# come back; the simulator prints each kitchen ticket as it is cut and keeps each printer's paper
# in POS_ROOT/printers. All of it also goes to POS_ROOT/console.log, appended run after run and
# rotated as the servers' trace logs are (console.log.1 to .3 hold the older lines).
# Lines typed here are the printer simulator's commands ("off COM1 1", "on COM1 1", "show"); a
# line that begins with "modem" is the modem simulator's ("modem next decline DENIED", "modem
# help"). The credit program TKV_CR dials the modem simulator for each card request; the modem's
# commands and each call's bytes (card numbers masked) go to the console.
# Ctrl-C stops Pelmora, then the servers, then the simulators and Xvfb.
# Usage: tools/run-site.sh [-TEST] [-CREDIT] [-LOYALTY]  (-TEST: the terminal server's test mode,
#   with trace logs; -CREDIT: the credit simulator tools/creditsim answers the card, check, debit,
#   gift card and room-charge requests as the site's credit program in place of TKV_CR, with no
#   modem; its lines, card numbers masked, go to the console. A debit card needs the PIN pad of
#   terminal 5 (PELMORA_TERMINAL=5): start
#   build/tools/devicesim/devicesim --site site --reply COM4 --pad COM5 beside it (README).
#   -LOYALTY: terminal 4 runs with the loyalty program on (its options word 234) and reports each
#   paid check to the loyalty host simulator tools/loyaltysim, which this script starts on
#   POS_LOYALTY_PORT with the customers of tools/loyaltysim/customers.txt and names to Pelmora as
#   the fourth word of its command line; the messages it receives go to the console. Switching
#   -LOYALTY on or off between runs builds the demo's data base again.)
#   POS_PORT          the port (700 as root, else 7000)
#   POS_ROOT          the site root (./site)
#   BUILD_DIR         the build folder (./build)
#   PELMORA_TERMINAL  Pelmora's terminal number (4)
#   POS_FEED_PORT     the port of the order host's text feed that Pelmora connects to on this
#                     machine (POS_PORT + 1); start tools/ordersim on it before the site
#   POS_LOYALTY_PORT  the loyalty host's port with -LOYALTY (9435)
set -euo pipefail
# The checkout itself, also when the script is reached through a link to its folder.
cd -P "$(dirname "$0")/.."
credit_sim=0
loyalty_sim=0
ts_args=()
for arg in "$@"; do
    if [ "$arg" = -CREDIT ]; then
        credit_sim=1
    elif [ "$arg" = -LOYALTY ]; then
        loyalty_sim=1
    else
        ts_args+=("$arg")
    fi
done
set -- "${ts_args[@]}"
bash tools/dev/ensure-packages.sh
build=${BUILD_DIR:-build}
# The build folder is made (its build type chosen) when there is none; a folder made already, also
# one made another way, keeps its own, and its build runs CMake again by itself when a CMakeLists
# has changed (so the run command does not spend a configure step on every start).
[ -e "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)" --target TKV_TS TKV_FS TKV_CR posdb posreg printersim devicesim ordersim Pelmora \
    xshot logtee demopictures sim_posdevice_library sim_usbdrawer_library creditsim modemsim creditpost loyaltysim pumpsim Txlink ptcoresim \
    Bqfix Zelkant Dovrin Lumacor bumpbarsim
build=$(cd "$build" && pwd)
export POS_ROOT=${POS_ROOT:-$PWD/site}
mkdir -p "$POS_ROOT"
POS_ROOT=$(cd "$POS_ROOT" && pwd)
if [ -z "${POS_PORT:-}" ]; then
    if [ "$(id -u)" = 0 ]; then POS_PORT=700; else POS_PORT=7000; fi
fi
export POS_PORT
export POS_FEED_PORT=${POS_FEED_PORT:-$((POS_PORT + 1))}
terminal=${PELMORA_TERMINAL:-4}

# True while a program of the site holds its single-instance lock (POS_ROOT/run/OnlyOneNAME.lock),
# asked the way the programs ask it: without taking the lock. (Perl, which starts in a fraction of
# the time Python takes on a busy machine; F_OFD_GETLK is 36 on Linux.)
holds_lock() {
    perl -e '
        use Fcntl qw(O_RDONLY F_WRLCK F_UNLCK SEEK_SET);
        sysopen(my $fd, $ARGV[0], O_RDONLY) or exit 1;
        my $layout = "s s x4 q q i x4";  # struct flock: type, whence, start, length, pid
        my $lock = pack($layout, F_WRLCK, SEEK_SET, 0, 0, 0);
        fcntl($fd, 36, $lock) or exit 1;
        exit((unpack($layout, $lock))[0] != F_UNLCK ? 0 : 1);
    ' "$POS_ROOT/run/OnlyOne$1.lock"
}
# Before the site is laid out again: its data base may be rebuilt, which a running file server
# must never see.
if holds_lock TKV_TS; then
    echo "TKV_TS is already running for the site $POS_ROOT (an earlier run of the site?): stop it" \
         "first (Ctrl-C where it runs)." >&2
    exit 1
fi
BUILD_DIR=$build DEMO_LOYALTY=$loyalty_sim bash tools/demosite/make-demo-site.sh "$POS_ROOT"
# The credit simulator as the credit program with -CREDIT; without it the site's layout has just
# linked the real TKV_CR again.
if [ "$credit_sim" = 1 ]; then
    BUILD_DIR=$build bash tools/creditsim/install-creditsim.sh "$POS_ROOT"
fi

# What the run needs to know is worked out before its first program starts. Once the stop trap
# below is set, the script runs no command substitution: bash may run a pending trap while it
# parses one, and then fails on the trap's own text, which ends the run with its programs left
# running.
run_marker="==== site run started $(date '+%Y-%m-%d %H:%M:%S'), port $POS_PORT ===="
# The kitchen printers of the demo's description.
wiring=$(LC_ALL=C awk -f tools/demosite/printer-wiring.awk tools/demosite/restaurant.txt)
# The modem and the card processor's host that the credit program dials, on the port its
# settings name (the demo's COM6). The host that answers a call is chosen by the number dialled:
# the site's authorization numbers reach the host of its "Service", its American Express numbers
# the American Express host (split dialling). All are read at each start, as TKV_CR reads them.
credit_key='Software\Tolvan Kestrane Corporation\Credit Authorization'
credit_get() { "$build/tools/regtool/posreg" --root "$POS_ROOT" get "$credit_key" "$1" 2>/dev/null || true; }
modem_port=$(credit_get "Auth Device")
modem_port=$(printf '%s' "${modem_port:-COM6}" | tr '[:lower:]' '[:upper:]' | tr -d '[:space:]')
modem_port=${modem_port#\\\\.\\}
host_args=() deposit_note=""
if [ "$credit_sim" = 0 ] && [[ "$modem_port" =~ ^COM[0-9]+$ ]]; then
    service=$(credit_get Service | tr '[:lower:]' '[:upper:]' | tr -d '[:space:]')
    case "$service" in
        NDC) host=ndc host_name=NDC ;;
        NOVA) host=nova host_name=NOVA ;;
        VISANET) host=visanet host_name=VisaNet ;;
        PAYMENTECH) host=paymentech host_name=Paymentech ;;
        *) host=ces host_name=CES ;;
    esac
    host_args=(-c "host * $host")
    for name in "Auth Phone Nbr #1" "Auth Phone Nbr #2"; do
        number=$(credit_get "$name" | tr -cd '0-9*#')
        [ -z "$number" ] || host_args+=(-c "host $number $host")
    done
    for name in "Amex Auth Phone Nbr #1" "Amex Auth Phone Nbr #2"; do
        number=$(credit_get "$name" | tr -cd '0-9*#')
        [ -z "$number" ] || host_args+=(-c "host $number amex")
    done
    # The deposit numbers reach the deposit host of a processor whose deposits Dovrin posts.
    case "$host" in
        ces | ndc | nova | visanet | paymentech)
            for name in "Deposit Phone Nbr #1" "Deposit Phone Nbr #2"; do
                number=$(credit_get "$name" | tr -cd '0-9*#')
                [ -z "$number" ] || host_args+=(-c "host $number $host-deposit")
            done
            deposit_note=", its deposit host on the deposit numbers"
            ;;
    esac
fi
# Without a display Pelmora runs on an Xvfb of its own, which tells its display in this file.
number_file=''
[ -n "${DISPLAY:-}" ] || number_file=$(mktemp)
# A run in the background of a console (started with &) leaves the console to its shell.
read_console=1
if [ -t 0 ]; then
    [ "$(ps -o tpgid= -p $$ | tr -d ' ')" = "$(ps -o pgid= -p $$ | tr -d ' ')" ] || read_console=''
fi

# Every program runs in a process group of its own, so that Ctrl-C reaches this script alone and
# the programs are stopped in order: Pelmora, then TKV_TS (which stops TKV_FS and TKV_CR), then
# the printer and modem simulators (once nothing prints or dials any more) and Xvfb.
set -m
ts_pid='' pelmora_pid='' xvfb_pid='' sim_pid='' modem_pid='' loyalty_pid=''
stop_one() {
    [ -n "$1" ] || return 0
    kill -TERM "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
stop_all() {
    trap - INT TERM
    stop_one "$pelmora_pid"
    stop_one "$ts_pid"
    stop_one "$sim_pid"
    stop_one "$modem_pid"
    stop_one "$loyalty_pid"
    stop_one "$xvfb_pid"
    [ -z "$number_file" ] || rm -f "$number_file"
}
trap 'echo "Stopping the site."; stop_all; exit 0' INT TERM

console_log="$POS_ROOT/console.log"
# Each line to the console and into the log, which is bounded and rotated.
to_log() { "$build/tools/logtee/logtee" "$console_log"; }
# What this run has written to the console log so far (from its first line on, also when the log
# has been rotated since).
this_run() {
    # (Only the files there are: a missing one would fail the pipeline, and every wait on it.)
    local files=()
    for f in "$console_log.1" "$console_log"; do [ -f "$f" ] && files+=("$f"); done
    [ ${#files[@]} -gt 0 ] || return 0
    cat "${files[@]}" |
        awk -v m="$run_marker" '$0 == m { run = ""; found = 1 } found { run = run $0 "\n" } END { printf "%s", run }'
}
# Waits until this run's console log shows the text, at most the tenths of a second given, and
# no longer once the program of the process given has ended. The limits are a minute: a program
# that ends stops the wait at once, and a loaded machine may take many seconds to start one.
wait_for_line() {
    local i
    for ((i = 0; i < $2; i++)); do
        this_run | grep -q "$1" && return 0
        kill -0 "$3" 2>/dev/null || break
        sleep 0.1
    done
    this_run | grep -q "$1"
}
echo "$run_marker" | to_log
# Without a display, the virtual X server starts first: it comes up while the servers start, and
# Pelmora finds it ready (a display of Xvfb's own choosing, the first free one, told on file
# descriptor 9).
if [ -n "$number_file" ]; then
    Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp 9>"$number_file" >"$POS_ROOT/xvfb.log" 2>&1 &
    xvfb_pid=$!
fi
echo "Site root: $POS_ROOT, port $POS_PORT. TKV_TS starts TKV_FS and the credit program; Ctrl-C stops everything."
echo "Trace logs (with TKV_TS -TEST): $POS_ROOT/C/Pos/TKV_TS.Log, $POS_ROOT/C/Pos/TKV_FS.Log;" \
     "the credit program's: $POS_ROOT/C/Pos/TKV_CR.Log (with \"Log Transactions\" \"Yes\", README)"

# The kitchen printers on the simulator. Its commands come through a pipe that this script writes
# what is typed into (a program in the background may not read the terminal); the other programs
# are started without it.
if [ -z "$wiring" ]; then
    echo "The demo site has no kitchen printer on a serial port: no printer simulator."
elif holds_lock printersim; then
    echo "A printer simulator already runs for the site: the tickets are printed there."
else
    commands="$POS_ROOT/run/printersim.commands"
    rm -f "$commands"
    mkfifo "$commands"
    exec 8<>"$commands"
    echo "Kitchen printers: printersim $wiring (each printer's paper in $POS_ROOT/printers)"
    # The terminal's receipt printer with its cash drawer (its options word 174: COM3) too, of the
    # terminal's own printer type, whose commands end and cut its receipts.
    receipt_type=$(LC_ALL=C awk -v terminal="$terminal" -f tools/demosite/receipt-type.awk tools/demosite/restaurant.txt)
    receipt_args=(--receipt COM3)
    [ -z "$receipt_type" ] || receipt_args=(--type "COM3:0=$receipt_type" --receipt COM3)
    # shellcheck disable=SC2086  # the wiring is a list of arguments
    "$build/tools/printersim/printersim" --site "$POS_ROOT" --out "$POS_ROOT/printers" $wiring "${receipt_args[@]}" \
        <"$commands" > >(to_log) 2>&1 &
    sim_pid=$!
fi

# The modem simulator names its port in the site's registry, so it runs before the terminal
# server starts the credit program. Its commands come through a pipe of their own, which the
# lines typed here that begin with "modem" go to.
modem_commands="$POS_ROOT/run/modemsim.commands"
if [ "$credit_sim" = 1 ]; then
    echo "The credit simulator answers the card requests: no modem simulator."
elif ! [[ "$modem_port" =~ ^COM[0-9]+$ ]]; then
    echo "The site's \"Auth Device\" names no COM port ($modem_port): no modem simulator."
elif holds_lock "modemsim-$modem_port"; then
    echo "A modem simulator already runs on $modem_port for the site: the credit program dials it there."
else
    rm -f "$modem_commands"
    mkfifo "$modem_commands"
    exec 7<>"$modem_commands"
    echo "Card processor: modemsim on $modem_port (a $host_name host that approves every card, the American Express host on the Amex numbers$deposit_note; \"modem help\" tells its commands)"
    "$build/tools/modemsim/modemsim" --site "$POS_ROOT" "${host_args[@]}" "$modem_port" <"$modem_commands" > >(to_log) 2>&1 7>&- 8>&- &
    modem_pid=$!
    if ! wait_for_line "modemsim: ready" 600 "$modem_pid"; then
        echo "The modem simulator did not start (see $console_log): card requests find no modem." >&2
    fi
fi

# The status lines go to the console and to the log, which the start of Pelmora waits on.
(cd "$POS_ROOT/C/Pos" && POS_CONSOLE_STATUS=1 exec ./TKV_TS "$@" > >(to_log) 2>&1 7>&- 8>&-) &
ts_pid=$!

# Pelmora loads its program from the file server: it starts once TKV_TS has linked TKV_FS (a
# terminal that came earlier would find its records missing).
if ! wait_for_line "TKV_FS linked" 600 "$ts_pid"; then
    if this_run | grep -q "TKV_TS is already Running"; then
        echo "TKV_TS is already running for the site $POS_ROOT: stop it first." >&2
    else
        echo "TKV_TS has not linked TKV_FS on port $POS_PORT (see $console_log)." >&2
    fi
    stop_all
    exit 1
fi

pelmora_env=()
if [ -n "$xvfb_pid" ]; then
    for ((i = 0; i < 600; i++)); do
        [ -s "$number_file" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    display_number=''
    read -r display_number <"$number_file" || true
    display=":$display_number"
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
# The loyalty host listens before Pelmora starts: the terminal links to it at its start.
pelmora_words=(127.0.0.1 "$terminal" 127.0.0.1)
if [ "$loyalty_sim" = 1 ]; then
    export POS_LOYALTY_PORT=${POS_LOYALTY_PORT:-9435}
    "$build/tools/loyaltysim/loyaltysim" --port "$POS_LOYALTY_PORT" --table tools/loyaltysim/customers.txt \
        </dev/null > >(to_log) 2>&1 7>&- 8>&- &
    loyalty_pid=$!
    wait_for_line "loyaltysim: listening" 600 "$loyalty_pid" || true
    pelmora_words+=(127.0.0.1)
    echo "Loyalty host: tools/loyaltysim on port $POS_LOYALTY_PORT (its customers: tools/loyaltysim/customers.txt)"
fi
echo "Pelmora: terminal $terminal of 127.0.0.1 (its output: $POS_ROOT/pelmora.log); its order host's" \
     "feed: port $POS_FEED_PORT of this machine"
env "${pelmora_env[@]}" "$build/terminal/program/Pelmora" "${pelmora_words[@]}" >"$POS_ROOT/pelmora.log" 2>&1 7>&- 8>&- &
pelmora_pid=$!

# Until Ctrl-C, or until the terminal server ends by itself. What is typed meanwhile (or comes
# on the standard input) goes to the printer simulator, a line that begins with "modem" to the
# modem simulator; without a console the commands may be written into their pipes. A run in the
# background of a console does not read it (it would stop).
rc=0
if [ -n "$sim_pid" ] || [ -n "$modem_pid" ]; then
    [ -z "$sim_pid" ] ||
        echo "Printer simulator commands (off COM1 1, on COM1 1, close COM3, show): type them here," \
             "or write them to its pipe: echo 'close COM3' > $commands"
    [ -z "$modem_pid" ] ||
        echo "Modem simulator commands (modem next decline DENIED, modem busy 5550142, modem show," \
             "modem help): type them here, or write them without \"modem\" to its pipe:" \
             "echo 'next decline DENIED' > $modem_commands"
    while [ -n "$read_console" ] && kill -0 "$ts_pid" 2>/dev/null; do
        if read -r -t 1 line; then
            if [[ "$line" =~ ^[[:space:]]*modem([[:space:]]+(.*))?$ ]]; then
                words=${BASH_REMATCH[2]}
                if [ -z "$modem_pid" ]; then
                    echo "No modem simulator runs in this run of the site."
                elif [ -z "$words" ] || [ "$words" = help ]; then
                    "$build/tools/modemsim/modemsim" --help | sed -n '/^Commands/,$p'
                else
                    printf '%s\n' "$words" >&7
                fi
            elif [ -n "$sim_pid" ]; then
                printf '%s\n' "$line" >&8
            else
                echo "No printer simulator runs in this run of the site (modem commands begin with \"modem\")."
            fi
        elif [ $? -le 128 ]; then
            break  # the end of the input; a time-out is above 128
        fi
    done
fi
wait "$ts_pid" || rc=$?
ts_pid=''
stop_all
exit "$rc"
