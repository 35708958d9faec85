#include "common/hostline/modem_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "common/hostline/modem_if.h"
#include "common/services/card_mask.h"

namespace pos::cr {
namespace {

// Tried in this order: the longer CONNECT texts before "CONNECT", "RINGING" before "RING".
constexpr std::pair<std::string_view, int> kVerbalResults[] = {
    {"OK", kModemOk},
    {"CONNECT 1200", kModemConnect1200},
    {"CONNECT 2400", kModemConnect2400},
    {"CONNECT", kModemConnect},
    {"RINGING", kModemRinging},
    {"RING", kModemRing},
    {"NO CARRIER", kModemNoCarrier},
    {"ERROR", kModemError},
    {"NO DIALTONE", kModemNoDialTone},
    {"NO DIAL TONE", kModemNoDialTone},
    {"BUSY", kModemBusy},
    {"NO ANSWER", kModemNoAnswer},
};

constexpr int kNumericResults[] = {kModemOk,       kModemConnect,     kModemRing,       kModemNoCarrier,
                                   kModemError,    kModemConnect1200, kModemNoDialTone, kModemBusy,
                                   kModemNoAnswer, kModemConnect2400, kModemRinging};

constexpr std::size_t kShortestNumber = 7;

// A Paymentech request's card-verification block: the marker, one character giving the value's
// length ('0' + n), the value. "CVPI2" says only that no value was given.
constexpr std::string_view kVerificationMarker = "CVPI1VF";
constexpr std::size_t kLongestVerificationValue = 30;  // the width of its record field

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

int NumericResult(std::string_view digits) {
    // A blank line reads as 0, as the number of no digits.
    if (digits.size() > 3) return kModemUnknown;
    int n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    for (int code : kNumericResults)
        if (code == n) return n;
    return kModemUnknown;
}

// The card-verification value goes only to the processor: every character of it becomes '*'.
void MaskVerificationValues(std::string& raw) {
    for (std::size_t at = raw.find(kVerificationMarker); at != std::string::npos;
         at = raw.find(kVerificationMarker, at + 1)) {
        const std::size_t length_at = at + kVerificationMarker.size();
        if (length_at >= raw.size()) break;
        const int n = static_cast<unsigned char>(raw[length_at]) - '0';
        if (n < 1 || n > static_cast<int>(kLongestVerificationValue)) continue;
        const std::size_t from = length_at + 1;
        const std::size_t count = std::min<std::size_t>(n, raw.size() - from);
        raw.replace(from, count, count, '*');
    }
}

// A keyed number written right after a code without a separator (the Paymentech requests' entry
// code "02" and the account) makes a digit run longer than any card number, which the card mask
// leaves as it is: a run that ends at a field separator ends in a card number when its last 13
// to 19 digits pass the check digit (the longest such), and those are masked as one.
void MaskNumbersAtRunEnds(std::string& raw) {
    const char fs = '\x1c';
    for (std::size_t end = raw.find(fs); end != std::string::npos; end = raw.find(fs, end + 1)) {
        std::size_t begin = end;
        while (begin > 0 && std::isdigit(static_cast<unsigned char>(raw[begin - 1]))) --begin;
        if (end - begin <= shared::kMaskMaxRun) continue;
        for (std::size_t n = shared::kMaskMaxRun; n >= shared::kMaskMinRun; --n) {
            const std::size_t from = end - n;
            if (!shared::luhn_valid(std::string_view(raw).substr(from, n))) continue;
            const std::size_t hidden = n - shared::kMaskKeepFirst - shared::kMaskKeepLast;
            raw.replace(from + shared::kMaskKeepFirst, hidden, hidden, '*');
            break;
        }
    }
}

// Masked before escaping, so that a number cut by an escaped byte is still masked whole.
std::string Masked(std::string raw) {
    MaskVerificationValues(raw);
    MaskNumbersAtRunEnds(raw);
    shared::mask_card_numbers(raw);
    return raw;
}

std::string Escaped(std::string_view raw, bool name_line_ends) {
    std::string out;
    for (unsigned char c : raw) {
        if (name_line_ends && c == '\r') {
            out += "<CR>";
        } else if (name_line_ends && c == '\n') {
            out += "<LF>";
        } else if (c < 32 || c >= 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02x>", c);
            out += hex;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

}  // namespace

std::string Trimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return std::string(text);
}

const char* DialFailureText(int result) {
    switch (result) {
        case kModemNoCarrier: return "No Carrier";
        case kModemBusy: return "Auth Nbr Busy";
        case kModemNoAnswer: return "No Answer";
        case kModemError: return "Modem Reported ERROR";
        case kModemFailure: return "Modem FAILURE";
        case kModemNoDialTone: return "No Dial Tone";
        default: return nullptr;
    }
}

int ModemResultOfLine(std::string_view raw) {
    std::string line;
    for (char c : raw)
        if (c != '\r' && c != '\n') line.push_back(c);
    line = Trimmed(line);
    if (StartsWithNoCase(line, "AT")) return kModemEcho;
    bool digits = true;
    for (char c : line) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (digits) return NumericResult(line);
    for (const auto& [text, code] : kVerbalResults)
        if (StartsWithNoCase(line, text)) return code;
    return kModemUnknown;
}

std::string DialCommandOf(std::string_view number, bool trim) {
    std::string n = trim ? Trimmed(number) : std::string(number);
    if (n.size() < kShortestNumber) return {};
    if (!StartsWithNoCase(n, "AT")) return "ATDT" + n;
    if (!StartsWithNoCase(n, "ATDT")) n.insert(2, "DT");
    return n;
}

std::string SendTraceLine(const std::uint8_t* data, std::size_t n) {
    return "SND: |" + Escaped(Masked(std::string(reinterpret_cast<const char*>(data), n)), false) + "|";
}

std::string CommandTraceLine(std::string_view command) {
    return "SND: |" + Escaped(Masked(std::string(command)), true) + "|";
}

std::string ResultLineTraceLine(std::string_view line, char ending) {
    return "RCV: |" + Escaped(Masked(std::string(line) + ending), true) + "|";
}

std::string ReceiveTraceLine(std::uint8_t byte) {
    char line[24];
    if (byte >= 32 && byte <= 126)
        std::snprintf(line, sizeof line, "RCV: |%c|", byte);
    else
        std::snprintf(line, sizeof line, "RCV: |<%02x>|", byte);
    return line;
}

}  // namespace pos::cr
