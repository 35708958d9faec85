#include "terminal/engine/scanning/scanner_input.h"

#include <algorithm>
#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/upc_codes.h"
#include "terminal/shell/core/fixed_field.h"
#include "terminal/shell/core/request_codes.h"

namespace pos::engine {

namespace {

constexpr int kUpcField = 12;
constexpr std::int16_t kScannerPollEvery = 31;
constexpr std::int16_t kLowestPort = 1;
constexpr std::int16_t kHighestPort = 5;
constexpr std::uint16_t kReadWaitMs = 5000;
constexpr char kCarriageReturn = 13;
// A code whose carriage return stands within its first 7 characters is a short code typed on
// the scanner's keypad.
constexpr int kShortCodeEnd = 7;
// An 'A' code whose carriage return comes before this position is a UPC-E code.
constexpr int kFullUpcAEnd = 11;
constexpr int kUpcEDigits = 7;
constexpr int kUpcEField = 5;  // where the seven UPC-E characters go (characters 6-12)
constexpr int kRetailShort = 8;
constexpr std::int16_t kExpandUpcE = 1;
// A periodical: characters 2-5 "4910", its code "4912701" and characters 6-10, its price at
// characters 16-20 (in the raw copy: the work text holds 16) raised by 5 %.
constexpr char kPeriodical[] = "4910";
constexpr char kPeriodicalCode[] = "4912701";
constexpr int kPeriodicalPriceAt = 15;
constexpr int kPeriodicalPriceDigits = 5;

bool all_code_digits(const char* f, int n) {
    for (int i = 0; i < n; ++i)
        if (f[i] < '0' || f[i] > '9') return false;
    return true;
}

void blanks_to_zeros(char* f, int n) {
    for (int i = 0; i < n; ++i)
        if (f[i] == ' ') f[i] = '0';
}

// The number in digits of a field; other characters count for nothing.
std::int32_t digits_value(const char* f, int n) {
    std::int32_t v = 0;
    for (int i = 0; i < n; ++i)
        if (f[i] >= '0' && f[i] <= '9') v = v * 10 + (f[i] - '0');
    return v;
}

bool scanner_port_usable(const FacilityParameters& f) {
    return f.scanner_port >= kLowestPort && f.scanner_port <= kHighestPort &&
           f.scanner_port != f.display_scanner_port;
}

// Reads the port's reply line into the receive buffer; the number of characters that count
// (at most 16), 0 when the scanner answered nothing.
int read_port(Engine& e, std::uint16_t port) {
    ScannerState& s = e.state.scanner;
    std::memset(s.receive, 0, sizeof s.receive);
    request(e, shell::REQ_SET_COM_DEVICE_ENABLE, port, 1);
    request(e, shell::REQ_READ_COM, port, kReadWaitMs);
    const std::size_t copied = e.bridge.take_bridge_text(s.receive, sizeof s.receive);
    std::memcpy(s.raw_copy, s.receive, sizeof s.raw_copy);
    if (s.receive[0] == '\0' || s.receive[1] == '\0') return 0;
    return static_cast<int>(std::min<std::size_t>(copied, kScannerWork));
}

// The lettered codes and the codes without a letter: the UPC field from the work text `t` of
// `n` characters before its carriage return (cr: the carriage return's position, 1-based, or 0).
// False when the result is no code.
bool lettered_or_plain(Engine& e, const char* t, int n, int cr, char* upc) {
    const bool retail = e.state.facility.totals.retail_mode == 1;
    std::memset(upc, '0', kUpcField);
    auto take = [&](int from, int count, int at) {
        const int m = std::max(0, std::min(count, n - from));
        std::memcpy(upc + at, t + from, static_cast<std::size_t>(m));
    };
    const char letter = t[0];
    // A lettered code shorter than its symbology's digits is none.
    auto lacks = [n](int needed) { return n < needed; };
    if (letter == 'A' && (cr == 0 || cr >= kFullUpcAEnd)) {
        take(0, kUpcField, 0);
        upc[0] = '0';
    } else if (letter == 'A' || letter == 'E') {
        if (lacks(retail ? 8 : 1 + kUpcEDigits)) return false;
        if (retail) {
            take(2, 6, 0);  // the six digits of the UPC-E code, kept short
        } else {
            take(1, kUpcEDigits, kUpcEField);
            std::int16_t bad = 0;
            normalize_upc_code(upc, kExpandUpcE, bad);
        }
    } else if (letter == 'F' && t[1] == 'F') {
        if (lacks(10)) return false;
        take(2, 8, 0);  // EAN-8
    } else if (letter == 'F') {
        if (lacks(13)) return false;
        take(1, kUpcField, 0);  // EAN-13 without its check digit
    } else if (letter >= '0' && letter <= '9') {
        char text[kScannerWork];
        std::memset(text, ' ', sizeof text);
        std::memcpy(text, t, static_cast<std::size_t>(n));
        shell::left_justify_field(text, kScannerWork);
        int length = n;
        while (length > 0 && text[length - 1] == ' ') --length;
        std::memset(upc, ' ', kUpcField);
        std::memcpy(upc, text, kUpcField);
        if (length == kUpcField) upc[kUpcField - 1] = ' ';  // the check digit
        if (retail && length == kRetailShort) std::memset(upc + kRetailShort, '0', kUpcField - kRetailShort);
        shell::right_justify_field(upc, kUpcField);
    } else {
        return false;  // no symbology this reader knows
    }
    blanks_to_zeros(upc, kUpcField);
    // A code of all zeros is none; neither is a field that is not 12 digits (a code too short
    // for its symbology, which left its carriage return or more in the field).
    if (!all_code_digits(upc, kUpcField)) return false;
    for (int i = 0; i < kUpcField; ++i)
        if (upc[i] != '0') return true;
    return false;
}

// Key macros.
constexpr std::int16_t kStartMacro = 1;
constexpr std::int16_t kNextKey = 2;
constexpr std::int16_t kMacroStarted = 7;
constexpr std::int16_t kMacroNoKey = -1;
constexpr std::int16_t kMacroEnter = 13;
constexpr std::int16_t kMacroClear = 20;
constexpr std::int16_t kMacroBack = 21;
constexpr std::int16_t kMacroKey6 = 6;
constexpr std::int16_t kMacroFunctionKey = 2;
constexpr std::int16_t kKeyedCodeKey = 22;
constexpr std::int16_t kUpcKey = 23;
constexpr int kMostEnteredDigits = 5;
constexpr int kSoftKeyEntry = 11;  // a soft key's code and its 10-character caption

void stop_macro(Engine& e) {
    KeyEntryState& k = e.state.keys;
    k.macro_position = 0;
    std::memset(k.long_entry, ' ', sizeof k.long_entry);
    k.long_entry_length = 0;
    std::memset(k.current_entry, ' ', sizeof k.current_entry);
    k.current_entry_length = 0;
    e.state.main_loop.scanned_pending = 0;
}

// Up to `most` digits of the macro from the position on; the position moves past them.
int macro_digits(Engine& e, int most, char* into) {
    KeyEntryState& k = e.state.keys;
    const char* text = e.state.scanner.macro_text;
    int n = 0;
    while (n < most && k.macro_position <= kMacroText) {
        const char c = text[k.macro_position - 1];
        if (c < '0' || c > '9') break;
        into[n++] = c;
        ++k.macro_position;
    }
    return n;
}

// The digits after 'P', 'K' or 'U' become the typed entry; 'K' and 'U' mark it as a code.
void enter_macro_digits(Engine& e, int most) {
    KeyEntryState& k = e.state.keys;
    std::memset(k.current_entry, ' ', sizeof k.current_entry);
    k.current_entry_length = static_cast<std::int16_t>(macro_digits(e, most, k.current_entry));
}

}  // namespace

void read_scanner_code_run(Engine& e, std::int16_t, std::int16_t& out) {
    ScannerState& s = e.state.scanner;
    s.scanned_length = 0;
    out = 0;
    if (++s.poll_counter > kScannerPollEvery) s.poll_counter = 1;
    if (s.poll_counter != 1) return;
    const FacilityParameters& f = e.state.facility;
    if (!scanner_port_usable(f)) return;
    std::memset(s.work_text, ' ', sizeof s.work_text);
    const int n = read_port(e, static_cast<std::uint16_t>(f.scanner_port));
    if (n == 0) return;
    std::memcpy(s.work_text, s.receive, static_cast<std::size_t>(n));
    shell::left_justify_field(s.work_text, kScannerWork);
    const char* t = s.work_text;
    const char* cr_at = static_cast<const char*>(std::memchr(t, kCarriageReturn, kScannerWork));
    const int cr = cr_at ? static_cast<int>(cr_at - t) + 1 : 0;
    const int before_cr = cr > 0 ? cr - 1 : n;
    char* upc = e.state.keys.upc_field;
    std::int16_t length = static_cast<std::int16_t>(n);
    if (cr > 0 && cr <= kShortCodeEnd && static_cast<unsigned char>(t[0]) <= '9') {
        std::memset(upc, ' ', kUpcField);
        std::memcpy(upc, t, static_cast<std::size_t>(before_cr));
    } else if (std::memcmp(t + 1, kPeriodical, 4) == 0) {
        std::memcpy(upc, kPeriodicalCode, 7);
        std::memcpy(upc + 7, t + 5, 5);
        const std::int32_t price = digits_value(s.raw_copy + kPeriodicalPriceAt, kPeriodicalPriceDigits);
        s.scanned_price = (price * 105 + 50) / 100;
        length = kUpcField;
    } else if (!lettered_or_plain(e, t, before_cr, cr, upc)) {
        return;
    }
    s.scanned_length = length;
    s.scanned_flag = 1;
    out = 1;
}

void play_key_macro_run(Engine& e, std::int16_t kind, std::int16_t& out, std::int16_t& key) {
    KeyEntryState& k = e.state.keys;
    ScannerState& s = e.state.scanner;
    key = kMacroNoKey;
    out = 1;
    if (kind == kStartMacro) {
        k.macro_position = 1;
        std::memcpy(s.macro_text, s.macro_source, sizeof s.macro_text);
        out = kMacroStarted;
        MainLoopState& m = e.state.main_loop;
        if (m.scanned_pending == 0 && k.current_entry_length >= 1) {
            std::memcpy(k.upc_field, k.current_entry, kUpcField);
            m.scanned_pending = 1;
        }
        return;
    }
    if (kind != kNextKey) {
        stop_macro(e);
        return;
    }
    while (k.macro_position >= 1) {
        if (k.macro_position > kMacroText) {
            k.macro_position = 0;
            return;
        }
        const char c = s.macro_text[k.macro_position - 1];
        ++k.macro_position;
        const char next = k.macro_position <= kMacroText ? s.macro_text[k.macro_position - 1] : ' ';
        switch (c) {
            case ' ':
                continue;
            case ':':
                k.macro_position = 0;
                return;
            case ',':
                return;
            case 'E':
                key = kMacroEnter;
                return;
            case 'L':
                key = kMacroBack;
                return;
            case 'R':
                key = kMacroKey6;
                return;
            case 'F':
                key = kMacroFunctionKey;
                return;
            case 'Z':
                key = '&';
                return;
            case 'S':
                if (next == 'A') {
                    ++k.macro_position;
                    key = kMacroClear;
                    return;
                }
                if (next >= '0' && next <= '9') {
                    ++k.macro_position;
                    const int n = next - '0';
                    if (n >= 1)
                        key = e.state.soft_keys.block[static_cast<std::size_t>((n - 1) * kSoftKeyEntry)];
                    return;
                }
                key = 'S';
                return;
            case 'P':
                enter_macro_digits(e, kMostEnteredDigits);
                key = 'P';
                return;
            case 'K':
            case 'U':
                enter_macro_digits(e, kUpcField);
                s.keyed_code = c == 'K' ? 1 : 0;
                s.upc_code = c == 'U' ? 1 : 0;
                key = c == 'K' ? kKeyedCodeKey : kUpcKey;
                return;
            default:
                key = static_cast<std::uint8_t>(c);
                return;
        }
    }
}

void set_result_two(Engine&, std::int16_t, std::int16_t& out) {
    out = 2;
}

int short_delay(Engine& e) {
    const int passes = e.state.scanner.slow_loop == 1 ? 78 : 52;
    volatile int done = 0;
    for (int i = 0; i < passes; ++i) done = done + 1;
    return done;
}

}  // namespace pos::engine
