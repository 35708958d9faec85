// The lines the tender screen adds besides the tender itself (the prepay tender of a fuel prepay
// item, the pending item credits), the recently entered item keys, and the small helpers of the
// closing: the day's category totals, the charge media marks, the tender notice, the drive-up
// order choice and the tender text blocks.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "terminal/engine/check/check_line_writer.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/server/server_requests.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/tender/tender_screen.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/screen/screen_seams.h"

namespace pos::engine {

namespace {

using cl = CheckLine;
using er = ItemEntryRecord;

constexpr int kMostPrepayLines = 800;
constexpr std::int16_t kCreditMessage = 487;
constexpr int kNoticeReply = 4;
constexpr std::size_t kNoticeCode = 117;  // order header: the 4-character value of the order
constexpr int kDriveUpReply = 100;
// The blocks lie end to end: 0 + 2400 = 2400, 2400 + 1600 = 4000. A changed length moves the start
// of every block after it.
constexpr int kTextBlockStart[3] = {0, 2400, 4000};
constexpr int kTextBlockLength[3] = {2400, 1600, 2000};
constexpr int kPanelSlots = kLastRecentSlot - kFirstRecentSlot + 1;

// Writes exactly 8 characters and no terminating zero, so -3.5 becomes "   -3.50".
void put_amount(char* p, double v) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%8.2f", v);
    std::memcpy(p, buffer, 8);
}

// Cents of an amount, half away from zero.
std::int32_t cents_of(double v) { return static_cast<std::int32_t>(std::lround(v * 100.0)); }

}  // namespace

namespace tender {

// Adds the prepay tender right behind the fuel line it pays. The last line must be of type 'F';
// once the 'h' line has been added it is the last one, so a repeated call finds no 'F' and adds
// nothing.
void add_prepay_line(Engine& e) {
    const PrepayState& p = e.state.tender.prepay;
    CheckState& c = e.state.check;
    if (!p.open || c.line_count < 1) return;
    if (c.line_count >= kMostPrepayLines) {
        show_function_key_menu(e, kFullCheckMenu);
        return;
    }
    char last[cl::kSize];
    e.state.tables.read(Role::kCheckLines, c.line_count, last);
    if (last[cl::kLineType] != 'F') return;
    char* entry = e.state.item.entry;
    std::memset(entry, ' ', er::kSize);
    // The tender takes the split of the fuel line, so that both stay on the same part of a split
    // check.
    entry[er::kSplit] = last[cl::kSplit];
    entry[er::kCount] = '1';
    // Both texts are 14 characters long: a 5-character code, a blank and an 8-character
    // description. A text of another length needs another count here.
    std::memcpy(entry + er::kCode, p.by_card ? "92101 PPayCrdt" : "91101 PPayCash", 14);
    std::memcpy(entry + er::kText, p.pump_text, sizeof p.pump_text);
    put_amount(entry + er::kAmountCopy, p.amount);
    entry[cl::kLineType - cl::kEntry] = 'h';
    std::int16_t result = 0;
    add_check_line(e, result);
    refresh_check_totals(e, 0);
}

// Steps to the next slot and wraps to the first after the last. A value outside the range also
// goes to the first slot, so the field needs no special starting value.
void next_item_key_slot(Engine& e) {
    std::int16_t& slot = e.state.tender.recent_slot;
    slot = slot >= kLastRecentSlot || slot < kFirstRecentSlot ? kFirstRecentSlot : static_cast<std::int16_t>(slot + 1);
}

// Keeps the last keyed item code in the order of entry. When the list is full, further codes are
// dropped; older ones are not replaced.
void store_item_key_entry(Engine& e, std::int16_t) {
    TenderState& t = e.state.tender;
    if (t.recent_count >= kRecentItemKeys) return;
    const std::int16_t n = ++t.recent_count;
    std::memcpy(t.recent_codes[n - 1], e.state.item_keys.last_code, 5);
    // Only the first kPanelSlots codes get a button, while later ones are just stored. The button
    // number counts down from the top of a byte: n = 1 gives -11, which is 245, and n = 2 gives
    // 244.
    if (n <= kPanelSlots) {
        char text[PluIndexEntry::kKeyText];
        std::memset(text, ' ', sizeof text);
        std::memcpy(text, t.recent_codes[n - 1], 5);
        add_panel_button(e, panels::kListButton, static_cast<std::uint8_t>(-n - 10), text, 0);
    }
    tender::next_item_key_slot(e);
}

}  // namespace tender

// Turns each pending item credit into a check line with a negative amount. The posted flag goes up
// before the first line is added, so a second call adds nothing until close_tendered_check clears
// the flag and the count.
void post_pending_credit_lines(Engine& e) {
    TenderState& t = e.state.tender;
    if (t.pending_credits <= 0 || t.credits_posted) return;
    t.credits_posted = 1;
    const int count = t.pending_credits < kMostPendingCredits ? t.pending_credits : kMostPendingCredits;
    for (int n = 1; n <= count; ++n) {
        char source[cl::kSize];
        e.state.tables.read(Role::kPendingCredits, n, source);
        char* entry = e.state.item.entry;
        // The message text fills the whole entry and serves as the template, so it has to come
        // before the fields written over it.
        get_message_text(e, kCreditMessage, er::kSize, entry);
        entry[1] = 'd';
        entry[2] = '1';
        entry[er::kCreditMark] = 'c';
        // A credit stored without a split belongs to the first one.
        entry[er::kSplit] = source[cl::kSplit] == ' ' ? '1' : source[cl::kSplit];
        std::memcpy(entry + er::kCode, source + cl::kItem, 5);
        std::memcpy(entry + er::kDescription, source + cl::kDescription, 8);
        double amount = 0;
        parse_real_field(e, source + cl::kAmount, cl::kAmountLength, amount);
        // A stored credit of 4.50 is written as "   -4.50", which takes it off the check.
        put_amount(entry + er::kAmountCopy, -amount);
        put_amount(entry + er::kAmount, -amount);
        std::memcpy(entry + er::kQuantity, "    0.00", 8);
        std::int16_t result = 0;
        add_check_line(e, result);
    }
    // One refresh after the loop covers all the credits added.
    refresh_check_totals(e, 0);
}

// Tests the amount against the allowance over the balance due and against the credit limit; a
// limit of zero or less is not tested. The allowance is in cents and the credit limit in whole
// currency units. With 20.00 due and an allowance of 500, 25.00 passes and 25.01 does not, the
// half cent absorbing rounding noise. When both are exceeded, the credit limit result wins because
// it is tested last.
void check_tender_limits(Engine& e, double amount, std::int16_t& result) {
    const TenderEntry& t = e.state.tender.entry;
    result = kWithinLimits;
    const double due = tender_balance(e);
    if (t.allowance > 0 && amount - due > t.allowance / 100.0 + 0.005) result = kOverAllowance;
    if (t.credit_limit > 0 && amount > t.credit_limit + 0.005) result = kOverCreditLimit;
}

void add_check_to_day_totals(Engine& e) {
    TenderState& t = e.state.tender;
    if (e.state.check.line_count <= 0 || t.close_flag == '1') return;
    const CheckTotalsState& c = e.state.check_totals;
    const CheckTotals& s = c.totals;
    // The position in this list decides which day total an amount goes to, so the order must match
    // that of day_totals.
    const double amounts[kDayTotals] = {s.SalesByTaxClass[0], s.SalesByTaxClass[1], s.SalesByTaxClass[2],
                                        s.SalesByTaxClass[3], s.SalesByTaxClass[4], s.SalesByTaxClass[5],
                                        s.TaxTotal,           s.DiscountTotal,      s.ChargeTotal,
                                        c.CouponTotal,        c.TenderTotal};
    // Each amount is rounded to whole cents before it is added, 12.34 as 1234, so the day's sums
    // gather no floating-point error.
    for (int i = 0; i < kDayTotals; ++i) t.day_totals[i] += cents_of(amounts[i]);
    t.day_totals[kDayTotals - 1] += cents_of(t.tip_amount);
    // A check is added once, however often its closing runs.
    t.close_flag = '1';
}

// Puts the mark character in the void column of the type '8' lines whose item code starts with
// "93". The closing calls this after the day totals are added, so the marks do not alter what was
// counted for the day.
void mark_charge_media_lines(Engine& e) {
    bool changed = false;
    char line[cl::kSize];
    for (std::int16_t n = 1; n <= e.state.check.line_count; ++n) {
        e.state.tables.read(Role::kCheckLines, n, line);
        if (std::memcmp(line + cl::kItem, "93", 2) != 0 || line[cl::kLineType] != '8') continue;
        line[cl::kVoid] = e.state.tender.mark_character;
        e.state.tables.write(Role::kCheckLines, n, line);
        e.state.tables.write(Role::kLineMarks, n, "1");
        changed = true;
    }
    // The void column has changed, so the totals are worked out again, but only if a line was
    // marked.
    if (changed) refresh_check_totals(e, 0);
}

// Sends the order header to the server and puts the first 4 characters of the reply into it. If
// the host fails, the header keeps the value it had.
void send_tender_notice(Engine& e) {
    const TenderSettings& s = e.state.tender.settings;
    const CheckTotals& t = e.state.check_totals.totals;
    // A check with a zero subtotal but an amount due is still announced; both must be zero to skip
    // it.
    if (s.notice_option != 1 || (t.SubTotal == 0 && t.AmountDue == 0)) return;
    std::uint16_t r = send_server_message(e, static_cast<std::uint16_t>(s.notice_message), kOrderHeaderSize,
                                          e.state.order.header);
    if (!host_succeeded(r)) return;
    std::memcpy(e.state.order.header + kNoticeCode, e.state.server.reply, kNoticeReply);
}

// The field is blanked and the result set to 0 first, so each early return leaves "no table
// chosen". A replayed or silent check never opens the dialog.
void choose_drive_up_order(Engine& e, char* order_field, std::int16_t& result) {
    result = 0;
    std::memset(order_field, ' ', 6);
    if (e.state.writer.replay || e.state.tender.silent) return;
    request(e, shell::REQ_DRIVE_UP_ORDERS_DIALOG, static_cast<std::uint16_t>(e.state.tender.drive_up_count));
    char reply[kDriveUpReply];
    std::memset(reply, ' ', sizeof reply);
    e.bridge.take_bridge_text(reply, sizeof reply);
    // The table number as the dialog's button shows it: right-aligned in three characters, so a
    // table below 100 comes with blanks before it.
    int at = 0;
    while (at < 2 && reply[at] == ' ') ++at;
    // Reading stops at the first character that is no digit and never goes past the third. For "
    // 42" one blank is skipped and n becomes 4, then 42.
    int n = 0;
    int digits = 0;
    while (at + digits < 3 && reply[at + digits] >= '0' && reply[at + digits] <= '9')
        n = n * 10 + (reply[at + digits++] - '0');
    if (digits == 0 || n < 1 || n > 899) return;
    // The table number takes the last three of the six places; the first three stay blank.
    put_digits(order_field + 3, n, 3);
    result = 1;
}

// Blocks are numbered from 1, and the caller's buffer must hold the full length of the block, up
// to 2400 characters. On false the buffer is untouched.
bool load_tender_text_block(Engine& e, std::int16_t block, char* buffer) {
    if (block < 1 || block > 3 || e.state.tender.silent) return false;
    e.state.tables.read_bytes(Role::kTenderTexts, kTextBlockStart[block - 1], kTextBlockLength[block - 1], buffer);
    return true;
}

}  // namespace pos::engine
