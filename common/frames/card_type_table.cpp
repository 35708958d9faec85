/*
 * Builds an ordered list of prefix ranges from the card-type file or the built-in rows, and looks
 * card numbers up in it. Construction reads the whole file, then LoadFromText cuts it into lines
 * and keeps those that parse_card_type_line accepts. Both lookups take the first entry that fits,
 * so order decides where ranges overlap. The mode steers loading only: credit program entries all
 * have length 0, so GetCardType can never match a range in such a table.
 */
#include "common/frames/card_type_table.h"

#include <cctype>
#include <cstdint>

#include "platform/paths.h"

namespace pos::frames {
namespace {

constexpr std::size_t kReadChunk = 4096;
constexpr int kMaxLengthValue = 1000000;

// The cast matters because isspace is undefined for the negative values that bytes above 127 have
// where char is signed.
bool is_space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// An empty prefix passes, and prefixes_hold then treats that side of the range as open.
bool valid_prefix(const std::string& p) {
    if (p.size() > kMaxPrefixDigits) return false;
    for (char c : p) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool valid_code(const std::string& c) {
    if (c.size() != 2) return false;
    for (char ch : c) {
        char u = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (u < 'A' || u > 'Z') return false;
    }
    return true;
}

// The number's leading characters hold the entry's prefixes (byte-wise comparison, so prefixes
// of equal length compare as numbers).
bool prefixes_hold(const CCardTypeEntry& e, std::string_view number) {
    // Without this test a short number could match on too few digits: "41" compares between
    // "400000" and "499999".
    if (number.size() < e.low_prefix.size() || number.size() < e.high_prefix.size()) return false;
    if (std::string_view(e.low_prefix).compare(number.substr(0, e.low_prefix.size())) > 0) return false;
    if (std::string_view(e.high_prefix).compare(number.substr(0, e.high_prefix.size())) < 0) return false;
    return true;
}

}  // namespace

// Fields are cut at blanks: "400000 499999 VI 16" gives both prefixes, the code and length 16.
// "400000 VI" is accepted with an empty high prefix, but "400000 VI 16" is refused, since "VI" is
// then taken as the high prefix. `out` is written only on success.
bool parse_card_type_line(std::string_view raw, CCardTypeEntry& out) {
    std::string_view s = trim(raw);
    if (s.empty()) return false;
    std::size_t pos = 0;
    auto skip_space = [&](std::size_t from) {
        while (from < s.size() && is_space(s[from])) ++from;
        return from;
    };
    // A prefix is taken only when a blank follows it; otherwise it stays empty and the text is
    // left for the next field.
    auto prefix_field = [&](std::string& field) {
        // Only a blank ends a field. A tab stays inside it, and the checks below then refuse the
        // line.
        std::size_t blank = s.find(' ', pos);
        if (blank == std::string_view::npos) return;
        field.assign(s.substr(pos, blank - pos));
        pos = skip_space(blank);
    };
    CCardTypeEntry e;
    prefix_field(e.low_prefix);
    prefix_field(e.high_prefix);
    std::size_t blank = s.find(' ', pos);
    if (blank == std::string_view::npos) {
        e.code.assign(s.substr(pos));
        pos = s.size();
    } else {
        e.code.assign(s.substr(pos, blank - pos));
        pos = skip_space(blank);
    }
    // Digits stop being added once the value reaches 1000000, so it stays below 10000000 and
    // cannot overflow. A missing length gives 0, and text after the digits is ignored.
    for (; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos) {
        if (e.length < kMaxLengthValue) e.length = e.length * 10 + (s[pos] - '0');
    }
    if (!valid_prefix(e.low_prefix) || !valid_prefix(e.high_prefix) || !valid_code(e.code)) return false;
    out = std::move(e);
    return true;
}

const std::vector<CCardTypeEntry>& builtin_card_types(CardTableMode mode) {
    static const std::vector<CCardTypeEntry> kTerminalServer = {
        {15, "340000", "349999", "AX"}, {15, "370000", "379999", "AX"}, {14, "39300000", "39499999", "CB"},
        {14, "300000", "305999", "DC"}, {14, "360000", "369999", "DC"}, {14, "380000", "389999", "DC"},
        {16, "601100", "601199", "DS"}, {16, "201400", "214999", "ER"}, {16, "500000", "559999", "MC"},
        {13, "400000", "499999", "VI"}, {16, "400000", "499999", "VI"}, {16, "308300", "334999", "JC"},
        {16, "352800", "358999", "JC"},
    };
    // Order matters here: 309512 lies in both the CB row and the JC row from 308300 to 334999, and
    // gives CB because that row comes first.
    static const std::vector<CCardTypeEntry> kCreditProgram = {
        {0, "340000", "349999", "AX"}, {0, "370000", "379999", "AX"}, {0, "309500", "309599", "CB"},
        {0, "300000", "305999", "DC"}, {0, "360000", "369999", "DC"}, {0, "380000", "389999", "DC"},
        {0, "601100", "601199", "DS"}, {0, "201400", "214999", "ER"}, {0, "500000", "559999", "MC"},
        {0, "400000", "499999", "VI"}, {0, "308300", "334999", "JC"}, {0, "352800", "358999", "JC"},
    };
    return mode == CardTableMode::kTerminalServer ? kTerminalServer : kCreditProgram;
}

// The file system is kept as a pointer for later reloads, so it must outlive any call to
// LoadCreditCardTypeList.
CValidateCreditCard::CValidateCreditCard(CardTableMode mode, platform::FileSystem& fs)
    : mode_(mode), fs_(&fs) {
    LoadCreditCardTypeList();
}

void CValidateCreditCard::append_builtin() {
    // Rows are added behind what is there, not put in its place, so lines accepted before a read
    // error are found first.
    const auto& rows = builtin_card_types(mode_);
    entries_.insert(entries_.end(), rows.begin(), rows.end());
}

void CValidateCreditCard::LoadCreditCardTypeList() {
    entries_.clear();
    auto file = fs_->open(platform::resolve_path(kCardTypeFile), platform::OpenMode::kRead);
    if (!file) {
        append_builtin();
        return;
    }
    std::string text;
    bool failed = false;
    char buf[kReadChunk];
    // A read may give fewer bytes than asked; the offset moves by what came, and only 0 ends the
    // file. On an error the text read so far is kept and passed on with the flag.
    for (std::uint64_t off = 0;;) {
        long n = file->read_at(off, buf, sizeof buf);
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        off += static_cast<std::uint64_t>(n);
    }
    LoadFromText(text, failed);
}

void CValidateCreditCard::LoadFromText(std::string_view text, bool read_failed) {
    entries_.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The line being read when the file failed is not whole.
        if (end == std::string_view::npos && read_failed) break;
        if (end == std::string_view::npos) end = text.size();
        CCardTypeEntry e;
        if (parse_card_type_line(text.substr(start, end - start), e)) {
            // Drops the parsed length so that file entries look like this mode's built-in rows.
            if (mode_ == CardTableMode::kCreditProgram) e.length = 0;
            entries_.push_back(std::move(e));
        }
        start = end + 1;
    }
    // After two good lines and a read error, the terminal server has 2 + 13 = 15 entries and the
    // credit program keeps 2.
    bool builtin = entries_.empty() || (read_failed && mode_ == CardTableMode::kTerminalServer);
    if (builtin) append_builtin();
}

bool CValidateCreditCard::GetCardType(const char* number, std::string& type) const {
    // Set before any return, so a false result leaves "ER". A number in the 201400 to 214999 range
    // gives "ER" with true, so callers must look at the result and not only at the type.
    type = "ER";
    std::string_view n = trim(number ? std::string_view(number) : std::string_view());
    if (n.empty()) return false;
    if (n.size() >= 2 && std::toupper(static_cast<unsigned char>(n[0])) == 'C') {
        char second = static_cast<char>(std::toupper(static_cast<unsigned char>(n[1])));
        if (second == 'K' || second == 'B') {
            type = "CK";
            return true;
        }
    }
    for (const auto& e : entries_) {
        if (!prefixes_hold(e, n)) continue;
        // Goes on instead of giving up, because ranges may repeat with another length: a 16-digit
        // number beginning with 4 passes over the 13-digit VI row and matches the next one.
        if (static_cast<int>(n.size()) != e.length) continue;
        type = e.code;
        return true;
    }
    return false;
}

// The number is not trimmed here, unlike in GetCardType, so a leading blank counts as its first
// character.
std::string CValidateCreditCard::FindPrefixCode(std::string_view number) const {
    for (const auto& e : entries_) {
        if (prefixes_hold(e, number)) return e.code;
    }
    return {};
}

}  // namespace pos::frames
