#include "terminal/engine/cards/digit_option.h"

#include "platform/byte_order.h"
#include "terminal/engine/check/check_menus.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/key_reader.h"

namespace pos::engine {

namespace {

using oc = OptionCaption;

constexpr std::uint8_t kClear = 20;
constexpr int kGroupSize = 3;
constexpr int kSlotsPerGroup = 4;  // the group's toggle key, then its three digits

// The digits of the current value's group are drawn inverted: the operator sees where the
// value stands before choosing.
void mark_group(Engine& e, char current) {
    const int group = current >= '1' && current <= '9' ? (current - '1') / kGroupSize : 0;
    for (int k = 1; k <= kGroupSize; ++k) {
        std::uint8_t* unit = e.state.check_options.panel + (group * kSlotsPerGroup + k) * oc::kSize;
        platform::put_u32(unit + oc::kTextColour, kOptionFaceColour);
        platform::put_u32(unit + oc::kFaceColour, kOptionTextColour);
    }
}

}  // namespace

void choose_digit_option_run(Engine& e, char* digit) {
    build_check_option_captions(e, kOptionsLine);
    mark_group(e, *digit);
    show_check_options(e, kOptionsAsShown);
    KeyEntryState& k = e.state.keys;
    std::uint8_t key = kNoKey;
    for (;;) {
        key = read_key(e);
        if (k.selected_line >= 0) {
            // A line picked in the list is no answer here: the wait starts again.
            k.selected_line = -1;
            continue;
        }
        if (key == kNoKey) continue;
        if ((key >= '1' && key <= '9') || key == kClear) break;
        run_options_window(e);
    }
    open_check_options_panel(e);
    *digit = static_cast<char>(key);
}

}  // namespace pos::engine
