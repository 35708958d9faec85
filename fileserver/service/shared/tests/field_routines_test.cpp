/*
 * Checks the fixed-width field routines, packed decimal, the date fields and the file name
 * helpers. Most cases sit in one table: each row runs a routine through a small adapter that
 * supplies a buffer and returns the result as text, so that one loop can compare them all. File
 * names have tests of their own, and the one that touches the disk moves the process into a
 * temporary folder for its duration.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "fileserver/service/shared/bcd.h"
#include "fileserver/service/shared/date_time.h"
#include "common/records/field.h"
#include "common/records/file_name.h"
#include "platform/testsupport/pinned_clock.h"
#include "platform/testsupport/temp_site.h"

namespace pos::shared {

namespace {

// The label is printed when a row fails. The result is always text, so routines with different
// signatures fit in one table.
struct Case {
    const char* what;
    std::function<std::string()> run;
    std::string expected;
};

// Runs a field routine on `width` bytes pre-filled with '#', so that bytes it must not touch show.
std::string on_field(int width, const std::function<void(char*)>& f) {
    // The string is exactly as wide as the field; a routine given a smaller n must leave the
    // remaining '#' alone.
    std::string s(static_cast<std::size_t>(width), '#');
    f(s.data());
    return s;
}

// For routines that edit a text in place: n is the full length of the text, and the changed copy
// is returned.
std::string on_text(std::string s, const std::function<void(char*, std::uint16_t)>& f) {
    f(s.data(), static_cast<std::uint16_t>(s.size()));
    return s;
}

std::string hex(const std::vector<std::uint8_t>& v) {
    std::string s;
    // "%02X " gives three characters and a terminator, which just fills the buffer.
    char b[4];
    for (auto x : v) {
        std::snprintf(b, sizeof b, "%02X ", x);
        s += b;
    }
    // Drops the blank after the last byte; pop_back on an empty string would be undefined, hence
    // the test.
    if (!s.empty()) s.pop_back();
    return s;
}

// Both vectors are copies, so the sum can overwrite dst. The length comes from dst, and src must
// have at least as many bytes.
std::string add(std::vector<std::uint8_t> src, std::vector<std::uint8_t> dst) {
    bcd_add(src.data(), dst.data(), static_cast<std::uint16_t>(dst.size()));
    return hex(dst);
}

// The arguments are in the order of bcd_subtract, destination first, which is the reverse of add
// above.
std::string subtract(std::vector<std::uint8_t> dst, std::vector<std::uint8_t> src) {
    bcd_subtract(dst.data(), src.data(), static_cast<std::uint16_t>(dst.size()));
    return hex(dst);
}

std::string weekday_of(int year, int month, int day) {
    // The clock stays pinned until the function returns, so get_date_time sees 04:05:09 on the
    // given day.
    testsupport::PinnedClock pin(year, month, day, 4, 5, 9);
    char time[6], date[6];
    int wd = get_date_time(time, date);
    // The fields have no terminator, so their length must be given here.
    return std::string(time, 6) + " " + std::string(date, 6) + " " + std::to_string(wd);
}

TEST(FieldRoutines, EdgeCases) {
    // Rows worth knowing before a change: a number too wide loses its left digits (12345 in 3 is
    // "345"), and a minus sign covers the first place (-1234 in 4 is "-234"). Suppressing zeros
    // affects positive numbers only. compare_field returns the difference of unsigned bytes, 1 -
    // 255 = -254. The readers stop after a fixed number of characters: field_to_long takes 16 of
    // "000000000000001234", that is 14 zeros and "12", and returns 12.
    const Case cases[] = {
        {"int -5 in 4", [] { return on_field(4, [](char* f) { int_to_field(-5, f, 4); }); }, "  -5"},
        {"int 0 in 4", [] { return on_field(4, [](char* f) { int_to_field(0, f, 4); }); }, "   0"},
        {"int -123 in 4", [] { return on_field(4, [](char* f) { int_to_field(-123, f, 4); }); }, "-123"},
        {"int -1234 in 4: sign over the first digit",
         [] { return on_field(4, [](char* f) { int_to_field(-1234, f, 4); }); }, "-234"},
        {"int 12345 in 3", [] { return on_field(3, [](char* f) { int_to_field(12345, f, 3); }); }, "345"},
        {"int -5 in 1", [] { return on_field(1, [](char* f) { int_to_field(-5, f, 1); }); }, "-"},
        {"int n=0", [] { return on_field(2, [](char* f) { int_to_field(5, f, 0); }); }, "##"},

        {"zero -5 in 4", [] { return on_field(4, [](char* f) { int_to_field_zero(-5, f, 4); }); }, "-005"},
        {"zero 42 in 5", [] { return on_field(5, [](char* f) { int_to_field_zero(42, f, 5); }); }, "00042"},
        {"zero n=0", [] { return on_field(2, [](char* f) { int_to_field_zero(42, f, 0); }); }, "##"},
        {"suppress 7 in 4", [] { return on_field(4, [](char* f) { int_to_field_suppress(7, f, 4); }); },
         "   7"},
        {"suppress 0 in 4", [] { return on_field(4, [](char* f) { int_to_field_suppress(0, f, 4); }); },
         "   0"},
        {"suppress -5 keeps zeros",
         [] { return on_field(4, [](char* f) { int_to_field_suppress(-5, f, 4); }); }, "-005"},
        {"suppress 1005 keeps inner zeros",
         [] { return on_field(6, [](char* f) { int_to_field_suppress(1005, f, 6); }); }, "  1005"},
        {"long 123456789 in 10",
         [] { return on_field(10, [](char* f) { long_to_field(123456789, f, 10); }); }, "0123456789"},
        {"long INT32_MIN in 11",
         [] { return on_field(11, [](char* f) { long_to_field(INT32_MIN, f, 11); }); }, "-2147483648"},
        {"long suppress 0 in 8", [] { return on_field(8, [](char* f) { long_to_field_suppress(0, f, 8); }); },
         "       0"},
        {"long suppress 100000 in 8",
         [] { return on_field(8, [](char* f) { long_to_field_suppress(100000, f, 8); }); }, "  100000"},

        {"cents 5 in 6", [] { return on_field(6, [](char* f) { cents_to_field(5, f, 6); }); }, "   .05"},
        {"cents 123456 in 6", [] { return on_field(6, [](char* f) { cents_to_field(123456, f, 6); }); },
         "234.56"},
        {"cents 123 in 6", [] { return on_field(6, [](char* f) { cents_to_field(123, f, 6); }); }, "  1.23"},
        {"cents 0 in 6", [] { return on_field(6, [](char* f) { cents_to_field(0, f, 6); }); }, "   .00"},
        {"cents -5 in 6", [] { return on_field(6, [](char* f) { cents_to_field(-5, f, 6); }); }, "  -.05"},
        {"cents 5 in 2", [] { return on_field(2, [](char* f) { cents_to_field(5, f, 2); }); }, "05"},

        {"compare ABC/ABD n=3", [] { return std::to_string(compare_field("ABC", "ABD", 3)); }, "-1"},
        {"compare n=0", [] { return std::to_string(compare_field("ABC", "ABD", 0)); }, "0"},
        {"compare unsigned", [] { return std::to_string(compare_field("\x01", "\xFF", 1)); }, "-254"},

        {"to_int ' 12AB' n=5", [] { return std::to_string(field_to_int(" 12AB", 5)); }, "12"},
        {"to_int reads 9 of 10", [] { return std::to_string(field_to_int("1234567890", 10)); }, "123456789"},
        {"to_int sign", [] { return std::to_string(field_to_int("  -42", 5)); }, "-42"},
        {"to_long 8", [] { return std::to_string(field_to_long("-0000012", 8)); }, "-12"},
        {"to_long 16 saturates", [] { return std::to_string(field_to_long("1234567890123456789", 19)); },
         "2147483647"},
        {"to_long reads 16", [] { return std::to_string(field_to_long("000000000000001234", 18)); }, "12"},
        {"strict n=11 is 0", [] { return std::to_string(field_to_long_strict("00000000012", 11)); }, "0"},
        {"strict n=10", [] { return std::to_string(field_to_long_strict("2147483647", 10)); }, "2147483647"},

        {"left justify", [] { return on_text("  AB", [](char* f, auto n) { left_justify_field(f, n); }); },
         "AB  "},
        {"left justify all blank",
         [] { return on_text("   ", [](char* f, auto n) { left_justify_field(f, n); }); }, "   "},
        {"blank out every comma",
         [] { return on_text("A,B,,C", [](char* f, auto n) { blank_out_text(f, ",", n); }); }, "A B  C"},
        {"blank out only within n",
         [] { return on_text("XXXX", [](char* f, auto) { blank_out_text(f, "XX", 3); }); }, "  XX"},
        {"terminate after last nonblank",
         [] {
             // The terminator replaces the first trailing blank, at index 2, and the last blank
             // stays. The expected string has an explicit length because of the zero byte inside
             // it.
             std::string s = "AB  ";
             int len = terminate_field(s.data(), 4);
             return s + "|" + std::to_string(len);
         },
         std::string("AB\0 |2", 6)},
        {"terminate nonblank last byte",
         [] {
             // With no trailing blank, the last character is given up for the terminator, and the
             // length is 3 instead of 4.
             std::string s = "ABCD";
             int len = terminate_field(s.data(), 4);
             return s + "|" + std::to_string(len);
         },
         std::string("ABC\0|3", 6)},
        {"terminate all blank",
         [] {
             // Nothing but blanks gives an empty string: the terminator goes to index 0 and the
             // other two blanks stay.
             std::string s = "   ";
             int len = terminate_field(s.data(), 3);
             return s + "|" + std::to_string(len);
         },
         std::string("\0  |0", 5)},

        {"bcd_add 0019 + 0001",
         [] {
             // The low nibbles 9 + 1 pass the carry to the high nibble of the same byte.
             return add({0x00, 0x01}, {0x00, 0x19});
         },
         "00 20"},
        {"bcd_add carries across bytes",
         [] {
             // 0555 + 0445: the last byte gives 5 + 5 = 10, then 5 + 4 + 1 = 10, so its carry
             // enters the first byte, where 5 + 4 + 1 = 10 carries once more and gives 0x10.
             return add({0x04, 0x45}, {0x05, 0x55});
         },
         "10 00"},
        {"bcd_add loses the top carry",
         [] {
             // The carry runs through all four digits and is dropped at the top.
             return add({0x00, 0x01}, {0x99, 0x99});
         },
         "00 00"},
        {"bcd_subtract 0000 - 0001",
         [] {
             // The borrow runs through all four digits, which leaves 9999, the ten's complement of
             // 1.
             return subtract({0x00, 0x00}, {0x00, 0x01});
         },
         "99 99"},
        {"bcd_subtract 1000 - 0001",
         [] {
             // The first byte lends one: its low nibble 0 - 1 becomes 9, and its high nibble 1 - 1
             // becomes 0.
             return subtract({0x10, 0x00}, {0x00, 0x01});
         },
         "09 99"},
        {"bcd_pack odd count",
         [] {
             // The bytes start as 0xEE, so a byte or nibble left unwritten would show. The fifth
             // digit goes into the high half of the third byte.
             std::vector<std::uint8_t> p(3, 0xEE);
             bcd_pack("12345", p.data(), 5);
             return hex(p);
         },
         "12 34 50"},
        {"bcd_unpack",
         [] {
             const std::uint8_t p[] = {0x12, 0x34, 0x50};
             // Five digits go into a field of six: the '#' at the end shows that the padding
             // nibble is not unpacked.
             return on_field(6, [&](char* f) { bcd_unpack(p, f, 5); });
         },
         "12345#"},

        {"date on a Sunday", [] { return weekday_of(2004, 1, 18); }, "040509 011804 7"},
        {"date on a Monday", [] { return weekday_of(2004, 1, 12); }, "040509 011204 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
}

// The first eight characters are the name and the last three the extension. Each part ends at its
// first blank, so "A B     C D" becomes "A.C", and a blank extension leaves out the dot.
TEST(FieldRoutines, MakePathFromEightThreeNames) {
    struct Name {
        const char* eleven;
        const char* expected;
    };
    const Name names[] = {
        {"POS-R   XXX", "POS-R.XXX"}, {"POS-R      ", "POS-R"},
        {"ORDER   QUE", "ORDER.QUE"}, {"ABCDEFGHIJK", "ABCDEFGH.IJK"},
        {"A B     C D", "A.C"},       {"POS-R", "POS-R"},  // a shorter C string: nothing read past its end
    };
    for (const auto& n : names) {
        char path[kMakePathSize];
        // The terminator must come from make_path itself; a '#' left in its place would break the
        // comparison.
        std::fill(std::begin(path), std::end(path), '#');
        make_path(path, n.eleven);
        EXPECT_STREQ(path, n.expected) << n.eleven;
    }
}

// Runs the test in a folder of its own: data file names are relative to the working folder.
class ScopedWorkingFolder {
  public:
    // The old folder is stored by the initializer, before the body changes it.
    explicit ScopedWorkingFolder(const std::filesystem::path& p) : old_(std::filesystem::current_path()) {
        // The working folder belongs to the whole process, so other threads would see the change
        // too.
        std::filesystem::current_path(p);
    }
    ~ScopedWorkingFolder() { std::filesystem::current_path(old_); }

  private:
    std::filesystem::path old_;
};

TEST(FieldRoutines, FileExistsAndRemoveFindNamesWithoutRegardToCase) {
    testsupport::TempSiteRoot site;
    // The name on disk is in lower case while the calls below use upper case, so a plain lookup on
    // a case-sensitive file system would miss it.
    site.write("work/pos-r.xxx", "index");
    // Declared after site and so destroyed before it: the process has left the folder by the time
    // site goes.
    ScopedWorkingFolder cwd(site.path() / "work");
    EXPECT_EQ(file_exists("POS-R   XXX"), 1);
    // A blank extension means the name "POS-R", which must not match "pos-r.xxx".
    EXPECT_EQ(file_exists("POS-R      "), 0);
    EXPECT_EQ(remove_file("POS-R   XXX"), 1);
    // Looks at the disk directly, so that the result does not rest on file_exists alone.
    EXPECT_FALSE(std::filesystem::exists(site.path() / "work/pos-r.xxx"));
    EXPECT_EQ(file_exists("POS-R   XXX"), 0);
    // Removing a file that is already gone returns 0.
    EXPECT_EQ(remove_file("POS-R   XXX"), 0);
}

}  // namespace
}  // namespace pos::shared
