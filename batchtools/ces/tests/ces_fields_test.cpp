// The message bitmap, the amount digits, and the journaled request and response read back.
#include <gtest/gtest.h>

#include <string>

#include "batchtools/ces/ces_journal_fields.h"
#include "batchtools/ces/ces_message.h"
#include "batchtools/ces/ces_records.h"

namespace pos::batch {
namespace {

// Character k holds fields 8k+3 (0x20) to 8k+8 (0x01); '@' is 0x40.
TEST(CesBitmap, FieldBitsByCharacter) {
    struct Case {
        int field;
        const char* bitmap;
    } cases[] = {
        {3, "`@@@"},   // 0x40 + 0x20
        {8, "A@@@"},   // 0x40 + 0x01
        {11, "@`@@"},  // character 1, 0x20
        {21, "@@H@"},  // character 2: 21 - 19 = 2 -> 0x08
        {24, "@@A@"},  // character 2, 0x01
        {27, "@@@`"},  // character 3, 0x20
        {32, "@@@A"},  // the extension flag, character 3, 0x01
        {1, "@@@@"},  {2, "@@@@"}, {9, "@@@@"}, {10, "@@@@"}, {33, "@@@@"},  // named by no character
        {45, "@@@@"},  // character 5 does not exist in a four-character bitmap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        std::string bitmap = "@@@@";
        SetCesFieldBit(c.field, bitmap);
        EXPECT_EQ(bitmap, c.bitmap);
    }
    std::string extended = "@@@@@@@@";
    SetCesFieldBit(45, extended);  // character 5: 45 - 43 = 2 -> 0x08
    EXPECT_EQ(extended, "@@@@@H@@");
}

TEST(CesMessage, FieldsInAscendingOrderTrailingSeparatorsDropped) {
    const std::string fs = "\x1c";
    // 0x40 + 0x20 + 0x02 = "b"; character 2: 23 -> 0x02 = "B".
    EXPECT_EQ(BuildCesMessage("B.95", "11", {{23, "4"}, {3, "100"}, {7, "0314"}}),
              "B.95" + fs + "b@B@" + fs + "11" + fs + "100" + fs + "0314" + fs + "4");
    // An empty last field leaves no FS behind.
    EXPECT_EQ(BuildCesMessage("B.95", "11", {{3, "100"}, {23, ""}}),
              "B.95" + fs + "`@B@" + fs + "11" + fs + "100");
}

TEST(CesAmountDigits, AsTheFieldsCarryThem) {
    struct Case {
        const char* text;
        const char* digits;
    } cases[] = {
        {"   12.50", "1250"},
        {"   -5.00", "500"},
        {"    0.05", "005"},
        {"       5", "05"},
        {"        ", "00"},
        {"-", "00"},
        {"1234567890.12", "123456789012"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CesAmountDigits(c.text), c.digits);
    }
}

TEST(CesRequestFields, SwipedRequestTakesFieldFour) {
    // "p@HN": 3, 4 (0x30); 21 (0x08 in character 2); 29, 30, 31 (0x0E in character 3).
    CCesRequestFields r;
    r.Parse("E.000123456789000042\\p@HN\\11\\1250\\4111111111111111=2712\\A014Y   000\\90\\2\\00      ");
    EXPECT_EQ(r.type, "E.000123456789000042");
    EXPECT_EQ(r.bitmap, "p@HN");
    EXPECT_EQ(r.code, "11");
    EXPECT_EQ(r.field3, "1250");
    EXPECT_EQ(r.field4, "4111111111111111=2712");
    EXPECT_EQ(r.field5, "");
    EXPECT_EQ(r.field21, "A014Y   000");
}

TEST(CesRequestFields, KeyedRequestWithExtensionTakesFieldsFiveAndSix) {
    // "l@@O@H@@": 3, 5, 6; 29, 30, 31 and the flag 32 (no text); 45 in character 5.
    CCesRequestFields r;
    r.Parse("E.x\\l@@O@H@@\\11\\900\\5500000000000004\\1227\\01\\2\\00\\55401");
    EXPECT_EQ(r.field3, "900");
    EXPECT_EQ(r.field4, "");
    EXPECT_EQ(r.field5, "5500000000000004");
    EXPECT_EQ(r.field6, "1227");
}

TEST(CesRequestFields, FieldsAreCutAndMissingOnesStayEmpty) {
    // "~@@@" (0x3E): fields 3-7; 8 not marked. Field 3 cut to 12, field 6 to 4; field 7 has no text.
    CCesRequestFields r;
    r.Parse("T.\\~@@@\\11\\12345678901234\\\\5500000000000004000\\122799");
    EXPECT_EQ(r.field3, "123456789012");
    EXPECT_EQ(r.field4, "");
    EXPECT_EQ(r.field5, "5500000000000004000");
    EXPECT_EQ(r.field6, "1227");
    EXPECT_EQ(r.field8, "");
}

TEST(CesResponseFields, PiecesCut) {
    CCesResponseFields r;
    const std::string long4 = "A014Y123456789012345AB12C" + std::string(30, '0');  // 55 characters
    r.Parse("E.\\AP123456   \\031499\\" + std::string(31, 'R') + "\\" + long4 + "\\more");
    EXPECT_EQ(r.status, "E");
    EXPECT_EQ(r.approval, "123456");  // the last six once the blanks are gone
    EXPECT_EQ(r.date, "0314");
    EXPECT_EQ(r.piece3, std::string(29, 'R'));
    EXPECT_EQ(r.auth_data, long4.substr(0, 50));

    r.Parse("0\\AP12");  // short pieces stay whole; absent ones are empty
    EXPECT_EQ(r.approval, "AP12");
    EXPECT_EQ(r.date, "");
    EXPECT_EQ(r.auth_data, "");
}

}  // namespace
}  // namespace pos::batch
