// Coupon cases worked out by hand from the coupon rules: the value table, the manufacturer
// coupon on the scanned items of a check, the offer coupon against a member account, and the
// count of an offer's coupon lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "terminal/engine/scanning/manufacturer_coupons.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

// One scanned item of a case: the keys that ring it and what its scanned code left on the line.
struct CaseLine {
    // Keys for one line, with any quantity in front of the preset: "2" + at_1_50() rings two at
    // 1.50 as one line worth 3.00.
    std::string keys;
    // Goes to column 80. The cases take coupons on lines of type R and G, while a line of type c
    // or A is turned down with result 2.
    char type = 'R';
    // Must be three characters, since it overwrites columns 103 to 105. An offer coupon finds its
    // items by it: 981000001206 carries 012 in digits 8 to 10.
    std::string family = "   ";
    bool voided = false;
    // Must be five characters: with 00 before it and 00000 after it, it fills the 12 columns 49 to
    // 60. There it lines up with digits 3 to 7 of a coupon code, so 051234500101 belongs to 12345.
    std::string manufacturer = "12345";
};

// Runs each coupon case on the one engine of its test. A case starts with new_check, then puts its
// lines on the check, types a quantity if it has one, and scans; without new_check the lines,
// account and void option of the case before would still count.
class CouponCasesTest : public ItemRoadTest {
  protected:
    CouponCasesTest() {
        set_message(157, "Enter $  xxxxxxx");
        set_message(365, "Mfg Coupon");
        // Messages 410 to 414 join into one table of 8-character entries, 20 characters to a
        // message, so entries run across message ends. Entry n starts at character (n - 1) * 8:
        // entry 3 starts at 16 and is "Rese" from 410 plus "rved" from 411. The spacing inside
        // these texts therefore matters.
        set_message(410, "Free  1  1.10 1 Rese");
        set_message(411, "rved 0.50 2 K     1 ");
        set_message(412, "  20% 1    50 2 Free");
        set_message(413, "  2  1.00 2 10.00 1 ");
        set_message(414, " 110  1 ");
        // Prices are in cents. The position in this list is the preset number that the at_
        // functions below use, so a new item goes at the end or those numbers must change too.
        const struct {
            const char* code;
            std::int32_t price;
        } items[] = {{"11001", 150}, {"11002", 249}, {"11003", 250}, {"11004", 1200},
                     {"11005", 200}, {"11006", 398}, {"11007", 500}, {"11008", 400},
                     {"11009", 900}, {"11010", 499}, {"11011", -350}};
        int preset_number = 0;
        for (const auto& i : items) add_item(TestItem{i.code, "ITEM", i.price}, ++preset_number);
        bridge.stop_after_empty_reads(50);
    }

    // Items by price.
    static std::string at_1_50() { return preset(1); }
    static std::string at_2_49() { return preset(2); }
    static std::string at_2_50() { return preset(3); }
    static std::string at_12_00() { return preset(4); }
    static std::string at_2_00() { return preset(5); }
    static std::string at_3_98() { return preset(6); }
    static std::string at_5_00() { return preset(7); }
    static std::string at_4_00() { return preset(8); }
    static std::string at_9_00() { return preset(9); }
    static std::string at_4_99() { return preset(10); }
    // A negative price, used to bring down what a check owes below the value of a coupon.
    static std::string at_minus_3_50() { return preset(11); }

    void new_check() {
        engine.state.check.line_count = 0;
        std::memset(engine.state.check_totals.member_account, ' ',
                    sizeof engine.state.check_totals.member_account);
        // Option numbers count from 1 and the flags from 0. A case that turns the void option on
        // would otherwise pass it on to the next check.
        engine.state.tender_options.flags[kOptionVoid - 1] = 0;
        refresh_check_totals(engine, 0);
    }

    // Rings each line through the engine, then patches the stored image with what a scanned code
    // would have left there. Each ring must add exactly one line at the end, because the last line
    // is the one patched. String offsets count from 0 and columns from 1, so line[79] is column
    // 80.
    void ring_lines(const std::vector<CaseLine>& lines) {
        for (const auto& l : lines) {
            ring(l.keys);
            const int n = line_count();
            std::string line = check_line(n);
            line[79] = l.type;
            line.replace(48, 12, "00" + l.manufacturer + "00000");
            line.replace(102, 3, l.family);
            if (l.voided) line[29] = 'V';
            engine.state.tables.write(Role::kCheckLines, n, line.data());
        }
    }

    // Blanks the whole entry first, so that an empty text means no quantity typed and no digits of
    // an earlier case remain. The text must fit in long_entry, as its length is not checked.
    void type_quantity(const std::string& typed) {
        std::memset(engine.state.keys.long_entry, ' ', sizeof engine.state.keys.long_entry);
        std::memcpy(engine.state.keys.long_entry, typed.data(), typed.size());
    }

    // The keys are queued before the code is looked up, because the value prompt reads them during
    // that call. Only result 1 adds a line; the offer is noted after that, when the coupon line
    // exists, and the totals come last so that a following scan sees them with this coupon.
    std::int16_t scan(const std::string& code, const std::string& keys = "") {
        bridge.type(keys);
        std::int16_t result = -1;
        select_item_by_code(engine, code.c_str(), result);
        if (result == 1) {
            std::int16_t status = 1;
            add_check_line(engine, status);
            note_offer_on_coupon_line(engine, code.c_str());
            refresh_check_totals(engine, 0);
        }
        return result;
    }

    // One character per check line, in line order: "c1" means that a coupon used the first line
    // and left the second alone.
    std::string marks() {
        std::string out;
        for (int n = 1; n <= line_count(); ++n) {
            char m = ' ';
            engine.state.tables.read(Role::kLineMarks, n, &m);
            out += m;
        }
        return out;
    }
};

TEST_F(CouponCasesTest, ValueCodesFindTheirEntries) {
    // These hold the far end of the table. Entry 96 starts at character 760, which is 38 messages
    // of 20 after 410, so at the start of 448. Entry 99 starts at 784, four characters into 449,
    // and reads MNOPQRST.
    set_message(448, "Free  9 ABCDEFGH");
    set_message(449, "IJKLMNOPQRST");
    struct Case {
        const char* value_code;
        const char* keys;
        const char* entry;
        std::int16_t required;
    } cases[] = {
        {"01", "", "Free  1 ", 1},      {"02", "", " 1.10 1 ", 1},       {"03", "", "Reserved", 0},
        {"04", "", " 0.50 2 ", 2},      {"05", "", "K     1 ", 1},       {"06", "", "  20% 1 ", 1},
        {"11", "", " 110  1 ", 1},      {"96", "", "Free  9 ", 9},       {"99", "", "MNOPQRST", 0},
        {"00", "150\r", "  150 1 ", 1}, {"00", "1.50\r", "  150 1 ", 1}, {"00", "\x14", "        ", 0},
        {"00", "\r", "        ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value_code) + " " + c.keys);
        bridge.type(c.keys);
        char entry[kCouponEntrySize];
        std::int16_t required = -1;
        // The last two digits of the code choose the entry. The count to buy is its seventh
        // character, 9 in "Free  9 ", and is 0 where that is no digit, as in Reserved. Code 00
        // prompts for the amount, and both 150 and 1.50 give "  150 1 ".
        lookup_coupon_value(engine, (std::string("0512345001") + c.value_code).c_str(), entry, required);
        // The entry has no closing NUL, so its length must be given.
        EXPECT_EQ(std::string(entry, sizeof entry), c.entry);
        EXPECT_EQ(required, c.required);
    }
}

// Result 1 makes a coupon line, 2 turns the coupon down, and 0 comes from a bad quantity or an
// amount not given. With 1.10 off and 2 typed the line is -2.20. An entry for two is met by two
// lines of one, marking both, or by one line of two. A keyed 5.00 is refused on an item line worth
// 3.00.
TEST_F(CouponCasesTest, ManufacturerCouponsOnTheCheck) {
    struct Case {
        const char* name;
        const char* code;
        std::vector<CaseLine> lines;
        const char* typed = "";  // a quantity typed before the scan
        const char* keys = "";   // typed at the value prompt
        std::int16_t result = 1;
        // This and the next two may stay null only where the result is not 1, since they are
        // compared only after a coupon line was made.
        const char* amount = nullptr;
        const char* quantity = nullptr;
        const char* marks = nullptr;
    } cases[] = {
        {"free item", "051234500101", {{"2" + at_1_50()}}, "", "", 1, "   -1.50", "    2.00", "c"},
        {"another manufacturer", "055432100101", {{"2" + at_1_50()}}, "", "", 2},
        {"a void item", "051234500101", {{"2" + at_1_50(), 'R', "   ", true}}, "", "", 2},
        {"a coupon line", "051234500101", {{"2" + at_1_50(), 'c'}}, "", "", 2},
        {"a member line", "051234500101", {{"2" + at_1_50(), 'A'}}, "", "", 2},
        {"family 100", "051234500101", {{"2" + at_1_50(), 'R', "100"}}, "", "", 2},
        {"family 050",
         "051234500101",
         {{"2" + at_1_50(), 'G', "050"}},
         "",
         "",
         1,
         "   -1.50",
         "    2.00",
         "c"},
        {"the first line meets the count",
         "051234500101",
         {{at_2_49()}, {"3" + at_2_50()}},
         "",
         "",
         1,
         "   -2.49",
         "    1.00",
         "c1"},
        {"money, no quantity typed", "051234500102", {{at_2_49()}}, "", "", 1, "   -1.10", "    0.00", "c"},
        {"money times 2 typed", "051234500102", {{"2" + at_2_49()}}, "2", "", 1, "   -2.20", "    2.00", "c"},
        {"3 typed on 2 bought", "051234500102", {{"2" + at_2_49()}}, "3", "", 0},
        {"reserved", "051234500103", {{"2" + at_1_50()}}, "", "", 2},
        {"two lines to buy two",
         "051234500104",
         {{at_2_00()}, {at_2_00()}},
         "",
         "",
         1,
         "    -.50",
         "    0.00",
         "cc"},
        {"one line of one to buy two", "051234500104", {{at_2_00()}}, "", "", 2},
        {"one line of two to buy two",
         "051234500104",
         {{"2" + at_2_00()}},
         "",
         "",
         1,
         "    -.50",
         "    0.00",
         "c"},
        {"keyed in cents", "051234500105", {{"2" + at_1_50()}}, "", "75\r", 1, "    -.75", "    1.00", "c"},
        {"keyed with a point",
         "051234500105",
         {{"2" + at_1_50()}},
         "",
         "1.25\r",
         1,
         "   -1.25",
         "    1.00",
         "c"},
        {"keyed 0", "051234500105", {{"2" + at_1_50()}}, "", "0\r", 0},
        {"keyed nothing", "051234500105", {{"2" + at_1_50()}}, "", "\r", 0},
        {"CLEAR", "051234500105", {{"2" + at_1_50()}}, "", "\x14", 0},
        {"value code 0", "051234500100", {{"2" + at_1_50()}}, "", "75\r", 1, "    -.75", "    1.00", "c"},
        {"keyed above the amount", "051234500105", {{"2" + at_1_50()}}, "", "5.00\r", 2},
        {"ten dollars", "051234500110", {{at_12_00()}}, "", "", 1, "  -10.00", "    0.00", "c"},
        {"an entry of no known form", "051234500111", {{at_12_00()}}, "", "", 2},
        {"free on a weighed half", "051234500101", {{".5" + at_3_98()}}, "", "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        new_check();
        ring_lines(c.lines);
        ASSERT_EQ(line_count(), static_cast<int>(c.lines.size()));
        // Comes after the ringing, so that the quantity is in the entry when the coupon is
        // scanned.
        type_quantity(c.typed);
        const int before = line_count();
        EXPECT_EQ(scan(c.code, c.keys), c.result);
        if (c.result != 1) {
            EXPECT_EQ(line_count(), before);
            // A coupon that was turned down must not use up items: each line keeps the mark 1.
            EXPECT_EQ(marks(), std::string(c.lines.size(), '1'));
            continue;
        }
        ASSERT_EQ(line_count(), before + 1);
        const int n = line_count();
        EXPECT_EQ(columns(n, 70, 77), c.amount);
        EXPECT_EQ(columns(n, 83, 90), c.amount);
        EXPECT_EQ(columns(n, 61, 68), c.quantity);
        EXPECT_EQ(columns(n, 49, 60), c.code);
        EXPECT_EQ(columns(n, 80, 80), "c");
        EXPECT_EQ(columns(n, 28, 28), " ");
        EXPECT_EQ(columns(n, 78, 78), "0");
        EXPECT_EQ(columns(n, 37, 48), "Mfg Coupon  ");
        EXPECT_EQ(columns(n, 99, 102), "3001");
        // Cut to the item lines, because the coupon's own line has a mark as well.
        EXPECT_EQ(marks().substr(0, c.lines.size()), c.marks);
    }
}

TEST_F(CouponCasesTest, OfferCouponsAgainstTheMemberAccount) {
    engine.state.facility.totals.member_savings = 1;
    const std::vector<CaseLine> offer_lines = {
        {at_5_00(), 'G', "012"}, {at_4_00(), 'R', "012"}, {at_9_00(), 'R', "034"}};
    struct Case {
        const char* name;
        const char* code;
        std::vector<CaseLine> lines;
        std::vector<std::int16_t> results;  // scan after scan
        const char* amount = nullptr;       // of each coupon line made
        const char* quantity = "    0.00";
        const char* typed = "";
        bool account = true;
        bool void_option = false;
    } cases[] = {
        {"no account", "981000001206", offer_lines, {3}, nullptr, "", "", false},
        {"20 % of the last item, twice", "981000001206", offer_lines, {1, 1, 2}, "    -.80"},
        {"20 % of 4.99", "981000001206", {{at_4_99(), 'R', "012"}}, {1}, "   -1.00"},
        {"2 typed", "981000001206", offer_lines, {1}, "   -1.60", "    1.00", "2"},
        {"50 cents for two", "981000001207", offer_lines, {1, 2}, "    -.50"},
        {"one free for two", "981000001208", offer_lines, {1}, "   -2.00"},
        {"a dollar for two", "981000001209", offer_lines, {1}, "   -1.00"},
        {"no item of the offer", "981000009906", offer_lines, {2}},
        {"a void item of the offer",
         "981000001206",
         {{at_5_00(), 'G', "012"}, {at_4_00(), 'R', "012", true}},
         {1},
         "   -1.00"},
        {"more than the check owes", "981000001206", {{at_4_00(), 'R', "012"}, {at_minus_3_50()}}, {2}},
        {"nothing to take back", "981000001206", offer_lines, {2}, nullptr, "", "", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        new_check();
        ring_lines(c.lines);
        if (c.account) std::memcpy(engine.state.check_totals.member_account, "001234567890", 12);
        engine.state.tender_options.flags[kOptionVoid - 1] = c.void_option ? 1 : 0;
        type_quantity(c.typed);
        // The scans share one check, so coupon lines already made count against the next scan.
        for (std::int16_t expected : c.results) {
            const int before = line_count();
            ASSERT_EQ(scan(c.code), expected);
            if (expected != 1) {
                EXPECT_EQ(line_count(), before);
                continue;
            }
            const int n = line_count();
            ASSERT_EQ(n, before + 1);
            EXPECT_EQ(columns(n, 70, 77), c.amount);
            EXPECT_EQ(columns(n, 61, 68), c.quantity);
            EXPECT_EQ(columns(n, 30, 30), "C");
            EXPECT_EQ(columns(n, 80, 80), "c");
            EXPECT_EQ(columns(n, 37, 48), "Mfg Coupon  ");
            // The offer's number on the coupon line is what find_coupon_line counts by.
            EXPECT_EQ(columns(n, 103, 105), "012");
        }
    }
    // Without member accounts an offer code reads as a manufacturer coupon, of manufacturer 10000.
    new_check();
    ring_lines(offer_lines);
    engine.state.facility.totals.member_savings = 0;
    // The account is blank here, yet the result is 2 and not the 3 of an offer without an account:
    // the lines are of manufacturer 12345, so none matches.
    EXPECT_EQ(scan("981000001206"), 2);
}

// A line counts when its type is c, it is not void and its family equals the offer. The lines are
// written straight into the table, so the count is tested apart from scanning.
TEST_F(CouponCasesTest, AnOffersCouponLinesAreCounted) {
    struct Coupon {
        const char* family;
        bool voided;
        char type;
    };
    struct Case {
        std::vector<Coupon> lines;
        const char* offer;
        std::int16_t count;
    } cases[] = {
        {{}, "012", 0},
        {{{"012", false, 'c'}}, "012", 1},
        {{{"012", false, 'c'}}, "034", 0},
        {{{"012", true, 'c'}}, "012", 0},
        {{{"012", false, 'c'}, {"034", false, 'c'}, {"012", false, 'c'}}, "012", 2},
        {{{"012", false, 'c'}, {"034", false, 'c'}, {"012", false, 'c'}}, "034", 1},
        {{{"012", false, 'R'}}, "012", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offer);
        new_check();
        int n = 0;
        for (const auto& l : c.lines) {
            put_line(++n, "11001", l.type == 'c' ? "    -.80" : "    4.00", '0', l.type);
            std::string line = check_line(n);
            line.replace(102, 3, l.family);
            if (l.voided) line[29] = 'V';
            engine.state.tables.write(Role::kCheckLines, n, line.data());
        }
        // Starts at -1 so that a call that sets nothing cannot pass for a count of 0.
        std::int16_t count = -1;
        find_coupon_line(engine, c.offer, count);
        EXPECT_EQ(count, c.count);
    }
    // A manufacturer coupon's line carries no offer: its item's family stays on the item.
    new_check();
    ring_lines({{"2" + at_1_50(), 'R', "012"}});
    engine.state.facility.totals.member_savings = 1;
    ASSERT_EQ(scan("051234500101"), 1);
    std::int16_t count = -1;
    find_coupon_line(engine, "012", count);
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace pos::engine
