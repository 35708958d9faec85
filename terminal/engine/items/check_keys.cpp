/*
 * Puts an ID, a timed item, a tax choice or a discount mark on the open check, prompts for age and
 * shows items on the displays. The customer ID key fills the item entry held in engine state, and
 * its outcome tells whether that entry becomes a line; closing a timed item changes its existing
 * line instead. An accepted ID sets a one-byte flag in a table, which the age prompt reads
 * together with a shown mark in engine state. clear_check_keys has to run between checks, or the
 * ID, tax and discount state of one check would carry into the next.
 */
#include "terminal/engine/items/check_keys.h"

#include <algorithm>
#include <cstring>

#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/card_terminal_frame.h"
#include "terminal/engine/core/clock_hours.h"
#include "terminal/engine/core/clock_service.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/field_helpers.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/plu_index.h"
#include "terminal/engine/core/pole_display.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine::check_keys {

namespace {

using cl = CheckLine;
using er = ItemEntryRecord;
using ir = ItemRecord;

constexpr int kShortName = 6;
constexpr int kIdData = 21;          // check line columns 46-66 (entry from its column 20)
constexpr int kIdAt = er::kText;     // column 46 of the line
// Two columns before the ID field, so a refusal's 20 characters also cover the class mark that
// lies just ahead of that field.
constexpr int kRefusalAt = er::kText - 2;  // column 44
// With the text field at entry offset 19 this is 19 + 21 - 4 = 36, the end of the ID field,
// whatever the length of the ID itself.
constexpr int kLastFour = kIdAt + kIdData - 4;  // columns 63-66
constexpr int kIdRequest = 27;
// Room for the framed request (and what framing may add to it) and for the reply.
constexpr int kCardTerminalBuffer = 120;
constexpr int kDeclineText = 4;  // the reply's 5th character on
constexpr int kIdResult = 7;     // the reply's 8th character on
constexpr std::int16_t kIdMenu = 6;
constexpr std::uint8_t kClearKey = 20;
constexpr std::int16_t kClassListSoftKeys = 9;
constexpr int kClassLine = 76;
constexpr char kMemberNotice[] = "Ruzevozed Item";
constexpr int kDescription12 = 12;
constexpr int kPoleText = 20;
constexpr std::int16_t kFunctionStartOrder = 4;
// Timed items: the start HHMMSS at column 46, the end HHMM at 52, the date at 60.
constexpr int kTimedStart = cl::kText;
constexpr int kTimedEnd = cl::kText + 6;
constexpr int kTimedDate = cl::kText + 14;

// The age a category requires, or 0 when it has no limit; prompt_age_check takes 0 as "no prompt".
// The category is compared as four characters, so leading zeros count.
std::int16_t years_for(const char* category) {
    if (std::memcmp(category, "0034", 4) == 0 || std::memcmp(category, "0035", 4) == 0) return 21;
    if (std::memcmp(category, "0007", 4) == 0) return 18;
    return 0;
}

// The flag lives in a table, not in engine state. It starts at 0 here, so a read that delivers
// nothing counts as no ID seen.
std::uint8_t id_seen(Engine& e) {
    std::uint8_t seen = 0;
    e.state.tables.read_bytes(Role::kAgeCheckFlags, 0, 1, &seen);
    return seen;
}

void set_id_seen(Engine& e, std::uint8_t v) { e.state.tables.write_bytes(Role::kAgeCheckFlags, 0, 1, &v); }

void alarm(Engine& e) { beep_until_clear(e, 1); }

// The ID data never stays whole on the line: its kind, the answer and the last four characters.
void keep_last_four(char* entry, const char* id, int length) {
    // An ID shorter than four characters leaves the columns as they are. A 9-character "AB1234567"
    // leaves "4567" at the end of the field.
    if (length >= 4) std::memcpy(entry + kLastFour, id + length - 4, 4);
}

// The card terminal's check of an ID of kind DL, 1D or SS. false: the key ends (nothing added).
bool card_terminal_check(Engine& e, char* entry, char* id, int length) {
    CheckKeysState& k = e.state.modifiers.keys;
    if (k.card_terminal != 1) {
        alarm(e);
        display_message(e, kNoCardTerminal);
        return false;
    }
    if (k.card_authorizing) {
        alarm(e);
        display_message(e, kAuthorizeActive);
        return false;
    }
    display_message(e, kCardTerminalState);
    char message[kCardTerminalBuffer];
    std::memset(message, ' ', sizeof message);
    std::int16_t count = 0;
    std::int16_t result = 1;
    exchange_card_terminal_message(e, kCardTerminalQuery, message, count, result);
    // The reply kind follows the STX, and the count is tested first so that blanks or a short
    // reply are not read as "SW". A failed query does not end the key: the ID request below then
    // decides the result.
    if (result == 0 && count >= 3 && std::memcmp(message + 1, "SW", 2) == 0) {
        alarm(e);
        display_message(e, kAuthorizeActive);
        return false;
    }
    // The query's reply came back in this same buffer, so it is blanked before the request is
    // built in it.
    std::memset(message, ' ', sizeof message);
    get_message_text(e, kIdRequestTemplate, kIdRequest, message);
    std::memcpy(message + 5, id, 2);
    // At most 18 characters go out, filling offsets 8 to 25 of the 27-character request; a
    // 21-character ID loses its last three here, while the line still gets its true last four.
    std::memcpy(message + 8, id, static_cast<std::size_t>(std::min(length, 18)));
    if (entry[er::kClassMark] == '9') message[2] = 'T';
    count = kIdRequest;
    frame_card_terminal_message(e, message, count);
    // The same buffer, count and result carry the request out and the reply back; from here on
    // they describe the reply.
    exchange_card_terminal_message(e, kCardTerminalIdRequest, message, count, result);
    std::memset(entry + kIdAt, ' ', kIdData);
    bool taken = true;
    // The reply: STX, its kind, then a decline's text from the 5th character or the ID's result
    // (10 characters) and the member account (12) from the 8th.
    if (result != 0 || count < 2) {
        // A terminal that does not answer does not stop the key. The line is added with the
        // off-line text, but the ID is not marked as seen.
        std::memcpy(entry + kIdAt, kOffLine, 10);
        keep_last_four(entry, id, length);
    } else if (message[1] == 'D') {
        // A decline is also added as a line, showing the terminal's reason; the ID stays unmarked.
        alarm(e);
        std::memcpy(entry + kRefusalAt, message + kDeclineText, 20);
    } else if (message[1] == 'I') {
        // The result takes the first 10 of the 21 columns and the last four characters the final
        // 4, so neither overwrites the other.
        std::memcpy(entry + kIdAt, message + kIdResult, 10);
        keep_last_four(entry, id, length);
        std::memcpy(e.state.check_totals.member_account, message + kIdResult + 10, 12);
        set_id_seen(e, 1);
    } else {
        // An unknown reply kind adds nothing, although the entry's ID field has already been
        // blanked.
        taken = false;
    }
    std::memset(message, 0, sizeof message);
    return taken;
}

// Closes the open timed line (outcome 7) or starts one in the entry (outcome 11).
std::int16_t timed_item(Engine& e, char* entry) {
    const CheckKeysState& k = e.state.modifiers.keys;
    const ClockState& c = e.state.clock;
    // The first open timed line found is closed and the search ends, so one press closes one line.
    // An amount of zero marks a line as still open.
    for (int n = 1; n <= e.state.check.line_count; ++n) {
        char line[cl::kSize];
        e.state.tables.read(Role::kCheckLines, n, line);
        double amount = 0;
        parse_real_field(e, line + cl::kAmount, cl::kAmountLength, amount);
        if (std::memcmp(line + cl::kDescription, "*IDT", 4) != 0 || line[cl::kItemClass] != 'T' || amount != 0)
            continue;
        const std::int16_t now = static_cast<std::int16_t>(shell::field_to_int(c.hour, 2) * 100 + shell::field_to_int(c.minute, 2));
        // Only HHMM of the stored HHMMSS is read, to match the current time, which is also built
        // as HHMM: 14 and 5 give 1405.
        const std::int16_t start = static_cast<std::int16_t>(shell::field_to_int(line + kTimedStart, 4));
        std::memcpy(line + kTimedEnd, c.hour, 2);
        std::memcpy(line + kTimedEnd + 2, c.minute, 2);
        // Without dates: a line closed before its start time ran past midnight (at most 24:00).
        const std::int32_t hhmm = elapsed_hhmm(e, 0, start, 0, now);
        // HHMM is not a count of minutes: 137 means 1 hour 37 minutes, which is 97.
        int minutes = (hhmm / 100) * 60 + hhmm % 100;
        // Rounds up to the next full increment: with 15, 97 leaves 7 over and becomes 105, while
        // 90 stays 90. An increment of 0 or less charges the exact minutes and also avoids
        // dividing by zero.
        if (k.timed_increment > 0 && minutes % k.timed_increment != 0)
            minutes += k.timed_increment - minutes % k.timed_increment;
        // The line carries the number of its item record, so the price comes from the item the
        // line was started with.
        std::int32_t index = 0;
        parse_integer_field(index, line + cl::kItemIndex, 4);
        std::uint8_t item[ir::kSize] = {};
        read_item_record(e, static_cast<std::int16_t>(index), item);
        // The level 1 price is an hourly rate in cents: 105 minutes at 1200 cents gives 1.75 *
        // 12.00 = 21.00.
        const double charged = minutes / 60.0 * item_price(item, 1) / 100.0;
        char text[cl::kAmountLength];
        format_amount_field(e, charged, 2, cl::kAmountLength, text);
        std::memcpy(line + cl::kAmount, text, cl::kAmountLength);
        std::memcpy(line + cl::kListPrice, text, cl::kAmountLength);
        line[cl::kChanged] = '1';
        e.state.tables.write(Role::kCheckLines, n, line);
        // The line's mark is set together with the changed line, before the totals are refreshed
        // from the new amount.
        e.state.tables.write(Role::kLineMarks, n, "1");
        refresh_check_totals(e, 0);
        // The charge went into an existing line, so the caller must not add the entry as well.
        return kIdNoLine;
    }
    // No open line was found, so this press starts one. The class mark 'T' is what the search
    // above looks for at the next press. Subtracting the entry's place turns line columns into
    // entry offsets, 45 - 26 = 19 for the start time.
    entry[er::kClassMark] = 'T';
    std::memcpy(entry + kTimedStart - cl::kEntry, c.hour, 2);
    std::memcpy(entry + kTimedStart - cl::kEntry + 2, c.minute, 2);
    std::memcpy(entry + kTimedStart - cl::kEntry + 4, c.second, 2);
    std::memcpy(entry + kTimedDate - cl::kEntry, c.month, 2);
    std::memcpy(entry + kTimedDate - cl::kEntry + 2, c.day, 2);
    std::memcpy(entry + kTimedDate - cl::kEntry + 4, c.year, 2);
    return kIdAdded;
}

// The header goes to the server held ('R') and without lines ("000"), as the guest count sends it.
void send_header(Engine& e) {
    char copy[kOrderHeaderSize];
    // The hold mark and the zero line count are set in a copy, so the live header keeps its own
    // line count; only its hold mark is cleared after the request.
    std::memcpy(copy, e.state.order.header, sizeof copy);
    copy[oq::kHdrHold] = 'R';
    std::memcpy(copy + oq::kHdrLinesSent.at, "000", 3);
    ServerLink& s = e.state.server;
    e.bridge.bios_host_request(kFunctionStartOrder, copy, kOrderHeaderSize, s.result, s.reply);
    e.state.order.header[oq::kHdrHold] = ' ';
}

// Button numbers start at 1 and 0 means the text is not on the panel, hence the early return and
// the minus 1 for the array.
void remove_indicator(Engine& e, const char* text) {
    const std::int16_t b = panels::find_active_button(e, text);
    if (b == 0) return;
    e.state.panels.active_kinds[static_cast<std::size_t>(b - 1)] = 1;
    update_active_panel(e, 1, text, 8);
}

// Looks first, so that a repeated call does not put the same indicator on the panel twice.
void add_indicator(Engine& e, const char* text) {
    if (panels::find_active_button(e, text) == 0) update_active_panel(e, 2, text, 8);
}

}  // namespace

void prompt_age_check(Engine& e, std::int16_t line) {
    if (line != 0 || e.state.facility.totals.age_check != 1) return;
    const char* w = e.state.check.working_line;
    // Special lines and modifier lines are skipped; the item line itself carries the category that
    // counts.
    if (w[cl::kItem] == '9' || w[cl::kLineType] == 'm') return;
    const std::int16_t years = years_for(w + cl::kCategory);
    if (years == 0) return;
    CheckKeysState& k = e.state.modifiers.keys;
    // Either an ID already seen or a prompt already shown silences it until clear_check_keys
    // resets both.
    if (id_seen(e) != 0 || k.prompt_shown != 0) return;
    char text[sizeof kCheckIdTemplate];
    std::memcpy(text, kCheckIdTemplate, sizeof text);
    std::memcpy(text + 11, w + cl::kDate, 2);
    std::memcpy(text + 14, w + cl::kDate + 2, 2);
    // Gives the latest birth year that is old enough. Adding 100 before the remainder keeps it
    // from going negative: year 15 with age 21 gives 94, year 30 gives 09.
    const int year = (shell::field_to_int(e.state.clock.year, 2) - years + 100) % 100;
    put_digits(text + 17, year, 2);
    show_prompt_text(e, nullptr, -1);
    show_prompt_text(e, text, 20);
    std::memcpy(k.held_prompt_text, text, sizeof k.held_prompt_text);
    k.held_prompt = 1;
    k.prompt_shown = 1;
}

void enter_customer_id(Engine& e, std::int16_t& outcome) {
    // Set before anything can fail, so that each early return means "no line".
    outcome = kIdNoLine;
    char* entry = e.state.item.entry;
    show_function_key_menu(e, kIdMenu);
    display_message(e, kCustomerIdPrompt);
    show_prompt(e, kDocumentIdPrompt, ' ', 0);
    char id[24];
    std::memset(id, ' ', sizeof id);
    std::uint8_t key = 0;
    std::int16_t length = 0;
    std::int16_t field = 0;
    input_field(e, key, kIdData, 0, kFieldCharacterOrSwipe, id, length, field);
    // CLEAR, a cleared field and an empty input all end the key before the entry is touched.
    if (key == kClearKey || field == kFieldCleared || length <= 0) {
        std::memset(id, 0, sizeof id);
        return;
    }
    const int n = std::min<int>(length, kIdData);
    // The name of the pressed key chooses the path: "*IDT" is a timed item, other names are an ID
    // check.
    const char* function = e.state.item.digits + kShortName;
    bool add = true;
    if (std::memcmp(function, "*IDT", 4) == 0) {
        add = timed_item(e, entry) == kIdAdded;
    } else {
        std::memset(entry + kIdAt, ' ', kIdData);
        // The first two characters are the ID's kind. These three kinds go to the card terminal;
        // others are accepted at once, keeping the kind and the last four characters.
        const bool checked_kind = std::memcmp(id, "DL", 2) == 0 || std::memcmp(id, "1D", 2) == 0 ||
                                  std::memcmp(id, "SS", 2) == 0;
        if (checked_kind) {
            add = card_terminal_check(e, entry, id, n);
        } else {
            std::memcpy(entry + kIdAt, id, 2);
            keep_last_four(entry, id, n);
            set_id_seen(e, 1);
        }
    }
    // The full ID is wiped before the result is looked at, so it happens whether or not a line is
    // added.
    std::memset(id, 0, sizeof id);
    if (!add) return;
    // This offset of the entry falls on the line type column, so the entry becomes a modifier
    // line, which the age prompt skips and the pole display does not show.
    entry[er::kCreditMark] = 'm';
    std::memcpy(entry + er::kDescription, function, 8);
    std::memcpy(entry + er::kCode, e.state.keys.current_entry, 5);
    outcome = kIdAdded;
}

void run_age_verification(Engine& e) { request(e, shell::REQ_AGE_VERIFY_DIALOG); }

void toggle_tax_exemption(Engine& e, std::int16_t mode) {
    char& state = e.state.check_totals.tax_state;
    CheckKeysState& k = e.state.modifiers.keys;
    // State '2' is no tax, '1' is tax on all and blank is neither, so the two exclude each other.
    // With '1' set, mode 1 removes the *ATx indicator, sets '2' and adds *NTx; mode 1 again
    // returns to blank.
    if (mode == 1 || mode == 2) {
        const char on = mode == 1 ? '2' : '1';
        const char* own = mode == 1 ? "*NTx    " : "*ATx    ";
        const char* other = mode == 1 ? "*ATx    " : "*NTx    ";
        if (state == on) {
            state = ' ';
            remove_indicator(e, own);
        } else {
            if (state != ' ') remove_indicator(e, other);
            state = on;
            add_indicator(e, own);
        }
    } else if (mode == 3) {
        k.discount_mark = k.discount_mark == '1' ? ' ' : '1';
    }
    // Mode 0 changes nothing on the check, so it skips the server and the totals and only rebuilds
    // the notice below.
    if (mode >= 1 && mode <= 3) {
        send_header(e);
        refresh_check_totals(e, 0);
    }
    // The notices share one field and the last one written stays, so the discount notice covers a
    // tax notice.
    std::memset(k.list_header, ' ', sizeof k.list_header);
    if (state == '2') get_message_text(e, kNoTaxNotice, sizeof k.list_header, k.list_header);
    if (state == '1') get_message_text(e, kTaxAllNotice, sizeof k.list_header, k.list_header);
    if (k.discount_mark == '1') get_message_text(e, kDiscountNotice, sizeof k.list_header, k.list_header);
}

void show_item_on_displays(Engine& e, const char* entry) {
    char text[kPoleText];
    std::memset(text, ' ', sizeof text);
    const char type = entry[er::kCreditMark];
    // The 20 characters are the name, 8 or 12 wide, and the amount in the last 8. Type 'G' forces
    // the wide name, but a member item, tested later, is narrow again.
    int width = e.state.main_loop.check_display_mode == 2 ? 8 : kDescription12;
    if (type == 'G') width = kDescription12;
    const bool member = entry[1] == 'h' && e.state.facility.totals.member_savings > 0;
    if (member) {
        display_text(e, kMemberNotice, sizeof kMemberNotice - 1);
        width = 8;
    }
    std::memcpy(text, entry + er::kDescription, 8);
    if (width > 8) std::memcpy(text + 8, entry + er::kText, static_cast<std::size_t>(width - 8));
    // When the text field starts blank, what follows in it is not part of the name, so all four
    // extra columns are cleared.
    if (width > 8 && entry[er::kText] == ' ') std::memset(text + 8, ' ', static_cast<std::size_t>(width - 8));
    std::memcpy(text + 12, entry + er::kAmount, er::kAmountLength);
    trim_decimal_zero(e, text + 12, er::kAmountLength);
    display_text(e, text, kPoleText);
    double amount = 0;
    parse_real_field(e, entry + er::kAmount, er::kAmountLength, amount);
    // Modifier lines, and class 'U' entries without an amount, appear on the top display but go no
    // further.
    if (type == 'm' || (entry[er::kClassMark] == 'U' && amount == 0)) return;
    if (e.state.facility.totals.whole_check_tax < 1) show_pole_display(e, 7, text);
    if (entry[er::kCode] != '9') return;
    char both[2 * kPoleText];
    // Special codes also go to the customer display as two rows of 20, the second left blank.
    std::memset(both, ' ', sizeof both);
    std::memcpy(both, text, kPoleText);
    compose_customer_display_text(e, 2, both);
}

void list_item_classes(Engine& e) {
    clear_list_view(e);
    select_soft_keys(e, kClassListSoftKeys);
    // One number serves both tables: index entry n and item record n describe the same item.
    for (std::int16_t n = 1; n <= e.state.items.count; ++n) {
        char index[PluIndexEntry::kSize];
        read_plu_index(e, n, index);
        std::uint8_t item[ir::kSize] = {};
        read_item_record(e, n, item);
        char line[kClassLine];
        std::memset(line, ' ', sizeof line);
        std::memcpy(line, index, 5);
        std::memcpy(line + 5, item + ir::kDescription, ir::kDescriptionLength);
        std::memcpy(line + 29, index + 5, 8);
        format_amount_field(e, item_price(item, 1) / 100.0, 2, 8, line + 40);
        // The labels leave gaps that the next lines fill by position: 52 for the four-digit
        // number, 61 for two digits, 67 and 72 for one each. Moving the text means moving those
        // offsets too.
        std::memcpy(line + 49, "Dp dddd Cat cc Tx t Cl c", 24);
        // Two bytes, low one first: 44 and 1 give 44 + 256 = 300, shown as 0300.
        put_digits(line + 52, item[ir::kRecordData + 2] | (item[ir::kRecordData + 3] << 8), 4);
        put_digits(line + 61, item[ir::kAttributes], 2);
        put_digits(line + 67, item[ir::kTaxCode] % 10, 1);
        put_digits(line + 72, item[ir::kClass] % 10, 1);
        put_digits(line + 74, (index[PluIndexEntry::kGroup] & 0xFF) % 100, 2);
        add_list_line(e, line, kClassLine);
    }
    // Until CLEAR, or the engine is asked to stop while the list is up.
    for (;;) {
        const std::uint8_t key = read_key(e);
        if (key == kClearKey) return;
        if (key == kNoKey && stop_requested(e)) return;
    }
}

void clear_check_keys(Engine& e) {
    e.state.check_totals.tax_state = ' ';
    e.state.modifiers.keys.prompt_shown = 0;
    e.state.modifiers.keys.discount_mark = ' ';
    e.state.modifiers.keys.held_prompt = 0;
    // The ID flag sits in a table, so resetting engine state alone would leave it set and keep the
    // next check from prompting.
    set_id_seen(e, 0);
    e.state.modifiers.keys.funds_on_deposit = 0;
    e.state.modifiers.keys.funds_deposited = 0;
    e.state.modifiers.keys.funds_redeemed = 0;
}

}  // namespace pos::engine::check_keys
