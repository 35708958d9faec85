#include "terminal/engine/core/upc_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace pos::engine {
namespace {

struct UpcCase {
    std::string code;  // the 12-character field as handed in
    int flags;
    std::string expected;
    int bad;
};

std::string normalized(std::string code, int flags, std::int16_t& bad) {
    code.resize(12, '\0');
    bad = -1;
    normalize_upc_code(code.data(), static_cast<std::int16_t>(flags), bad);
    return code;
}

// UPC-E codes (number system 0) and the UPC-A each one stands for, as made by outside tools:
// `zint -b 37 -d <6 digits>` drew the UPC-E bar code and `zbarimg -Supca.enable` read it back
// as UPC-A; the field holds '0' and the first 11 of those 12 digits (the check digit dropped).
const UpcCase kUpcEFromBarCodes[] = {
    {"000000123450", 1, "001200000345", 0},  // UPC-A 012000003455
    {"000000123451", 1, "001210000345", 0},  // UPC-A 012100003454
    {"000000123452", 1, "001220000345", 0},  // UPC-A 012200003453
    {"000000123453", 1, "001230000045", 0},  // UPC-A 012300000451
    {"000000123454", 1, "001234000005", 0},  // UPC-A 012340000053
    {"000000123455", 1, "001234500005", 0},  // UPC-A 012345000058
    {"000000123456", 1, "001234500006", 0},  // UPC-A 012345000065
    {"000000123457", 1, "001234500007", 0},  // UPC-A 012345000072
    {"000000123458", 1, "001234500008", 0},  // UPC-A 012345000089
    {"000000123459", 1, "001234500009", 0},  // UPC-A 012345000096
    {"000000654320", 1, "006500000432", 0},  // UPC-A 065000004328
    {"000000987651", 1, "009810000765", 0},  // UPC-A 098100007654
    {"000000450012", 1, "004520000001", 0},  // UPC-A 045200000016
    {"000000100015", 1, "001000100005", 0},  // UPC-A 010001000053
};

TEST(UpcCodes, UpcEExpandsAsTheBarCodeReads) {
    for (const UpcCase& c : kUpcEFromBarCodes) {
        std::int16_t bad = 0;
        EXPECT_EQ(normalized(c.code, c.flags, bad), c.expected) << c.code;
        EXPECT_EQ(bad, c.bad) << c.code;
    }
}

TEST(UpcCodes, ShortLongAndBadCodes) {
    const std::string nul_ended_upc_e("123453", 6);
    const UpcCase cases[] = {
        // Seven zeros and five digits: an in-store code with bit 1, untouched without it.
        {"000000012345", 2, "040000012345", 0},
        {"000000012345", 0, "000000012345", 0},
        {"000000012345", 1, "000000012345", 0},
        // Six digits are a UPC-E code only with bit 0; with bit 1 alone they are an in-store code.
        {"000000123453", 2, "040000123453", 0},
        {"000000123453", 3, "001230000045", 0},
        // A code ended by a NUL: its significant part is expanded from the front.
        {nul_ended_upc_e, 1, "001230000045", 0},
        // Nine significant digits, one, none: all short, so in-store codes with bit 1.
        {"000123456789", 2, "040123456789", 0},
        {"000000000001", 2, "040000000001", 0},
        {"000000000000", 2, "040000000000", 0},
        // Ten or more significant digits are kept as they are.
        {"001234567890", 3, "001234567890", 0},
        {"123456789012", 3, "123456789012", 0},
        // Anything but 12 digits is bad.
        {"00000012345X", 0, "00000012345X", 1},
        {"0000001 3453", 0, "0000001 3453", 1},
        {"0000000-2345", 2, "0400000-2345", 1},
        {"12345       ", 2, "12345       ", 1},
        {std::string("12345", 5), 0, std::string("12345\0\0\0\0\0\0\0", 12), 1},
    };
    for (const UpcCase& c : cases) {
        std::int16_t bad = 0;
        EXPECT_EQ(normalized(c.code, c.flags, bad), c.expected) << c.code << " flags " << c.flags;
        EXPECT_EQ(bad, c.bad) << c.code << " flags " << c.flags;
    }
}

}  // namespace
}  // namespace pos::engine
