// Charge queue records for the tests, built field by field at the byte offsets of the credit
// queue editor's record table (written here by hand, not taken from the tool's layout).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace pos::bqfix::fixture {

class ChargeRecord {
  public:
    ChargeRecord() : bytes_(128, ' ') {}

    ChargeRecord& put(std::size_t offset, std::string_view text) {
        bytes_.replace(offset, text.size(), text);
        return *this;
    }
    ChargeRecord& type(char c) { return put(8, std::string(1, c)); }
    ChargeRecord& reference(std::string_view four) { return put(117, four); }
    ChargeRecord& account(std::string_view sixteen) { return put(45, sixteen); }
    ChargeRecord& auth(std::string_view six) { return put(82, six); }
    ChargeRecord& tip(std::string_view eight) { return put(61, eight); }
    ChargeRecord& gross(std::string_view eight) { return put(69, eight); }
    ChargeRecord& manual_void() { return put(29, "V"); }
    ChargeRecord& tip_as_zero() { return put(35, "g"); }
    // A special item ('9' first in the item number) on a card line ('6').
    ChargeRecord& card_item() { return put(30, "9").put(79, "6"); }
    // The same item recognised by its 'g' marker alone, on a line that is not a card line.
    ChargeRecord& card_item_by_marker() { return put(30, "9").put(79, "3").put(35, "g"); }
    // The fields that only the report shows: order, date, time, server, expiry.
    ChargeRecord& shown_fields() {
        return put(20, "000101")
            .put(9, "05")
            .put(11, "14")
            .put(13, "24")
            .put(4, "14")
            .put(6, "32")
            .put(90, "0042")
            .put(102, "1226");
    }
    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

inline std::string join(const std::vector<ChargeRecord>& records) {
    std::string all;
    for (const auto& r : records) all += r.bytes();
    return all;
}

// Text as the report file holds it: every line ended with CR LF.
inline std::string crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// What a FILE* was given, read back.
inline std::string file_text(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
}

}  // namespace pos::bqfix::fixture
