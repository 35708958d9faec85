/*
 * Opens the signed-on operator's cash drawer or reads its status. The operator is matched to a
 * drawer first, and without a match nothing is sent. A PIN prompt, when it applies, comes next,
 * and then either the status request or the kick. The drawer state's opened flag is shared between
 * calls and holds back a second kick while it is set.
 */
#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/core/print_line.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine::panels {

namespace {

constexpr std::int16_t kAnyOperator = 9999;
constexpr std::int16_t kDrawerPinMode = 5;
constexpr std::int16_t kPinMessage = 92;
constexpr std::int16_t kBellPrinter = 7;
constexpr std::int16_t kReviewing = 1;
constexpr std::int16_t kOpenDrawer = 1;

// The drawer (1-4) of the signed-on operator, 0 for none.
int operator_drawer(Engine& e) {
    const DrawerState& d = e.state.drawer;
    auto employee = static_cast<std::int16_t>(shell::field_to_int(e.state.order.employee_number, 4));
    // The lowest matching drawer wins. An entry equal to the drawer key matches whoever is signed
    // on.
    for (int n = 1; n <= 4; ++n) {
        std::int16_t entry = d.employees[static_cast<std::size_t>(n - 1)];
        if (entry == employee || entry == d.drawer_key || (entry == kAnyOperator && d.drawer_key == kAnyOperator)) return n;
    }
    return 0;
}

bool pin_accepted(Engine& e) {
    char line[kLine1];
    std::memset(line, ' ', sizeof line);
    line[0] = 'x';
    get_message_text(e, kPinMessage, 20, line + 2);
    display_text(e, line, kLine1);
    std::uint8_t key = 0;
    char pin[24];
    std::int16_t length = 0;
    std::int16_t outcome = 0;
    input_field(e, key, 4, 0, 0, pin, length, outcome);
    if (length <= 0) return false;
    // A short entry is padded with blanks to four characters, so "12" matches only a stored PIN of
    // "12" and two blanks.
    char entered[4] = {' ', ' ', ' ', ' '};
    std::memcpy(entered, pin, static_cast<std::size_t>(length < 4 ? length : 4));
    return std::memcmp(entered, e.state.drawer.pin, 4) == 0;
}

void kick(Engine& e, int drawer) {
    DrawerState& d = e.state.drawer;
    if (d.opened) return;
    if (e.state.facility.loaded.printer_type == kBellPrinter) {
        print_line(e, "\aG", 102);
    } else if (drawer == 1 || drawer == 2) {
        // ESC p takes the drawer counted from 0, so drawer 1 puts a NUL inside the pulse and its
        // length can't be found as a string's.
        const char pulse[] = {27, 'p', static_cast<char>(drawer - 1), '}', '}'};
        print_line(e, pulse, 105);
    } else if (drawer == 3) {
        request(e, shell::REQ_OPEN_USB_DRAWER, 3);
    }
    d.opened = 1;
}

}  // namespace

void open_cash_drawer(Engine& e, std::int16_t kind, std::int16_t& out) {
    DrawerState& d = e.state.drawer;
    // The result stays 1 on every path except a nonzero status.
    out = 1;
    if (e.state.order.review_flag == kReviewing || d.no_drawer) return;
    int drawer = operator_drawer(e);
    if (drawer == 0) return;
    bool has_pin = std::memcmp(d.pin, "    ", 4) != 0;
    // This comes before the kind is looked at: in this mode a status call also asks for the PIN
    // and kicks the drawer.
    if (e.state.keys.prompt_suppression == kDrawerPinMode && has_pin) {
        if (!pin_accepted(e)) return;
        ++d.open_count;
        kick(e, drawer);
        return;
    }
    if (kind != kOpenDrawer) {
        std::int16_t status_option = d.status_option;
        if (status_option <= 0) return;
        // Drawer 4 has no status request, so it keeps this 1 and the result is 0.
        std::uint16_t status = 1;
        if (drawer == 1 || drawer == 2)
            status = request(e, shell::REQ_PRINTER_DRAWER_STATUS, static_cast<std::uint16_t>(status_option));
        else if (drawer == 3)
            status = request(e, shell::REQ_USB_DRAWER_STATUS, 3);
        d.last_status = static_cast<std::int16_t>(status);
        out = status == 0 ? 1 : 0;
        return;
    }
    kick(e, drawer);
}

}  // namespace pos::engine::panels
