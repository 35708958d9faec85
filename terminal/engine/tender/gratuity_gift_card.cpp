/*
 * Puts the gratuity line on a check, prices it later, and runs a gift card sale, redemption or
 * balance inquiry through the window's dialog. The gratuity works in two calls: mode 0 writes a
 * zero-amount line to an empty check, and a later call in another mode rewrites that stored line
 * from the subtotal. A gift card request goes out as one fixed-width text, and the reply is cut up
 * by offset into the gift card state of the tender. Amounts travel as 8-character fields without a
 * terminating zero.
 */
#include "terminal/engine/tender/gratuity_gift_card.h"

#include <cstdio>
#include <cstring>

#include "terminal/engine/check/check_line_writer.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/items/item_seams.h"

namespace pos::engine {

namespace {

using cl = CheckLine;
using er = ItemEntryRecord;
namespace gr = gift_request;

constexpr std::int16_t kLeastGratuityPercent = 6;
// Option words are indexed from option 150 in steps of two, so option 214 is word (214 - 150) / 2
// = 32.
constexpr int kGratuityOption = 214;  // terminal options: the gratuity percent
constexpr int kFirstOptionWord = 150;
// A percent above this still gets its zero line in mode 0, but pricing leaves that line alone.
constexpr std::int16_t kMostPricedPercent = 50;
constexpr char kGratuityEntry[] = "1 1 99998 Gratuity";
constexpr char kZeroAmount[] = "    0.00";
constexpr int kDeclined = 78;

// The value starts at 0, so a field the parser leaves unset counts as nothing.
double amount_at(Engine& e, const char* p) {
    double v = 0;
    parse_real_field(e, p, 8, v);
    return v;
}

// Formatting goes through a larger buffer because the terminating zero would otherwise land on the
// field that follows the 8 characters.
void put_amount(char* p, double v) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%8.2f", v);
    std::memcpy(p, buffer, 8);
}

}  // namespace

namespace tender {

void add_gratuity_line(Engine& e, std::int16_t mode) {
    const std::int16_t percent = e.state.facility.loaded.option_words[(kGratuityOption - kFirstOptionWord) / 2];
    if (percent < kLeastGratuityPercent) return;
    CheckState& c = e.state.check;
    if (mode == 0) {
        if (c.line_count != 0 || c.pending_server_lines != 0) return;
        char* entry = e.state.item.entry;
        std::memset(entry, ' ', er::kSize);
        std::memcpy(entry, kGratuityEntry, sizeof kGratuityEntry - 1);
        std::memcpy(entry + er::kQuantity, kZeroAmount, 8);
        std::memcpy(entry + er::kAmountCopy, kZeroAmount, 8);
        // The entry is a part of the check line, so a check line offset less kEntry gives the
        // place within the entry.
        entry[cl::kLineType - cl::kEntry] = 'g';
        std::int16_t result = 0;
        add_check_line(e, result);
        return;
    }
    const double subtotal = e.state.check_totals.totals.SubTotal;
    if (!(subtotal > 0) || c.line_count < 1 || percent > kMostPricedPercent) return;
    char line[cl::kSize];
    e.state.tables.read(Role::kCheckLines, 1, line);
    if (!gratuity_line(line) || line[cl::kVoid] == 'V') return;
    // With 18 percent and a subtotal of 50.00 the amount is 18 * 50.00 / 100 = 9.00.
    double amount = percent * subtotal / 100.0;
    char text[8];
    round_amount(e, amount, 2, 8, text);
    std::memcpy(line + cl::kAmount, text, 8);
    line[cl::kChanged] = '1';
    e.state.tables.write(Role::kCheckLines, 1, line);
}

void gift_card_request(Engine& e, std::int16_t mode, std::int16_t& status) {
    status = kGiftNothing;
    char* entry = e.state.item.entry;
    const bool item_97392 = std::memcmp(entry + er::kCode, "97392", 5) == 0;
    // The item code is tested in mode 1 only; the gift card key of mode 0 goes on whatever the
    // entry holds.
    if (mode == 1 && std::memcmp(entry + er::kCode, "97391", 5) != 0 && !item_97392) return;
    char request[gr::kSize];
    std::memset(request, ' ', sizeof request);
    if (mode == 1) put_digits(request + gr::kLineCount, e.state.check.line_count, 2);
    std::memcpy(request + gr::kOrder, e.state.order.header + oq::kOrderNumber.at, 6);
    std::memcpy(request + gr::kOperator, e.state.order.employee_number, 4);
    if (mode == 1) std::memcpy(request + gr::kAmount, entry + er::kAmount, 8);
    request[gr::kKind] = item_97392 ? '2' : static_cast<char>('0' + (mode == 1 ? 1 : 0));
    request_text(e, shell::REQ_GIFT_CARD_DIALOG, request, sizeof request);
    char reply[gr::kReplySize];
    // Places the bridge leaves unwritten stay blank, and a blank answer kind ends below as
    // cancelled.
    std::memset(reply, ' ', sizeof reply);
    e.bridge.take_bridge_text(reply, sizeof reply);
    char kind = reply[gr::kAnswerKind];
    GiftCardState& g = e.state.tender.gift;
    // Cleared before the cancel test, so a decline from an earlier card does not outlast a
    // cancelled dialog. The other gift card fields keep their old values then.
    g.declined = false;
    if (kind != 'b' && kind != 'g') {
        status = kGiftCancelled;
        return;
    }
    // Declined cards and balance inquiries also end with this status, so a caller has to read the
    // declined flag as well.
    status = kGiftDone;
    g.mode = reply[gr::kCardMode] == '2' ? 2 : 1;
    ++g.tenders;
    std::memcpy(g.fields[0], reply + gr::kStoredFirst, 8);
    std::memcpy(g.fields[1], reply + gr::kStoredSecond, 8);
    std::memcpy(g.value, reply + gr::kValue, 4);
    const double first = amount_at(e, reply + gr::kAmounts);
    const double second = amount_at(e, reply + gr::kAmounts + 8);
    const double third = amount_at(e, reply + gr::kAmounts + 16);
    g.balance = first;
    const int response = field_digits(reply + gr::kResponse, 2);
    if (response == kDeclined) {
        g.declined = true;
        g.tender = first - second;
        g.charge = 0;
    } else {
        // The charge takes the third amount with its sign turned, and the total subtracts the
        // charge. In mode 0, amounts of 20.00, 5.00 and 2.00 give charge -2.00, tender 5.00 and
        // total 27.00.
        g.charge = -third;
        g.tender = mode == 0 ? second : amount_at(e, entry + er::kAmount);
        // A balance inquiry moves no money: with charge and tender at zero, the total equals the
        // first amount.
        if (kind == 'b') {
            g.charge = 0;
            g.tender = 0;
            reply[gr::kAnswerKind] = 'g';
        }
    }
    g.total = first - g.charge + g.tender;
    put_amount(g.tender_text, g.tender);
}

}  // namespace tender

}  // namespace pos::engine
