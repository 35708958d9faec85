#!/usr/bin/env bash
# Makes the guides' pictures (docs/pictures/*.png) from the real programs: the X tests that walk
# the screens the guides show run on the demo site under Xvfb and keep their screenshots in the
# build folder's test-artifacts/screenshots; each picture the guides use is a small copy of one
# (32 colours, a few tens of KB). Run it again when a screen changes, look at each picture, and commit.
# Usage: tools/dev/make-doc-pictures.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build}" && pwd)
# ImageMagick's convert (Debian's, in /usr/bin) makes the small copies.
convert=/usr/bin/convert
if ! [ -x "$convert" ]; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq imagemagick
fi
cmake --build "$build" --target pelmora_x_tests Pelmora TKV_TS TKV_FS TKV_CR Lumacor xshot creditsim
shots=$build/test-artifacts/screenshots
# picture of the guides | screenshot | the X test that keeps it
pictures=(
    "sign-on|pelmora_x_touch_sign_on_dialog|DemoByTouchOnX.AServerSignsOnByTouchAndRingsItemsOfThreeGroupsByTheirGroupKeys"
    "sale|pelmora_x_touch_three_groups|DemoByTouchOnX.AServerSignsOnByTouchAndRingsItemsOfThreeGroupsByTheirGroupKeys"
    "tender|pelmora_x_tender_balance_due|PelmoraOnDemoSite.ASalePaidInCashShowsTheBalanceAndPostsTheOrderClosed"
    "split|pelmora_x_split_card_moved|SplitCardOnX.EachCheckIsPaidByCardUpToWhatItOwesAndPrintsItsOwnCards"
    "card-form|pelmora_x_card_enter_id|CardTenderOnX.ASwipedCardIsApprovedAndOnlyItsLastFourDigitsAreShown"
    "card-tip|pelmora_x_tip_asked|CardTipOnX.TheTipTypedAfterTheApprovalIsChargedOnTheCard"
    "order-display|lumacor_x_pelmora_sale_in_tile_2|LumacorOnX.NewOrdersTakeTheNextFreeTileWithTheConsolesLinesOnly"
    "termserver|termserver_x_status_view|TermServerOnX.TheOperatorRunsTheSiteFromTheWindowAndStopsIt"
    "credit-editor|credit_x_editor|CreditSettingsOnX.TheEditorSetsUpVisaNetAndTheRestartedServerAcceptsVisa"
)
filter=''
for p in "${pictures[@]}"; do
    IFS='|' read -r _ shot test <<<"$p"
    rm -f "$shots/$shot.png"
    filter+="${filter:+:}$test"
done
POS_TEST_BINARY_DIR=$build "$build/tools/xtest/pelmora_x_tests" --gtest_filter="$filter"
mkdir -p docs/pictures
for p in "${pictures[@]}"; do
    IFS='|' read -r name shot _ <<<"$p"
    [ -f "$shots/$shot.png" ] || { echo "no screenshot $shot.png: the test did not take it" >&2; exit 1; }
    "$convert" "$shots/$shot.png" -trim +repage -dither None -colors 32 -strip "PNG8:docs/pictures/$name.png"
    echo "docs/pictures/$name.png ($(stat -c %s "docs/pictures/$name.png") bytes)"
done
