#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "terminal/engine/items/quantity_price.h"
#include "terminal/engine/testsupport/item_fixture.h"
#include "terminal/engine/check/check_seams.h"

namespace pos::engine {
namespace {

class QuantityPriceTest : public ItemRoadTest {
  protected:
    QuantityPriceTest() {
        TestItem fries{"11001", "FRIES", 125};
        add_item(fries, 1);
        TestItem open{"11002", "OPEN", 0};
        add_item(open, 2);
    }
    std::string quantity(int n) { return columns(n, 61, 68); }
    std::string amount(int n) { return columns(n, 70, 77); }
};

TEST_F(QuantityPriceTest, AQuantityTypedBeforeAPresetPricesTheLine) {
    // The quantity line waits for the displays that show the line.
    std::string shown;
    check_seams(engine).show_item_on_displays = [&](Engine& e, const char*) {
        if (e.state.item.pending_quantity == 1) shown.assign(e.state.item.pending_quantity_line, 19);
    };
    ItemStep step = ring("2" + preset(1));
    EXPECT_EQ(step.item_outcome, kItemDone);
    EXPECT_TRUE(step.committed);
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(columns(1, 31, 35), "11001");
    EXPECT_EQ(quantity(1), "    2.00");
    EXPECT_EQ(amount(1), "    2.50");
    EXPECT_DOUBLE_EQ(totals().SubTotal, 2.50);
    // u is 1, so only "2 @ 1.25".
    EXPECT_EQ(shown, "           2 @ 1.25");
    EXPECT_EQ(engine.state.item.pending_quantity, 0);
    EXPECT_EQ(line4(), std::string("Sales     ") + "    2.50" + " " + "Tx " + "    .21" + std::string(6, ' ') + "TOTAL " +
                           "    2.71" + " ");
}

TEST_F(QuantityPriceTest, ThreeForADollarChargesTheDealPriceAcrossLines) {
    // u @ q @ p: three for 1.00, one unit a line.
    const char* expected[] = {"     .33", "     .34", "     .33"};
    for (int n = 1; n <= 3; ++n) {
        ring("3@1@1.00" + preset(2));
        ASSERT_EQ(line_count(), n);
        EXPECT_EQ(amount(n), expected[n - 1]) << "unit " << n;
        EXPECT_EQ(quantity(n), "    1.00");
    }
    EXPECT_DOUBLE_EQ(totals().SubTotal, 1.00);
}

TEST_F(QuantityPriceTest, OpenPriceDigitsAreCentsUnlessAPointIsTyped) {
    struct Case {
        std::string keys;
        const char* amount;
    } cases[] = {{"125", "    1.25"}, {"125.", "  125.00"}, {"1.5", "    1.50"}};
    int n = 0;
    for (const auto& c : cases) {
        ring(c.keys + preset(2));
        ASSERT_EQ(line_count(), ++n) << c.keys;
        EXPECT_EQ(amount(n), c.amount) << c.keys;
    }
}

TEST_F(QuantityPriceTest, NothingTypedOnAnOpenPriceIsRefused) {
    ItemStep step = ring(preset(2));
    // Refused by the price entry: nothing more to enter, back to the prompt.
    EXPECT_EQ(step.item_outcome, kItemNothingEntered);
    EXPECT_FALSE(step.committed);
    EXPECT_EQ(line_count(), 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "Entry not acceptable");
    EXPECT_EQ(engine.state.item.current_entry, 0);
}

TEST_F(QuantityPriceTest, TheReturnOptionMakesTheLineNegative) {
    engine.state.tender_options.flags[kOptionReturn - 1] = 1;
    ring("2" + preset(1));
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(amount(1), "   -2.50");
    EXPECT_EQ(quantity(1), "   -2.00");
    EXPECT_DOUBLE_EQ(totals().SubTotal, -2.50);
}

TEST_F(QuantityPriceTest, DealsPastTheThirtiethKeepRecordsOfTheirOwnUpToTheFiftieth) {
    // Deals 1-30 at 2.00-2.29, deal 31 at 1.01, deals 32-49 at 2.30-2.47, deal 50 at 1.04,
    // deal 51 at 1.00: each "3 for p", one unit.
    auto price_of = [](int deal) {
        if (deal == 31) return std::string("1.01");
        if (deal == 50) return std::string("1.04");
        if (deal == 51) return std::string("1.00");
        int cents = 200 + (deal <= 30 ? deal - 1 : deal - 2);
        return std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") + std::to_string(cents % 100);
    };
    for (int deal = 1; deal <= 51; ++deal) ring("3@1@" + price_of(deal) + preset(2));
    ASSERT_EQ(line_count(), 51);
    // Amounts below 1 are edited without a leading zero. First units: 1.01 / 3 = 0.34, 1.04 / 3 = 0.35, 1.00 / 3 = 0.33.
    EXPECT_EQ(amount(31), "     .34");
    EXPECT_EQ(amount(50), "     .35");
    EXPECT_EQ(amount(51), "     .33");
    // Second units: deals 31 and 50 remember the unit charged (0.67 - 0.34, 0.69 - 0.35); deal
    // 51 has no record and charges a third again.
    ring("3@1@1.01" + preset(2));
    ring("3@1@1.04" + preset(2));
    ring("3@1@1.00" + preset(2));
    EXPECT_EQ(amount(52), "     .33");
    EXPECT_EQ(amount(53), "     .34");
    EXPECT_EQ(amount(54), "     .33");
    // A deal of its own on the record: deal 51 at 1.00 would have charged 0.34 here.
    char record[40];
    engine.state.tables.read(Role::kDeals, 50, record);
    EXPECT_EQ(std::string(record, 11), "     104   ");
}

// A scanned entry (mode 2) keys its deal by three characters of the scanned number: the same
// number shares its deal, another number at the same deal price has a deal of its own.
TEST_F(QuantityPriceTest, AScannedEntrysDealIsKeyedByItsScannedNumber) {
    auto scan = [&](const char* number) {
        KeyEntryState& k = engine.state.keys;
        std::memcpy(k.upc_field, number, sizeof k.upc_field);
        std::memcpy(k.long_entry, "3       ", 8);       // u
        std::memcpy(k.long_entry + 10, "1       ", 8);  // q
        std::memcpy(k.current_entry, "1       ", 8);    // not used: the price is the item's
        double value = 0;
        char text[8];
        std::int16_t outcome = -1;
        enter_item_price(engine, 2, 0, 0, 1000, value, text, outcome);  // 1.00 in tenths of cents
        return value;
    };
    EXPECT_DOUBLE_EQ(scan("012345678905"), 0.33);
    EXPECT_DOUBLE_EQ(scan("049000028911"), 0.33);  // one deal for both would charge .34 here
    EXPECT_DOUBLE_EQ(scan("012345678905"), 0.34);
    char record[40];
    engine.state.tables.read(Role::kDeals, 1, record);
    EXPECT_EQ(std::string(record, 11), "     100012");
    engine.state.tables.read(Role::kDeals, 2, record);
    EXPECT_EQ(std::string(record, 11), "     100049");
}

TEST_F(QuantityPriceTest, ANewCheckClearsTheDealRecords) {
    ring("3@1@1.00" + preset(2));
    double value = 0;
    char text[8];
    std::int16_t outcome = 0;
    enter_item_price(engine, 1, 0, 0, 0, value, text, outcome);
    EXPECT_EQ(outcome, kPriceReset);
    char record[40];
    engine.state.tables.read(Role::kDeals, 1, record);
    EXPECT_EQ(record[8], '\0');
    EXPECT_EQ(engine.state.tables.real(Role::kDeals, 1, 32), 0.0);
    // The next "3 for 1.00" starts again at 0.33.
    ring("3@1@1.00" + preset(2));
    EXPECT_EQ(amount(2), "     .33");
}

TEST_F(QuantityPriceTest, TheMaximumEntryIsInCentsForTheLineAndTheCheck) {
    engine.state.facility.totals.check_limit = 1000;  // the maximum entry 10.00
    struct Case {
        const char* keys;
        bool written;
    } cases[] = {
        {"10.00", true},   // the line at the maximum
        {"10.01", false},  // the line beyond it
        {"5.00", false},   // the check beyond it: 10.00 + 5.00
    };
    for (const auto& c : cases) {
        bridge.clear_calls();
        int before = line_count();
        ring(c.keys + preset(2));
        EXPECT_EQ(line_count(), before + (c.written ? 1 : 0)) << c.keys;
        EXPECT_EQ(boxes().size(), c.written ? 0u : 1u) << c.keys;
    }
    EXPECT_DOUBLE_EQ(totals().SubTotal, 10.00);
}

TEST_F(QuantityPriceTest, ADecimalQuantityNeedsTheTerminalsConsent) {
    engine.state.facility.decimal_quantities = 0;
    ItemStep step = ring("1.5" + preset(1));
    // Only the beep: the entry ends without message 35 and without a line.
    EXPECT_EQ(step.item_outcome, kItemNothingEntered);
    EXPECT_EQ(line_count(), 0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(bridge.count(shell::REQ_PLAY_SOUND), 1);
    ring("2" + preset(1));
    EXPECT_EQ(amount(1), "    2.50");
}

TEST_F(QuantityPriceTest, AWeighedItemAsksForUnitsLessItsTare) {
    TestItem apples{"11003", "APPLES", 299};
    apples.function = 2;
    apples.prices[1] = 10;  // price 2 doubles as the tare: 0.010 x 10 = 0.100 of a unit
    add_item(apples, 3);
    struct Case {
        int tare_option;
        const char* quantity;
        const char* amount;
    } cases[] = {
        // 1.5 x 2.99 = 4.485; the weighed rounding adds 0.80 of a cent before it cuts.
        {0, "    1.50", "    4.49"},
        // 1.4 x 2.99 = 4.186.
        {1, "    1.40", "    4.19"},
    };
    int n = 0;
    for (const auto& c : cases) {
        engine.state.facility.tare_option = static_cast<std::int16_t>(c.tare_option);
        bridge.clear_calls();
        ring(preset(3) + "1.5\r");
        ASSERT_EQ(line_count(), ++n);
        EXPECT_EQ(quantity(n), c.quantity);
        EXPECT_EQ(amount(n), c.amount);
        auto prompts = bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_3);
        bool asked = false;
        for (const auto& p : prompts) asked = asked || p.raw.substr(0, 13) == "uuuuuuu Units";
        EXPECT_TRUE(asked);
    }
}

TEST_F(QuantityPriceTest, AnOpenPricedFunctionItemAsksForTheAmount) {
    TestItem ticket{"11004", "TICKET", 0};
    ticket.function = 1;
    add_item(ticket, 4);
    set_message(592, "AMOUNT");
    struct Case {
        const char* keys;
        bool written;
        const char* quantity;
        const char* amount;
    } cases[] = {
        {"350\r", true, "    1.00", "    3.50"},
        // A value ended by the at sign is the quantity.
        {"2@1.00\r", true, "    2.00", "    2.00"},
        // CLEAR ends the entry without a message.
        {"\x14", false, nullptr, nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        bridge.clear_calls();
        ItemStep step = ring(preset(4) + c.keys);
        EXPECT_EQ(bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_3)[2].raw.substr(0, 14), "aaaaaaa AMOUNT") << c.keys;
        if (!c.written) {
            EXPECT_EQ(step.item_outcome, kItemNothingEntered);
            EXPECT_TRUE(boxes().empty());
            continue;
        }
        ASSERT_EQ(line_count(), ++n) << c.keys;
        EXPECT_EQ(quantity(n), c.quantity) << c.keys;
        EXPECT_EQ(amount(n), c.amount) << c.keys;
    }
    EXPECT_EQ(line_count(), 2);
}

}  // namespace
}  // namespace pos::engine
