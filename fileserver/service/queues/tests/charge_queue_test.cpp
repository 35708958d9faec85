// CHARGE.QUE: which lines it collects, its counter and its limit.
#include <gtest/gtest.h>

#include "fileserver/service/queues/charge_queue.h"
#include "fileserver/service/queues/tests/queue_test_support.h"
#include "platform/testsupport/fault_fs.h"

namespace pos::queues {

namespace {

using testing::card_line;
using testing::empty_record;
using testing::QueueSite;
using testing::Rec;

// One row of the table below: a line, and whether CHARGE.QUE should collect it. The name ends up
// in the test's own name through the lambda at the instantiation, so it must be unique and made of
// letters and digits.
struct LineCase {
    const char* name;
    Rec line;
    bool qualifies;
};

// The rows share one card line and differ in the type at byte 79 and the few bytes a row
// overwrites, so a wrong result points straight at those bytes.
Rec card(char type) { return card_line("000015").set(79, type); }

// The refused rows are near copies of accepted ones. Type 6 with "     300" at byte 61 has neither
// the point nor the 'r' and is refused, while blanks there with 'r' at byte 27 pass. Type 8 passes
// with byte 61 blank, but not once the amount at byte 69 is blank too.
std::vector<LineCase> line_cases() {
    return {
        {"Type6WithTip", card('6'), true},
        {"Type6Recharge", card('6').at(61, "        ").set(27, 'r'), true},
        {"Type6NeitherPointNorR", card('6').at(61, "     300"), false},
        {"Type8", card('8').at(61, "        "), true},
        {"Type4WithPoint", card('4'), true},
        {"Type4WithoutPoint", card('4').at(61, "     300"), false},
        {"Type5WithCard", card('5'), true},
        {"Type5WithoutCard", card('5').set(45, ' '), false},
        {"Void", card('6').set(29, 'V'), false},
        {"NotSpecial", card('6').set(30, '1'), false},
        {"NoAmounts", card('8').at(61, "        ").at(69, "        "), false},
        {"OtherType", card('S'), false},
        {"CarriedIntoTheNextDay", card('6').set(121, 'f'), false},
    };
}

class ChargeLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ChargeLineTest, Qualifies) { EXPECT_EQ(charge_line_qualifies(GetParam().line.b.data()), GetParam().qualifies); }

INSTANTIATE_TEST_SUITE_P(Lines, ChargeLineTest, ::testing::ValuesIn(line_cases()),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

class ChargeQueueTest : public ::testing::Test {
protected:
    // The queue must exist before a record is posted, since posting reports a missing file and
    // does not create it.
    void SetUp() override { ASSERT_EQ(create_charge_que(*site.ctx), 1); }
    QueueSite site;
};

TEST_F(ChargeQueueTest, AppendsAfterTheCounterAndAdvancesIt) {
    // The six bytes at 29 of the current order's header are what the copy carries at bytes
    // 111-116, so they are set before the first post.
    std::memcpy(site.ctx->order.header + 29, "TBL042", 6);
    post_charge_record(*site.ctx, card_line("000015").b.data());
    // The void between the two good lines must use up no record: two copies fill records 1 and 2,
    // and the counter in record 0 names 3 as the next one.
    post_charge_record(*site.ctx, card_line("000015").set(29, 'V').b.data());
    post_charge_record(*site.ctx, card_line("000016").b.data());
    std::string q = site.file("Charge.Que");
    EXPECT_EQ(q.substr(5, 5), "00003");
    EXPECT_EQ(q.substr(128 + 20, 6), "000015");
    EXPECT_EQ(q.substr(128 + 111, 6), "TBL042");
    EXPECT_EQ(q.substr(2 * 128 + 20, 6), "000016");
    EXPECT_EQ(q.substr(3 * 128, 128), empty_record());
}

TEST_F(ChargeQueueTest, FullQueueStopsAtItsLimitInsteadOfWrapping) {
    std::string q = site.file("Charge.Que");
    q.replace(5, 5, "09998");
    site.root.write("C/Pos/Charge.Que", q);
    post_charge_record(*site.ctx, card_line("000015").b.data());
    post_charge_record(*site.ctx, card_line("000016").b.data());
    // Both posts are refused and each one reports it.
    EXPECT_EQ(site.status.count(kErrorText, "Charge trans limit exceeded:     9999"), 2);
    std::string after = site.file("Charge.Que");
    EXPECT_EQ(after.substr(5, 5), "09998") << "the counter stays at the limit";
    EXPECT_EQ(after.substr(128, 128), empty_record()) << "record 2 is not written over";
    EXPECT_EQ(after.size(), q.size());
}

TEST_F(ChargeQueueTest, MissingFileIsNamedInTheText) {
    std::filesystem::remove(site.pos("Charge.Que"));
    post_charge_record(*site.ctx, card_line("000015").b.data());
    EXPECT_EQ(site.status.count(kErrorText, "Cannot open CHARGE.QUE : Not found"), 1);
}

}  // namespace
}  // namespace pos::queues

namespace pos::queues {
namespace {

// A journal record reaches CHARGE.QUE only through the append, so the append itself must reach
// the disk: nothing rebuilds it after a crash.
TEST(ChargeQueueDurability, EachAppendedRecordIsSynced) {
    testsupport::FaultFileSystem fs;
    testing::QueueSite site(fs);
    ASSERT_EQ(create_charge_que(*site.ctx), 1);
    // Taken after the queue is created, so that syncs made by creating it do not count for the
    // append.
    long before = fs.syncs();
    ASSERT_EQ(append_charge_record(*site.ctx, testing::card_line("000015").b.data()), 2);
    EXPECT_GT(fs.syncs(), before);
}

}  // namespace
}  // namespace pos::queues
