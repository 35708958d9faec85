// The charge listings 23 to 38 and the card tender summary 20 on a site whose ORDER.QUE and
// Charge.Que hold tender lines written by byte position from their layouts.
#include <gtest/gtest.h>

#include <map>

#include "fileserver/business/reports/tests/report_site.h"
#include "platform/testsupport/fault_fs.h"

namespace pos::biz::testing {

namespace {

using queues::testing::Rec;

// A tender line of ORDER.QUE: record link n, lane, server and cashier, card number, tip text,
// amount text, group character; its name record is record 2.
Rec tender(long n, const std::string& server, const std::string& amount8, const std::string& tip8 = "    0.00",
           char group = '6') {
    Rec r;
    char link[8];
    std::snprintf(link, sizeof link, "%05ld", n);
    r.at(0, std::string(link + 1, 4)).set(15, link[0]).at(4, "1200").set(8, '1').at(9, "031424").at(16, "04");
    r.at(20, "001042").at(45, "4111111111111234").at(61, tip8).at(69, amount8).set(79, group);
    r.at(82, "AUTH01").at(90, server).at(94, "0101").at(116, "00002");
    return r;
}

class ChargeListingTest : public ::testing::Test {
protected:
    void SetUp() override {
        site.create_db();
        site.start_up();
        // Record 2: the order header that names the server.
        Rec header;
        header.at(0, "0002").set(15, '0').set(8, '0').at(29, "SMITH JOHN");
        put(2, header);
    }
    void put(long n, Rec r) { ASSERT_EQ(site.ctx->queue.write_order_que(n, r.b.data()), 1); }
    // The report's lines after its heading frame (title, blank, column titles).
    std::vector<std::string> listing(int number, int server) {
        site.request(5, number, server);
        std::vector<std::string> lines = site.lines();
        EXPECT_GE(lines.size(), 3u);
        return std::vector<std::string>(lines.begin() + 3, lines.end());
    }
    static std::string rule() { return " " + std::string(39, '-'); }
    ReportSite site;
};

// A server's tenders match whether their number is written "0012" or "  12"; a void is never
// listed; a tip of "2.5" counts 2.50; one group gives no grand total; the card number shows its
// last four digits only.
TEST_F(ChargeListingTest, ServerListingWithTipsInCentsAndMaskedCards) {
    put(3, tender(3, "0012", "   10.00", "    2.5 "));
    put(4, tender(4, "  12", "    5.00"));
    put(5, tender(5, "0012", "   99.00").set(29, 'V'));
    put(6, tender(6, "0013", "   77.00"));
    const std::vector<std::string> expected = {
        " 0012 0101SMITH  ************1234 AUTH01",
        " 0003" "0 001042 1200 031424    2.5   10.00",
        "   12 0101SMITH  ************1234 AUTH01",
        " 00040 001042 1200 031424           5.00",
        rule(),
        "6-CRCARD TOTALS   00002    15.00    2.50",
        blanks(40),
        blanks(40),  // the unused slots of the last two frames
        blanks(40),
        blanks(40),
        blanks(40),
        blanks(40),
    };
    EXPECT_EQ(listing(25, 12), expected);
}

// The lane listings: 33 leaves out offline tenders unless set apart ('8' at byte 44), 35 lists
// only online tenders not set apart, 37 leaves out online tenders set apart; another lane is never
// listed, nor a '6' line without its point at byte 66.
TEST_F(ChargeListingTest, LaneListingsChooseByOfflineAndSetApart) {
    put(3, tender(3, "0012", "    1.00"));
    put(4, tender(4, "0012", "    2.00").set(88, 'O'));
    put(5, tender(5, "0012", "    3.00").set(44, '8'));
    put(6, tender(6, "0012", "    4.00").set(88, 'O').set(44, '8'));
    put(7, tender(7, "0012", "    5.00").at(16, "05"));
    put(8, tender(8, "0012", "    6.00", "    300 "));
    struct Case {
        int report;
        std::vector<std::string> amounts;
    };
    const Case cases[] = {
        {33, {"1.00", "3.00", "4.00"}},
        {35, {"1.00"}},
        {37, {"1.00", "2.00", "4.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        std::vector<std::string> amounts;
        for (const std::string& l : listing(c.report, 4))
            if (l.rfind(" 000", 0) == 0) amounts.push_back(l.substr(36));
        EXPECT_EQ(amounts, c.amounts);
    }
    // Report 23 lists every lane, still without the '6' line that has no point.
    std::vector<std::string> all = listing(23, 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), "6-CRCARD TOTALS   00005    15.00        "), 1);
}

// A check keyed at the terminal keeps NUL bytes where a card's expiry would stand (102-105); a
// line may as well hold NUL in a field the listing does not show (its index value, 98-101). Each
// is listed and counted whole, beside a card tender of the same server.
TEST_F(ChargeListingTest, LinesWithNulBytesInAFieldAreListedWhole) {
    auto check = [](long n, const std::string& amount8, std::size_t nul_at) {
        Rec r = tender(n, "0012", amount8);
        r.at(45, "9876            ").set(44, 'C').at(82, "123456");
        for (std::size_t k = 0; k < 4; ++k) r.set(nul_at + k, '\0');
        return r;
    };
    put(3, check(3, "   19.97", 102));
    put(4, check(4, "    1.00", 98));
    put(5, tender(5, "0012", "    5.00"));
    const std::vector<std::string> l = listing(25, 12);
    ASSERT_GE(l.size(), 8u);
    EXPECT_EQ(l[0], " 0012 0101SMITH  9876             123456");
    EXPECT_EQ(l[1], " 00030 001042 1200 031424          19.97");
    EXPECT_EQ(l[2], " 0012 0101SMITH  9876             123456");
    EXPECT_EQ(l[3], " 00040 001042 1200 031424           1.00");
    EXPECT_EQ(l[4], " 0012 0101SMITH  ************1234 AUTH01");
    EXPECT_EQ(l[5], " 00050 001042 1200 031424           5.00");
    EXPECT_EQ(l[6], rule());
    // 19.97 + 1.00 + 5.00 = 25.97 in three tenders.
    EXPECT_EQ(l[7], "6-CRCARD TOTALS   00003    25.97        ");
}

TEST_F(ChargeListingTest, TwoGroupsGetTheirTotalsAndAGrandTotal) {
    put(3, tender(3, "0012", "   10.00", "    1.00"));
    put(4, tender(4, "0012", "   20.00", "        ", '5'));
    std::vector<std::string> l = listing(23, 0);
    ASSERT_GE(l.size(), 15u);
    // Group 5 (F DESK) comes before group 6.
    EXPECT_EQ(l[2], rule());
    EXPECT_EQ(l[3], "5-F DESK TOTALS   00001    20.00        ");
    EXPECT_EQ(l[4], blanks(40));
    EXPECT_EQ(l[8], "6-CRCARD TOTALS   00001    10.00    1.00");
    EXPECT_EQ(l[10], rule());
    EXPECT_EQ(l[11], "GRAND TOTALS      00002    30.00    1.00");
}

// Report 24 writes the listing of 23 to RP23MMDD: 42-byte lines in 128-byte records, the last
// filled with 0x1A, the card number masked; the terminal gets only the last frame.
TEST_F(ChargeListingTest, ReportTwentyFourWritesTheFileOfTwentyThree) {
    put(3, tender(3, "0012", "   10.00"));
    site.request(5, 24, 0);
    auto frames = site.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][0], 3);
    const std::string file = site.file("RP230314");
    ASSERT_EQ(file.size() % 128, 0u);
    const std::string text = "6-CRCARD TOTALS   00001    10.00        \r\n" + blanks(40) + "\r\n" + blanks(40) + "\r\n";
    const std::size_t end = file.find(text);
    ASSERT_NE(end, std::string::npos) << file;
    EXPECT_EQ(file.substr(end + text.size()), std::string(file.size() - end - text.size(), '\x1a'));
    EXPECT_NE(file.find(" 0012 0101SMITH  ************1234 AUTH01\r\n"), std::string::npos);
    EXPECT_EQ(file.find("4111"), std::string::npos);
}

// ---- report 20 ----

// A Charge.Que record: lane, card letter, amount text, answer byte.
Rec charge(const std::string& lane, char card, const std::string& amount8, char answer, char type = '6') {
    Rec r;
    r.set(8, '1').at(16, lane).set(63, card).at(69, amount8).set(79, type).set(88, answer);
    return r;
}

std::vector<DbRecord> lane_records(const std::map<int, std::uint8_t>& lanes) {
    std::vector<DbRecord> records = queues::testing::fixture_records();  // holds "17004" and "17007"
    for (auto [lane, on] : lanes) {
        char key[32];
        std::snprintf(key, sizeof key, "001602        %02d", lane);
        DbRecord r(key);
        r.b[186] = on;
        records.push_back(r);
        std::snprintf(key, sizeof key, "17%03d", lane);
        if (lane != 4 && lane != 7) records.push_back(DbRecord(key));
    }
    return records;
}

class EftTest : public ::testing::Test {
protected:
    explicit EftTest(platform::FileSystem& fs = platform::default_fs()) : site(fs) {}
    void SetUp() override { site.create_db(lane_records({{3, 1}, {4, 1}, {7, 0}})); }
    void charge_que(const std::vector<Rec>& records) {
        std::string bytes = Rec().at(0, "0001").str();
        for (const Rec& r : records) bytes += r.str();
        bytes += queues::testing::empty_record();
        bytes += charge("03", 'V', "  100.00", 'A').str();  // after the end: not read
        site.root.write("C/Pos/Charge.Que", bytes);
    }
    ReportSite site;
};

TEST_F(EftTest, TheSummaryTotalsLanesByKindInCents) {
    charge_que({
        charge("03", 'V', "   12.50", 'A'),
        charge("03", 'C', "   12.50", 'O'),  // an offline card C: not counted
        charge("03", 'M', "   -5.00", 'A'),
        charge("03", 'X', "    7.77", 'O'),  // offline: kind 4
        charge("03", 'D', "    1.00", 'A', '5'),  // not a tender line
        charge("07", 'V', "    9.00", 'A'),  // lane 7's switch is 0
        charge("05", 'V', "    9.00", 'A'),  // lane 5 has no lane record
        charge(" 3", 'A', "     2.5", 'A'),
    });
    site.request(5, 20, 0);
    EXPECT_EQ(site.file("Eft.Que"),
              "ED:00000500-:00001250 :00000000 :00000250 :00000003 :00000777 :03/14/24:10:30\n"
              "ED:00000000 :00000000 :00000000 :00000000 :00000004 :00000000 :03/14/24:10:30\n");
    EXPECT_EQ(site.lines(), (std::vector<std::string>{"    EFT Summary Report Generated        ", blanks(40),
                                                      blanks(40), blanks(40), blanks(40), blanks(40)}));
}

TEST_F(EftTest, WithoutChargeQueTheAnswerIsTheErrorLine) {
    site.request(5, 20, 0);
    EXPECT_EQ(site.status.count(queues::kErrorText, "Cannot open: charge.que"), 1);
    EXPECT_EQ(site.lines().at(0), "  Error Generating FET Summary Reoprt   ");
    EXPECT_FALSE(std::filesystem::exists(site.pos("Eft.Que")));
}

// A listing shows each line of Eft.Que as two report lines and a blank one; without the file,
// the three-line box.
TEST_F(EftTest, TheListingFollowsTheLinesOfTheFile) {
    site.request(5, 20, 5);
    // The box's lines of 41 characters keep their first 40.
    EXPECT_EQ(site.lines(), (std::vector<std::string>{std::string(40, '*'), "*        NO EFT.QUE FILE FOUND!         ",
                                                      std::string(40, '*'), blanks(40), blanks(40), blanks(40)}));
    charge_que({charge("03", 'V', "   12.50", 'A')});
    site.request(5, 20, 0);
    site.lines();
    site.request(5, 20, 5);
    const std::string line3 = "ED:00000000 :00001250 :00000000 :00000000 :00000003 :00000000 :03/14/24:10:30";
    const std::string line4 = "ED:00000000 :00000000 :00000000 :00000000 :00000004 :00000000 :03/14/24:10:30";
    EXPECT_EQ(site.lines(), (std::vector<std::string>{line3.substr(0, 40), line3.substr(40) + blanks(3), blanks(40),
                                                      line4.substr(0, 40), line4.substr(40) + blanks(3), blanks(40),
                                                      blanks(40), blanks(40), blanks(40)}));
}

// A failure to write the new Eft.Que keeps the previous one whole and answers the error line.
class EftFailureTest : public ::testing::Test {};

TEST_F(EftFailureTest, AFailedWriteKeepsThePreviousFile) {
    struct Case {
        const char* name;
        void (*inject)(testsupport::FaultFileSystem&);
        const char* shown;
    };
    const Case cases[] = {
        {"write", [](testsupport::FaultFileSystem& f) { f.fail_after_writes(0); }, "Cannot write: Eft.Que"},
        {"sync", [](testsupport::FaultFileSystem& f) { f.fail_sync(true); }, "Cannot write: Eft.Que"},
        {"rename", [](testsupport::FaultFileSystem& f) { f.fail_rename(true); }, "Cannot write: Eft.Que"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FaultFileSystem faults;
        ReportSite site(faults);
        site.create_db(lane_records({{3, 1}}));
        site.root.write("C/Pos/Charge.Que", Rec().at(0, "0001").str() + charge("03", 'V', "   12.50", 'A').str());
        site.root.write("C/Pos/Eft.Que", "PREVIOUS\n");
        c.inject(faults);
        site.request(5, 20, 0);
        faults.heal();
        EXPECT_EQ(site.file("Eft.Que"), "PREVIOUS\n");
        EXPECT_EQ(site.status.count(queues::kErrorText, c.shown), 1);
        EXPECT_EQ(site.lines().at(0), "  Error Generating FET Summary Reoprt   ");
        EXPECT_FALSE(std::filesystem::exists(site.pos("Eft.Que.tmp")));
    }
}

}  // namespace

}  // namespace pos::biz::testing
