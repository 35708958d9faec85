#include <gtest/gtest.h>

#include <string>

#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

class NegativePriceTest : public ItemRoadTest {
  protected:
    std::string amount(int n) { return columns(n, 70, 77); }
};

// An item priced below zero is a negative line of its whole price, written as a credit item's line
// is (without the credit mark), and bounded by the item's price limit in both directions.
TEST_F(NegativePriceTest, AnItemPricedBelowZeroRingsANegativeLineWithinItsLimit) {
    TestItem refund{"11001", "REFUND", -500};
    add_item(refund, 1);
    TestItem credit{"11003", "CREDIT", 500};
    credit.kind = 9;
    add_item(credit, 3);
    TestItem capped{"11002", "CAPPED", -500};
    capped.limit = 400;
    add_item(capped, 2);

    ItemStep step = ring(preset(1));
    ASSERT_EQ(step.item_outcome, kItemDone);
    ASSERT_EQ(line_count(), 1);
    EXPECT_EQ(amount(1), "   -5.00") << check_line(1);
    EXPECT_DOUBLE_EQ(totals().SubTotal, -5.00);

    ring(preset(3));
    ASSERT_EQ(line_count(), 2);
    EXPECT_EQ(columns(2, 60, 71), columns(1, 60, 71)) << check_line(1) << "\n" << check_line(2);
    EXPECT_EQ(amount(2), amount(1));
    EXPECT_DOUBLE_EQ(totals().SubTotal, -10.00);

    step = ring(preset(2));
    EXPECT_EQ(step.item_outcome, kItemOverLimit);
    EXPECT_EQ(line_count(), 2);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("Limit"), std::string::npos) << boxes()[0];
}

}  // namespace
}  // namespace pos::engine
