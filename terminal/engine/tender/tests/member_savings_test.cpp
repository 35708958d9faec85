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
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/printing/receipt_lines.h"
#include "terminal/engine/scanning/lookup_entry.h"
#include "terminal/engine/tender/tender_routines.h"
#include "terminal/engine/testsupport/item_fixture.h"
#include "terminal/engine/testsupport/print_tape.h"

namespace pos::engine {
namespace {

constexpr char kCashKey[] = "\x07";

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

// The member item as the scanned-code entry lists it (note_member_saving): CEREAL, member text
// "990010100001" (at most 99.0, at least 1.0 units, counted, kind '1'), a member value of 0.50 a
// unit. Two CEREAL lines of 3.49 at 8 %: 6.98, tax 0.5584 -> 0.56; with the member card the saving
// is 2 x 0.50 = 1.00 and 6.54 is due, without it nothing is saved and 7.54 is due.
TEST_F(MemberSavingsTest, AListedMemberItemSavesItsValuePerUnitForACardHolder) {
    engine.state.facility.totals.TaxRates[0] = 800;
    engine.state.facility.totals.whole_check_tax = 1;
    struct Case {
        const char* what;
        bool card;
        double saving;
        double due;
    } cases[] = {
        {"with the member card", true, 1.00, 6.54},
        {"without a member card", false, 0, 7.54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new check: no member account yet, an empty list.
        std::memset(engine.state.check_totals.member_account, 0, sizeof engine.state.check_totals.member_account);
        engine.state.scanner.member_list_count = 0;
        MemberSavingItem& m = engine.state.scanner.member_item;
        m = MemberSavingItem{};
        m.member_priced = 1;
        std::memcpy(m.text, "CEREAL  0123", 12);
        std::memcpy(m.count_digits, "002", 3);
        std::memcpy(m.fields, "990010100001", 12);
        m.amount = 50;
        std::memcpy(m.code, "071111222233", 12);
        note_member_saving(engine);
        set_check({{"071111222233", "    1.00", "    3.49"}, {"071111222233", "    1.00", "    3.49"}}, c.card);
        refresh_check_totals(engine, 0);
        EXPECT_NEAR(totals().SubTotal, 6.98, 1e-6);
        EXPECT_NEAR(totals().TaxTotal, 0.56, 1e-6);
        EXPECT_NEAR(totals().DiscountTotal, c.saving, 1e-6);
        EXPECT_NEAR(totals().AmountDue, c.due, 1e-6);
        bridge.clear_calls();
        compute_coupon_savings(engine, 0);
        if (c.saving != 0)
            EXPECT_TRUE(printed(" CEREAL   CentsOff~~~~~~~~~~~~~    1.00-")) << tape_text();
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

    EXPECT_EQ(tender(std::string("2000") + kCashKey), 2);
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

// A check with no member item whose STEAK sold below its list price of 12.00: the summary printed
// at the tender shows the saving on its template, on the discount's line (level 3: 9.60) or the
// comp's (column 45 'c': 6.00), with the total line; what is due does not change.
TEST_F(MemberSavingsTest, TheSummaryShowsTheSavingAtListPriceWithoutMemberItems) {
    struct Case {
        const char* what;
        const char* amount;
        char item_class;
        double due;
        std::vector<std::string> printed;  // the savings template's lines, in order
    } cases[] = {
        {"a level discount", "    9.60", ' ', 11.85,
         {"### Discount  S A V I N G S     2.40 ###", "### TOTAL     S A V I N G S     2.40 ###"}},
        {"a comp", "    6.00", 'c', 8.25, {"### Comp      S A V I N G S     6.00 ###"}},
        {"at list price", "   12.00", ' ', 14.25, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_check({}, false, "    2.25");
        put_line(2, "10404", c.amount, '1');
        set_columns(2, 37, "STEAK   ");
        set_columns(2, 83, "   12.00");
        if (std::string(c.amount) != "   12.00") {
            set_columns(2, 36, "3");
            set_columns(2, 45, std::string(1, c.item_class));
            set_columns(2, 109, "3");
        }
        refresh_check_totals(engine, 0);
        EXPECT_NEAR(totals().AmountDue, c.due, 1e-9);
        EXPECT_EQ(tender(std::string("2000") + kCashKey), 2);
        std::vector<std::string> shown;
        for (const std::string& l : tape_lines())
            if (l.find("S A V I N G S") != std::string::npos) shown.push_back(l);
        EXPECT_EQ(shown, c.printed) << tape_text();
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

namespace pos::engine {
namespace {

// Promotions of each kind as a cashier reads them: positions 25-27 maximum, 28-30 minimum, the
// marks 31-35 ('1' or '0'), the kind, the value in cents; the match code is 11 zeros and the id.
const Promotion kP1{"10000001", 1, 1, "005", "001", "00000", '0', 50, "000000000001"};
const Promotion kP1Min2{"10000001", 1, 1, "005", "002", "00000", '0', 50, "000000000001"};
const Promotion kP2{"10000002", 0, 2, "020", "010", "10100", '0', 300, "000000000002"};
const Promotion kP3{"10000003", 0, 3, "005", "002", "01000", '0', 199, "000000000003"};
const Promotion kP4{"10000004", 0, 4, "010", "010", "10010", '0', 150, "000000000004"};
const Promotion kP5{"10000005", 0, 5, "002", "000", "10001", '0', 0, "000000000005"};
const Promotion kP5NotCounted{"10000005", 0, 5, "002", "000", "00001", '0', 499, "000000000005"};
const Promotion kP6{"10000006", 0, 6, "030", "005", "10000", '0', 40, "000000000006"};
const Promotion kP7{"10000007", 0, 7, "004", "002", "00000", '6', 25, "000000000007"};
const Promotion kP8{"10000008", 0, 8, "050", "020", "10000", '9', 100, "000000000008"};

// The member savings cases worked out by hand: the reward of each kind from the booked lines, the
// saving (the value in cents as money times the reward), the line the receipt prints for it.
TEST_F(MemberSavingsTest, TheSavingsCasesWorkedOutByHand) {
    const char* p1 = "000000000001";
    const char* p2 = "000000000002";
    const char* p4 = "000000000004";
    const char* p5 = "000000000005";
    const char* p6 = "000000000006";
    const char* p7 = "000000000007";
    const char* p8 = "000000000008";
    struct Row {
        const char* name;
        Promotion promotion;
        std::vector<MemberLine> lines;
        const char* plain;  // an item without a promotion, for the subtotal
        bool account;
        double saving;
        const char* printed;  // the receipt's line, nullptr: none
    } rows[] = {
        {"1 cents off",
         kP1,
         {{p1, "    3.00", "    5.97"}},
         nullptr,
         true,
         1.50,
         " 10000001 CentsOff~~~~~~~~~~~~~    1.50-"},
        {"2 two lines add up",
         kP1,
         {{p1, "    1.00", "    1.99"}, {p1, "    2.00", "    3.98"}},
         nullptr,
         true,
         1.50,
         nullptr},
        {"3 capped at the maximum", kP1, {{p1, "    7.00", "   13.93"}}, nullptr, true, 2.50, nullptr},
        {"4 units by the minimum, whole rewards",
         kP1Min2,
         {{p1, "    3.00", "    5.97"}},
         nullptr,
         true,
         0.50,
         nullptr},
        {"5 under the minimum", kP1Min2, {{p1, "    1.00", "    1.99"}}, nullptr, true, 0, nullptr},
        {"6 half price",
         kP2,
         {{p2, "    1.00", "    3.00"}, {p2, "    1.00", "    3.00"}},
         nullptr,
         true,
         1.50,
         " 10000002 1/2Price~~~~~~~~~~~~~    1.50-"},
        {"7 half price, three",
         kP2,
         {{p2, "    1.00", "    3.00"}, {p2, "    1.00", "    3.00"}, {p2, "    1.00", "    3.00"}},
         nullptr,
         true,
         3.00,
         nullptr},
        {"8 half price, five: half of (4 at most 2.0)",
         kP2,
         {{p2, "    1.00", "    3.00"},
          {p2, "    1.00", "    3.00"},
          {p2, "    1.00", "    3.00"},
          {p2, "    1.00", "    3.00"},
          {p2, "    1.00", "    3.00"}},
         nullptr,
         true,
         3.00,
         nullptr},
        {"9 half price, one", kP2, {{p2, "    1.00", "    3.00"}}, nullptr, true, 0, nullptr},
        {"10 one-cent sale",
         kP3,
         {{"000000000003", "    2.00", "    4.00"}},
         nullptr,
         true,
         1.99,
         " 10000003 1 CentSl~~~~~~~~~~~~~    1.99-"},
        {"11 one-cent sale, four",
         kP3,
         {{"000000000003", "    4.00", "    8.00"}},
         nullptr,
         true,
         3.98,
         nullptr},
        {"12 free item of a pair",
         kP4,
         {{p4, "    1.00", "    3.00"}, {p4, "    1.00", "    2.00"}},
         nullptr,
         true,
         1.50,
         " 10000004 Free    ~~~~~~~~~~~~~    1.50-"},
        {"13 a third item starts a pair",
         kP4,
         {{p4, "    1.00", "    3.00"}, {p4, "    1.00", "    2.00"}, {p4, "    1.00", "    2.50"}},
         nullptr,
         true,
         1.50,
         nullptr},
        {"14 two pairs",
         kP4,
         {{p4, "    1.00", "    3.00"},
          {p4, "    1.00", "    2.00"},
          {p4, "    1.00", "    4.00"},
          {p4, "    1.00", "    1.00"}},
         nullptr,
         true,
         3.00,
         nullptr},
        {"15 free item",
         kP5,
         {{p5, "    1.00", "    4.99"}},
         "   20.01",
         true,
         4.99,
         " 10000005 Free    ~~~~~~~~~~~~~    4.99-"},
        {"16 free item, the highest price",
         kP5,
         {{p5, "    1.00", "    4.99"}, {p5, "    1.00", "    6.49"}},
         "   13.52",
         true,
         6.49,
         nullptr},
        {"17 free item under its subtotal",
         kP5,
         {{p5, "    1.00", "    4.99"}},
         "   15.00",
         true,
         0,
         nullptr},
        {"18 free by the subtotal, not counted",
         kP5NotCounted,
         {{p5, "    1.00", "    4.99"}},
         "   20.01",
         true,
         4.99,
         nullptr},
        {"19 counted units",
         kP6,
         {{p6, "    1.25", "    2.50"}, {p6, "     .75", "    1.50"}},
         nullptr,
         true,
         0.80,
         " 10000006 CentsOff~~~~~~~~~~~~~     .80-"},
        {"20 counted, capped", kP6, {{p6, "    4.20", "    8.40"}}, nullptr, true, 1.20, nullptr},
        {"21 counted, under", kP6, {{p6, "     .40", "     .80"}}, nullptr, true, 0, nullptr},
        {"22 kind 6",
         kP7,
         {{p7, "    3.00", "    2.97"}},
         nullptr,
         true,
         0.75,
         " 10000007 CentsOff~~~~~~~~~~~~~     .75-"},
        {"23 kind 6, capped", kP7, {{p7, "    5.00", "    4.95"}}, nullptr, true, 1.00, nullptr},
        {"24 kind 6, under", kP7, {{p7, "    1.00", "     .99"}}, nullptr, true, 0, nullptr},
        {"25 kind 9",
         kP8,
         {{p8, "    2.00", "    6.00"}},
         nullptr,
         true,
         1.00,
         " 10000008 CentsOff~~~~~~~~~~~~~    1.00-"},
        {"26 kind 9, under", kP8, {{p8, "    1.00", "    3.00"}}, nullptr, true, 0, nullptr},
        {"27 kind 9 without an account", kP8, {{p8, "    2.00", "    6.00"}}, nullptr, false, 1.00, nullptr},
        {"28 cents off without an account", kP1, {{p1, "    3.00", "    5.97"}}, nullptr, false, 0, nullptr},
        {"29 a negative amount",
         kP1,
         {{p1, "    2.00", "   -3.98"}},
         "   10.00",
         true,
         -1.00,
         " 10000001 CentsOff~~~~~~~~~~~~~    1.00+"},
        {"30 a return", kP1, {{p1, "   -1.00", "   -1.99"}}, "   10.00", true, 0, nullptr},
        {"31 a price-embedded code matches on 7",
         {"10000001", 1, 1, "005", "001", "00000", '0', 50, "0201234XXXXX"},
         {{"020123400000", "    3.00", "    5.97"}},
         nullptr,
         true,
         1.50,
         nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::memset(engine.state.check_totals.member_account, ' ', 12);
        set_promotions({row.promotion});
        set_check(row.lines, row.account, row.plain);
        refresh_check_totals(engine, 0);
        EXPECT_NEAR(member_total(), row.saving, 1e-9);
        // A second pass books the same lines again from nothing.
        refresh_check_totals(engine, 0);
        EXPECT_NEAR(member_total(), row.saving, 1e-9);
        EXPECT_NEAR(totals().DiscountTotal, row.saving, 1e-9);
        bridge.clear_calls();
        compute_coupon_savings(engine, 0);
        if (row.printed) {
            EXPECT_TRUE(printed(row.printed)) << tape_text();
        } else if (row.saving == 0) {
            EXPECT_EQ(print_tape(bridge), "");
        }
    }
}

// Cents off (tax type 1) and kind 6 on one check with an item of no promotion: 1.50 + 0.75 saved,
// taken off what is due; only the tax-type saving lowers the taxed base.
TEST_F(MemberSavingsTest, TwoPromotionsOnOneCheckAddUp) {
    set_promotions({kP1, kP7});
    set_check({{"000000000001", "    3.00", "    5.97"}, {"000000000007", "    3.00", "    2.97"}}, true,
              "   11.06");
    refresh_check_totals(engine, 0);
    EXPECT_NEAR(totals().SubTotal, 20.00, 1e-9);
    EXPECT_NEAR(member_total(), 2.25, 1e-9);
    EXPECT_NEAR(totals().DiscountTotal, 2.25, 1e-9);
    EXPECT_NEAR(totals().AmountDue, 17.75, 1e-9);
    EXPECT_NEAR(engine.state.check_totals.member_tax_credit, 1.50, 1e-9);
}

// The stamps earned: the subtotal less the member savings and the list-price saving, plus 2.501,
// cut to whole dollars and divided by 5 (one stamp per 5.00, rounded at 2.50).
TEST_F(MemberSavingsTest, TheStampsEarned) {
    engine.state.receipt.settings.stamps_option = 1;
    const Promotion cents75{"10000001", 1, 1, "005", "001", "00000", '0', 75, "000000000001"};
    struct Row {
        const Promotion* promotion;
        const char* member_amount;  // the member line's amount (3 units)
        const char* plain;          // an item of no promotion
        const char* list_price;     // its list price
        const char* stamps;         // nullptr: not printed
    } rows[] = {
        {&cents75, "    5.97", "   14.03", "   14.03", "004"},    // 20.00 - 2.25 + 2.501 = 20.251: 4
        {&kP1Min2, "    1.00", "   11.49", "   11.49", "002"},    // 12.49 (nothing saved): 14.991: 2
        {&kP1Min2, "    1.00", "    1.49", "    1.49", nullptr},  // 2.49: 4.991: 0
        {&kP1Min2, "    1.00", "    1.50", "    1.50", "001"},    // 2.50: 5.001: 1
        {&kP1Min2, "    1.00", "    6.49", "    6.49", "001"},    // 7.49: 9.991: 1
        {&kP1Min2, "    1.00", "    6.50", "    6.50", "002"},    // 7.50: 10.001: 2
        {&cents75, "    5.97", "   24.03", "   29.03", "005"},    // 30.00 - 2.25 - 5.00: 25.251: 5
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.plain);
        const bool saves = row.promotion == &cents75;
        set_promotions({*row.promotion});
        set_check({{"000000000001", saves ? "    3.00" : "    1.00", row.member_amount}}, true, row.plain);
        const int plain = line_count();
        set_columns(plain, 83, row.list_price);
        refresh_check_totals(engine, 0);
        bridge.clear_calls();
        compute_coupon_savings(engine, 1);
        const std::string text = tape_text();
        if (row.stamps)
            EXPECT_TRUE(printed(std::string("##### STAMPS Earned this ORDER ") + row.stamps + " #####"))
                << text;
        else
            EXPECT_EQ(text.find("STAMPS"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// An item rung with its preset key after the member items: the check's totals, recalculated as
// the line is written, take the member savings off what is due.
TEST_F(MemberSavingsTest, AnItemRungByKeyKeepsTheMemberSavingsInTheTotals) {
    set_promotions({kP1});
    set_check({{"000000000001", "    3.00", "    5.97"}});
    const int before = line_count();
    ItemStep burger = ring(preset(1));
    ASSERT_TRUE(burger.committed);
    ASSERT_EQ(line_count(), before + 1);
    EXPECT_EQ(columns(before + 1, 31, 35), "10001");
    // 5.97 + 4.00, less 3 x 0.50.
    EXPECT_NEAR(totals().SubTotal, 9.97, 1e-9);
    EXPECT_NEAR(member_total(), 1.50, 1e-9);
    EXPECT_NEAR(totals().AmountDue, 8.47, 1e-9);
}

}  // namespace
}  // namespace pos::engine
