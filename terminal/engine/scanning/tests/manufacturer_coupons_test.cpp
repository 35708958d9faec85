#include "terminal/engine/scanning/manufacturer_coupons.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/items/combining.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

// Items rung by their preset keys and then made the lines a scanned code leaves: line type 'R',
// the 12-character code in columns 49-60 (its characters 3-7 the manufacturer number) and the
// family code in columns 103-105.
class CouponTest : public ItemRoadTest {
  protected:
    CouponTest() {
        set_message(157, "Enter $  xxxxxxx");
        set_message(365, "Mfg Coupon");
        // Value codes 1-5 and 6-10: two rows of five 8-character entries.
        set_message(410, std::string("Free  1 ") + " 1.10 1 " + "K      1" + "Reserved" + "  .50 2 ");
        set_message(412, std::string("20%   1 ") + "   25 1 " + "Free  2 " + "Reserved" + "Reserved");
        TestItem soap{"11001", "SOAP", 150};
        soap.group = 7;
        add_item(soap, 1);
        TestItem cereal{"11002", "CEREAL", 200};
        add_item(cereal, 2);
        TestItem juice{"11003", "JUICE", 300};
        add_item(juice, 3);
        bridge.stop_after_empty_reads(50);
    }

    // Rings the keys and makes the new line a scanned item's.
    void scan_item(const std::string& keys, const std::string& code, const std::string& family = "   ") {
        ring(keys);
        const int n = line_count();
        std::string line = check_line(n);
        line[79] = 'R';
        line.replace(48, 12, code);
        line.replace(102, 3, family);
        engine.state.tables.write(Role::kCheckLines, n, line.data());
    }

    // The coupon check of the code; a coupon line it builds is added as the scanned-code entry
    // adds it.
    std::int16_t coupon(const std::string& code, const std::string& keys = "") {
        bridge.type(keys);
        std::int16_t result = -1;
        select_item_by_code(engine, code.c_str(), result);
        if (result == 1) {
            std::int16_t status = 1;
            add_check_line(engine, status);
            EXPECT_EQ(status, kLineWritten);
            note_offer_on_coupon_line(engine, code.c_str());
            refresh_check_totals(engine, 0);
        }
        return result;
    }

    void clear_check() {
        engine.state.check.line_count = 0;
        refresh_check_totals(engine, 0);
    }

    char mark(int n) {
        char m = ' ';
        engine.state.tables.read(Role::kLineMarks, n, &m);
        return m;
    }
    std::string amount(int n) { return columns(n, 70, 77); }
    std::string entry_columns(int from, int to) {
        return std::string(engine.state.item.entry + from - 1, static_cast<std::size_t>(to - from + 1));
    }

    static constexpr char kSoapCode[] = "001234567890";  // manufacturer 12345
};

TEST_F(CouponTest, AFreeItemCouponOnTwoAtThreeDollarsTakesOneItemOff) {
    scan_item("2" + preset(1), kSoapCode);
    ASSERT_EQ(amount(1), "    3.00");
    ASSERT_EQ(coupon("051234500001"), 1);
    ASSERT_EQ(line_count(), 2);
    EXPECT_EQ(amount(2), "   -1.50");
    EXPECT_EQ(columns(2, 49, 60), "051234500001");
    EXPECT_EQ(columns(2, 37, 48), "Mfg Coupon  ");
    EXPECT_EQ(columns(2, 80, 80), "c");
    EXPECT_EQ(columns(1, 99, 102), "0007");
    EXPECT_EQ(columns(2, 99, 102), "3007");
    EXPECT_EQ(columns(2, 61, 68), "    2.00");
    EXPECT_EQ(columns(2, 78, 78), "0");
    EXPECT_EQ(mark(1), 'c');
    EXPECT_DOUBLE_EQ(totals().SubTotal, 1.50);
    // The item is couponed: the same coupon again finds nothing.
    EXPECT_EQ(coupon("051234500001"), 2);
    EXPECT_EQ(line_count(), 2);
}

// A terminal that combines repeated items sorts and merges the check as the order is sent: the
// coupon line carries its item's number, yet stays a line of its own.
TEST_F(CouponTest, TheCouponLineStaysWhenTheCheckIsCombined) {
    engine.state.facility.combine_option = 1;
    scan_item("2" + preset(1), kSoapCode);
    ASSERT_EQ(coupon("051234500001"), 1);
    modifiers::reorder_check_items(engine);
    ASSERT_EQ(line_count(), 2);
    EXPECT_EQ(columns(1, 61, 77), "    2.00     3.00");
    EXPECT_EQ(columns(2, 61, 77), "    2.00    -1.50");
    EXPECT_EQ(columns(2, 80, 80), "c");
    EXPECT_DOUBLE_EQ(totals().SubTotal, 1.50);
}

TEST_F(CouponTest, TheValueEntryDecidesTheCouponsValue) {
    // Two at 3.00 (6.00) unless a case rings one.
    struct Case {
        const char* name;
        const char* code;
        const char* keys;   // typed at the value prompt
        const char* typed;  // a quantity typed before the scan
        std::int16_t result;
        const char* amount;  // of the coupon line, when one is made
        const char* quantity;
        int items = 2;
    } cases[] = {
        {"a money entry", "051234500002", "", "", 1, "   -1.10", nullptr},
        {"a money entry times the quantity typed", "051234500002", "", "2", 1, "   -2.20", "    2.00"},
        {"a quantity typed above the item's", "051234500002", "", "3", 0, nullptr, nullptr},
        {"a keyed entry asks", "051234500003", "125\r", "", 1, "   -1.25", "    1.00"},
        {"a keyed value with its point", "051234500003", "1.3\r", "", 1, "   -1.30", "    1.00"},
        {"value code 0 asks", "051234500000", "75\r", "", 1, "    -.75", "    1.00"},
        {"CLEAR at the value prompt", "051234500003", "\x14", "", 0, nullptr, nullptr},
        {"an empty value", "051234500000", "\r", "", 0, nullptr, nullptr},
        {"a keyed value above the item's amount", "051234500003", "700\r", "", 2, nullptr, nullptr},
        {"a reserved value code", "051234500004", "", "", 2, nullptr, nullptr},
        {"another manufacturer", "051234600001", "", "", 2, nullptr, nullptr},
        {"one free for two bought", "051234500008", "", "", 1, "   -3.00", "    2.00"},
        {"two to buy on one item", "051234500008", "", "", 2, nullptr, nullptr, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear_check();
        scan_item(std::to_string(c.items) + preset(3), kSoapCode);
        std::memset(engine.state.keys.long_entry, ' ', sizeof engine.state.keys.long_entry);
        std::memcpy(engine.state.keys.long_entry, c.typed, std::strlen(c.typed));
        bridge.clear_calls();
        EXPECT_EQ(coupon(c.code, c.keys), c.result);
        if (std::strlen(c.keys) > 0) {
            auto prompts = bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_3);
            ASSERT_FALSE(prompts.empty());
            EXPECT_EQ(prompts.front().raw.substr(0, 24), "xxxxxxx Enter $  xxxxxxx");
        }
        if (c.result != 1) {
            EXPECT_EQ(line_count(), 1);
            EXPECT_EQ(mark(1), '1');
            continue;
        }
        ASSERT_EQ(line_count(), 2);
        EXPECT_EQ(amount(2), c.amount);
        if (c.quantity) {
            EXPECT_EQ(columns(2, 61, 68), c.quantity);
        }
        EXPECT_EQ(mark(1), 'c');
    }
}

TEST_F(CouponTest, ARequiredCountIsMetAcrossLinesAndMarksEachOne) {
    scan_item(preset(2), "001234511111");
    scan_item(preset(1), "001234522222");
    // A retail item of family 100 or more takes no coupon; a void line neither.
    scan_item(preset(3), "001234533333", "100");
    scan_item(preset(3), "001234544444");
    std::string voided = check_line(4);
    voided[29] = 'V';
    engine.state.tables.write(Role::kCheckLines, 4, voided.data());
    // "  .50 2 ": two bought, 0.50 off, built on the line that completes the count.
    ASSERT_EQ(coupon("051234500005"), 1);
    EXPECT_EQ(amount(5), "    -.50");
    EXPECT_EQ(columns(5, 99, 102), "3007");
    EXPECT_EQ(mark(1), 'c');
    EXPECT_EQ(mark(2), 'c');
    EXPECT_EQ(mark(3), '1');
    EXPECT_EQ(mark(4), '1');
    // Nothing left to coupon.
    EXPECT_EQ(coupon("051234500001"), 2);
}

TEST_F(CouponTest, VoidTakesACouponBack) {
    scan_item("2" + preset(1), kSoapCode);
    // Nothing to take back yet.
    engine.state.tender_options.flags[kOptionVoid - 1] = 1;
    EXPECT_EQ(coupon("051234500001"), 2);
    engine.state.tender_options.flags[kOptionVoid - 1] = 0;
    ASSERT_EQ(coupon("051234500001"), 1);
    EXPECT_DOUBLE_EQ(totals().SubTotal, 1.50);

    engine.state.tender_options.flags[kOptionVoid - 1] = 1;
    ASSERT_EQ(coupon("051234500001"), 1);
    ASSERT_EQ(line_count(), 3);
    EXPECT_EQ(amount(3), "    1.50");
    EXPECT_EQ(columns(3, 80, 80), "c");
    EXPECT_EQ(mark(1), '1');
    EXPECT_DOUBLE_EQ(totals().SubTotal, 3.00);
    engine.state.tender_options.flags[kOptionVoid - 1] = 0;
    // The item takes the coupon again.
    EXPECT_EQ(coupon("051234500001"), 1);
    EXPECT_DOUBLE_EQ(totals().SubTotal, 1.50);
}

TEST_F(CouponTest, TheValueTableGivesEachValueCodeItsEntry) {
    set_message(414, std::string(" 2.00 3 ") + "  .99 1 ");
    struct Case {
        const char* value_code;
        const char* keys;
        const char* entry;
        std::int16_t required;
    } cases[] = {
        {"01", "", "Free  1 ", 1},
        {"05", "", "  .50 2 ", 2},
        {"06", "", "20%   1 ", 1},
        {"11", "", " 2.00 3 ", 3},
        {"12", "", "  .99 1 ", 1},
        // Value code 0: the value typed, in cents, for one purchase.
        {"00", "150\r", "  150 1 ", 1},
        {"00", "1.5\r", "  150 1 ", 1},
        {"00", "\x14", "        ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value_code) + " " + c.keys);
        bridge.type(c.keys);
        const std::string code = std::string("0512345000") + c.value_code;
        char entry[kCouponEntrySize];
        std::int16_t required = -1;
        lookup_coupon_value(engine, code.c_str(), entry, required);
        EXPECT_EQ(std::string(entry, sizeof entry), c.entry);
        EXPECT_EQ(required, c.required);
    }
}

// The program's own value table, as the message load leaves it: value code 1 is one item free.
TEST_F(CouponTest, TheLoadedValueTableMakesValueCodeOneAFreeItem) {
    load_messages_301_493(engine);
    char entry[kCouponEntrySize];
    std::int16_t required = 0;
    lookup_coupon_value(engine, "051234500001", entry, required);
    EXPECT_EQ(std::string(entry, sizeof entry), "Free  1 ");
    EXPECT_EQ(required, 1);
    scan_item("2" + preset(1), kSoapCode);
    ASSERT_EQ(coupon("051234500001"), 1);
    EXPECT_EQ(amount(2), "   -1.50");
}

// Offer coupons: the offer's items by their family code, a member account on the check.
class OfferCouponTest : public CouponTest {
  protected:
    OfferCouponTest() {
        engine.state.facility.totals.member_savings = 1;
        scan_item(preset(2), "007777700001", "123");
        scan_item(preset(3), "007777700002", "123");
        scan_item(preset(1), "001234567890", "124");
    }
    void set_account(const char* account) {
        std::memcpy(engine.state.check_totals.member_account, account,
                    sizeof engine.state.check_totals.member_account);
    }
    std::int16_t applications(const char* offer) {
        std::int16_t count = -1;
        find_coupon_line(engine, offer, count);
        return count;
    }
};

TEST_F(OfferCouponTest, AnOfferCouponNeedsAMemberAccount) {
    set_account("            ");
    EXPECT_EQ(coupon("981777712306"), 3);
    EXPECT_EQ(line_count(), 3);
    // Without member accounts the code is checked as a manufacturer coupon: no item of its number.
    engine.state.facility.totals.member_savings = 0;
    EXPECT_EQ(coupon("981777712306"), 2);
}

TEST_F(OfferCouponTest, EachItemOfTheOfferTakesOneCoupon) {
    set_account("001234567890");
    // A coupon of another offer uses none of this one.
    ASSERT_EQ(coupon("981777712407"), 1);
    EXPECT_EQ(amount(4), "    -.25");
    EXPECT_EQ(columns(4, 103, 105), "124");
    EXPECT_EQ(applications("124"), 1);
    EXPECT_EQ(applications("123"), 0);

    // 20 % of the offer's last item (3.00), twice: two items bought, one each.
    for (int n = 5; n <= 6; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(coupon("981777712306"), 1);
        ASSERT_EQ(line_count(), n);
        EXPECT_EQ(amount(n), "    -.60");
        EXPECT_EQ(columns(n, 30, 30), "C");
        EXPECT_EQ(columns(n, 37, 48), "Mfg Coupon  ");
        EXPECT_EQ(columns(n, 49, 60), "007777700002");
        EXPECT_EQ(columns(n, 80, 80), "c");
        EXPECT_EQ(columns(n, 99, 102), "3001");
        EXPECT_EQ(columns(n, 103, 105), "123");
    }
    EXPECT_EQ(applications("123"), 2);
    EXPECT_EQ(coupon("981777712306"), 2);
    EXPECT_EQ(line_count(), 6);
    EXPECT_NEAR(totals().SubTotal, 6.50 - 0.25 - 1.20, 1e-9);

    // Taken back once, the offer takes a coupon again.
    engine.state.tender_options.flags[kOptionVoid - 1] = 1;
    ASSERT_EQ(coupon("981777712306"), 1);
    EXPECT_EQ(amount(7), "     .60");
    EXPECT_EQ(applications("123"), 1);
    engine.state.tender_options.flags[kOptionVoid - 1] = 0;
    EXPECT_EQ(coupon("981777712306"), 1);
    EXPECT_EQ(coupon("981777712306"), 2);
    // A void coupon line is no application.
    std::string voided = check_line(8);
    voided[29] = 'V';
    engine.state.tables.write(Role::kCheckLines, 8, voided.data());
    EXPECT_EQ(applications("123"), 1);
}

TEST_F(OfferCouponTest, AnOfferValueIsTypedOrLimitedByTheCheck) {
    set_account("001234567890");
    struct Case {
        const char* code;
        const char* keys;
        std::int16_t result;
        const char* amount;
    } cases[] = {
        // Value code 0: the value typed, cents without a point.
        {"981777712300", "150\r", 1, "   -1.50"},
        {"981777712300", "\x14", 0, nullptr},
        // A value above what the check owes.
        {"981777712300", "9999\r", 2, nullptr},
        {"981777712309", "", 2, nullptr},  // reserved
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.keys);
        const int before = line_count();
        EXPECT_EQ(coupon(c.code, c.keys), c.result);
        if (c.result != 1) {
            EXPECT_EQ(line_count(), before);
            continue;
        }
        EXPECT_EQ(amount(line_count()), c.amount);
    }
}

}  // namespace
}  // namespace pos::engine
