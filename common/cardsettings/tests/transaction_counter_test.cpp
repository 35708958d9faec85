// The transaction counter: the next number within the host's digits, kept in the registry.
#include <gtest/gtest.h>

#include "common/cardsettings/tests/settings_test_site.h"

namespace pos::cr::testing {
namespace {

// Each row gets a site of its own, so no count carries over to the next. With 4 digits, 9998 still
// gives 9999 but 9999 restarts at 1, not 0, while the same 9999 with 6 digits goes on to 10000.
// The last row holds the largest 32-bit int, where a plain add of one would overflow; 1 is
// expected there too.
TEST(CreditSettingsTransactionCounter, WrapsAtTheHostsDigitsAndIsStoredBack) {
    struct Case {
        const char* stored;
        int digits;
        int next;
        const char* stored_after;
    };
    const Case cases[] = {
        {"9998", 4, 9999, "9999"},   {"9999", 4, 1, "1"}, {"1", 4, 2, "2"},        {"999", 3, 1, "1"},
        {"9999", 6, 10000, "10000"}, {"0", 4, 1, "1"},    {"99999999", 8, 1, "1"}, {"2147483647", 10, 1, "1"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(std::string(tc.stored) + " with " + std::to_string(tc.digits) + " digits");
        SettingsSite site;
        site.Set(kMain, {{"Next Transaction Nbr", tc.stored}});
        CCreditAuthConfig config = site.Read();
        EXPECT_EQ(config.NextTransactionNbr(tc.digits), tc.next);
        EXPECT_EQ(config.transaction_counter, tc.next);
        EXPECT_EQ(site.registry.read_string(kMain, "Next Transaction Nbr"), tc.stored_after);
    }
}

// The first object's four calls end at 2. A fresh object on the same site can give 3 only if that
// last value reached the registry.
TEST(CreditSettingsTransactionCounter, ANextReaderContinuesWhereTheLastStopped) {
    SettingsSite site;
    site.Set(kMain, {{"Next Transaction Nbr", "9997"}});
    CCreditAuthConfig first = site.Read();
    EXPECT_EQ(first.NextTransactionNbr(4), 9998);
    EXPECT_EQ(first.NextTransactionNbr(4), 9999);
    EXPECT_EQ(first.NextTransactionNbr(4), 1);
    EXPECT_EQ(first.NextTransactionNbr(4), 2);
    EXPECT_EQ(site.Read().NextTransactionNbr(4), 3);
}

// A first answer of 2 shows that the count starts at 1 when nothing is stored. It then advances in
// the object alone, and counting must not create the key.
TEST(CreditSettingsTransactionCounter, WithoutTheMainKeyCountsButStoresNothing) {
    SettingsSite site;
    CCreditAuthConfig config = site.Read();
    EXPECT_EQ(config.NextTransactionNbr(4), 2);
    EXPECT_EQ(config.NextTransactionNbr(4), 3);
    EXPECT_FALSE(site.registry.key_exists(kMain));
}

}  // namespace
}  // namespace pos::cr::testing
