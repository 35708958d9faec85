// Member savings promotions on a check with member items ('h' in column 28): the savings of each
// kind of promotion in the check's totals and on the receipt, the member totals, the summary
// printed when the check is tendered and the savings lines ('G') it leaves on the check. The
// promotion records are as the scan of a member item leaves them in table 9; the engine is the
// installed one, so the totals pass, the tender and the receipt reach the promotions the way the
// program does.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/printing/receipt_lines.h"
#include "terminal/engine/tender/tender_routines.h"
#include "terminal/engine/testsupport/item_fixture.h"
#include "terminal/engine/testsupport/print_tape.h"

namespace pos::engine {
namespace {

constexpr char kCash[] = "\x07";

// A promotion as positions 1-40 give it: code (1-8), tax type byte (9), 16-bit number (10-11),
// maximum (25-27), minimum (28-30), the marks 31-35, the kind (36), the value in cents (37-40).
struct Promotion {
    const char* code;
    int tax_type;
    std::int16_t number;
    const char* maximum;
    const char* minimum;
    const char* marks;  // positions 31-35
    char kind;
    std::int32_t value_cents;
    const char* match;  // 12 characters
};

// A member item's line: quantity and amount as the line carries them.
struct MemberLine {
    const char* match;
    const char* quantity;
    const char* amount;
};

std::string sp(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

class MemberSavingsTest : public ItemRoadTest {
  protected:
    MemberSavingsTest() {
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        engine.state.facility.totals.member_savings = 1;
        engine.state.facility.totals.TaxRates[0] = 0;
        engine.state.facility.check_service_level = 0;
        TestItem cash{"91101", "Cash", 0};
        cash.item_class = 1;
        add_item({"10001", "BURGER", 400}, 1);
        add_item(cash);
        bridge.stop_after_empty_reads(20);
    }

    void set_promotions(const std::vector<Promotion>& list) {
        int n = 0;
        for (const Promotion& p : list) {
            std::uint8_t r[40];
            std::memset(r, ' ', sizeof r);
            std::memcpy(r, p.code, std::strlen(p.code));
            r[8] = static_cast<std::uint8_t>(p.tax_type);
            platform::put_i16(r + 9, p.number);
            std::memset(r + 12, 0, 12);
            std::memcpy(r + 24, p.maximum, 3);
            std::memcpy(r + 27, p.minimum, 3);
            std::memcpy(r + 30, p.marks, 5);
            r[35] = static_cast<std::uint8_t>(p.kind);
            platform::put_i32(r + 36, p.value_cents);
            ++n;
            engine.state.tables.write(Role::kPromotions, n, r);
            char match[40];
            std::memset(match, ' ', sizeof match);
            std::memcpy(match, p.match, 12);
            engine.state.tables.write(Role::kMatchCodes, n, match);
        }
        std::uint8_t nul[40] = {};
        engine.state.tables.write(Role::kPromotions, n + 1, nul);
    }

    // The member card's line (type 'A', the member number in 49-60) and the member items.
    void set_check(const std::vector<MemberLine>& lines, bool card = true, const char* plain = nullptr) {
        engine.state.check.line_count = 0;
        int n = 0;
        if (card) {
            put_line(++n, "89032", "     .00", '0', 'A');
            set_columns(n, 49, "000012345678");
        }
        for (const MemberLine& l : lines) {
            put_line(++n, "10002", l.amount, '1');
            // Taxed at code 1, as the line writer keeps it.
            engine.state.writer.line_tax[n - 1][0] = engine.state.writer.line_tax[n - 1][1] = 1;
            set_columns(n, 28, "h");
            set_columns(n, 37, "MEMBER  ");
            set_columns(n, 49, l.match);
            set_columns(n, 61, l.quantity);
            set_columns(n, 83, l.amount);
        }
        if (plain) {
            put_line(++n, "10001", plain, '1');
            set_columns(n, 83, plain);
        }
    }

    void set_columns(int n, int from, const std::string& text) {
        std::string l = check_line(n);
        l.replace(static_cast<std::size_t>(from - 1), text.size(), text);
        engine.state.tables.write(Role::kCheckLines, n, l.data());
    }

    // The 40-character lines on the tape.
    std::vector<std::string> tape_lines() {
        std::vector<std::string> out;
        std::string tape = print_tape(bridge);
        std::size_t at = 0;
        while ((at = tape.find("\r\n", at)) != std::string::npos) {
            at += 2;
            std::size_t end = tape.find("\r\n", at);
            out.push_back(tape.substr(at, end == std::string::npos ? std::string::npos : end - at));
        }
        return out;
    }
    bool printed(const std::string& line) {
        for (const std::string& l : tape_lines())
            if (l == line) return true;
        return false;
    }
    std::string tape_text() { return decode_tape(print_tape(bridge)); }

    double member_total() const { return engine.state.check_totals.member_savings_total; }

    int tender(const std::string& keys) {
        bridge.clear_calls();
        bridge.type(keys);
        std::uint16_t status = 9;
        try {
            tender::tender_payment(engine, status);
        } catch (const shell::engine_abort&) {
            return -1;
        }
        return status;
    }
};

// One promotion of each kind on its member lines: the reward a cashier counts from the units and
// the promotion's limits, times its value, is the saving; the totals take it off what is due and
// the receipt prints it with the promotion's code and label.
TEST_F(MemberSavingsTest, EachKindOfPromotionSavesItsRewardTimesItsValue) {
    struct Case {
        const char* name;
        Promotion promotion;
        std::vector<MemberLine> lines;
        double subtotal;
        double saving;
        const char* label;
        const char* shown;
    } cases[] = {
        // Not counted: r = units / minimum = 2 / 1, at most 5: 2 x 0.50.
        {"cents off",
         {"SODA", 0, 1, "005", "001", "     ", ' ', 50, "000000011111"},
         {{"000000011111", "    2.00", "    6.00"}},
         6.00,
         1.00,
         "CentsOff",
         "    1.00"},
        // Counted: 4 units, at least 1.0, at most 3.0: r = 3, 3 x 0.25.
        {"counted cents off",
         {"CHIPS", 0, 2, "030", "010", "1    ", ' ', 25, "000000022222"},
         {{"000000022222", "    2.00", "    4.00"}, {"000000022222", "    2.00", "    4.00"}},
         8.00,
         0.75,
         "CentsOff",
         "     .75"},
        // Half price: 3 units less the minimum 1.0 is 2 (at most 4.0), half of it: r = 1, 1 x 1.00.
        {"half price",
         {"BREAD", 0, 3, "040", "010", "1 1  ", ' ', 100, "000000033333"},
         {{"000000033333", "    3.00", "    7.50"}},
         7.50,
         1.00,
         "1/2Price",
         "    1.00"},
        // One-cent sale, not counted: 5 units by 2 are r = 2 (at most 3): 2 x 0.99.
        {"one-cent sale",
         {"SOAP", 0, 4, "003", "002", " 1   ", ' ', 99, "000000044444"},
         {{"000000044444", "    5.00", "    5.00"}},
         5.00,
         1.98,
         "1 CentSl",
         "    1.98"},
        // Free item of a pair: the cheaper of two items (2.50, 1 unit) becomes the pair entry: r = 1
        // (at least 1.0, at most 1.0), 1 x 2.50.
        {"free item of a pair",
         {"SHAMPOO", 0, 5, "010", "010", "1  1 ", ' ', 250, "000000055555"},
         {{"000000055555", "    1.00", "    4.00"}, {"000000055555", "    1.00", "    2.50"}},
         6.50,
         2.50,
         "Free    ",
         "    2.50"},
        // Free item: the highest price (5.00) is the value when the subtotal (8.00) reaches the
        // amount in positions 26-30, 5.00: r = 1, 1 x 5.00.
        {"free item",
         {"CANDY", 0, 6, "000", "500", "1   1", ' ', 0, "000000066666"},
         {{"000000066666", "    1.00", "    3.00"}, {"000000066666", "    1.00", "    5.00"}},
         8.00,
         5.00,
         "Free    ",
         "    5.00"},
        // Free item below its subtotal: 10.00 is not reached by 8.00, nothing saved.
        {"free item under its subtotal",
         {"CANDY", 0, 6, "001", "000", "1   1", ' ', 0, "000000066666"},
         {{"000000066666", "    1.00", "    3.00"}, {"000000066666", "    1.00", "    5.00"}},
         8.00,
         0,
         "",
         ""},
        // Kind 6, not counted: 3 units, at least 2, at most 4: r = 3, 3 x 0.30.
        {"kind 6",
         {"JUICE", 0, 7, "004", "002", "     ", '6', 30, "000000077777"},
         {{"000000077777", "    3.00", "    6.00"}},
         6.00,
         0.90,
         "CentsOff",
         "     .90"},
        // Kind 6 short of its minimum: 1 unit of at least 2.
        {"kind 6 short",
         {"JUICE", 0, 7, "004", "002", "     ", '6', 30, "000000077777"},
         {{"000000077777", "    1.00", "    2.00"}},
         2.00,
         0,
         "",
         ""},
        // Kind 9, counted: 2 units reach the 2.0 of positions 29-30: r = 1, 1 x 1.00.
        {"kind 9",
         {"BONUS", 0, 8, "000", "020", "1    ", '9', 100, "000000088888"},
         {{"000000088888", "    2.00", "    4.00"}},
         4.00,
         1.00,
         "CentsOff",
         "    1.00"},
        // Free by the subtotal, not counted: 5.00 (positions 25-28) is reached by 6.00: 1 x 1.50.
        {"free by the subtotal",
         {"CAKE", 0, 9, "000", "500", "    1", ' ', 150, "000000099999"},
         {{"000000099999", "    1.00", "    6.00"}},
         6.00,
         1.50,
         "Free    ",
         "    1.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_promotions({c.promotion});
        set_check(c.lines);
        refresh_check_totals(engine, 0);
        EXPECT_NEAR(totals().SubTotal, c.subtotal, 1e-9);
        EXPECT_NEAR(member_total(), c.saving, 1e-9);
        EXPECT_NEAR(totals().DiscountTotal, c.saving, 1e-9);
        EXPECT_NEAR(totals().AmountDue, c.subtotal - c.saving, 1e-9);
        bridge.clear_calls();
        compute_coupon_savings(engine, 0);
        std::string code(c.promotion.code);
        code.resize(8, ' ');
        const std::string line =
            " " + code + " " + std::string(c.label) + std::string(13, '~') + c.shown + "-";
        if (c.saving != 0)
            EXPECT_TRUE(printed(line)) << tape_text();
        else
            EXPECT_EQ(print_tape(bridge), "");
    }
}

// Without a member account only kind 9 saves; a voided member item books nothing, so its saving
// is gone from the totals.
TEST_F(MemberSavingsTest, OnlyKindNineSavesWithoutAMemberAccountAndAVoidedItemSavesNothing) {
    set_promotions({{"SODA", 0, 1, "005", "001", "     ", ' ', 50, "000000011111"},
                    {"BONUS", 0, 8, "000", "010", "1    ", '9', 100, "000000088888"}});
    set_check({{"000000011111", "    2.00", "    6.00"}, {"000000088888", "    1.00", "    4.00"}}, false);
    refresh_check_totals(engine, 0);
    EXPECT_NEAR(member_total(), 1.00, 1e-9);
    set_check({{"000000011111", "    2.00", "    6.00"}, {"000000088888", "    1.00", "    4.00"}}, true);
    refresh_check_totals(engine, 0);
    EXPECT_NEAR(member_total(), 2.00, 1e-9);
    set_columns(2, 30, "V");
    set_columns(3, 30, "V");
    refresh_check_totals(engine, 0);
    EXPECT_NEAR(member_total(), 0, 1e-9);
    EXPECT_NEAR(totals().DiscountTotal, 0, 1e-9);
}

// A saving of tax type 1-5 lowers the taxed base as food stamps do: 20.00 at 8.25 % less a 1.00
// saving is taxed on 19.00 (1.5675, 1.57); of tax type 0 the tax stays on 20.00 (1.65).
TEST_F(MemberSavingsTest, ASavingOfATaxTypeLowersTheTaxedBase) {
    engine.state.facility.totals.TaxRates[0] = 825;
    engine.state.facility.totals.whole_check_tax = 1;
    for (const auto& [tax_type, tax] : {std::pair{1, 1.57}, std::pair{0, 1.65}}) {
        SCOPED_TRACE(tax_type);
        set_promotions({{"SODA", tax_type, 1, "005", "001", "     ", ' ', 50, "000000011111"}});
        set_check({{"000000011111", "    2.00", "   20.00"}});
        refresh_check_totals(engine, 0);
        EXPECT_NEAR(member_total(), 1.00, 1e-9);
        EXPECT_NEAR(totals().TaxTotal, tax, 1e-9);
        EXPECT_NEAR(totals().AmountDue, 20.00 + tax - 1.00, 1e-9);
    }
}

// TOTAL and cash on a check with a member card, a member item scanned twice, a second member item
// and a plain one: the totals pass saved 0.80 and 0.50, the slip prints the member savings and
// the stamps earned, and the check gets one savings line per promotion, the twice-scanned item
// adding no second one.
TEST_F(MemberSavingsTest, TenderPrintsTheSavingsSummaryAndLeavesTheSavingsLines) {
    engine.state.receipt.settings.stamps_option = 1;
    set_promotions({{"COLA", 0, 12, "009", "001", "     ", ' ', 40, "000000012345"},
                    {"CHIPS", 3, 13, "020", "010", "1 1  ", ' ', 100, "000000067890"}});
    set_check({{"000000012345", "    1.00", "    3.00"},
               {"000000012345", "    1.00", "    3.00"},
               {"000000067890", "    2.00", "    5.00"}},
              true, "    4.00");
    refresh_check_totals(engine, 0);
    // COLA: 2 units by 1 = 2 x 0.40; CHIPS: (2 - 1) / 2 = 0.5 x 1.00.
    EXPECT_NEAR(member_total(), 1.30, 1e-9);
    EXPECT_NEAR(totals().AmountDue, 13.70, 1e-9);
    const int lines_before = line_count();

    EXPECT_EQ(tender(std::string("2000") + kCash), 2);
    EXPECT_TRUE(printed("### Ruzevozed S A V I N G S     1.30 ###")) << tape_text();
    // 15.00 less 1.30 saved is 13.70: 16.201 cut to 16, by 5: 3 stamps.
    EXPECT_TRUE(printed("##### STAMPS Earned this ORDER 003 #####")) << tape_text();

    // The cash line, then a savings line per promotion.
    ASSERT_EQ(line_count(), lines_before + 3);
    struct Expected {
        const char* item;
        const char* code;
        const char* number;
        const char* count;
        const char* amount;
        char tax;
        char taxed_mark;
        const char* label;
        char label_number;
    } expected[] = {{"90000", "COLA    ", "0012", "    2.00", "     .80", '0', ' ', "CentsOff", '1'},
                    {"90000", "CHIPS   ", "0013", "    2.00", "     .50", '3', '1', "1/2Price", '2'}};
    // The summary of a second slip (a split order's) adds no second set.
    compute_coupon_savings(engine, 1);
    EXPECT_EQ(line_count(), lines_before + 3);
    int n = lines_before + 2;
    for (const Expected& x : expected) {
        SCOPED_TRACE(x.code);
        EXPECT_EQ(columns(n, 27, 30), "1h1M");
        EXPECT_EQ(columns(n, 31, 35), x.item);
        EXPECT_EQ(columns(n, 36, 36), std::string(1, x.label_number));
        EXPECT_EQ(columns(n, 37, 44), x.code);
        EXPECT_EQ(columns(n, 45, 48), x.number);
        EXPECT_EQ(columns(n, 50, 59), "0001234567");
        EXPECT_EQ(columns(n, 60, 60), "#");
        EXPECT_EQ(columns(n, 61, 68), x.count);
        EXPECT_EQ(columns(n, 70, 77), x.amount);
        EXPECT_EQ(columns(n, 78, 78), std::string(1, x.tax));
        EXPECT_EQ(columns(n, 79, 79), std::string(1, x.taxed_mark));
        EXPECT_EQ(columns(n, 80, 80), "G");
        EXPECT_EQ(columns(n, 83, 90), x.label);
        EXPECT_EQ(columns(n, 99, 102), "7011");
        ++n;
    }
}

// The receipt's closing block: the banner, a line per promotion with a saving, the member total,
// the rule and what is left to pay after the savings.
TEST_F(MemberSavingsTest, TheReceiptPrintsEachPromotionAndTheMemberTotals) {
    set_promotions({{"COLA", 0, 12, "009", "001", "     ", ' ', 40, "000000012345"},
                    {"CHIPS", 0, 13, "020", "010", "1 1  ", ' ', 100, "000000067890"},
                    {"NOTHING", 0, 14, "009", "001", "     ", ' ', 40, "000000054321"}});
    set_check({{"000000012345", "    1.00", "    3.00"},
               {"000000012345", "    1.00", "    3.00"},
               {"000000067890", "    2.00", "    5.00"}},
              true, "    4.00");
    refresh_check_totals(engine, 0);
    std::memset(engine.state.order.header, ' ', kOrderHeaderSize);
    engine.state.receipt.state.receipt_state = 1;
    bridge.clear_calls();
    print_receipt_line(engine, 0);
    const std::vector<std::string> want = {
        "##Ruzevozed SAVINGS Member# 0001234567##",
        " COLA     CentsOff~~~~~~~~~~~~~     .80-",
        " CHIPS    1/2Price~~~~~~~~~~~~~     .50-",
        "            TOTAL   Ruzevozed      1.30-",
    };
    const std::vector<std::string> lines = tape_lines();
    auto at = std::find(lines.begin(), lines.end(), want[0]);
    ASSERT_NE(at, lines.end()) << tape_text();
    for (const std::string& w : want) {
        ASSERT_NE(at, lines.end()) << tape_text();
        EXPECT_EQ(*at, w);
        ++at;
    }
    ASSERT_NE(at, lines.end());
    ++at;  // the rule (the server's message 479)
    ASSERT_NE(at, lines.end());
    // 15.00 due before the savings, less 1.30.
    EXPECT_EQ(*at, "                 TOTAL            13.70 ");
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// The summary: the member savings, the coupons and their sum. With funds on deposit in use, it asks the
// deposit account's exchange first and then prints the funds: on deposit, redeemed (deposited is 0: not
// printed) and what remains.
TEST_F(MemberSavingsTest, TheSummaryPrintsTheFundsOnDepositAfterTheAccountExchange) {
    set_promotions({{"COLA", 0, 12, "009", "001", "     ", ' ', 40, "000000012345"}});
    set_check({{"000000012345", "    1.00", "    3.00"}});
    // A coupon line of 1.00.
    put_line(3, "10003", "   -1.00", '0', 'c');
    set_columns(3, 83, "   -1.00");
    refresh_check_totals(engine, 0);
    CheckKeysState& k = engine.state.modifiers.keys;
    k.funds_on_deposit = 10.00;
    k.funds_redeemed = 2.50;
    engine.seams.log.clear();
    bridge.clear_calls();
    compute_coupon_savings(engine, 1);
    EXPECT_EQ(engine.seams.log.count("authorize_deposit_account"), 1);
    EXPECT_TRUE(printed("### Ruzevozed S A V I N G S      .40 ###")) << tape_text();
    EXPECT_TRUE(printed("### Coupon    S A V I N G S     1.00 ###")) << tape_text();
    // The member savings and the coupons: 0.40 + 1.00.
    EXPECT_TRUE(printed("### TOTAL     S A V I N G S     1.40 ###")) << tape_text();
    EXPECT_TRUE(printed("#####   Funds On Deposit    10.00  #####")) << tape_text();
    EXPECT_TRUE(printed("#####   Funds Redeemed  -    2.50  #####")) << tape_text();
    EXPECT_TRUE(printed("#####   Funds Remaining +    7.50  #####")) << tape_text();
    EXPECT_EQ(tape_text().find("Funds Deposited"), std::string::npos);
}

}  // namespace
}  // namespace pos::engine
