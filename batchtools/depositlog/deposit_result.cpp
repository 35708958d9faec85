#include "batchtools/depositlog/deposit_result.h"

#include <climits>
#include <cstdio>
#include <system_error>
#include <utility>

#include "platform/clock.h"
#include "platform/locked_append.h"
#include "platform/paths.h"

namespace pos::batch {
namespace {

// Line form A: the fields' widths (a wider value grows its field) and what stands in for an
// empty one.
constexpr const char* kStampFormat = "%m-%d-%y %H:%M:%S";
constexpr int kBatchDigits = 4;
constexpr int kCountWidth = 5;
constexpr int kAmountWidth = 10;
constexpr std::size_t kIdentifierWidth = 12;
constexpr const char* kNoBatch = "****";
constexpr const char* kNoIdentifier = "************";

constexpr const char* kLogName = "C:\\Pos\\Cmn.Log";
constexpr const char* kDepositsFolder = "C:\\Pos\\Deposits";

const char* kind_word(int kind) {
    switch (kind) {
        case kDepositOk:
            return "DEPOSIT OK    ";
        case kDepositFailed:
            return "DEPOSIT FAILED";
        case kSetBatchNbr:
            return "SET BATCH NBR ";
        default:
            return "ERROR         ";
    }
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The text's decimal value as the deposit files' fields are read: leading blanks and a sign,
// then digits up to the first other character; no digits is 0. Saturates instead of
// overflowing on a field of nonsense.
long long decimal_value(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        if (value < INT_MAX) value = value * 10 + (text[i] - '0');
    }
    if (value > INT_MAX) value = INT_MAX;
    return negative ? -value : value;
}

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

struct AmountText {
    std::string_view dollars = "0";
    std::string cents = "00";
};

// Cents without a point: the last two characters are the cents, one character alone "0c".
AmountText split_cents(std::string_view text) {
    AmountText a;
    if (text.size() == 1) {
        a.cents = std::string("0") + text[0];
    } else if (text.size() >= 2) {
        a.cents = std::string(text.substr(text.size() - 2));
        if (text.size() > 2) a.dollars = text.substr(0, text.size() - 2);
    }
    return a;
}

// A decimal point after the first character; without one (or with it first) the amount is 0.00.
AmountText split_point(std::string_view text) {
    AmountText a;
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos || point == 0 || text.size() <= 1) return a;
    a.dollars = text.substr(0, point);
    std::string_view after = text.substr(point + 1);
    std::size_t digits = 0;
    while (digits < after.size() && digits < 2 && is_digit(after[digits])) ++digits;
    if (digits == 1) a.cents = std::string(1, after[0]) + "0";
    if (digits == 2) a.cents = std::string(after.substr(0, 2));
    return a;
}

// "%7.d.%02.2d", or "      0.%02.2d" for no dollars: both are the amount right-aligned in ten
// columns. A net amount below zero keeps its sign in front of the digits even under a dollar,
// where the dollars' own value would have lost it.
std::string format_amount(std::string_view amount, bool amount_in_cents) {
    std::string_view text = trim_blanks(amount);
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    const AmountText a = amount_in_cents ? split_cents(text) : split_point(text);
    const long long dollars = decimal_value(a.dollars);
    const long long cents = decimal_value(a.cents);
    char digits[64];
    std::snprintf(digits, sizeof digits, "%s%lld.%02lld", negative && (dollars != 0 || cents != 0) ? "-" : "",
                  dollars, cents);
    char field[80];
    std::snprintf(field, sizeof field, "%*s", kAmountWidth, digits);
    return field;
}

// A subdir must name one folder right below C:\Pos\Deposits: no separator, and not only dots and
// blanks (Windows drops those at a name's end, which leaves "." or ".." or nothing).
bool one_folder_name(std::string_view subdir) {
    if (subdir.empty()) return false;
    if (subdir.find_first_of("\\/") != std::string_view::npos) return false;
    return subdir.find_first_not_of(". ") != std::string_view::npos;
}

}  // namespace

std::string FormatDepositResult(const std::tm& local, int kind, std::string_view batch,
                                std::string_view count, std::string_view amount, bool amount_in_cents,
                                std::string_view identifier, std::string_view message) {
    char stamp[64];
    if (std::strftime(stamp, sizeof stamp, kStampFormat, &local) == 0) stamp[0] = '\0';
    std::string line = stamp;
    line += ' ';
    line += kind_word(kind);
    line += ' ';

    char field[64];
    const long long batch_nbr = decimal_value(batch);
    if (batch_nbr != 0) {
        std::snprintf(field, sizeof field, "%.*lld", kBatchDigits, batch_nbr);
        line += field;
    } else {
        line += kNoBatch;
    }
    line += ' ';

    // "%5.d" prints nothing at all for 0; the log shows the 0.
    std::snprintf(field, sizeof field, "%*lld", kCountWidth, decimal_value(count));
    line += field;
    line += ' ';

    line += format_amount(amount, amount_in_cents);
    line += ' ';

    if (identifier.empty()) {
        line += kNoIdentifier;
    } else {
        std::string_view id = identifier.substr(0, kIdentifierWidth);
        line.append(kIdentifierWidth - id.size(), ' ');
        line += id;
    }

    if (!message.empty()) {
        line += ' ';
        line += message;
    }
    return line;
}

DepositResultLog::DepositResultLog(const platform::Clock& clock, std::string archive_subdir,
                                   std::int64_t lock_wait_ms)
    : clock_(clock), archive_subdir_(std::move(archive_subdir)), lock_wait_ms_(lock_wait_ms) {}

std::filesystem::path DepositResultLog::file() const {
    if (archive_subdir_.empty()) return platform::resolve_path(kLogName);
    if (!one_folder_name(archive_subdir_)) return {};
    const std::string folder_name = std::string(kDepositsFolder) + "\\" + archive_subdir_;
    const std::filesystem::path folder = platform::resolve_path(folder_name);
    if (folder.empty() || folder.parent_path() != platform::resolve_path(kDepositsFolder)) return {};
    // One level only: without C:\Pos\Deposits the line has nowhere to go.
    std::error_code ec;
    std::filesystem::create_directory(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) return {};
    return platform::resolve_path(folder_name + "\\Cmn.Log");
}

void write_deposit_result(const DepositResultLog& log, int kind, std::string_view batch,
                          std::string_view count, std::string_view amount, bool amount_in_cents,
                          std::string_view identifier, std::string_view message) {
    const std::time_t now = log.clock().now();
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr) return;
    const std::filesystem::path file = log.file();
    if (file.empty()) return;
    const std::string line =
        FormatDepositResult(local, kind, batch, count, amount, amount_in_cents, identifier, message) + "\r\n";
    platform::append_locked(file, line, log.lock_wait_ms());
}

}  // namespace pos::batch
