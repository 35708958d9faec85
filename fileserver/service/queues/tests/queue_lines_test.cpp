// sndtrm: an order's lines sent back newest first, or written to C:\TDRIVE\ORD<tt>.DAT.
#include <gtest/gtest.h>

#include "fileserver/service/queues/order_lines.h"
#include "fileserver/service/queues/tests/queue_test_support.h"

namespace pos::queues {

namespace {

using testing::item_line;
using testing::order_header;
using testing::QueueSite;
using testing::Rec;

// Checks how sndtrm walks an order's chain backwards from the last line named in the loaded header
// and passes each line on, as messages to a terminal or into a file. SetUp builds one small queue
// by hand, so the record numbers in the chain are known, and leaves its header in the context,
// where sndtrm takes the order from. The tests then damage the chain, the counts, the day or the
// transport and read the result from the return value and the messages: the number of lines sent,
// or -1 with a closing message of flag 4.
class SendLinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(site.ctx->queue.create_order_file(site.pos("ORDER.QUE"), 60), 1);
        ASSERT_EQ(site.ctx->queue.open_order_que(site.pos("ORDER.QUE")), 1);
        // Order 001234, header 10, lines 20, 35 and 41, with a control record at 36 in the chain.
        put(10, order_header("001234", 3).at(102, "001").at(105, "002").at(111, "00020").at(116, "00041"));
        // Bytes 111 to 115 name the previous record of the chain, so the walk goes 41, 36, 35, 20
        // and ends at 00000. The control record at 36 is not sent, but its link has to be followed
        // to reach 35.
        put(20, line("00000", "12345"));
        put(35, line("00020", "120  "));
        Rec control;
        control.set(8, '3').at(111, "00035");
        put(36, control);
        put(41, line("00036", "1    ").set(79, 'F'));
        load_header(10);
    }
    Rec line(const char* previous, const char* item) {
        Rec r = item_line("001234", item);
        return r.at(111, previous).at(116, "00010");
    }
    void put(long n, Rec r) {
        // Fills in the record's link field from n, so callers need not set it.
        order_link_field(1, n, r.b.data());
        ASSERT_EQ(site.ctx->queue.write_order_que(n, r.b.data()), 1);
    }
    void load_header(long n) { ASSERT_EQ(site.ctx->queue.read_order_que(n, site.ctx->order.header), 1); }
    // (flag, counter, record number of the line or 0 for the closing message)
    std::vector<std::tuple<int, int, std::string>> messages() const {
        std::vector<std::tuple<int, int, std::string>> out;
        for (auto& [address, m] : site.transport.sent) {
            EXPECT_EQ(address, 4);
            EXPECT_EQ(m.size(), 134u);
            EXPECT_EQ(static_cast<unsigned char>(m[3]) | (static_cast<unsigned char>(m[4]) << 8), 134);
            // Counter and length are two bytes each, low byte first. The record takes bytes 5 to
            // 132, and one more byte makes up the 134.
            out.emplace_back(m[0], static_cast<unsigned char>(m[1]) | (static_cast<unsigned char>(m[2]) << 8),
                             m.substr(5, 128));
        }
        return out;
    }
    QueueSite site;
};

// The counter runs down from 3, the sum of the header's counts 001 and 002, to 1 at the oldest
// line. The closing message has flag 3 and 128 bytes of 0x1A.
TEST_F(SendLinesTest, SendsTheChainNewestFirstThenTheClosingMessage) {
    EXPECT_EQ(sndtrm(*site.ctx, 0, 0), 3);
    auto m = messages();
    ASSERT_EQ(m.size(), 4u);
    std::string r41 = site.record("ORDER.QUE", 41);
    r41[81] = '1';  // a fuel line goes out marked to be sent
    EXPECT_EQ(m[0], std::make_tuple(2, 3, r41));
    EXPECT_EQ(m[1], std::make_tuple(0, 2, site.record("ORDER.QUE", 35)));
    EXPECT_EQ(m[2], std::make_tuple(0, 1, site.record("ORDER.QUE", 20)));
    EXPECT_EQ(std::get<0>(m[3]), 3);
    EXPECT_EQ(std::get<2>(m[3]), std::string(128, '\x1a'));
    EXPECT_EQ(site.log.at(0),
              "[sndtrm] WriteFile: FALSE num_ctrn: 001, num_atrn: 002, pt_first: 00020, pt_last: 00041");
}

// The file holds just the three records, 384 bytes, with no closing record.
TEST_F(SendLinesTest, FileModeWritesTheLinesNewestFirst) {
    EXPECT_EQ(sndtrm(*site.ctx, 1, 0), 3);
    std::string file = testsupport::read_file(site.root.path() / "C/TDRIVE/ORD04.DAT");
    std::string r41 = site.record("ORDER.QUE", 41);
    r41[81] = '1';
    EXPECT_EQ(file, r41 + site.record("ORDER.QUE", 35) + site.record("ORDER.QUE", 20));
    EXPECT_TRUE(site.transport.sent.empty());
}

TEST_F(SendLinesTest, ArchiveOfAnEarlierDayIsRead) {
    std::filesystem::copy_file(site.pos("ORDER.QUE"), site.root.path() / "C/Pos/ORDER3.QUE");
    put(20, line("00000", "99999").at(20, "009999"));  // today's file no longer holds the chain
    EXPECT_EQ(sndtrm(*site.ctx, 0, 3), 3);
    site.transport.sent.clear();
    EXPECT_EQ(sndtrm(*site.ctx, 0, 4), -1) << "no such archive";
    // The day that is not kept is answered as an order without lines: the closing message alone.
    const auto m = messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(std::get<0>(m[0]), 4);
}

TEST_F(SendLinesTest, BrokenChainOrNoLinesEndsWithFlag4) {
    put(35, line("00020", "120  ").at(20, "009999"));
    EXPECT_EQ(sndtrm(*site.ctx, 0, 0), -1);
    auto m = messages();
    ASSERT_EQ(m.size(), 2u) << "line 41, then the walk stops at a line of another order";
    EXPECT_EQ(std::get<0>(m[1]), 4);

    site.transport.sent.clear();
    std::memcpy(site.ctx->order.header + 102, "000000", 6);
    EXPECT_EQ(sndtrm(*site.ctx, 0, 0), -1);
    m = messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(std::get<0>(m[0]), 4);
}

TEST_F(SendLinesTest, EachSendIsTriedFiftyTimes) {
    // 49 failures leave the fiftieth try to succeed, so no line is lost.
    site.transport.failing_sends = 49;
    EXPECT_EQ(sndtrm(*site.ctx, 0, 0), 3);
    site.transport.sent.clear();
    // One failure more uses up every try of the first line and ends the walk. The closing message
    // then gets through, as no failures are left.
    site.transport.failing_sends = 50;
    EXPECT_EQ(sndtrm(*site.ctx, 0, 0), -1);
    auto m = messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(std::get<0>(m[0]), 4);
}

}  // namespace
}  // namespace pos::queues
