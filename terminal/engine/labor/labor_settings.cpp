// The settings the time clock reads from the loaded parameter records.
#include "terminal/engine/labor/labor_settings.h"

#include "common/records/employee_layout.h"
#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/parameter_layout.h"

namespace pos::engine {

namespace pr = parameter_record;

namespace {
constexpr std::size_t kHeaderTipRate = 218;   // file header word: tip allocation and its report
constexpr std::size_t kTipsReportedDigit = 90;  // terminal record digit
}  // namespace

std::int16_t tip_rate_setting(const Engine& e) {
    return e.state.facility.loaded.header_words[(kHeaderTipRate - pr::kHeaderWords) / 2];
}

std::int16_t tips_reported_setting(const Engine& e) {
    return e.state.facility.loaded.digit_options[kTipsReportedDigit - pr::kDigitOptions];
}

std::int16_t card_fee_rate(const Engine& e) { return e.state.facility.loaded.checkout_slip; }

// The order-open's pending mode stands for the entry state: 1 after a card sign-on, 2 when the
// terminal's order mode is set.
bool tips_tracked(const Engine& e) {
    const OrderFlow& f = e.state.orders;
    return tips_reported_setting(e) != 1 &&
           (platform::get_i16(f.employee + employee_record::sales::kGuestPrompt) == 1 || f.pending_mode >= 2);
}

}  // namespace pos::engine
