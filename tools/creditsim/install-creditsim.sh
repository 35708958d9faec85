#!/usr/bin/env bash
# Installs the credit simulator as the site's credit program: the built creditsim linked into the
# site's Pos folder as TKV_CR (the terminal server starts "C:\Pos\TKV_CR.EXE" and admits address 2
# only from the program it started), and the credit settings that make the terminal server start
# it: a card "Service" (NOVA unless the site names one) and "Credit Authorized Local" "No". The
# simulator's rules are C:\Pos\CreditSim.txt (written with the defaults at its first start).
# --off sets "Credit Authorized Local" back to "Yes": the terminal server no longer starts it.
# Usage: tools/creditsim/install-creditsim.sh ROOT [--off]   (BUILD_DIR: the build folder, ./build)
set -euo pipefail
root=${1:?usage: install-creditsim.sh ROOT [--off]}
mode=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${BUILD_DIR:-$here/../../build}" && pwd)
root=$(cd "$root" && pwd)
pos=$root/C/Pos
posreg=$build/tools/regtool/posreg
key='Software\Tolvan Kestrane Corporation\Credit Authorization'
[ -x "$posreg" ] || { echo "install-creditsim: $posreg is not built" >&2; exit 1; }
[ -d "$pos" ] || { echo "install-creditsim: $pos is no site's Pos folder" >&2; exit 1; }
if [ "$mode" = "--off" ]; then
    "$posreg" --root "$root" set "$key" "Credit Authorized Local" Yes
    echo "install-creditsim: the terminal server of $root starts no credit program"
    exit 0
fi
sim=$build/tools/creditsim/creditsim
[ -x "$sim" ] || { echo "install-creditsim: $sim is not built" >&2; exit 1; }
ln -sfn "$sim" "$pos/TKV_CR"
service=$("$posreg" --root "$root" get "$key" Service 2>/dev/null || true)
service_upper=$(printf '%s' "$service" | tr '[:lower:]' '[:upper:]' | tr -d '[:space:]')
if [ -z "$service_upper" ] || [ "$service_upper" = NONE ]; then
    "$posreg" --root "$root" set "$key" Service NOVA
fi
"$posreg" --root "$root" set "$key" "Credit Authorized Local" No
echo "install-creditsim: creditsim is the credit program of $root (rules: $pos/CreditSim.txt)"
