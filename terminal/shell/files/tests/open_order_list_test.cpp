// A server's open-order list: the slot of the same order, the first empty slot, and the wrap.
#include "terminal/shell/files/open_order_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/testsupport/temp_site.h"

namespace pos::shell {
namespace {

constexpr char kList[] = "C:\\Report\\Srvr  42.Opn";
constexpr char kListFile[] = "C/Report/Srvr  42.Opn";

OpenOrderText text14(const std::string& s) {
    OpenOrderText t{};
    std::memset(t.data(), ' ', t.size());
    std::memcpy(t.data(), s.data(), std::min(s.size(), t.size()));
    return t;
}

// Slot n of the list as it is written: 14 characters and CR LF.
std::string slot(const std::string& s) {
    std::string t = s;
    t.resize(14, ' ');
    return t + "\r\n";
}
const std::string kEmptySlot = std::string(14, '\0') + "\r\n";
const std::string kWrapSlot = std::string(14, '~') + "\r\n";

std::string order(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "%06d  OPEN", n);
    return b;
}

class OpenOrderListTest : public ::testing::Test {
  protected:
    void record(const std::string& s) {
        ASSERT_TRUE(RecordServerOpenOrder(platform::default_fs(), kList, text14(s)));
    }
    std::string slot_at(int n) const {
        return site.read(kListFile).substr(static_cast<std::size_t>(n) * 16, 16);
    }

    testsupport::TempSiteRoot site;
};

TEST_F(OpenOrderListTest, TheListsNameCarriesTheServerNumberInFourPlaces) {
    EXPECT_EQ(open_order_list_path(42, "SERVER1", false), "\\\\SERVER1\\C\\Report\\Srvr  42.Opn");
    EXPECT_EQ(open_order_list_path(7, "SERVER1", true), "C:\\Report\\Srvr   7.Opn");
    EXPECT_EQ(open_order_list_path(1234, "S", true), "C:\\Report\\Srvr1234.Opn");
}

TEST_F(OpenOrderListTest, ANewTextGoesToTheFirstEmptySlotAndTheNextSlotIsEmptied) {
    site.mkdir("C/Report");
    for (int n = 0; n < 5; ++n) record(order(n));
    record(order(5));
    EXPECT_EQ(site.read(kListFile).size(), 7u * 16);
    EXPECT_EQ(slot_at(5), slot(order(5)));
    EXPECT_EQ(slot_at(6), kEmptySlot);
    EXPECT_EQ(slot_at(4), slot(order(4)));
}

TEST_F(OpenOrderListTest, ATextWhoseFirstSixCharactersMatchReplacesThatSlot) {
    site.mkdir("C/Report");
    for (int n = 0; n < 5; ++n) record(order(n));
    record("000003 CLOSED");
    EXPECT_EQ(slot_at(3), slot("000003 CLOSED"));
    EXPECT_EQ(slot_at(4), slot(order(4)));
    EXPECT_EQ(slot_at(5), kEmptySlot);
}

// A full list wraps to slot 0 with the mark in slot 1; the next new text goes where the mark
// was and the mark moves on, so the newest entry (slot 0) is kept.
TEST_F(OpenOrderListTest, AfterTheWrapNewTextsFollowTheMarkAndKeepTheNewestEntries) {
    site.mkdir("C/Report");
    for (int n = 0; n < 99; ++n) record(order(n));
    EXPECT_EQ(slot_at(98), slot(order(98)));
    EXPECT_EQ(slot_at(99), kEmptySlot);
    record(order(100));
    EXPECT_EQ(slot_at(0), slot(order(100)));
    EXPECT_EQ(slot_at(1), kWrapSlot);
    record(order(101));
    EXPECT_EQ(slot_at(0), slot(order(100)));
    EXPECT_EQ(slot_at(1), slot(order(101)));
    EXPECT_EQ(slot_at(2), kWrapSlot);
    EXPECT_EQ(slot_at(3), slot(order(3)));
    // An order already listed after the mark is still updated in its own slot.
    record("000050 CLOSED");
    EXPECT_EQ(slot_at(50), slot("000050 CLOSED"));
    EXPECT_EQ(slot_at(2), kWrapSlot);
    // The mark runs round the 99 slots of entries.
    for (int n = 102; n < 200; ++n) record(order(n));
    EXPECT_EQ(slot_at(98), slot(order(198)));
    EXPECT_EQ(slot_at(0), slot(order(199)));
    EXPECT_EQ(slot_at(1), kWrapSlot);
    EXPECT_EQ(slot_at(99), kEmptySlot);
}

TEST_F(OpenOrderListTest, AMissingFolderIsAFailureAndNothingIsMade) {
    EXPECT_FALSE(RecordServerOpenOrder(platform::default_fs(), kList, text14(order(1))));
}

}  // namespace
}  // namespace pos::shell
