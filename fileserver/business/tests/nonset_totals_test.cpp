// NONSET.tkv: the fresh file, the transaction numbers, the posting of closed orders, the older
// format and report 08.
#include <gtest/gtest.h>

#include "fileserver/business/base40.h"
#include "fileserver/business/nonset_totals.h"
#include "fileserver/service/queues/business_hooks_recorder.h"
#include "fileserver/service/queues/tests/queue_test_support.h"

namespace pos::biz {

namespace {

using queues::testing::order_header;
using queues::testing::QueueSite;
using queues::testing::Rec;

// Takes ints so that values such as 0x99 can stand in a braced list; each is cast down to one byte
// of the string.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

// A record of a new file on 14 March 2024 at 10:30:15, by the layout table.
std::string new_record() {
    // Built with an explicit length because a plain literal would end at its first zero byte.
    std::string zeros(7, '\0');
    // Adding up the lengths puts the packed totals at 0 and 10, the transaction number at 20 (low
    // byte first, starting at 1), the time at 30, the date at 40, seven more zero bytes at 61 and
    // the Z at 125, 128 bytes in all.
    return zeros + "   " + zeros + "   " + bytes({1, 0, 0, 0}) + std::string(6, ' ') + "103015" +
           std::string(4, ' ') + "031424" + std::string(15, ' ') + zeros + std::string(57, ' ') + "Z\r\n";
}

class NonsetTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(nonset.update_nonset_totals(0, nullptr), 0); }
    std::string file() const { return site.file("NONSET.tkv"); }
    // Makes n the next number to be handed out. Byte order is low byte first, so 999999 (0xF423F)
    // is stored as 3F 42 0F 00.
    void set_number(std::uint32_t n) {
        std::string f = file();
        for (int i = 0; i < 4; ++i) f[20 + i] = static_cast<char>(n >> (8 * i));
        // Mode 2 ends the use of the file before its bytes are replaced, and mode 0 then reads the
        // new number in.
        nonset.update_nonset_totals(2, nullptr);
        site.root.write("C/Pos/NONSET.tkv", f);
        ASSERT_EQ(nonset.update_nonset_totals(0, nullptr), 0);
    }
    // Declared before nonset, whose initializer uses site.ctx; members are built in the order of
    // declaration.
    QueueSite site;
    NonsetTotals nonset{*site.ctx};
};

TEST_F(NonsetTest, FreshFileHas71IdenticalRecords) {
    std::string f = file();
    ASSERT_EQ(new_record().size(), 128u);
    ASSERT_EQ(f.size(), 71u * 128);
    for (int n = 0; n < 71; ++n) EXPECT_EQ(f.substr(n * 128, 128), new_record()) << n;
}

TEST(Base40, WritesTheNumbersAsThePartsExamplesSay) {
    struct Case {
        std::int32_t n;
        const char* text;
    };
    // Each character here is '0' plus a base 40 digit. 999999 is 15 x 64000 + 24 x 1600 + 39 x 40
    // + 39, which gives '?', 'H', 'W', 'W'.
    for (const Case& c : {Case{64000, "1000"}, Case{39, "000W"}, Case{1, "0001"}, Case{40, "0010"},
                          Case{999999, "?HWW"}}) {
        // Four characters without a terminating zero, so the string below is built with its
        // length.
        char t[4];
        number_to_base40_text(c.n, t);
        EXPECT_EQ(std::string(t, 4), c.text) << c.n;
        EXPECT_EQ(base40_text_to_number(t), c.n);
    }
    char d[6];
    number_to_decimal6_text(4711, d);
    EXPECT_EQ(std::string(d, 6), "004711");
    EXPECT_EQ(decimal6_text_to_number(d), 4711);
}

TEST_F(NonsetTest, TransactionNumbersCountUpAndWrapAfter999999) {
    char t[4];
    ASSERT_EQ(nonset.assign_nonset_number(t), 0);
    EXPECT_EQ(std::string(t, 4), "0001");
    ASSERT_EQ(nonset.assign_nonset_number(t), 0);
    EXPECT_EQ(std::string(t, 4), "0002");
    set_number(999999);
    ASSERT_EQ(nonset.assign_nonset_number(t), 0);
    EXPECT_EQ(base40_text_to_number(t), 999999);
    ASSERT_EQ(nonset.assign_nonset_number(t), 0);
    EXPECT_EQ(std::string(t, 4), "0001");
    // The file holds the next number, not the last one given: after the wrap handed out 1, it
    // already says 2.
    EXPECT_EQ(file().substr(20, 4), bytes({2, 0, 0, 0}));

    nonset.update_nonset_totals(2, nullptr);
    // The dots show that a refused call leaves the caller's field as it was.
    std::memcpy(t, "....", 4);
    EXPECT_EQ(nonset.assign_nonset_number(t), -1);
    EXPECT_EQ(std::string(t, 4), "....");
}

TEST_F(NonsetTest, ClosedOrderAddsSalesAndSubtractsANegativeTax) {
    Rec h = order_header("001234", 0);
    h.set(39, '1').at(45, "  123.45").at(53, "   -2.50");
    std::memcpy(site.ctx->order.header, h.b.data(), 128);
    nonset.update_nonset_totals(1, h.b.data());
    std::string f = file();
    EXPECT_EQ(f.substr(0, 7), bytes({0, 0, 0, 0, 0x01, 0x23, 0x45}));
    // -2.50 is 250 in cents, kept as its ten's complement over 14 digits: 10^14 - 250 =
    // 99999999999750.
    EXPECT_EQ(f.substr(10, 7), bytes({0x99, 0x99, 0x99, 0x99, 0x99, 0x97, 0x50}));

    // Posting the same closed order again counts it again, 123.45 + 123.45 = 246.90.
    nonset.update_nonset_totals(1, h.b.data());
    EXPECT_EQ(file().substr(0, 7), bytes({0, 0, 0, 0, 0x02, 0x46, 0x90}));
    Rec open = h;
    open.set(39, '0');
    std::memcpy(site.ctx->order.header, open.b.data(), 128);
    nonset.update_nonset_totals(1, open.b.data());
    // The state changes after the open order was posted live, so each of the two reasons for
    // adding nothing is tested alone.
    site.ctx->posting_state = queues::kPostingReplay;
    std::memcpy(site.ctx->order.header, h.b.data(), 128);
    nonset.update_nonset_totals(1, h.b.data());
    EXPECT_EQ(file().substr(0, 7), bytes({0, 0, 0, 0, 0x02, 0x46, 0x90})) << "open orders and the replay add nothing";
}

TEST_F(NonsetTest, OlderFormatIsConvertedAtOpen) {
    nonset.update_nonset_totals(2, nullptr);
    std::string f = file();
    std::string old = f.substr(3 * 128, 128);
    // Five 16-bit groups, low byte first (0x0159 is 345): four of three digits, then two digits of
    // cents. They join to 000 000 012 345 67, packed as 00 00 00 01 23 45 67.
    std::string groups = bytes({0, 0, 0, 0, 12, 0, 0x59, 0x01, 67, 0});  // 0, 0, 12, 345, 67
    old.replace(0, 10, groups);
    old.replace(10, 10, bytes({0, 0, 0, 0, 0, 0, 1, 0, 5, 0}));  // 0, 0, 0, 1, 5
    // A blank in place of the Z marks this record as the older format; the other records keep
    // theirs.
    old[125] = ' ';
    f.replace(3 * 128, 128, old);
    site.root.write("C/Pos/NONSET.tkv", f);
    // Blanks and line ends both separate the numbers, and the blank before the 7 must not yield an
    // empty entry.
    site.root.write("C/Pos/xsale.tab", "1005 2003\n 7\r\n");
    ASSERT_EQ(nonset.update_nonset_totals(0, nullptr), 0);
    std::string r = file().substr(3 * 128, 128);
    EXPECT_EQ(r.substr(0, 10), bytes({0, 0, 0, 0x01, 0x23, 0x45, 0x67, 0, 0, 0}));
    EXPECT_EQ(r.substr(10, 10), bytes({0, 0, 0, 0, 0, 0x01, 0x05, 0, 0, 0}));
    EXPECT_EQ(r[125], 'Z');
    EXPECT_EQ(nonset.xsale_table(), (std::vector<std::int16_t>{1005, 2003, 7}));
}

TEST_F(NonsetTest, Report08ShowsTheGrandTotalsAndTheRequestersRecord) {
    queues::RecordingBusinessHooks hooks;
    site.ctx->business = &hooks;
    std::string f = file();
    f.replace(0, 7, bytes({0, 0, 0, 0, 0x01, 0x23, 0x45}));
    f.replace(10, 7, bytes({0x99, 0x99, 0x99, 0x99, 0x99, 0x97, 0x50}));
    // Address 5 reads record 4. Record 6 gets a different amount, so a wrong offset would show in
    // the TT lines.
    f.replace(4 * 128, 7, bytes({0, 0, 0, 0, 0, 0x10, 0x00}));
    f.replace(6 * 128, 7, bytes({0, 0, 0, 0, 0, 0x20, 0x00}));
    nonset.update_nonset_totals(2, nullptr);
    site.root.write("C/Pos/NONSET.tkv", f);
    ASSERT_EQ(nonset.update_nonset_totals(0, nullptr), 0);
    site.ctx->requesting_address = 5;
    nonset.nonset_report(1);
    std::vector<std::string> lines;
    auto calls = hooks.named("report_line_out");
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front().mode, 0);
    EXPECT_EQ(calls.back().mode, 2);
    // The first and last calls open and close the report (modes 0 and 2); the ones between carry
    // the text.
    for (std::size_t i = 1; i + 1 < calls.size(); ++i) {
        EXPECT_EQ(calls[i].number, 5);
        lines.push_back(calls[i].category);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         " 08  NON-Resettable TOTALS            ", std::string(38, ' '),
                         " GT Sales   000000000123.45 Gross       ", " GT X-Sales 000000000000.00 Gross       ",
                         " GT Tax    -000000000002.50 Collected   ", " ",
                         " TT Sales   000000000010.00 Gross     05", " TT X-Sales 000000000000.00 Gross     05",
                         " TT Tax     000000000000.00 Collected 05", " "}));
}

}  // namespace
}  // namespace pos::biz
