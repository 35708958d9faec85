// The check summary 29, the order search 50, the record copy 56, the report data files 60 and
// 61, the card digit mask the report lines and the journal share, and the dispatch of the numbers
// to these routines.
#include <gtest/gtest.h>

#include "fileserver/business/shared/card_digit_mask.h"
#include "fileserver/business/shared/report_cents.h"
#include "fileserver/business/reports/tests/report_site.h"

namespace pos::biz::testing {

namespace {

using queues::testing::Rec;

// Each test gets its own site, and requests go out as address 5. Expectations are on the frames
// the site's transport recorded, so a test has to drain frames it doesn't want counted in a later
// check.
class SmallReportsTest : public ::testing::Test {
protected:
    // Starts with the fixture records alone. A test that needs a record of its own in the data
    // base goes through start() with it instead, as OrderSearchTest does.
    void SetUp() override { start({}); }
    // The extra records are appended before create_db, because the data base is built from the
    // complete list and start_up runs on the finished one.
    void start(const std::vector<DbRecord>& extra) {
        auto records = queues::testing::fixture_records();
        records.insert(records.end(), extra.begin(), extra.end());
        site.create_db(records);
        site.start_up();
    }
    // ASSERT_EQ inside this helper ends the helper, not the calling test. After a failed write the
    // test goes on and may report further mismatches that follow from it.
    void put(long n, Rec r) { ASSERT_EQ(site.ctx->queue.write_order_que(n, r.b.data()), 1); }
    // The report's lines, without the blank slots of its last frames.
    std::vector<std::string> report(int number, int server = 0) {
        site.request(5, number, server);
        // Trims from the end only, so a blank line inside a report survives. Report 29 depends on
        // this: the blank line before its total is part of the expected text.
        std::vector<std::string> lines = site.lines();
        while (!lines.empty() && lines.back() == blanks(40)) lines.pop_back();
        return lines;
    }
    ReportSite site;
};

// ---- report 29 ----

Rec check_document(const std::string& amount8, const std::string& server, const std::string& account) {
    // The account fills bytes 28 to 33, the eight-character amount bytes 69 to 76 and the check
    // number starts at 77. Setting byte 29 afterwards therefore overwrites the account's second
    // character, which is how a test turns the document into one the summary skips.
    Rec r;
    r.set(8, '1').at(28, account).at(53, "  Doc # ").at(69, amount8).at(77, "CHK00017").at(98, server);
    return r;
}

TEST_F(SmallReportsTest, TheCheckSummaryAddsTheDocumentsInCents) {
    put(2, check_document("    1234", "0012", "001042"));
    put(3, check_document("     500", "0013", "001043"));
    // Records 4, 5 and 6 each differ from a counted document in one respect: 'V' in byte 29, no
    // "#" in the text at 53, or '0' in byte 8. Their amounts are large, so counting one by mistake
    // would change the total as well as the lines.
    put(4, check_document("    9999", "0012", "001044").set(29, 'V'));
    put(5, check_document("    7777", "0012", "001045").at(53, "  Doc   "));
    put(6, check_document("    3333", "0012", "001046").set(8, '0'));
    // The amounts are whole cents: 1234 + 500 = 1734, shown as 17.34, with 2 as the number of
    // checks counted.
    EXPECT_EQ(report(29), (std::vector<std::string>{
                              "  REPORT 29      CHECK SUMMARY          ",
                              "  Check #        $         Serv  Acct   ",
                              "  ===================================== ",
                              "      1234  CHK00017       0012  001042 ",
                              "       500  CHK00017       0013  001043 ",
                              blanks(40),
                              "  TOTAL $      17.34          2  Checks ",
                          }));
}

// ---- report 50 ----

// An order header of ORDER.QUE: date, time, account, server, bytes 84-87, lane.
Rec order_header(const std::string& date, const std::string& time, const std::string& account,
                 const std::string& second = "    ", const std::string& lane = "04") {
    // The defaults make a header that the search lists: '0' in byte 8, a time at 4 and a nonzero
    // number at 99. Tests spoil one of these to get a record that is left out.
    Rec r;
    r.at(4, time).set(8, '0').at(9, date).at(16, lane).at(20, account).at(84, second).at(90, "0012");
    r.at(99, "002000002");
    return r;
}

// The terminal's search record "21005" as the transaction review writes it: the templates that
// select everything, then the changes of a test.
DbRecord search_record(const std::vector<std::pair<std::size_t, std::string>>& changes = {}) {
    // The ranges are pairs of low and high values: dates at 26 and 32, times at 38 and 42, servers
    // at 58 and 62, bytes 84-87 at 66 and 70, lanes at 74 and 76, record numbers at 78 and 83.
    DbRecord r("21005");
    r.text(25, "2").text(26, "0000009999990000999900000099999900009999").text(66, "0000999900990000099999");
    // The changes go in last so that they overwrite the templates. The key lies at the start of
    // the record, so a change at byte 2 to "006" turns "21005" into "21006" and terminal 5 has no
    // search record.
    for (auto& [at, text] : changes) r.text(at, text);
    return r;
}

class OrderSearchTest : public SmallReportsTest {
protected:
    // Deliberately leaves the data base uncreated, since each test either calls start() with its
    // own search record, builds separate sites, or first checks the answer without a data base.
    void SetUp() override {}
    void fill_queue() {
        put(2, order_header("031424", "1015", "001042"));
        put(3, order_header("031424", "1030", "001043", "0007", "05"));
        put(4, Rec().set(8, '1').at(4, "1031").at(9, "031424"));             // an order line
        put(5, order_header("031424", "    ", "001044"));                    // no open time
        put(6, order_header("031424", "1045", "001045").at(99, "000000000"));  // nothing sent
    }
};

// Records 4, 5 and 6 are missing from the list although every range is wide open, so they are left
// out for what they are and not by a range. Record 2 has blanks in bytes 84-87 and still passes
// the range 0000 to 9999.
TEST_F(OrderSearchTest, TheReviewsTemplatesListEveryOrderHeader) {
    start({search_record()});
    fill_queue();
    EXPECT_EQ(report(50), (std::vector<std::string>{
                              "03-14-24 10:15 001042 0012      04 00002",
                              "03-14-24 10:30 001043 0012 0007 05 00003",
                          }));
}

TEST_F(OrderSearchTest, RangesOfTheSearchRecord) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::size_t, std::string>> changes;
        std::vector<std::string> records;  // the record numbers listed
    };
    // Records 2, 3 and 11 are the headers searched. For example, times 1020 to 1040 take in 10:30
    // but neither 10:15 nor 09:30, which leaves record 3. A range whose low end exceeds its high
    // end lists nothing.
    const Case cases[] = {
        {"records 00000 to 00010", {{78, "0000000010"}}, {"00002", "00003"}},
        {"records 00003 to 00011", {{78, "0000300011"}}, {"00003", "00011"}},
        {"a day by year, month, day", {{26, "031324031324"}}, {"00011"}},
        {"dates reversed", {{26, "031424031324"}}, {}},
        {"times", {{38, "10201040"}}, {"00003"}},
        {"bytes 84-87", {{66, "00050009"}}, {"00003"}},
        {"lanes 04 to 04", {{74, "0404"}}, {"00002", "00011"}},
        {"times reversed", {{38, "10401020"}}, {}},
        {"not a search", {{25, "3"}}, {}},
        {"no record of this terminal", {{2, "006"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportSite fresh;
        auto records = queues::testing::fixture_records();
        records.push_back(search_record(c.changes));
        fresh.create_db(records);
        fresh.start_up();
        auto put_in = [&](long n, const Rec& r) { ASSERT_EQ(fresh.ctx->queue.write_order_que(n, const_cast<std::uint8_t*>(r.b.data())), 1); };
        put_in(2, order_header("031424", "1015", "001042"));
        put_in(3, order_header("031424", "1030", "001043", "0007", "05"));
        put_in(11, order_header("031324", "0930", "001046"));
        // Fills the gap between 3 and 11 with order lines, byte 8 being '1'. The search has to
        // pass over them to reach record 11, and none may appear in a list.
        for (long n = 4; n <= 10; ++n) put_in(n, Rec().set(8, '1'));
        fresh.request(5, 50);
        std::vector<std::string> listed;
        // A listed line is 40 characters wide with the five-digit record number in its last
        // columns, 35 to 39, so that number alone identifies the match.
        for (const std::string& l : fresh.lines())
            if (l != blanks(40)) listed.push_back(l.substr(35, 5));
        EXPECT_EQ(listed, c.records);
    }
}

TEST_F(OrderSearchTest, ArchivesByNumberAndAMissingRecord) {
    // Without the data base there is no record "21005": only the end frame.
    site.request(5, 50);
    auto frames = site.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][0], 3);
    start({search_record()});
    // Archive 3 does not exist: nothing searched; archive 2 is read by record number.
    std::string archive = Rec().at(0, "0001").str() + order_header("031224", "0800", "000777").str();
    // The archive's first record is a filler and the order header comes second, which is why the
    // line ends in 00002: records are counted from one.
    site.root.write("C/Pos/ORDER2.QUE", archive);
    EXPECT_EQ(report(50, 3), std::vector<std::string>{});
    EXPECT_EQ(report(50, 2), std::vector<std::string>{"03-12-24 08:00 000777 0012      04 00002"});
}

// The ranges are compared as characters: a value with blanks in it lies below one of digits,
// while a field nobody wrote (all blanks) counts as the lowest value.
TEST_F(OrderSearchTest, BlanksCompareAsCharacters) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::size_t, std::string>> changes;
        std::vector<std::string> records;
    };
    // Record 2 is in no list: a blank sorts below '0', so its server "  12" falls under even the
    // template's low end "0000". Record 4's lane is all blank and counts as the lowest value, so
    // it matches 00 to 00, while record 3 matches 04 to 04.
    const Case cases[] = {
        {"the review's templates", {}, {"00003", "00004"}},
        {"servers 0001 to 0020", {{58, "00010020"}}, {"00003", "00004"}},
        {"servers 0013 to 0020", {{58, "00130020"}}, {}},
        {"lanes 04 to 04", {{74, "0404"}}, {"00003"}},
        {"lanes 00 to 00", {{74, "0000"}}, {"00004"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportSite fresh;
        auto records = queues::testing::fixture_records();
        records.push_back(search_record(c.changes));
        fresh.create_db(records);
        fresh.start_up();
        auto put_in = [&](long n, const Rec& r) { ASSERT_EQ(fresh.ctx->queue.write_order_que(n, const_cast<std::uint8_t*>(r.b.data())), 1); };
        // Server "  12", lane " 4": blanks in written values.
        put_in(2, order_header("031424", "1015", "001042", "    ", " 4").at(90, "  12"));
        put_in(3, order_header("031424", "1030", "001043"));
        // No second operator and no terminal identity written.
        put_in(4, order_header("031424", "1045", "001044", "    ", "  "));
        fresh.request(5, 50);
        std::vector<std::string> listed;
        for (const std::string& l : fresh.lines())
            if (l != blanks(40)) listed.push_back(l.substr(35, 5));
        EXPECT_EQ(listed, c.records);
    }
}

// ---- report 56 ----

TEST_F(SmallReportsTest, TheRecordCopyReplacesTheStartOfBothTrecFilesWithTheCardMasked) {
    std::string data(234, 'd');
    // A running alphabet makes the bytes differ from their neighbours, so a copy that starts one
    // byte too early or too late fails the comparison.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('A' + i % 26);
    struct Case {
        const char* name;
        char kind;
        bool both_files;
        bool copied;
    };
    const Case cases[] = {{"kind 8", '8', true, true}, {"kind 2", '2', true, false}, {"TREC.DAT missing", '8', false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportSite fresh;
        auto records = queues::testing::fixture_records();
        DbRecord r("21005");
        r.text(22, data);
        r.text(60, "4111111111111111");
        // Written after the data and the card number because it overwrites one byte of the data.
        // Byte 24 decides whether the record is copied, and the copy itself starts at the byte
        // after it.
        r.b[24] = static_cast<std::uint8_t>(c.kind);
        records.push_back(r);
        fresh.create_db(records);
        const std::string before(300, 'x');
        fresh.root.write("C/Pos/TREC05.DAT", before);
        if (c.both_files) fresh.root.write("C/Pos/TREC.DAT", before);
        fresh.request(5, 56);
        std::string expected = before;
        if (c.copied) {
            // The copy is record bytes 25 to 152, 128 in all, with the last two replaced by a line
            // end. The files are 300 bytes long, so their remaining 172 bytes must stay as they
            // were.
            std::string copy(reinterpret_cast<const char*>(r.b.data()) + 25, 128);
            copy[126] = '\r';
            copy[127] = '\n';
            expected.replace(0, 128, copy);
        }
        // The card number at record bytes 60-75 leaves with its last four digits only.
        if (c.copied) expected.replace(60 - 25, 16, "************1111");
        EXPECT_EQ(fresh.file("TREC05.DAT"), expected);
        if (c.both_files) {
            EXPECT_EQ(fresh.file("TREC.DAT"), expected);
        }
        // With TREC.DAT missing, the terminal's own file stays unchanged too, and the missing file
        // is not created by the request.
        EXPECT_EQ(std::filesystem::exists(fresh.pos("TREC.DAT")), c.both_files);
        auto frames = fresh.frames();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0][0], 3);
    }
}

// ---- reports 60 and 61 ----

TEST_F(SmallReportsTest, AReportDataFileIsPrintedOnceAndKeptUnderTheNextNumber) {
    // The text is 85 characters without line ends: it is cut into slots of 40, 40 and 5, and the
    // last is padded with 35 blanks.
    const std::string text = std::string(40, 'a') + std::string(40, 'b') + "ccccc";
    site.root.write("C/Pos/RPT60-05.DAT", text);
    site.root.write("C/Pos/RPT61-05.DAT", "older");
    EXPECT_EQ(report(60), (std::vector<std::string>{std::string(40, 'a'), std::string(40, 'b'), "ccccc" + blanks(35)}));
    EXPECT_FALSE(std::filesystem::exists(site.pos("RPT60-05.DAT")));
    EXPECT_EQ(site.file("RPT61-05.DAT"), text);
    // The first request moved the file to number 61, so a repeat finds nothing to print and
    // answers with the end frame alone.
    site.request(5, 60);
    auto frames = site.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][0], 3);
    // Another terminal's file is not its to print.
    site.root.write("C/Pos/RPT60-07.DAT", text);
    EXPECT_EQ(report(60), std::vector<std::string>{});
    EXPECT_TRUE(std::filesystem::exists(site.pos("RPT60-07.DAT")));
}

// ---- helpers ----

TEST(CardDigitMask, RunsOfTwelveOrMoreDigitsKeepTheirLastFour) {
    // Twelve digits is the limit: 123456789012 loses its first eight, while the eleven digits of
    // 12345678901 stay whole. Each run in a text is masked separately, and the length of the text
    // doesn't change.
    const std::pair<std::string, std::string> cases[] = {
        {"4111111111111234", "************1234"},
        {"CARD 123456789012 OK", "CARD ********9012 OK"},
        {"ROOM 12345678901", "ROOM 12345678901"},
        {"5500000000000004 AND 371449635398431", "************0004 AND ***********8431"},
        {"", ""},
    };
    for (const auto& [text, masked] : cases) {
        std::string s = text;
        mask_journal_card_digits(s, false);
        EXPECT_EQ(s, masked);
        // Both functions work in place, so each gets a fresh copy of the text. They must give the
        // same result, including for a text of length zero.
        std::string raw = text;
        mask_card_digit_runs(raw.data(), raw.size());
        EXPECT_EQ(raw, masked);
    }
}

TEST(ReportCents, AmountTextsReadAsWholeCents) {
    // A text without a point is in whole units, so 12 reads as 1200 cents. Digits past the second
    // decimal are dropped, not rounded (1.239 gives 123), reading stops at the first letter, and
    // blanks give 0.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"     2.5", 250}, {"   10.00", 1000}, {"   -5.00", -500}, {"      12", 1200},
        {"     .05", 5},   {"        ", 0},    {"  1.239 ", 123},  {"12.50ABC", 1250},
    };
    for (auto [text, cents] : cases) EXPECT_EQ(amount_text_to_cents(text, 8), cents) << text;
    EXPECT_EQ(cents_text(-250), "-2.50");
    EXPECT_EQ(cents_text(5), "0.05");
}

// Each number reaches its routine: none is noted for later work, and each answers at least its
// end frame.
TEST(ReportDispatchNumbers, TheChargeCheckAndFileReportsAreServed) {
    ReportSite site;
    site.create_db();
    site.start_up();
    for (int number : {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 33, 34, 35, 36, 37, 38, 50, 56, 60, 61}) {
        SCOPED_TRACE(number);
        // Cleared for each number so that a noted routine is charged to the number that caused it.
        // frames() below likewise drains the transport before the next request.
        site.pending->clear();
        site.request(5, number, number == 20 ? 5 : 0);
        EXPECT_TRUE(site.pending->calls().empty());
        auto frames = site.frames();
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.back()[0], 3);
    }
}

// The file numbers write the report file of their base number.
TEST(ReportDispatchNumbers, FileNumbersWriteTheFileOfTheirBaseNumber) {
    ReportSite site;
    site.create_db();
    site.start_up();
    site.root.write("C/Pos/RPT21.DAT", "100201 1005 DEPT 1005\n");
    // Each even number maps to the odd number before it: 22 writes RP210314, the file of report
    // 21.
    const std::pair<int, const char*> cases[] = {{22, "RP210314"}, {24, "RP230314"}, {26, "RP250314"}, {28, "RP270314"},
                                                 {30, "RP290314"}, {34, "RP330314"}, {36, "RP350314"}, {38, "RP370314"}};
    for (auto [number, file] : cases) {
        SCOPED_TRACE(number);
        site.request(5, number, 4);
        EXPECT_FALSE(site.file(file).empty());
        auto frames = site.frames();
        // The report's lines go to the file, so the terminal gets a single frame, the end frame,
        // whose first byte is 3.
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0][0], 3);
    }
}

}  // namespace

}  // namespace pos::biz::testing
