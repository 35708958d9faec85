/*
 * Decides which slips a check prints and in which order, handing the text of each slip to the
 * check_slip_body hook. Both entry points run one dispatcher, which refreshes totals for code 1,
 * sets the copy kind, marks the checks that have lines, then prints either in document mode or as
 * separate slips. The separate road goes customer slip, voucher copies, store copies;
 * print_card_slip obeys the check flags and the current check number, so both must be set before
 * it is called.
 */
#include "terminal/engine/printing/check_slips.h"

#include <cstring>

#include "terminal/engine/printing/card_paperwork.h"
#include "terminal/engine/core/card_tender_lines.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/printing/receipt_columns.h"
#include "terminal/engine/printing/receipt_lines.h"
#include "terminal/engine/printing/receipt_print.h"

namespace pos::engine {

namespace {

// Order header columns (from 0) the dispatch reads and writes.
namespace hdr {
constexpr int kCompared = 18;      // columns 1-18 ...
constexpr int kOrderNumber = 20;   // ... and the order number (6) decide a new header
// Ends with the last order number character (20 + 6). Columns 19-20 are saved too but take no part
// in the comparison.
constexpr int kSaved = 26;
constexpr int kExtraCopy = 42;     // '5': kinds 37 and 38 get the extra copy
constexpr int kPrintedOnce = 43;   // '1' 't' once printed under the single-copy option
constexpr int kNoCheckScan = 78;   // '1' or '9'
constexpr int kTenderKind = 88;    // two digits
}  // namespace hdr

// Check-line columns (from 0).
constexpr int kCheckDigit = 26;
constexpr int kState = 29;
constexpr int kItem = 30;
constexpr int kCardPoint = 66;
constexpr int kType = 79;

constexpr std::int16_t kPrinterWithoutLines = 9;
constexpr std::int16_t kVoucherMode = 5;
constexpr std::int16_t kNoSlips = 9;
// Gives each check its own slip; the slip body's all-checks code is 3, which puts every check's
// lines on one slip.
constexpr std::int16_t kAllChecks = 4;
constexpr int kChecks = 9;

// A character comparison: '9' and whatever sorts above it, letters included, is special. The slip
// body uses the same test to keep tender lines out of its item lines.
bool special_item(const char* l) { return l[kItem] > '8'; }

void dispatch_check_slips(Engine& e, std::int16_t code, bool refresh);

// The nine "check has lines" flags the dispatch narrows to the checks with card lines; every
// exit puts them back.
class SavedCheckFlags {
  public:
    explicit SavedCheckFlags(Engine& e) : flags_(e.state.receipt.state.check_has_lines) {
        std::memcpy(saved_, flags_, sizeof saved_);
    }
    // Runs on each return after the object is declared, so the dispatcher's early exits need no
    // restoring code.
    ~SavedCheckFlags() { std::memcpy(flags_, saved_, sizeof saved_); }
    SavedCheckFlags(const SavedCheckFlags&) = delete;
    SavedCheckFlags& operator=(const SavedCheckFlags&) = delete;

  private:
    std::uint8_t* flags_;
    std::uint8_t saved_[kChecks];
};

// Which checks of a split order have lines that are not void.
void mark_checks_with_lines(Engine& e) {
    std::uint8_t* flags = e.state.receipt.state.check_has_lines;
    std::memset(flags, 0, kChecks);
    // A buffer of its own, so the scan leaves the working line alone.
    char l[128];
    for (std::int16_t n = 1; n <= e.state.check.line_count; ++n) {
        e.state.tables.read(Role::kCheckLines, n, l);
        const char digit = l[kCheckDigit];
        // The digit test also guards the index below: '3' sets flags[2], while a blank would fall
        // outside the array.
        if (l[kState] == 'V' || digit < '1' || digit > '9') continue;
        flags[digit - '1'] = 1;
    }
}

bool card_lines_listed(Engine& e) { return e.state.receipt.state.slip_count > 0; }

// Steps 8-10: the store copy and the extra copy of room, account and comp charges.
void print_store_copies(Engine& e, std::int16_t code, int kind) {
    ReceiptPrint& r = e.state.receipt;
    ReceiptState& st = r.state;
    const char* h = e.state.order.header;
    // Orders that pass all these tests get a store copy only when they hold card tender lines; the
    // others skip the scan and keep their flags.
    if (h[hdr::kNoCheckScan] != '1' && h[hdr::kNoCheckScan] != '9' && st.receipt_state != 1 &&
        (kind < 34 || kind > 38) && !(st.print_by_check == 1 && r.settings.copies == 2)) {
        collect_card_tender_lines(e, 1);
        const CardTenderLines& cards = e.state.tender.card_lines;
        std::int16_t& current = e.state.check.current_check;
        const bool current_has_cards =
            current >= 1 && current <= kChecks && cards.split_has_cards[current - 1] != 0;
        // A positive code is satisfied by a card on any check; code 0 or below needs one on the
        // current check.
        if (cards.count == 0 || (code <= 0 && !current_has_cards)) return;
        std::int16_t first = 0;
        for (int c = 1; c <= kChecks; ++c) {
            if (cards.split_has_cards[c - 1] == 0) {
                st.check_has_lines[c - 1] = 0;
            } else if (first == 0) {
                first = static_cast<std::int16_t>(c);
            }
        }
        // Moves the engine's own current check. With cards on checks 2 and 5, the other flags are
        // cleared and print_card_slip starts from check 2.
        current = first;
    }
    if (r.settings.copies <= 0 && st.receipt_state != 1) return;
    st.header_pending = 1;
    st.copy_kind = 2;
    const std::int16_t by_check = st.print_by_check;
    // While this is set, the slip body skips lines already marked printed and can cut without
    // totals, so the store copy would lose its lines.
    st.print_by_check = 0;
    const bool vouchers = card_lines_listed(e) && r.settings.voucher_mode == kVoucherMode;
    if (vouchers) print_voucher_copies(e);
    else print_card_slip(e, code);
    st.print_by_check = by_check;
    if ((kind >= 34 && kind <= 36) || ((kind == 37 || kind == 38) && h[hdr::kExtraCopy] == '5')) {
        st.header_pending = 1;
        st.copy_kind = 2;
        print_card_slip(e, code);
    }
}

}  // namespace

void print_check_slips(Engine& e, std::int16_t code) { dispatch_check_slips(e, code, true); }

void print_new_line_slips(Engine& e) {
    CheckState& c = e.state.check;
    if (c.line_count <= 0) return;
    char kept[sizeof c.working_line];
    std::memcpy(kept, c.working_line, sizeof kept);
    // The dispatcher judges void, type and item from the working line, so the last line is loaded
    // there and the caller's line put back afterwards.
    e.state.tables.read(Role::kCheckLines, c.line_count, c.working_line);
    dispatch_check_slips(e, 1, false);
    std::memcpy(c.working_line, kept, sizeof kept);
}

namespace {

void dispatch_check_slips(Engine& e, std::int16_t code, bool refresh) {
    ReceiptPrint& r = e.state.receipt;
    ReceiptState& st = r.state;
    const char* l = e.state.check.working_line;
    if (code == 1) {
        std::int16_t count = e.state.check.line_count;
        // A void line refreshes the totals with a line count of 0.
        if (l[kState] == 'V' || receipt_columns::void_digit(l) == '1') count = 0;
        if (l[kType] == '6' && l[kCardPoint] != '.' && special_item(l) && r.settings.document_mode == 0) return;
        if (refresh) refresh_check_totals(e, count);
    }
    st.copy_kind = 0;
    st.settlement = 0;
    char* h = e.state.order.header;
    // Must come before the header is saved below, or the comparison would never find a change. An
    // unchanged header leaves the pending flag as it stands.
    if (std::memcmp(h, st.dispatched_header, hdr::kCompared) != 0 ||
        std::memcmp(h + hdr::kOrderNumber, st.dispatched_header + hdr::kOrderNumber, 6) != 0)
        st.header_pending = 1;
    std::memcpy(st.dispatched_header, h, hdr::kSaved);
    const int kind = field_digits(h + hdr::kTenderKind, 2);
    // These kinds override the caller's code: code 1 no longer stops before printing, and code 4
    // prints the current check alone.
    if (kind == 34 || kind == 35 || kind == 36 || kind == 38) code = 2;
    if (r.settings.single_copy != 0 && h[hdr::kPrintedOnce + 1] == 't' && st.order_screen_mode != 5 &&
        st.order_screen_mode != 9) {
        // Code 1 comes while lines are being added, so it stops without a prompt.
        if (code != 1) show_prompt_box(e, kPrintedOncePrompt);
        return;
    }
    st.copy_kind = 1;
    st.voucher_count = 0;
    mark_checks_with_lines(e);
    // Declared after the marking, so the freshly marked flags are what is put back once
    // print_store_copies has narrowed them.
    SavedCheckFlags flags(e);
    if (r.settings.document_mode != 0) {
        if (receipt_printer_type(e) != kPrinterWithoutLines) print_receipt_line(e, code);
        if (code == 0 && card_lines_listed(e)) {
            st.header_pending = 1;
            st.copy_kind = 2;
            print_signature_slips(e);
        }
        return;
    }
    // Outside document mode an added line prints nothing, though the header and copy state above
    // are already set.
    if (code == 1) return;
    print_card_slip(e, code);
    if (r.settings.single_copy != 0) {
        h[hdr::kPrintedOnce] = '1';
        h[hdr::kPrintedOnce + 1] = 't';
    }
    // Comes before the store copies, which may clear the flags of checks without cards and move
    // the current check.
    print_voucher_copies(e);
    print_store_copies(e, code, kind);
}

}  // namespace

void print_card_slip(Engine& e, std::int16_t code) {
    ReceiptPrint& r = e.state.receipt;
    ReceiptState& st = r.state;
    st.header_pending = 1;
    std::int16_t& current = e.state.check.current_check;
    if (r.settings.description_mode == kNoSlips) return;
    if (e.state.loop.order_key_result == 2 && st.receipt_state != 2 &&
        e.state.facility.loaded.checkout_slip == 1)
        return;
    if (r.settings.code0_as_5 != 0 && code == 0) code = 5;
    const std::uint8_t* has_lines = st.check_has_lines;
    if (code != kAllChecks) {
        // The range test protects the index; a check number of 0 prints nothing.
        if (current < 1 || current > kChecks || has_lines[current - 1] == 0) return;
        st.check_digit = static_cast<char>('0' + current);
        r.check_slip_body(e, code);
        return;
    }
    for (std::int16_t c = 1; c <= kChecks; ++c) {
        if (has_lines[c - 1] == 0) continue;
        // The loop moves the engine's current check and leaves it at the last one printed: with
        // checks 1 and 3 flagged it ends at 3.
        current = c;
        // Raised for each check, because a body printing by check cuts the paper without raising
        // it again.
        st.header_pending = 1;
        st.check_digit = static_cast<char>('0' + c);
        r.check_slip_body(e, code);
    }
}

}  // namespace pos::engine
