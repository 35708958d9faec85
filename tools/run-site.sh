#!/usr/bin/env bash
# Builds the suite and sets up the demo site under ./site (POS_ROOT).
# Usage: tools/run-site.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/dev/ensure-packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
export POS_ROOT=${POS_ROOT:-$PWD/site}
mkdir -p "$POS_ROOT/C/Pos"
echo "Site root: $POS_ROOT"
echo "Built so far (build/):"
find build -maxdepth 3 -type f -executable \( -path '*/tools/*' -o -name 'TKV_*' -o -name Pelmora \
     -o -name Zelkant -o -name Dovrin -o -name Lumacor -o -name Bqfix -o -name Txlink \) \
     -not -name '*_tests' -not -path '*/CMakeFiles/*' | sort | sed 's/^/  /'
echo "The server programs and the terminal are not built yet: see README, 'What works so far'."
