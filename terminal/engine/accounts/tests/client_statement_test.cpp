// The client's history after a charged check (the ten latest charges, the month's and the year's
// totals, the charged items), the client statement built from it and the client's text lines.
#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/accounts/client_accounts.h"
#include "terminal/engine/tender/tender_screen.h"
#include "terminal/engine/tender/tender_seams.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/print_tape.h"

namespace pos::engine {
namespace {

constexpr char kEditClear = 20;

struct Entry {
    std::int16_t mmdd;
    std::int16_t yy;
    std::int32_t cents;
};

// The ten charges of the base record, newest first.
const std::vector<Entry> kTen = {
    {1210, 26, 1234}, {1205, 26, 800},    {1128, 26, 15000}, {1115, 26, 2250}, {1102, 26, 525},
    {1030, 26, 9999}, {1012, 26, 100000}, {920, 26, 310},    {901, 26, 4700},  {815, 26, 6000},
};
const std::vector<std::string> kTenLines = {
    "12/10/26   12.34", "12/05/26    8.00", "11/28/26  150.00", "11/15/26   22.50", "11/02/26    5.25",
    "10/30/26   99.99", "10/12/26 1000.00", "09/20/26    3.10", "09/01/26   47.00", "08/15/26   60.00",
};

class ClientStatementTest : public EngineTest {
  protected:
    ClientStatementTest() {
        bridge.set_host(&server);
        std::memset(engine.state.order.header, ' ', sizeof engine.state.order.header);
        std::memcpy(engine.state.order.header + 20, "000777", 6);
        bridge.stop_after_empty_reads(200);
    }

    // The base record: this month 2 / 20.34, this year 25 / 2100.00, last month 7 / 300.00, last
    // year 200 / 25000.00, the last charge on `last_mmdd`/`last_yy`, opened 01/15/20.
    std::vector<std::uint8_t> base(std::int16_t last_mmdd, std::int16_t last_yy) {
        std::vector<std::uint8_t> r(258, ' ');
        std::memcpy(r.data(), "1612345678", 10);
        std::memcpy(r.data() + 22, "HARBOUR MARINE LTD", 18);
        std::memcpy(r.data() + 46, "4 DOCK ROAD", 11);
        std::memcpy(r.data() + 70, "PORTSEA", 7);
        std::memcpy(r.data() + 94, "NET 30", 6);
        std::memset(r.data() + 130, 0, 126);
        auto w16 = [&](std::size_t at, std::int16_t v) { platform::put_i16(r.data() + at, v); };
        auto w32 = [&](std::size_t at, std::int32_t v) { platform::put_i32(r.data() + at, v); };
        w16(130, 1);
        w16(132, 1250);
        w16(136, 2);
        w16(138, 115);
        w16(140, 20);
        w16(142, last_mmdd);
        w16(144, last_yy);
        w16(146, 2);
        w32(148, 2034);
        w16(152, 25);
        w32(154, 210000);
        w16(158, 7);
        w32(160, 30000);
        w16(164, 200);
        w32(166, 2500000);
        for (std::size_t i = 0; i < kTen.size(); ++i) {
            w16(170 + 8 * i, kTen[i].mmdd);
            w16(172 + 8 * i, kTen[i].yy);
            w32(174 + 8 * i, kTen[i].cents);
        }
        platform::put_u16(r.data() + 256, 41);
        return r;
    }
    // The client kept for the order in the header.
    void keep(const std::vector<std::uint8_t>& r) {
        engine.state.tables.write_bytes(Role::kClientRecord, 0, 258, r.data());
        engine.state.tables.write_bytes(Role::kClientRecord, 258, 6, engine.state.order.header + 20);
    }
    std::vector<std::uint8_t> kept() {
        std::vector<std::uint8_t> r(258);
        engine.state.tables.read_bytes(Role::kClientRecord, 0, 258, r.data());
        return r;
    }
    void charge(double amount) {
        engine.state.order.header[43] = '1';
        engine.state.check_totals.ClassEightTotal = amount;
    }
    void pin(int year, int month, int day) { clock = testing::FakeEngineClock(year, month, day, 12, 0, 0); }
    std::string line(int n) {
        char l[40];
        engine.state.tables.read(Role::kStatementLines, n, l);
        std::string s(l, 40);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    const testing::RecordServer::Record& written() const { return server.record("1612345678"); }
    std::int16_t w16(std::size_t at) const { return platform::get_i16(written().data() + at); }
    std::int32_t w32(std::size_t at) const { return platform::get_i32(written().data() + at); }
    // A check line with its mark (29), item number (30) and text (36).
    void check_line(int n, char mark, const std::string& item, const std::string& text) {
        char l[128];
        std::memset(l, ' ', sizeof l);
        l[29] = mark;
        std::memcpy(l + 30, item.data(), item.size());
        std::memcpy(l + 36, text.data(), text.size());
        engine.state.tables.write(Role::kCheckLines, n, l);
        engine.state.check.line_count = static_cast<std::int16_t>(n);
    }

    testing::RecordServer server;
};

// Mode 1: line 1 the client's number, line 3 the opening date, lines 4-6 the record's lines,
// 31 this month, 32 this year, 33-42 the ten latest charges, newest first; 43 blank.
TEST_F(ClientStatementTest, ModeOneListsTheMonthTheYearAndTheTenLatestCharges) {
    const auto r = base(1210, 26);
    engine.state.tables.write(Role::kCustomerHistory, 1, r.data());
    build_client_statement(engine, 1);
    EXPECT_EQ(line(1), "Client#  12345678");
    EXPECT_EQ(line(3), " Since 01/15/20");
    EXPECT_EQ(line(4), "HARBOUR MARINE LTD");
    EXPECT_EQ(line(5), "4 DOCK ROAD");
    EXPECT_EQ(line(6), "PORTSEA");
    EXPECT_EQ(line(31), " This MONTH   2  20.34");
    EXPECT_EQ(line(32), " This YEAR   252100.00");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(line(33 + i), kTenLines[static_cast<std::size_t>(i)]) << "line " << 33 + i;
    EXPECT_EQ(line(43), "");
    // Mode 4 prints the 43 lines as they stand.
    build_client_statement(engine, 4);
    const std::string tape = print_tape(bridge);
    EXPECT_NE(tape.find(" This YEAR   252100.00"), std::string::npos) << decode_tape(tape);
    EXPECT_NE(tape.find("08/15/26   60.00"), std::string::npos) << decode_tape(tape);
    // Another mode clears the lines and builds the head only.
    build_client_statement(engine, 0);
    EXPECT_EQ(line(1), "Client#  12345678");
    EXPECT_EQ(line(31), "");
    EXPECT_EQ(line(42), "");
}

// The charge enters the history: the newest first, the oldest of ten dropped; a new month moves
// the month's figures to last month's, a new year the year's to last year's (and the month's).
TEST_F(ClientStatementTest, TheUpdateEntersTheChargeAndMovesTheMonthAndTheYear) {
    struct Case {
        const char* name;
        int year, month, day;
        std::int16_t last_mmdd, last_yy;
        std::int16_t month_count;
        std::int32_t month_cents;
        std::int16_t last_month_count;
        std::int32_t last_month_cents;
        std::int16_t year_count;
        std::int32_t year_cents;
        std::int16_t last_year_count;
        std::int32_t last_year_cents;
        const char* first_line;
        const char* month_line;
        const char* year_line;
    } cases[] = {
        {"same month", 2026, 12, 14, 1210, 26, 3, 3268, 7, 30000, 26, 211234, 200, 2500000,
         "12/14/26   12.34", " This MONTH   3  32.68", " This YEAR   262112.34"},
        {"new month", 2026, 12, 14, 1128, 26, 1, 1234, 2, 2034, 26, 211234, 200, 2500000, "12/14/26   12.34",
         " This MONTH   1  12.34", " This YEAR   262112.34"},
        {"new year", 2027, 1, 5, 1210, 26, 1, 1234, 2, 2034, 1, 1234, 25, 210000, "01/05/27   12.34",
         " This MONTH   1  12.34", " This YEAR    1  12.34"},
        {"new year, same month", 2027, 12, 14, 1210, 26, 1, 1234, 2, 2034, 1, 1234, 25, 210000,
         "12/14/27   12.34", " This MONTH   1  12.34", " This YEAR    1  12.34"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pin(c.year, c.month, c.day);
        keep(base(c.last_mmdd, c.last_yy));
        charge(12.34);
        tender_seams(engine).update_client_account(engine);
        ASSERT_TRUE(server.has("1612345678"));
        EXPECT_EQ(w16(146), c.month_count);
        EXPECT_EQ(w32(148), c.month_cents);
        EXPECT_EQ(w16(152), c.year_count);
        EXPECT_EQ(w32(154), c.year_cents);
        EXPECT_EQ(w16(158), c.last_month_count);
        EXPECT_EQ(w32(160), c.last_month_cents);
        EXPECT_EQ(w16(164), c.last_year_count);
        EXPECT_EQ(w32(166), c.last_year_cents);
        EXPECT_EQ(w16(142), c.month * 100 + c.day);
        EXPECT_EQ(w16(144), c.year % 100);
        EXPECT_EQ(platform::get_u16(written().data() + 256), 41);
        // The opening date stays (its year 20 is one the account keeps).
        EXPECT_EQ(w16(138), 115);
        EXPECT_EQ(w16(140), 20);
        // The statement of the written record.
        engine.state.tables.write(Role::kCustomerHistory, 1, written().data());
        build_client_statement(engine, 1);
        EXPECT_EQ(line(31), c.month_line);
        EXPECT_EQ(line(32), c.year_line);
        EXPECT_EQ(line(33), c.first_line);
        for (int i = 1; i < 10; ++i) EXPECT_EQ(line(33 + i), kTenLines[static_cast<std::size_t>(i - 1)]);
        // The kept record is blanked: a second close updates nothing.
        EXPECT_EQ(kept(), std::vector<std::uint8_t>(258, ' '));
    }
}

// An opening year above 92 (a blank one reads 8224) takes the charge's date.
TEST_F(ClientStatementTest, AnAccountWithoutAnOpeningDateTakesTheCharges) {
    pin(2026, 12, 14);
    auto r = base(1210, 26);
    r[138] = r[139] = r[140] = r[141] = ' ';
    keep(r);
    charge(5.00);
    tender_seams(engine).update_client_account(engine);
    EXPECT_EQ(w16(138), 1214);
    EXPECT_EQ(w16(140), 26);
    r = base(1210, 26);
    platform::put_i16(r.data() + 140, 93);
    keep(r);
    charge(5.00);
    tender_seams(engine).update_client_account(engine);
    EXPECT_EQ(w16(140), 26);
    r = base(1210, 26);
    platform::put_i16(r.data() + 140, 92);
    keep(r);
    charge(5.00);
    tender_seams(engine).update_client_account(engine);
    EXPECT_EQ(w16(140), 92);
}

// Nothing is written for a check not charged to an account, without a kept client, without a
// charged amount or for a client kept for another order (the kept client is let go then).
TEST_F(ClientStatementTest, OnlyACheckChargedToAKeptClientUpdatesIt) {
    pin(2026, 12, 14);
    keep(base(1210, 26));
    engine.state.check_totals.ClassEightTotal = 12.34;
    engine.state.order.header[43] = '0';
    tender_seams(engine).update_client_account(engine);
    EXPECT_EQ(server.writes, 0);
    EXPECT_EQ(kept()[0], '1');
    charge(0);
    tender_seams(engine).update_client_account(engine);
    EXPECT_EQ(server.writes, 0);
    EXPECT_EQ(kept()[0], ' ');
    charge(12.34);
    tender_seams(engine).update_client_account(engine);
    EXPECT_EQ(server.writes, 0);
    // A client taken for another order is not this check's: let go, nothing written.
    keep(base(1210, 26));
    std::memcpy(engine.state.order.header + 20, "000778", 6);
    charge(12.34);
    tender_seams(engine).update_client_account(engine);
    EXPECT_EQ(server.writes, 0);
    EXPECT_EQ(kept()[0], ' ');
}

// The short-form record gets the texts of the check's first five unvoided item lines.
TEST_F(ClientStatementTest, TheShortFormRecordGetsTheFirstFiveItemTexts) {
    pin(2026, 12, 14);
    keep(base(1210, 26));
    check_line(1, ' ', "10001", "ITEM A");
    check_line(2, 'V', "10002", "ITEM B");
    check_line(3, ' ', "91101", "CASH");
    check_line(4, ' ', "10003", "ITEM C");
    check_line(5, ' ', "10004", "ITEM D");
    check_line(6, ' ', "10005", "ITEM E");
    check_line(7, ' ', "10006", "ITEM F");
    check_line(8, ' ', "10007", "ITEM G");
    charge(12.34);
    tender_seams(engine).update_client_account(engine);
    std::string key = "1612345678";
    key.resize(18, ' ');
    key += "0002";
    ASSERT_TRUE(server.has(key));
    const auto& s = server.record(key);
    const std::string items(reinterpret_cast<const char*>(s.data()) + 90, 166);
    const char* expected[5] = {"ITEM A", "ITEM C", "ITEM D", "ITEM E", "ITEM F"};
    for (int i = 0; i < 5; ++i) {
        std::string t = expected[i];
        t.resize(33, ' ');
        EXPECT_EQ(items.substr(static_cast<std::size_t>(i) * 33, 33), t);
    }
    EXPECT_EQ(items.find("ITEM G"), std::string::npos);
    EXPECT_EQ(items[165], ' ');
}

// The closing of a paid check runs the update.
TEST_F(ClientStatementTest, TheClosingOfAPaidCheckUpdatesTheClient) {
    pin(2026, 12, 14);
    keep(base(1210, 26));
    charge(12.34);
    std::uint16_t status = 0;
    close_tendered_check(engine, status);
    ASSERT_TRUE(server.has("1612345678"));
    EXPECT_EQ(w16(146), 3);
    EXPECT_EQ(w32(148), 3268);
}

// The text lines: form 1 the short record's two, others the client's four; an empty entry keeps
// a line, CLEAR stops; a changed record is written and kept.
TEST_F(ClientStatementTest, TheTextLinesAreEditedOnThePromptLine) {
    keep(base(1210, 26));
    bridge.type("\rNEW ADDRESS 9\r\r" + std::string(1, kEditClear));
    std::int16_t result = 9;
    edit_client_text_lines(engine, 2, result);
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(server.has("1612345678"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(written().data()) + 22, 24),
              "HARBOUR MARINE LTD      ");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(written().data()) + 46, 24),
              "NEW ADDRESS 9           ");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept().data()) + 46, 13), "NEW ADDRESS 9");
    // Nothing typed: nothing written.
    const int writes = server.writes;
    bridge.type("\r\r\r\r");
    edit_client_text_lines(engine, 2, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(server.writes, writes);
    // No record kept in the short form: nothing to edit.
    edit_client_text_lines(engine, 1, result);
    EXPECT_EQ(result, 1);
}

}  // namespace
}  // namespace pos::engine
