// The guest count and the number of checks asked when an order opens.
#include <cstring>

#include "common/records/employee_layout.h"
#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/core/top_display.h"

namespace pos::engine {

namespace {

constexpr std::size_t kGuestWord = employee_record::sales::kGuestPrompt;  // 1 = always ask the guests
constexpr std::int16_t kEnterGuests = 64;
constexpr std::int16_t kGuestsPrompt = 612;
constexpr std::int16_t kChecksPrompt = 613;
constexpr char kExcessive[] = "Excessive guestCOUNT";
constexpr std::uint8_t kClearKey = 20;
constexpr std::int16_t kStreamClass = 5;

// Order classes 0, 2 and 4 go without the question unless the operator's word is 1; other classes
// are asked whatever the word holds. Class 2 with word 0 skips it, class 3 with word 0 does not.
bool asks_guests(const OrderFlow& f) {
    const std::int16_t c = f.order_class;
    return !(c == 0 || c == 2 || c == 4) || platform::get_i16(f.employee + kGuestWord) == 1;
}

// 0 when the step ends without a count, else the count taken.
int read_guest_count(Engine& e) {
    for (;;) {
        show_prompt(e, kGuestsPrompt, ' ', 2);
        std::uint8_t key = 0;
        char text[24] = {};
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e, key, 2, 0, kFieldDigitsOrSign, text, length, outcome);
        if (key == kClearKey || outcome == kFieldCleared || length <= 0) return 0;
        int count = field_digits(text, length);
        if (count <= 0) return 0;
        // Counts below 10 return without the confirmation box, because the test stops at its first
        // half. A typed 12 answered with anything but yes goes round the loop and is asked again.
        if (count < 10 || ask_yes_no_text(e, kExcessive) == kAnswerYes) return count;
    }
}

void ask_checks(Engine& e) {
    OrderFlow& f = e.state.orders;
    char* h = e.state.order.header;
    const bool manager = f.order_class == 9 || f.manager_mode == 9;
    // Check mode 2 drops the question for everyone, mode 1 for everyone but a manager; any other
    // mode asks.
    if (f.settings.check_mode == 2 || (!manager && f.settings.check_mode == 1)) return;
    display_message(e, kChecksPrompt);
    char digit = h[oq::kHdrCheckCount.at] >= '1' && h[oq::kHdrCheckCount.at] <= '9' ? h[oq::kHdrCheckCount.at] : '1';
    const char current = digit;
    choose_digit_option(e, &digit);
    if (digit < '1' || digit > '9') digit = '1';
    // Only a manager may lower the number of checks. With '3' in the header, a chosen '2' is
    // dropped for another operator and stored for a manager, while '4' is stored for both.
    if (digit >= current || manager) h[oq::kHdrCheckCount.at] = digit;
}

}  // namespace

void enter_guest_count(Engine& e) {
    OrderFlow& f = e.state.orders;
    char* h = e.state.order.header;
    if (f.split_mode > 0) return;
    // This class gets a fixed count of one and leaves before the checks question and before the
    // header is sent to the server.
    if (e.state.facility.order_stream_option > 0 && f.order_class == kStreamClass) {
        std::memcpy(h + oq::kHdrGuestCount.at, "01", 2);
        return;
    }
    if (asks_guests(f)) {
        display_message(e, kEnterGuests);
        int count = read_guest_count(e);
        if (count > 0) {
            char two[2];
            // The field holds two characters with a blank for a leading zero: 7 is made "07" and
            // stored as " 7", 12 as "12".
            put_digits(two, count % 100, 2);
            if (two[0] == '0') two[0] = ' ';
            std::memcpy(h + oq::kHdrGuestCount.at, two, 2);
        }
    }
    ask_checks(e);
    // A blank last position means that no count was taken now or earlier, so the header goes out
    // with one guest.
    if (h[oq::kHdrGuestCount.at + 1] == ' ') h[oq::kHdrGuestCount.at + 1] = '1';
    // The header goes to the server held ('R'); a header without lines says so with "000", so
    // the terminal server hands it on instead of spooling it for lines that never come.
    char copy[kOrderHeaderSize];
    // The "000" is put into a copy because the order in memory must keep its own count of sent
    // lines.
    std::memcpy(copy, h, sizeof copy);
    copy[oq::kHdrHold] = 'R';
    std::memcpy(copy + oq::kHdrLinesSent.at, "000", 3);
    ServerLink& s = e.state.server;
    e.bridge.bios_host_request(kFunctionStartOrder, copy, kOrderHeaderSize, s.result, s.reply);
    h[oq::kHdrHold] = ' ';
    display_message(e, 0);
}

}  // namespace pos::engine
