// The automatic discount groups: the eight methods over the group's sums, the activation by the
// definition's number, the requirements apart and together, the time window of the sums and the
// booking against split check 1 and the group's tax class.
#include "terminal/engine/items/discount_groups.h"

#include <cmath>
#include <cstring>
#include <string>

#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/testsupport/item_fixture.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/items/item_seams.h"

namespace pos::engine {
namespace {

class DiscountGroupTest : public ItemRoadTest {
  protected:
    // Definition k: number, method, min, max, p, B, A, pct; valid all of 2024.
    struct Def {
        int number;
        int method;
        int min;
        int max;
        int p;
        const char* bundle;  // 5 characters
        const char* amount;  // 5 characters
        int pct;
        const char* code = "11001";
        const char* requirements = "";
        char together = ' ';
        const char* end = "12/31/24 23:59";
    };

    void define(int k, const Def& d) {
        char r[128];
        std::memset(r, ' ', sizeof r);
        char text[8];
        std::snprintf(text, sizeof text, "%03d", d.number);
        std::memcpy(r + 2, text, 3);
        r[7] = static_cast<char>('0' + d.method);
        std::snprintf(text, sizeof text, "%02d", d.min);
        std::memcpy(r + 56, text, 2);
        std::snprintf(text, sizeof text, "%02d", d.max);
        std::memcpy(r + 59, text, 2);
        r[62] = d.together;
        std::memcpy(r + 64, "01/01/24 00:00", 14);
        std::memcpy(r + 79, d.end, 14);
        std::snprintf(text, sizeof text, "%02d", d.p);
        std::memcpy(r + 94, text, 2);
        std::memcpy(r + 103, d.bundle, 5);
        std::memcpy(r + 109, d.amount, 5);
        std::snprintf(text, sizeof text, "%03d", d.pct);
        std::memcpy(r + 115, text, 3);
        engine.state.tables.write(Role::kDiscountDefinitions, k, r);
        DocumentState& doc = engine.state.documents;
        if (doc.discount_count < k) doc.discount_count = static_cast<std::int16_t>(k);
        std::memcpy(doc.discount_codes[static_cast<std::size_t>(k - 1)].data(), d.code, 5);
        auto& block = doc.discount_texts[static_cast<std::size_t>(k - 1)];
        std::memset(block.data(), ' ', 32);
        std::memcpy(block.data(), d.requirements, std::strlen(d.requirements));
    }

    void sums(int k, double amount, double quantity, int tax_code = 1) {
        DiscountGroups& g = engine.state.discount_groups;
        g.amount[k - 1] = amount;
        g.quantity[k - 1] = quantity;
        g.tax_code[k - 1] = static_cast<std::int16_t>(tax_code);
    }

    void activate(const char* number) {
        std::int16_t out = 0;
        find_discount_definition(engine, number, out);
    }

    long cents(double v) { return std::lround(v * 100); }
    long discount(int k) { return cents(engine.state.discount_groups.discount[k - 1]); }
};

TEST_F(DiscountGroupTest, TheEightMethodsOverTheGroupsSums) {
    // The group: Q items for 12.00 in all (unit price 12.00 / Q).
    struct Case {
        int method;
        double q;
        int min;
        int max;
        int p;
        const char* b;
        const char* a;
        int pct;
        long cents;
    } cases[] = {
        {1, 4, 2, 9, 1, "00.00", "00.00", 0, 300},     // p x u: one of 3.00 free
        {2, 4, 2, 9, 0, "00.00", "01.00", 0, 200},     // A x n: 2 multiples of 1.00
        {3, 4, 2, 9, 2, "00.00", "00.00", 50, 300},    // pct / 100 x u x p
        {4, 4, 2, 9, 0, "00.00", "00.00", 0, 600},     // u x n
        {5, 6, 3, 9, 0, "00.00", "00.50", 0, 100},     // A x n, n = 2
        {6, 6, 2, 9, 3, "00.00", "00.00", 50, 300},    // n 3 >= p 3: p at half of 2.00
        {6, 4, 2, 9, 3, "00.00", "00.00", 50, 0},      // n 2 < p 3: nothing
        {7, 4, 2, 9, 0, "05.00", "00.00", 0, 200},     // n x (u x min - B) = 2 x (6.00 - 5.00)
        {7, 4, 2, 9, 0, "07.00", "00.00", 0, 0},       // a bundle dearer than the items: 0, not less
        {8, 6, 2, 9, 2, "01.50", "00.00", 0, 300},     // n 3 >= p 2: B x p
        {8, 2, 2, 9, 2, "01.50", "00.00", 0, 0},       // n 1 < p 2: nothing
        {4, 8, 2, 4, 0, "00.00", "00.00", 0, 300},     // Q 8 cut to max 4 first: n = 2 at 1.50
        {4, 1, 2, 9, 0, "00.00", "00.00", 0, 0},       // below the minimum
        {4, 3, 0, 9, 0, "00.00", "00.00", 0, 1200},    // minimum 0 counts as 1: n = 3
        {9, 4, 2, 9, 0, "00.00", "00.00", 0, 0},       // no such method
    };
    for (const auto& c : cases) {
        engine.state.documents.discount_count = 0;
        define(1, {1, c.method, c.min, c.max, c.p, c.b, c.a, c.pct});
        engine.state.discount_groups = DiscountGroups{};
        activate("001");
        sums(1, 12.00, c.q);
        apply_discount_groups(engine);
        EXPECT_EQ(discount(1), c.cents) << "method " << c.method << " Q " << c.q;
        EXPECT_EQ(cents(engine.state.check_totals.GroupDiscountTotal), c.cents) << "method " << c.method;
    }
}

TEST_F(DiscountGroupTest, PresentingANumberActivatesItsDefinitionsOnly) {
    define(1, {1, 4, 1, 9, 0, "00.00", "00.00", 0});
    define(2, {2, 4, 1, 9, 0, "00.00", "00.00", 0});
    define(3, {1, 4, 1, 9, 0, "00.00", "00.00", 0});
    // Nothing presented: no discount although the sums are there.
    for (int k = 1; k <= 3; ++k) sums(k, 4.00, 2);
    apply_discount_groups(engine);
    EXPECT_EQ(cents(engine.state.check_totals.GroupDiscountTotal), 0);
    // 150 counts as 1: definitions 1 and 3 (both number 1), the last found kept as current.
    std::int16_t out = 0;
    find_discount_definition(engine, "150", out);
    EXPECT_EQ(out, 3);
    EXPECT_EQ(engine.state.discount_groups.current, 3);
    EXPECT_EQ(engine.state.discount_groups.active[0], 1);
    EXPECT_EQ(engine.state.discount_groups.active[1], 0);
    EXPECT_EQ(engine.state.discount_groups.active[2], 1);
    apply_discount_groups(engine);
    EXPECT_EQ(discount(1), 400);
    EXPECT_EQ(discount(2), 0);
    EXPECT_EQ(discount(3), 400);
    // A presented definition with no matching items gives no discount.
    sums(1, 0, 0);
    apply_discount_groups(engine);
    EXPECT_EQ(discount(1), 0);
    // No definitions loaded: nothing happens.
    engine.state.documents.discount_count = 0;
    engine.state.discount_groups = DiscountGroups{};
    find_discount_definition(engine, "002", out);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(engine.state.discount_groups.active[1], 0);
}

TEST_F(DiscountGroupTest, TheDiscountIsBookedToSplitCheckOneAndTheGroupsTaxClass) {
    define(1, {1, 4, 1, 9, 0, "00.00", "00.00", 0});
    define(2, {2, 4, 1, 9, 0, "00.00", "00.00", 0});
    activate("001");
    activate("002");
    sums(1, 6.00, 2, 2);
    sums(2, 3.00, 1, 0);
    engine.state.check_totals.GroupDiscountBySplit[0] = 99;  // a previous pass is not added to
    apply_discount_groups(engine);
    const CheckTotalsState& t = engine.state.check_totals;
    EXPECT_EQ(cents(t.GroupDiscountTotal), 900);
    EXPECT_EQ(cents(t.GroupDiscountBySplit[0]), 900);
    EXPECT_EQ(cents(t.GroupDiscountByTaxClass[2]), 600);  // tax code 2: class 3
    EXPECT_EQ(cents(t.GroupDiscountByTaxClass[0]), 300);
}

TEST_F(DiscountGroupTest, RequirementsApartAndTogether) {
    // Two items of 11001 at 2.00 and one of 11002 at 5.00 on the check.
    auto item = [&](int n, const char* code, const char* qty, const char* amount) {
        put_line(n, code, amount, '1');
        std::string line = check_line(n);
        line.replace(60, 8, qty);
        engine.state.tables.write(Role::kCheckLines, n, line.data());
    };
    item(1, "11001", "    2.00", "    4.00");
    item(2, "11002", "    1.00", "    5.00");
    struct Case {
        const char* requirements;
        char together;
        std::int16_t unmet;
        long lowest;
    } cases[] = {
        {"", ' ', 0, 0},                              // no requirement
        {"11001 02 11002 01", ' ', 0, 200},           // each met
        {"11001 03 11002 01", ' ', 1, 200},           // 11001 short by one
        {"110   03 11002 01", ' ', 1, 200},           // code by its first three characters
        {"11001 01 11002 02", 'Y', 0, 200},           // 11002 short, but together 3 of 3
        {"11001 03 11002 02", 'Y', 1, 200},           // together 3 of 5
    };
    for (const auto& c : cases) {
        Def d{1, 4, 1, 9, 0, "00.00", "00.00", 0};
        d.requirements = c.requirements;
        d.together = c.together;
        define(1, d);
        sums(1, 1.00, 1);
        double lowest = 0;
        EXPECT_EQ(check_group_requirements(engine, 1, lowest), c.unmet) << c.requirements << c.together;
        EXPECT_EQ(cents(lowest), c.lowest) << c.requirements << c.together;
        if (c.together == 'Y') {
            // The group takes the required items' figures.
            EXPECT_EQ(engine.state.discount_groups.quantity[0], 3.0) << c.requirements;
            EXPECT_EQ(cents(engine.state.discount_groups.amount[0]), 900) << c.requirements;
        }
    }
}

TEST_F(DiscountGroupTest, TheCheckRingsUpIntoTheGroupAndANewOrderStartsWithNoneActive) {
    clock.advance_ms(30 * 60 * 1000);  // 10:30 on 03/01/24
    add_item({"11001", "BURGER", 300}, 1);
    Def ends_this_hour{1, 4, 2, 9, 0, "00.00", "00.00", 0};
    ends_this_hour.end = "03/01/24 10:05";
    define(1, ends_this_hour);
    Def ended{2, 4, 2, 9, 0, "00.00", "00.00", 0};
    ended.end = "03/01/24 09:59";
    define(2, ended);
    activate("001");
    activate("002");
    ring("4" + preset(1));
    // Four burgers at 3.00, two multiples of one free: 6.00 off; the ended definition sums nothing.
    EXPECT_EQ(discount(1), 600);
    EXPECT_EQ(discount(2), 0);
    EXPECT_EQ(cents(totals().AmountDue), cents(12.00 + totals().TaxTotal - 6.00));
    reset_order_state(engine);
    EXPECT_EQ(engine.state.discount_groups.active[0], 0);
    EXPECT_EQ(engine.state.discount_groups.current, 0);
}

}  // namespace
}  // namespace pos::engine
