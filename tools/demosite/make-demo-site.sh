#!/usr/bin/env bash
# Lays out the demo restaurant site under ROOT: the server's C: drive with its Pos folder, the
# keyed data base POS-R built from restaurant.txt (kept when it exists, unless --fresh or the
# description has changed since it was built), the built server programs linked into the Pos
# folder, where the terminal server starts them (the credit program TKV_CR too, with its settings:
# the CES host behind the modem on COM6), and the serial ports mapped to the simulators' names
# under ROOT/run (COM1 to COM4 the printer simulator's, COM5 the device simulator's, COM6 the modem
# simulator's), so that the kitchen printers and the card requests never reach a real device
# (/dev/ttyS*): while no simulator runs, the ports are simply not there.
# Usage: tools/demosite/make-demo-site.sh ROOT [--fresh]   (BUILD_DIR: the build folder, ./build;
#   DEMO_LOYALTY=1: terminal 4 reports its checks to a loyalty host, its options word 234 on)
set -euo pipefail
root=${1:?usage: make-demo-site.sh ROOT [--fresh]}
fresh=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${BUILD_DIR:-$here/../../build}" && pwd)
mkdir -p "$root"
root=$(cd "$root" && pwd)
pos=$root/C/Pos

mkdir -p "$pos" "$root/C/TDRIVE" "$root/registry" "$root/run"

posdb=$build/tools/dbtool/posdb
posreg=$build/tools/regtool/posreg
for tool in "$posdb" "$posreg"; do
    [ -x "$tool" ] || { echo "make-demo-site: $tool is not built" >&2; exit 1; }
done
# What the layout reads (this script, the demo's files, the build's programs) and the state it leaves
# the site in (the registry, the Pos folder's links and kept files, the data base's source). When a
# run finds them as the last layout left them, the layout would change nothing: the site is ready
# at once (a start of the site does not spend its many registry look-ups again).
layout_stamp=$root/run/demo-layout.stamp
layout_state() {
    echo "$build ${DEMO_LOYALTY:-0}"
    (cd "$here" && cat make-demo-site.sh restaurant.txt restaurant-to-posdb.awk table-pages.py TKVModems.Dat \
        VpluList.doc TRAILER.DOC MESAGE1.DOC)
    for program in termserver/program/TKV_TS fileserver/program/TKV_FS creditauth/program/TKV_CR \
        consoletools/txlink/Txlink consoletools/bqfix/Bqfix batchtools/zelkant/Zelkant batchtools/dovrin/Dovrin \
        tools/devicesim/sim_posdevice_library.so tools/devicesim/sim_usbdrawer_library.so \
        tools/ptcoresim/ptcoresim.so tools/demosite/demopictures; do
        [ ! -x "$build/$program" ] || echo "built $program"
    done
    # Without the values the programs keep there themselves (the credit program's next batch and
    # transaction numbers, Pelmora's window place): a run of the site changes them, and the next
    # start would lay the whole site out again for nothing.
    cat "$root/registry/"*.reg 2>/dev/null | LC_ALL=C awk '
        /^\[/ { key = $0 }
        index(key, "[Software\\Local AppWizard-Generated Applications") == 1 { next }
        key == "[Software\\Tolvan Kestrane Corporation\\Credit Authorization]" &&
            /^"Next (Batch|Transaction) Nbr"=/ { next }
        { print }' || true
    (cd "$pos" && for f in POS-R POS-R.XXX POS-R.source YY.Bat S_Dscnt.DAT TablePage0.bmp TablePage1.bmp \
        TKVModems.Dat VpluList.doc TRAILER.DOC MESAGE1.DOC TKV_TS TKV_FS TKV_CR Txlink Bqfix Zelkant Dovrin aiplib32.so MSPOS_USB.so \
        ptCoreSDK.so; do
        if [ -L "$f" ]; then echo "$f -> $(readlink "$f")"; elif [ -e "$f" ]; then echo "$f"; fi
    done
    cat POS-R.source 2>/dev/null || true)
    ls "$root/C/POS BitMaps" 2>/dev/null || true
}
if [ "$fresh" != "--fresh" ] && [ -e "$layout_stamp" ] &&
    [ "$(layout_state | sha256sum | cut -d' ' -f1)" = "$(cat "$layout_stamp")" ]; then
    echo "make-demo-site: site ready under $root (laid out already)"
    exit 0
fi
rm -f "$layout_stamp"

# The demo's description, with the loyalty program on for terminal 4 when asked for.
description() {
    if [ "${DEMO_LOYALTY:-0}" = 1 ]; then
        sed '/^001602        04|/ s/$/|234:w:1/' "$here/restaurant.txt"
    else
        cat "$here/restaurant.txt"
    fi
}
# The day (MMDD) of the last 08:00 at or before now (POS_FAKE_TIME, as the programs read it, when
# set): the servers on the clock clocked in then, and their time records hold it as their date in,
# which the description leaves to the build ("@CLOCK_IN_DAY@"). A data base kept from an earlier
# layout keeps its day.
clock_in_day() {
    local now=${POS_FAKE_TIME:-now} day
    day=$(date -d "$now" +%F)
    if (( 10#$(date -d "$now" +%H%M) < 800 )); then
        day=$(date -d "$day 1 day ago" +%F)
    fi
    date -d "$day" +%m%d
}
# The description the data base was built from, so that a changed menu is not kept stale.
stamp=$pos/POS-R.source
source_sum=$( (description; cat "$here/restaurant-to-posdb.awk") | sha256sum | cut -d' ' -f1)
if [ "$fresh" = "--fresh" ]; then
    rm -f "$pos/POS-R" "$pos/POS-R.XXX"
elif [ -e "$pos/POS-R" ] && [ "$(cat "$stamp" 2>/dev/null)" != "$source_sum" ]; then
    echo "make-demo-site: the demo description has changed; its data base is built again"
    rm -f "$pos/POS-R" "$pos/POS-R.XXX"
fi
if [ ! -e "$pos/POS-R" ] || [ ! -e "$pos/POS-R.XXX" ]; then
    rm -f "$pos/POS-R" "$pos/POS-R.XXX" "$stamp"
    text=$(mktemp)
    trap 'rm -f "$text"' EXIT
    description | sed "s/@CLOCK_IN_DAY@/$(clock_in_day)/g" | LC_ALL=C awk -f "$here/restaurant-to-posdb.awk" > "$text"
    "$posdb" load "$text" "$pos/POS-R" "$pos/POS-R.XXX"
    echo "$source_sum" > "$stamp.tmp" && mv "$stamp.tmp" "$stamp"
    echo "make-demo-site: data base built in $pos"
fi

for program in termserver/program/TKV_TS fileserver/program/TKV_FS; do
    name=$(basename "$program")
    if [ -x "$build/$program" ]; then
        ln -sfn "$build/$program" "$pos/$name"
    else
        echo "make-demo-site: $build/$program is not built" >&2
        exit 1
    fi
done
# The simulated device libraries that devicesim --posdevices drives (the POS device library with
# its card reader, the USB cash-drawer library), linked into the Pos folder when built and named
# by the key "Libraries"; a library that somebody set for the site is kept. Without devicesim they
# bring no device on line and open no drawer.
for library in aiplib32.dll:aiplib32.so:sim_posdevice_library MSPOS_USB.dll:MSPOS_USB.so:sim_usbdrawer_library; do
    IFS=: read -r value file target <<<"$library"
    [ -e "$build/tools/devicesim/$target.so" ] || continue
    named=$("$posreg" --root "$root" get Libraries "$value" 2>/dev/null || true)
    if [ -z "$named" ] || [ "$named" = "C/Pos/$file" ]; then
        ln -sfn "$build/tools/devicesim/$target.so" "$pos/$file"
        "$posreg" --root "$root" set Libraries "$value" "C/Pos/$file"
    fi
done
# The stand-in for the processor's payment library that Txlink loads on a Paymentech site whose
# "Terminal Nbr" is "002" (README): it hands each request to the Paymentech host of the modem
# simulator (tools/ptcoresim). Named by "Libraries" "ptCoreSDK.dll" when built; a library that
# somebody set for the site is kept.
if [ -e "$build/tools/ptcoresim/ptcoresim.so" ]; then
    named=$("$posreg" --root "$root" get Libraries ptCoreSDK.dll 2>/dev/null || true)
    if [ -z "$named" ] || [ "$named" = "C/Pos/ptCoreSDK.so" ]; then
        ln -sfn "$build/tools/ptcoresim/ptcoresim.so" "$pos/ptCoreSDK.so"
        "$posreg" --root "$root" set Libraries ptCoreSDK.dll "C/Pos/ptCoreSDK.so"
    fi
fi
# The site's closing program, which the file server starts after its end-of-day closing: the
# demo's stand-in notes each closing in closing.log and ends (a site's own is kept).
if [ ! -e "$pos/YY.Bat" ]; then
    printf '%s\n' '# The demo site'"'"'s closing program: a note of each closing.' \
        'echo "closing program ran in $(pwd)" >> closing.log' > "$pos/YY.Bat"
fi
# The discount definitions the terminals load at start (S_Dscnt.DAT, one 128-column line each):
# offer 001, method 8, takes 1.00 off (bundle price at 103) for every two items of code 110...
# (item code at 50, minimum 2 at 56, maximum 10 at 59, p = 1 at 94), counted together ('Y' at
# 62) over its one requirement (code 110, count 02, at 119) from 2020 to 2070, once a *CpX001 key
# presents it. A site's own file is kept.
if [ ! -e "$pos/S_Dscnt.DAT" ]; then
    printf '%-2s%3s%-2s%1s %-41s%-5s %2s %2s %1s %-14s %-14s %2s%-7s%5s %5s %3s %-9s%-23s\r\n' \
        "" 001 "" 8 "TWO BURGERS 1.00 OFF" 110 02 10 Y "01/01/20 00:00" "12/31/70 23:59" 01 "" \
        01.00 00.00 000 "110   02" "" > "$pos/S_Dscnt.DAT.tmp"
    mv "$pos/S_Dscnt.DAT.tmp" "$pos/S_Dscnt.DAT"
fi
# The floor plans under terminal 6's table map: the dining room (its first page) and the terrace
# (its second). A site's own pictures are kept.
if [ ! -e "$pos/TablePage0.bmp" ] || [ ! -e "$pos/TablePage1.bmp" ]; then
    python3 "$here/table-pages.py" "$pos"
fi
# The map's tables on the dining room's floor (a layout the staff changed is kept).
if [ ! -e "$pos/CDialog.Ini" ]; then
    python3 "$here/table-pages.py" --layout "$pos"
fi
# The modem definitions that the terminal server's modem port setup offers (one modem a line:
# a tag, then name, speed and the two initialization strings, each closed by "|"). A site's own
# file is kept.
if [ ! -e "$pos/TKVModems.Dat" ]; then
    cp "$here/TKVModems.Dat" "$pos/TKVModems.Dat.tmp"
    mv "$pos/TKVModems.Dat.tmp" "$pos/TKVModems.Dat"
fi
# The item ranges of the kitchen displays (Lumacor): console 1 the grill (burgers 11001-11019,
# salads 31001-31999 and fries 41001-41999, what the grill's printer takes: the keys of the special
# functions, 11020 on, are nothing to cook), console 2 the pizza oven (21001-21999); a console
# without lines sees every item. A site's own file is kept.
if [ ! -e "$pos/VpluList.doc" ]; then
    cp "$here/VpluList.doc" "$pos/VpluList.doc.tmp"
    mv "$pos/VpluList.doc.tmp" "$pos/VpluList.doc"
fi
# The documents that the order screen's messages menu fetches: server 1001's mail (MAL1001.DOC,
# the mail of server nnnn is MALnnnn.DOC), the daily specials (MALSPCL.DOC) and the mail to every
# server (MAL9999.DOC); and the two that every terminal's program load reads: the receipt message
# printed under each receipt (TRAILER.DOC) and the pole display's idle lines of terminal 4 (its
# message mode 1, options word 224: MESAGE1.DOC). The terminal server waits a second for a document
# that is not there before it answers so, which a terminal's start would pay for each. A site's own
# files are kept.
for document in MAL1001.DOC MALSPCL.DOC MAL9999.DOC TRAILER.DOC MESAGE1.DOC; do
    if [ ! -e "$pos/$document" ]; then
        cp "$here/$document" "$pos/$document.tmp"
        mv "$pos/$document.tmp" "$pos/$document"
    fi
done
# The picture banner's two pictures (key pictures 99 and 98, left and right), made from the demo's
# own words: the restaurant's name and address as its location record has them, and the daily
# specials of MALSPCL.DOC. A site's own pictures are kept; without the picture tool built the
# banner shows its frames empty.
pictures="$root/C/POS BitMaps"
mkdir -p "$pictures"
if [ -x "$build/tools/demosite/demopictures" ] && ! ls "$pictures"/*.99 "$pictures"/*.98 >/dev/null 2>&1; then
    location=$(LC_ALL=C awk -F'|' '$1 == "001601" { for (i = 2; i <= NF; i++) if ($i ~ /^22:t:/) print substr($i, 6) }' \
        "$here/restaurant.txt")
    name=$(printf '%s' "${location:0:19}" | sed 's/ *$//')
    address=$(printf '%s' "${location:19}" | sed 's/^ *//; s/ *$//')
    specials=()
    while IFS= read -r line; do
        line=$(printf '%s' "$line" | tr -d '\r' | sed 's/  */ /g; s/^ //; s/ $//')
        [ -n "$line" ] && specials+=("$line")
    done < "$pos/MALSPCL.DOC"
    QT_QPA_PLATFORM=offscreen "$build/tools/demosite/demopictures" "$pictures/Logo.99.tmp" "$name" "$address" \
        "WELCOME"
    QT_QPA_PLATFORM=offscreen "$build/tools/demosite/demopictures" "$pictures/Specials.98.tmp" "${specials[@]}"
    mv "$pictures/Logo.99.tmp" "$pictures/Logo.99"
    mv "$pictures/Specials.98.tmp" "$pictures/Specials.98"
fi
# A port that names no device, or a pseudo-terminal of a simulator run that ended, is the
# simulator's; a device that somebody set for the site is kept.
for n in 1 2 3 4; do
    device=$("$posreg" --root "$root" get Ports "COM$n" 2>/dev/null || true)
    case "$device" in
        "" | /dev/pts/*)
            "$posreg" --root "$root" set Ports "COM$n" "run/printersim-COM$n.tty"
            "$posreg" --root "$root" set Ports "COM$n Lines" "run/printersim-COM$n.lines"
            ;;
    esac
done
# Terminal 4's pole display is the device simulator's; no demo port is a real port of the machine.
device=$("$posreg" --root "$root" get Ports "COM5" 2>/dev/null || true)
case "$device" in
    "" | /dev/pts/*)
        "$posreg" --root "$root" set Ports "COM5" "run/devicesim-COM5.tty"
        ;;
esac
# Terminal 4 is the demo's manager terminal: as the site's control terminal it may delete the
# report files it has read. A site that names its own control terminals keeps them.
control=$("$posreg" --root "$root" get "Software\\Tolvan Kestrane Corporation\\Terminal Server" "Control Terminals" 2>/dev/null || true)
if [ -z "$control" ]; then
    "$posreg" --root "$root" set "Software\\Tolvan Kestrane Corporation\\Terminal Server" "Control Terminals" 4
fi
# The site's credit program: TKV_CR answers the terminals' card requests through the CES host
# that the modem simulator tools/modemsim plays on COM6 (tools/run-site.sh starts it). A port that
# names no device, or a pseudo-terminal of a simulator run that ended, is the simulator's, so that
# no card request ever dials a real modem.
device=$("$posreg" --root "$root" get Ports "COM6" 2>/dev/null || true)
case "$device" in
    "" | /dev/pts/*)
        "$posreg" --root "$root" set Ports "COM6" "run/modemsim-COM6.tty"
        "$posreg" --root "$root" set Ports "COM6 Lines" "run/modemsim-COM6.lines"
        ;;
esac
credit='Software\Tolvan Kestrane Corporation\Credit Authorization'
# Writes a credit setting that the site does not have yet (values somebody set are kept).
set_unset() {
    if [ -z "$("$posreg" --root "$root" get "$1" "$2" 2>/dev/null || true)" ]; then
        "$posreg" --root "$root" set "$1" "$2" "$3"
    fi
}
credit_value() { "$posreg" --root "$root" get "$credit" "$1" 2>/dev/null || true; }
# The terminal server starts "C:\Pos\TKV_CR.EXE" only while "Credit Authorized Local" is not
# "Yes"; with no credit program built it must not try, or its start fails.
tkv_cr=$build/creditauth/program/TKV_CR
if [ -x "$tkv_cr" ]; then
    # A site laid out while there was no credit program to start (no "Auth Device"; earlier
    # scripts wrote the NOVA service and "Credit Authorized Local" "Yes" for want of one) moves to
    # the demo's CES host.
    if [ -z "$(credit_value "Auth Device")" ]; then
        service=$(credit_value Service | tr '[:lower:]' '[:upper:]' | tr -d '[:space:]')
        if [ "$service" = NOVA ] || [ "$service" = CES ]; then
            "$posreg" --root "$root" set "$credit" Service CES
            local_flag=$(credit_value "Credit Authorized Local" | tr '[:lower:]' '[:upper:]' | tr -d '[:space:]')
            [ "$local_flag" != YES ] || "$posreg" --root "$root" set "$credit" "Credit Authorized Local" No
        fi
    fi
    ln -sfn "$tkv_cr" "$pos/TKV_CR"
    for setting in "Service=CES" "Credit Authorized Local=No" "Auth Device=COM6" \
        "Auth Phone Nbr #1=5550142" "Auth Phone Nbr #2=5550143" "Visa Accepted=Yes" \
        "Master Card Accepted=Yes" "American Express Accepted=Yes" "Discover Accepted=Yes" \
        "Amex Auth Phone Nbr #1=5550150" "Amex Auth Phone Nbr #2=5550151"; do
        set_unset "$credit" "${setting%%=*}" "${setting#*=}"
    done
    set_unset "$credit\\AMX" "Merchant Nbr" "0001234567"
    # The other processors' subkeys, for a site switched to them (README): a processor whose
    # subkey is missing sends empty numbers, so each gets the demo merchant's.
    for setting in "Merchant Nbr=2929" "Bank ID Nbr=095000" "Terminal Type=SN2" "Industry Code=F" \
        "Check Authorization Service=NONE"; do
        set_unset "$credit\\NDC" "${setting%%=*}" "${setting#*=}"
    done
    for setting in "Bank ID Nbr=401205" "Terminal Nbr=99977776" "Vendor ID=NB" "Market Segment=R - Food/Restaurant"; do
        set_unset "$credit\\NOVA" "${setting%%=*}" "${setting#*=}"
    done
    for setting in "Acquirer BIN=401205" "Merchant Nbr=000012345678" "Store Nbr=0001" "Terminal Nbr=0042" \
        "Merchant ZIP=55401"; do
        set_unset "$credit\\VisaNet" "${setting%%=*}" "${setting#*=}"
    done
    for setting in "Merchant Nbr=000012345678" "Terminal Nbr=000042" "Multi-Trans Capable=NO" \
        "Industry Code=Food/Restaurant"; do
        set_unset "$credit\\CES" "${setting%%=*}" "${setting#*=}"
    done
    # Paymentech: "Terminal Nbr" "001" dials the modem; "002" goes through Txlink and the payment
    # library instead (README). Industry code "002" is the restaurant's deposit line (the tip as its
    # second amount); the deposit writer has lines for "002" and "004" only.
    for setting in "Client Nbr=0702" "Merchant Nbr=700000123456" "Terminal Nbr=001" "Industry Code=002"; do
        set_unset "$credit\\Paymentech" "${setting%%=*}" "${setting#*=}"
    done
else
    echo "make-demo-site: $tkv_cr is not built: the terminal server starts no credit program" >&2
    # A link to a program no longer there would fail the terminal server's start; a credit
    # simulator installed as TKV_CR (tools/creditsim/install-creditsim.sh) stays.
    if [ -L "$pos/TKV_CR" ] && [ ! -e "$pos/TKV_CR" ]; then rm -f "$pos/TKV_CR"; fi
    for setting in "Service=CES" "Visa Accepted=Yes" "Master Card Accepted=Yes" "Credit Authorized Local=Yes"; do
        set_unset "$credit" "${setting%%=*}" "${setting#*=}"
    done
fi
# The payment transmission tool beside the credit program, which starts it as "C:\Pos\TXLINK.exe"
# on the Paymentech payment-file road; a link to a program no longer built is dropped.
txlink=$build/consoletools/txlink/Txlink
if [ -x "$txlink" ]; then
    ln -sfn "$txlink" "$pos/Txlink"
elif [ -L "$pos/Txlink" ] && [ ! -e "$pos/Txlink" ]; then
    rm -f "$pos/Txlink"
fi
# The deposit programs, run by hand or by a script at the day's end (README): Bqfix cleans the
# charge queue, Zelkant writes the deposit file, Dovrin posts it through the modem on COM6, whose
# simulator plays the deposit host on the deposit numbers. Only the values a site does not have
# are written, so a site switched to another processor keeps its own. A link to a program no
# longer built is dropped.
for program in consoletools/bqfix/Bqfix batchtools/zelkant/Zelkant batchtools/dovrin/Dovrin; do
    name=$(basename "$program")
    if [ -x "$build/$program" ]; then
        ln -sfn "$build/$program" "$pos/$name"
    elif [ -L "$pos/$name" ] && [ ! -e "$pos/$name" ]; then
        rm -f "$pos/$name"
    fi
done
for setting in "Deposit Device=COM6" "Deposit Phone Nbr #1=5550160" "Deposit Phone Nbr #2=5550161"; do
    set_unset "$credit" "${setting%%=*}" "${setting#*=}"
done
# The modem as the credit program sets it up (the simulator takes any speed and framing).
for setting in "Modem Type=NONE" "Port Speed=1200" "Data Length=7" "Parity=EVEN" "Stop Bits=1" \
    "Modem Init 1=AT&F" "Modem Init 2=ATE0Q0V0&C1&D2&M0&U2&N2"; do
    set_unset "$credit\\Deposit Modem Settings" "${setting%%=*}" "${setting#*=}"
done
# The VisaNet deposit's merchant values beyond those its authorization needs.
for setting in "Agent Nbr=000111" "Chain Nbr=000222" "Device Code=Q" "Industry Code=Restaurant" \
    "Currency Code=840" "Time Zone Differential=705" "Country Code=840" "Category Code=5812" \
    "Merchant Name=DEMO DINER" "Merchant City=CLEVELAND" "Merchant State=OH" "Merchant Location Nbr=00007" \
    "Terminal ID Nbr=00000042" "Requested ACI=Y"; do
    set_unset "$credit\\VisaNet" "${setting%%=*}" "${setting#*=}"
done
layout_state | sha256sum | cut -d' ' -f1 > "$layout_stamp.tmp" && mv "$layout_stamp.tmp" "$layout_stamp"
echo "make-demo-site: site ready under $root"
