// The table status table: updates from order records, bus updates and the reports.
#include <gtest/gtest.h>

#include "fileserver/service/queues/table_status.h"
#include "fileserver/service/queues/tests/queue_test_support.h"

namespace pos::queues {

namespace {

using testing::card_line;
using testing::DbRecord;
using testing::item_line;
using testing::order_header;
using testing::QueueSite;
using testing::Rec;

// Each test gets its own QueueSite with a freshly initialised table. post hands a raw record to
// tables_oq, table reads the entry it should have changed, and report_lines reads back what the
// site's hooks recorded.
class TableStatusTest : public ::testing::Test {
protected:
    void SetUp() override { init_table_status(*site.ctx); }
    void post(Rec r) { tables_oq(*site.ctx, r.b.data()); }
    const TableStatusEntry& table(int t) const { return site.ctx->tables[static_cast<std::size_t>(t)]; }
    // The report lines sent, between their start and end.
    std::vector<std::string> report_lines() const {
        std::vector<std::string> lines;
        auto calls = site.hooks.named("report_line_out");
        EXPECT_GE(calls.size(), 2u);
        EXPECT_EQ(calls.front().mode, 0);
        EXPECT_EQ(calls.back().mode, 2);
        // The first and last calls frame the report, so a report without tables has just these two
        // calls and gives an empty list.
        for (std::size_t i = 1; i + 1 < calls.size(); ++i) {
            EXPECT_EQ(calls[i].mode, 1);
            EXPECT_EQ(calls[i].number, 7) << "to the requesting terminal";
            lines.push_back(calls[i].category);
        }
        return lines;
    }
    QueueSite site;
};

TEST_F(TableStatusTest, StartsEmpty) {
    EXPECT_EQ(site.log.back(), "[crpt] Initializing 900 table entries");
    // A change word of -1 marks an entry that no update has touched. The table numbers run from 0
    // to 899, and both ends are looked at.
    for (int t : {0, 1, 899}) EXPECT_EQ(table(t).change, -1);
}

TEST_F(TableStatusTest, HeadersOfTableOrdersFillTheirEntry) {
    Rec h = order_header("000015", 3);
    h.at(102, "001").at(105, "002").at(90, "0042").at(16, "07");
    post(h);
    const TableStatusEntry& e = table(15);
    EXPECT_EQ(e.change, 1);
    EXPECT_EQ(e.state, 1);
    EXPECT_EQ(e.opened_hour, 10);
    EXPECT_EQ(e.opened_minute, 15);
    EXPECT_EQ(e.line_count, 3);
    EXPECT_EQ(e.checks, 2) << "the header's guest count";
    EXPECT_EQ(e.owner, 42);
    EXPECT_EQ(std::string(e.customer, 6), "  0015");
    EXPECT_EQ(std::string(e.terminal, 2), "07");
    EXPECT_EQ(site.log.back(), "[tables_oq] Updating table 15 due to Order Header Record");

    // The same header again, now with '1' at 39 and a time at 122: the entry goes from state 1 to
    // 2 and takes 22:15 as its closing time.
    post(h.set(39, '1').at(122, "2215"));
    EXPECT_EQ(table(15).state, 2);
    EXPECT_EQ(table(15).closed_hour, 22);
    EXPECT_EQ(table(15).closed_minute, 15);

    // None of these orders belongs to a table: 900 is one past the last index, 001015 lies further
    // beyond it, and 0 is no table although entry 0 exists. Counting the touched entries over the
    // whole array also shows a write that landed in some other entry.
    for (const char* order : {"000900", "001015", "000000"}) post(order_header(order, 1));
    EXPECT_EQ(table(0).change, -1);
    int touched = 0;
    for (const TableStatusEntry& entry : site.ctx->tables) touched += entry.change != -1;
    EXPECT_EQ(touched, 1);
}

TEST_F(TableStatusTest, LinesSetFirstAndLastTimesButSpecialLinesDoNot) {
    post(item_line("000015", "12345").at(4, "1101").at(111, "00000"));
    post(item_line("000015", "120  ").at(4, "1107").at(111, "00020"));
    // The card line is the latest, at 11:30, yet the last time stays 11:07. The first time stays
    // 11:01 when the second item arrives.
    post(card_line("000015").at(4, "1130"));
    EXPECT_EQ(table(15).first_hour * 100 + table(15).first_minute, 1101);
    EXPECT_EQ(table(15).last_hour * 100 + table(15).last_minute, 1107);
}

TEST_F(TableStatusTest, BlankOpeningTimeOfATableHeaderIsStamped) {
    Rec h = order_header("000015", 1);
    h.at(4, "    ");
    post(h);
    // The posted record carries no time, so 10:30 can come only from the stamp.
    EXPECT_EQ(table(15).opened_hour * 100 + table(15).opened_minute, 1030);
    Rec other = order_header("001015", 1);
    other.at(4, "    ");
    // Called directly because post takes its record by value, and a stamp on that copy would not
    // show here. Order 1015 is above the table range, so its blanks must stay.
    stamp_table_open_time(*site.ctx, other.b.data());
    EXPECT_EQ(other.text(4, 4), "    ") << "only table orders";
}

TEST_F(TableStatusTest, BusUpdateAnswersItsLineAndClearsTheTable) {
    post(order_header("000015", 1));
    // The one number carries both values: 2015 is bus code 2 and table 015.
    tables_bus(*site.ctx, 7, 2015);
    EXPECT_EQ(report_lines(), std::vector<std::string>{"Bus table 015 2                         "});
    EXPECT_EQ(table(15).state, 0);
    EXPECT_EQ(table(15).bus_code, 2);
    EXPECT_EQ(site.log.back(), "[tables_bus] Bus status update to 02 table 15");
}

TEST_F(TableStatusTest, ChangedOnlyReportListsATableOnce) {
    Rec h = order_header("000015", 1);
    h.at(102, "000").at(105, "001");
    post(h);
    post(item_line("000015", "12345").at(111, "00000"));
    tables_rpt(*site.ctx, 7, 1);
    // Header and item line both changed table 15, but it is listed once. The line shows state 1,
    // the customer "  0015" run together with the opening time 1015, and 1016 twice, as the single
    // item is both first and last.
    EXPECT_EQ(report_lines(), std::vector<std::string>{"015 1 0 02  00151015 0000 1016 1016 0001"});
    EXPECT_EQ(site.log.back(), "[tables_rpt] Table Status Report Request by Term: 7");
    // The recorded calls pile up, so without clearing them the frame of the earlier report would
    // turn up among the lines of the next.
    site.hooks.calls.clear();
    // The first report used up the change, so with flag 1 nothing is left to list. Flag 0 further
    // down lists the table regardless.
    tables_rpt(*site.ctx, 7, 1);
    EXPECT_TRUE(report_lines().empty());
    site.hooks.calls.clear();
    tables_rpt(*site.ctx, 7, 0);
    EXPECT_EQ(report_lines().size(), 1u) << "all tables in use";
}

TEST_F(TableStatusTest, OpenReportListsOpenTablesOnly) {
    post(order_header("000015", 1));
    Rec closed = order_header("000016", 1);
    // '1' at 39 makes this a closed order, so table 16 is in use but must not be listed.
    closed.set(39, '1');
    post(closed);
    tables_open_rpt(*site.ctx, 7);
    auto lines = report_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 5), "015 1");
    // A changed-only report that follows can therefore still list the table.
    EXPECT_EQ(table(15).change, 1) << "the open report leaves the change words";
}

// A counter terminal numbers its orders too, and order 000021 rung there is no table's: only
// orders rung at a terminal whose options say it serves tables (the word at 204 is 1) fill a
// table's entry. A terminal without an options record is taken as serving tables.
TEST_F(TableStatusTest, OnlyOrdersRungAtATableTerminalFillATable) {
    std::vector<DbRecord> records = testing::fixture_records();
    records.push_back(DbRecord("001602        04").u16(204, 0));  // the counter
    records.push_back(DbRecord("001602        06").u16(204, 1));  // the dining room
    site.create_db(records);
    const struct {
        const char* terminal;
        const char* order;
        bool table;
    } cases[] = {
        {"04", "000021", false},
        {"06", "000023", true},
        {"09", "000024", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.terminal);
        post(order_header(c.order, 1).at(16, c.terminal));
        post(item_line(c.order, "11001").at(16, c.terminal).at(111, "0000"));
        // Skipping three digits leaves the table number: "000021" gives "021", which is 21.
        const TableStatusEntry& e = table(std::stoi(std::string(c.order + 3)));
        // For the counter's order the entry must look untouched: change still -1, state and first
        // hour still 0.
        EXPECT_EQ(e.change, c.table ? 1 : -1);
        EXPECT_EQ(e.state, c.table ? 1 : 0);
        EXPECT_EQ(e.first_hour, c.table ? 10 : 0);
    }
    tables_rpt(*site.ctx, 7, 0);
    const std::vector<std::string> lines = report_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 5), "023 1");
    EXPECT_EQ(lines[1].substr(0, 5), "024 1");
}

}  // namespace
}  // namespace pos::queues
