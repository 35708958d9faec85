// flcpy: the open orders carried into the next day's order file.
#include <gtest/gtest.h>

#include "fileserver/service/queues/open_order_cycle.h"
#include "fileserver/service/queues/order_queue_control.h"
#include "fileserver/service/queues/tests/queue_test_support.h"

namespace pos::queues {

namespace {

using testing::empty_record;
using testing::item_line;
using testing::link_of;
using testing::order_header;
using testing::QueueSite;
using testing::Rec;

TEST(OpenOrderCycle, CarriesOpenOrdersIntoConsecutiveRecords) {
    QueueSite site;
    site.create_db();
    site.start_up();
    // Order 15 open with three lines scattered over the file; order 16 closed; order 17 open
    // without lines; a kind '5' record.
    ASSERT_EQ(site.post_spool(4, order_header("000015", 1), {item_line("000015", "12345")}), 1);  // 2, 3
    Rec closed = order_header("000016", 1);
    // Byte 39 set to '1' is what makes order 16 a closed one; its header is otherwise built like
    // that of order 15.
    closed.set(39, '1');
    ASSERT_EQ(site.post_spool(5, closed, {item_line("000016", "120  ")}), 1);  // 4, 5
    Rec journal_record;
    journal_record.set(8, '5').at(20, "1XCHG ");
    ASSERT_EQ(append_order_record(*site.ctx, journal_record.b.data()), 6);
    Rec again = order_header("000015", 2);
    // The link field names record 2, where the first send put the header: "0002" in bytes 0 to 3
    // and the leading digit in byte 15. The second send therefore adds its two lines as records 7
    // and 8 without a header of its own, and order 17 lands on record 9.
    again.at(0, "0002").set(15, '0');
    ASSERT_EQ(site.post_spool(4, again, {item_line("000015", "120  "), item_line("000015", "1    ")}), 2);  // 7, 8
    ASSERT_EQ(site.post_spool(6, order_header("000017", 0), {}), 0);  // 9
    // Order 15's header says 0 posted, 3 new: the header counts as the terminal left them.
    std::string stored = site.record("ORDER.QUE", 2);
    // Only the six count bytes change, so the chain fields from byte 111 on still lead to the
    // order's lines when the record is put back.
    stored.replace(102, 6, "000003");
    site.ctx->queue.write_order_que(2, reinterpret_cast<std::uint8_t*>(stored.data()));
    site.ctx->queue.close_order_que();
    std::filesystem::copy_file(site.pos("ORDER.QUE"), site.root.path() / "C/Pos/Order10.que");

    flcpy(*site.ctx, "Order10.que", "Order00.Que");

    std::string out = site.file("Order00.Que");
    ASSERT_EQ(out.size(), 10000u * 128);
    std::string r1 = "0001 CLOSE" "ORDER   QUE" + std::string(9, ' ') + "103015" + std::string(4, ' ') + "031424" +
                     std::string(80, ' ') + "\r\n";
    EXPECT_EQ(out.substr(0, 128), r1);
    // The kind '5' record moves from record 6 to record 2, with its link renumbered to match, and
    // the '1' it had in byte 20 has become '0'.
    std::string carried = out.substr(128, 128);
    EXPECT_EQ(link_of(carried), 2);
    EXPECT_EQ(carried.substr(20, 6), "0XCHG ");

    std::string header = out.substr(2 * 128, 128);
    EXPECT_EQ(link_of(header), 3);
    // The header is now record 3. Bytes 111 to 115 name its oldest line, record 4, and bytes 116
    // to 120 its newest, record 6.
    EXPECT_EQ(header.substr(111, 10), "0000400006");
    const char* items[] = {"12345", "120  ", "1    "};
    // Each line points back to the one before it, and 00000 ends the chain: from the header a
    // reader goes 6, 5, 4 and stops. Bytes 116 to 120 of every line lead back to the header, so a
    // carried order needs all these numbers rewritten together.
    const char* previous[] = {"00000", "00004", "00005"};
    for (int i = 0; i < 3; ++i) {
        std::string line = out.substr((3 + i) * 128, 128);
        EXPECT_EQ(link_of(line), 4 + i);
        EXPECT_EQ(line.substr(30, 5), items[i]) << "in their former order";
        EXPECT_EQ(line.substr(111, 5), previous[i]);
        EXPECT_EQ(line.substr(116, 5), "00003");
        EXPECT_EQ(line[121], 'f');
    }
    EXPECT_EQ(out.substr(6 * 128, 128), empty_record()) << "the closed order and the one without lines stay behind";
    // The journal has the records as they were written: the lines from the newest down.
    EXPECT_EQ(site.file("OrderQ.Seq"), out.substr(0, 3 * 128) + out.substr(5 * 128, 128) + out.substr(4 * 128, 128) +
                                           out.substr(3 * 128, 128));

    std::string input = site.file("Order10.que");
    EXPECT_EQ(input.substr(114, 12), "031424103015");
    EXPECT_NE(std::find(site.log.begin(), site.log.end(), "[flcpy] Cycling Open Orders"), site.log.end());
    EXPECT_EQ(site.log.back(), "[flcpy] Cycle Open Orders Complete");
}

TEST(OpenOrderCycle, WithoutOpenOrdersTheNewFileIsItsHeaderAndEmptyRecords) {
    QueueSite site;
    site.create_db();
    site.start_up();
    site.ctx->queue.close_order_que();
    std::filesystem::copy_file(site.pos("ORDER.QUE"), site.root.path() / "C/Pos/Order10.que");
    // A larger leftover output is removed first.
    site.root.write("C/Pos/Order00.Que", std::string(10001 * 128, 'x'));
    flcpy(*site.ctx, "Order10.que", "Order00.Que");
    std::string out = site.file("Order00.Que");
    // The leftover was 10001 records long, one more than a new file. Had it been overwritten in
    // place, its last record would still be there and this size would be wrong.
    ASSERT_EQ(out.size(), 10000u * 128);
    EXPECT_EQ(out.substr(5, 5), "CLOSE");
    for (long n : {2L, 500L, 10000L}) EXPECT_EQ(out.substr((n - 1) * 128, 128), empty_record()) << n;
    EXPECT_NE(std::find(site.log.begin(), site.log.end(), "[flcpy] Removing Output File: Order00.Que"), site.log.end());
}

TEST(OpenOrderCycle, FileNames) {
    // A number other than 0 goes between the name and the extension without padding; 0 is left out
    // altogether.
    EXPECT_EQ(order_file_name("Order", 3), "Order3.que");
    EXPECT_EQ(order_file_name("Order", 0), "Order.que");
    EXPECT_EQ(order_file_name("CHARGE", 12), "CHARGE12.que");
}

}  // namespace
}  // namespace pos::queues
