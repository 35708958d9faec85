#include "terminal/engine/fuel/fuel_pump.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/check/check_line_writer.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/plu_index.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/fuel/fuel_layouts.h"

namespace pos::engine {

namespace {

namespace cmd = fuel::command;
namespace rk = fuel::key;
namespace se = fuel::entry;
using er = ItemEntryRecord;
using cl = CheckLine;

constexpr std::int16_t kAuthorize = 5;
constexpr std::int16_t kTransaction = 6;
constexpr std::int16_t kClearPump = 7;
constexpr std::int16_t kStopPump = 8;
constexpr std::int16_t kResumePump = 9;

constexpr char kDigitAuthorize = '1';
constexpr char kDigitPrepay = '2';
constexpr char kDigitPreset = '3';
constexpr char kDigitTransaction = '6';
constexpr char kDigitOther = '0';
constexpr char kPrepayLineType = 'h';

constexpr std::uint16_t kPanelCount = 1;
constexpr std::uint8_t kNoKey = 255;
constexpr std::uint8_t kLinkLostKey = 96;
constexpr std::uint8_t kClearKey = 20;
constexpr int kSendTries = 3;
constexpr std::int16_t kSendFailedMessage = 37;
constexpr std::int16_t kDuplicateMessage = 229;
constexpr std::int16_t kSaleEntryMessage = 236;
constexpr std::uint16_t kListChanged = 1;
constexpr std::uint16_t kEntryReturned = 3;

// Amounts in cents as typed.
constexpr long kLimitCents = 50000;
constexpr long kLeastCents = 50;
constexpr long kVerifyCents = 10000;
constexpr char kNothingEntered[] = "Repeat Authorizing ERROR----Try Again---";
constexpr char kOverLimit[] = " Authorization limited is $500 per Trans";
constexpr char kUnderLeast[] = "Authorizing LESS than $.50 is Disallowed";
constexpr char kVerifyLarge[] = "Verify Large Amount ";
constexpr std::int16_t kLongText = 40;

constexpr std::int16_t kAmountWidth = 9;
constexpr std::size_t kTypedMost = 12;    // the cents of an amount as typed, at most
constexpr long kKeyAmountMost = 999999;   // the key's six digits of cents
constexpr std::size_t kOrderValue = 117;  // order header: the order's 4-character value

// The rebuilt entry of a completed sale: the pump, the operator and the sale's sequence value
// over the entry's text, which also tells the sale apart from the other lines of the check.
constexpr std::size_t kSaleOperator = er::kText + 4;
constexpr std::size_t kSaleSequence = er::kText + 9;
constexpr std::size_t kSaleMark = er::kText + 12;  // the text compared for a duplicate

struct Command {
    char letter = ' ';
    char pump[3] = {'0', '0', '0'};
    char amount[cmd::kAmountSize] = {};  // the command's amount, NUL when shorter
    std::int16_t state = kAuthorize;
    char digit = kDigitOther;
    bool asks_amount = false;   // the prompt line asks for the amount
    bool takes_amount = false;  // the command's own amount
    bool stops_panel = false;
};

struct Session {
    Engine& e;
    bool panel_running = false;
};

void stop_panel(Session& s) {
    if (!s.panel_running) return;
    request(s.e, shell::REQ_FUEL_PANEL_STOP);
    s.panel_running = false;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The command as the panel wrote it, up to its NUL: what is missing of the pump (or is not a
// digit) reads as 0. A sale amount names its pump in two digits after its row digit.
Command read_command(const char* text) {
    char t[cmd::kSize] = {};
    std::memcpy(t, text, strnlen(text, cmd::kSize));
    Command c;
    c.letter = t[cmd::kLetter];
    const std::size_t pump = c.letter == 'T' ? cmd::kSalePump : cmd::kPump;
    for (std::size_t i = pump; i < cmd::kPump + 3; ++i) {
        if (is_digit(t[i])) c.pump[i - cmd::kPump] = t[i];
    }
    std::memcpy(c.amount, t + cmd::kAmount, sizeof c.amount);
    switch (c.letter) {
        case 'A':
            c.digit = kDigitAuthorize;
            break;
        case 'P':
            c.digit = kDigitPreset;
            c.takes_amount = true;
            break;
        case 'T':
            c.state = kTransaction;
            c.digit = kDigitTransaction;
            c.takes_amount = true;
            break;
        case 'B':
            c.digit = kDigitPrepay;
            c.asks_amount = true;
            break;
        case 'C':
            c.state = kClearPump;
            break;
        case 'S':
            c.state = kStopPump;
            break;
        case 'R':
            c.state = kResumePump;
            break;
        case 'M':
            c.digit = kDigitPreset;
            c.asks_amount = true;
            c.stops_panel = true;
            break;
        default:
            c.asks_amount = true;
            break;
    }
    return c;
}

// The cents of an amount as typed: digits alone are cents; with a point they are dollars and
// at most two decimals. A person types digits and one point: anything else is no amount (-1), and
// nothing typed is -2.
long cents_as_typed(const char* text, std::size_t n) {
    long cents = 0;
    std::size_t digits = 0;
    int points = 0;
    int decimals = 0;
    for (std::size_t i = 0; i < n && text[i] != '\0'; ++i) {
        const char c = text[i];
        if (c == ' ') continue;
        if (c == '.') {
            if (++points > 1) return -1;
            continue;
        }
        if (c < '0' || c > '9' || ++digits > kTypedMost) return -1;
        if (points > 0 && ++decimals > 2) return -1;
        cents = cents * 10 + (c - '0');
    }
    if (digits == 0) return points == 0 ? -2 : -1;
    if (points > 0)
        for (; decimals < 2; ++decimals) cents *= 10;
    return cents;
}

enum class Entry { kTaken, kCancelled, kRefused, kOverLimit };

// The amount on the prompt line, asked again until it is digits and one point; CLEAR (or no key
// for a while) ends. -2: nothing entered.
Entry ask_amount(Session& s, long& cents) {
    for (;;) {
        char text[24];
        std::memset(text, ' ', sizeof text);
        std::uint8_t key = 0;
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(s.e, key, kAmountWidth, 0, kFieldDigitsOrWeight, text, length, outcome);
        if (key == kClearKey || outcome == kFieldCleared || outcome == kFieldIdle) return Entry::kCancelled;
        // A key that is not the amount's (a comma, a sign) leaves what was typed unconfirmed.
        if (outcome == kFieldControlKey) {
            sound_beep(s.e);
            continue;
        }
        cents = cents_as_typed(text, static_cast<std::size_t>(length < 0 ? 0 : length));
        if (cents != -1) return Entry::kTaken;
        sound_beep(s.e);
    }
}

// The limits on a typed amount of cents (-2: nothing entered).
Entry check_amount(Session& s, long cents) {
    if (cents < 0) {
        stop_panel(s);
        show_long_text_box(s.e, kNothingEntered, kLongText);
        return Entry::kRefused;
    }
    if (cents >= kLimitCents) {
        show_long_text_box(s.e, kOverLimit, kLongText);
        return Entry::kOverLimit;
    }
    if (cents <= kLeastCents) {
        stop_panel(s);
        show_long_text_box(s.e, kUnderLeast, kLongText);
        return Entry::kRefused;
    }
    if (cents >= kVerifyCents && ask_yes_no_text(s.e, kVerifyLarge) != kAnswerYes) return Entry::kRefused;
    return Entry::kTaken;
}

void build_request(Engine& e, const Command& c, long cents, std::uint8_t* out) {
    platform::put_u16(out + fuel::request::kMode, static_cast<std::uint16_t>(c.state));
    char* k = reinterpret_cast<char*>(out + fuel::request::kKey);
    std::memcpy(k, rk::kTemplate, rk::kSize);
    k[rk::kDigit] = c.digit;
    std::memcpy(k + rk::kPump, c.pump, 3);
    put_digits(k + rk::kAmount, static_cast<int>(cents), static_cast<int>(rk::kAmountSize));
    std::memcpy(k + rk::kOperator, e.state.order.employee_number, 4);
    k[rk::kZero] = '0';
    k[rk::kOrderStatus] = e.state.order.header[order_header::kOrderType];
    std::memcpy(k + rk::kOrderValue, e.state.order.header + kOrderValue, 4);
}

void show_pump(Engine& e, const Command& c, double dollars) {
    char line[32];
    std::snprintf(line, sizeof line, "Pump# %.3s %7.2f   ", c.pump, dollars);
    display_text(e, line, 20);
}

// Up to three tries; the reply and its status word are kept.
bool send_request(Engine& e, const std::uint8_t* data) {
    ServerLink& s = e.state.server;
    FuelState& f = e.state.fuel;
    for (int attempt = 0; attempt < kSendTries; ++attempt) {
        std::memset(s.result, 0, sizeof s.result);
        std::memset(s.reply, ' ', se::kSize);
        const std::uint16_t r =
            e.bridge.bios_host_request(kFunctionReadRecord, data, fuel::request::kSize, s.result, s.reply);
        if (!host_succeeded(r)) continue;
        std::memcpy(f.reply, s.reply, se::kSize);
        f.reply_status = static_cast<std::int16_t>(platform::get_u16(s.result + result_block::kStatus));
        return true;
    }
    return false;
}

// A sale amount is the pump's completed sale of that amount.
bool matches(const Engine& e, const Command& c, long cents) {
    const FuelState& f = e.state.fuel;
    if (c.state != kTransaction) return f.reply_status == kListChanged;
    const char* r = reinterpret_cast<const char*>(f.reply);
    return f.reply_status != 0 && std::memcmp(r + rk::kType, "20", 2) == 0 &&
           std::memcmp(r + rk::kPump, c.pump, 3) == 0 &&
           field_digits(r + se::kCompletedAmount, static_cast<int>(se::kCompletedAmountSize)) == cents;
}

void put_amount(char* p, double v) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%8.2f", v);
    std::memcpy(p, buffer, er::kAmountLength);
}

void fresh_sale_entry(Engine& e, char* entry, bool prepay) {
    std::memset(entry, ' ', er::kSize);
    get_message_text(e, kSaleEntryMessage, kMessageRecordLength, entry);
    if (prepay) entry[er::kCode + 1] = kDigitPrepay;
}

// The fuel code's group in the PLU index goes with the line (0 when the code is not there).
std::int16_t fuel_code_group(Engine& e, const char* entry) {
    std::int16_t position = 0;
    std::int16_t not_found = 1;
    find_plu_index_code(e, entry + er::kCode, position, not_found);
    if (not_found != 0) return 0;
    char record[PluIndexEntry::kSize];
    read_plu_index(e, position, record);
    return index_group(record);
}

// Money taken before the pump runs: the panel's prepay by amount, and its prepays of a set amount
// (CASH PrePay, $20 PrePay ...), which preset the pump.
bool paid_in_advance(const Command& c) { return c.digit == kDigitPrepay || c.digit == kDigitPreset; }

void write_sale_line(Engine& e, const Command& c, double dollars) {
    char* entry = e.state.item.entry;
    const bool prepay = paid_in_advance(c);
    fresh_sale_entry(e, entry, prepay);
    std::memcpy(entry + er::kText, c.pump, 3);
    put_amount(entry + er::kAmountCopy, dollars);
    put_amount(entry + er::kAmount, dollars);
    entry[er::kOneMark] = c.pump[0];
    ItemEntryState& item = e.state.item;
    const std::int16_t group = item.current_group;
    item.current_group = fuel_code_group(e, entry);
    std::memcpy(e.state.fuel.kept_entry, entry, er::kSize);
    e.state.fuel.entry_kept = true;
    // A prepay is owed by the customer, not paid: as a prepay line the writer signs its amount,
    // so the balance grows by it and the tender takes it.
    if (prepay) entry[cl::kLineType - cl::kEntry] = kPrepayLineType;
    std::int16_t result = 0;
    add_check_line(e, result);
    item.current_group = group;
    refresh_check_totals(e, 0);
}

// A line of the check, not voided, for the same completed sale.
bool sale_on_check(Engine& e, const char* entry) {
    for (std::int16_t n = 1; n <= e.state.check.line_count; ++n) {
        char line[cl::kSize];
        e.state.tables.read(Role::kCheckLines, n, line);
        if (line[cl::kVoid] == 'V') continue;
        const char* le = line + cl::kEntry;
        if (std::memcmp(le + er::kCode, entry + er::kCode, cl::kItemLength) == 0 &&
            std::memcmp(le + er::kText, entry + er::kText, kSaleMark - er::kText) == 0)
            return true;
    }
    return false;
}

// The completed sale from the kept entry, with the reply's pump, operator, sequence and amount.
// false when the check already holds it.
bool rebuild_completed_sale(Engine& e, double& dollars) {
    FuelState& f = e.state.fuel;
    char entry[er::kSize];
    if (f.entry_kept)
        std::memcpy(entry, f.kept_entry, er::kSize);
    else
        fresh_sale_entry(e, entry, true);
    const char* r = reinterpret_cast<const char*>(f.reply);
    std::memset(entry + er::kText, ' ', kSaleMark - er::kText);
    std::memcpy(entry + er::kText, r + rk::kPump, 3);
    std::memcpy(entry + kSaleOperator, r + se::kCompletedOperator, 4);
    std::memcpy(entry + kSaleSequence, r + se::kSequence, 3);
    dollars = field_digits(r + se::kCompletedAmount, static_cast<int>(se::kCompletedAmountSize)) / 100.0;
    put_amount(entry + er::kAmountCopy, dollars);
    put_amount(entry + er::kAmount, dollars);
    entry[er::kOneMark] = r[rk::kPump];
    if (sale_on_check(e, entry)) return false;
    // Item entry writes the entry under the code of its digits.
    std::memcpy(e.state.item.entry, entry, er::kSize);
    std::memcpy(e.state.item.digits, entry + er::kCode, cl::kItemLength);
    return true;
}

std::uint8_t wait_for_key(Engine& e) {
    for (;;) {
        const std::uint8_t key = read_key(e);
        if (key != kNoKey) return key;
    }
}

std::int16_t run_panel(Session& s, double& amount) {
    Engine& e = s.e;
    FuelState& f = e.state.fuel;
    for (;;) {
        // The panel hands back a command, and a key comes with it: the command is read once the
        // key has come.
        f.state = kAuthorize;
        char text[cmd::kSize + 1] = {};
        e.bridge.put_bridge_text("", 0);
        request(e, shell::REQ_FUEL_PANEL_START, kPanelCount);
        s.panel_running = true;
        const std::uint8_t key = wait_for_key(e);
        if (key == kLinkLostKey || key == kClearKey) return kFuelCancelled;
        e.bridge.get_bridge_text(text, cmd::kSize);
        if (text[cmd::kLetter] == '\0' || text[cmd::kLetter] == ' ') continue;

        // The command and its amount.
        const Command c = read_command(text);
        f.state = c.state;
        long cents = 0;
        if (c.stops_panel) stop_panel(s);
        if (c.takes_amount) {
            // The panel's preset or sale amount goes as it came (the limits are on what the
            // operator types), but only as an amount the key's six digits can carry.
            cents = cents_as_typed(c.amount, sizeof c.amount);
            if (cents == -2) cents = 0;
            if (cents < 0 || cents > kKeyAmountMost) {
                show_long_text_box(e, kOverLimit, kLongText);
                return kFuelLineWritten;
            }
        } else if (c.asks_amount) {
            if (ask_amount(s, cents) == Entry::kCancelled) return kFuelCancelled;
            const Entry checked = check_amount(s, cents);
            if (checked == Entry::kOverLimit) return kFuelLineWritten;
            if (checked != Entry::kTaken) return kFuelCancelled;
        }

        // The request, shown on line 1 and sent.
        std::uint8_t data[fuel::request::kSize];
        build_request(e, c, cents, data);
        const double dollars = cents / 100.0;
        amount = dollars;
        show_pump(e, c, dollars);
        if (!send_request(e, data)) {
            show_message_box(e, kSendFailedMessage);
            return kFuelPanelGoesOn;
        }

        // Authorizations and the pump states go back to the panel; a reply that matches the
        // command is a sale line or a completed prepay; any other is refused.
        if (c.digit == kDigitAuthorize || c.state >= kClearPump) continue;
        if (matches(e, c, cents) && f.reply_status == kListChanged && c.digit >= kDigitPrepay) {
            write_sale_line(e, c, dollars);
            return kFuelLineWritten;
        }
        if (matches(e, c, cents) && f.reply_status == kEntryReturned) {
            double done = 0;
            if (rebuild_completed_sale(e, done)) {
                amount = done;
                return kFuelPrepayDone;
            }
            show_message_box(e, kDuplicateMessage);
            continue;
        }
        show_message_box(e, kSendFailedMessage);
    }
}

}  // namespace

void authorize_fuel_pump_run(Engine& e, double& amount, std::int16_t& status) {
    const std::int16_t saved = e.state.fuel.state;
    Session s{e};
    status = run_panel(s, amount);
    if (status != kFuelPanelGoesOn) stop_panel(s);
    e.state.fuel.state = saved;
}

void order_send_hook_run(Engine&, std::int16_t) {}

}  // namespace pos::engine
