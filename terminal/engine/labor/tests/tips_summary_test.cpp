// The tip summary after a tips report: the report read from a scripted file server by the
// server report display, then its server pairs summed and appended to the list and to the
// report's lines.
#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/reports/server_reports.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/fake_host.h"

namespace pos::engine {
namespace {

// A file server whose report file (Type 2 function 12, 512-byte blocks) is `report`.
struct TipsReportHost {
    testing::ScriptHost host;
    std::string report;

    TipsReportHost() {
        host.type1 = [](std::uint16_t, const std::uint8_t*, std::uint16_t, std::uint8_t*,
                        std::uint8_t*) -> std::uint16_t { return 1; };
        host.type2 = [this](const std::uint8_t* header, const std::uint8_t*, std::uint16_t, std::uint8_t* rh,
                            std::uint8_t* reply) -> std::uint16_t {
            const std::uint16_t rec = platform::get_u16(header + 5);
            std::memset(rh, 0, 8);
            platform::put_u16(rh + 5, rec);
            platform::put_u16(rh, 8);
            if (header[2] != 12) return 1;
            const std::size_t from = static_cast<std::size_t>(rec - 1) * 512;
            const std::string part = from < report.size() ? report.substr(from, 512) : std::string();
            std::memcpy(reply, part.data(), part.size());
            platform::put_u16(rh, static_cast<std::uint16_t>(8 + part.size()));
            if (from + 512 >= report.size()) rh[4] = 2;
            return 1;
        };
    }
};

// A heading " pppp cccc" and its detail line: the amount in 25-31, the second amount in 32-39.
std::string tips_pair(const std::string& primary, const std::string& current, const std::string& amount,
                      bool point = true) {
    std::string heading = " " + primary + " " + current + "  SERVER";
    std::string detail = std::string(25, ' ') + amount + (point ? "    1.00" : "    1 00");
    return heading + "\r\n" + detail + "\r\n";
}

class TipsSummaryTest : public EngineTest {
  protected:
    TipsSummaryTest() {
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        bridge.set_host(&server.host);
        engine.state.order.employee_level = 9;
    }

    std::vector<std::string> list_lines() const {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(shell::REQ_LIST_ADD_LINE)) out.push_back(c.text);
        return out;
    }
    std::string stored_line(int n) {
        char line[128];
        engine.state.tables.read(Role::kDocumentLines, n, line);
        return std::string(line, 128);
    }

    TipsReportHost server;
};

// Pairs in order of first appearance: equal numbers in the Primary column only, different ones
// in the Current column only; a number below 1000 or a detail without its point is not
// counted.
TEST_F(TipsSummaryTest, PairsAreSummedInTheirColumn) {
    server.report = "TIPS REPORT\r\n" + tips_pair("1001", "1001", "  10.00") +
                    tips_pair("1001", "1002", "   5.25") + tips_pair("1001", "1001", "   2.50") +
                    tips_pair("0999", "1001", "   7.00") + tips_pair("1003", "1003", "   4.00", false) +
                    tips_pair("1002", "1001", "1234.56") + "END\r\n";
    show_server_report(engine, 25);

    const int report_lines = 1 + 12 + 1;
    ASSERT_EQ(engine.state.reports.line_count, report_lines + 4);
    const std::vector<std::string> summary = {
        " Tip Summary         Primary Current    ",
        " 1001 1001    12.50   12.50             ",
        " 1001 1002     5.25            5.25     ",
        " 1002 1001  1234.56         1234.56     ",
    };
    const auto lines = list_lines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(report_lines + 4));
    EXPECT_EQ(lines[report_lines], summary[0].substr(0, 38));
    for (int i = 1; i < 4; ++i) EXPECT_EQ(lines[report_lines + i], summary[i]) << i;
    EXPECT_EQ(stored_line(report_lines + 1).substr(0, 40), summary[0].substr(0, 38) + "\r\n");
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(stored_line(report_lines + 1 + i).substr(0, 42), summary[i] + "\r\n") << i;
}

// A hundred pairs are summed; the 101st is left out, its amount counted nowhere.
TEST_F(TipsSummaryTest, AHundredAndFirstPairIsNotCounted) {
    std::string report;
    for (int i = 0; i < 101; ++i) report += tips_pair(std::to_string(2000 + i), "1001", "   1.00");
    report += tips_pair("2000", "1001", "   1.00");
    server.report = report;
    show_server_report(engine, 27);
    ASSERT_EQ(engine.state.reports.line_count, 204 + 101);
    EXPECT_EQ(stored_line(205 + 1).substr(0, 40), " 2000 1001     2.00            2.00     ");
    EXPECT_EQ(stored_line(205 + 100).substr(0, 40), " 2099 1001     1.00            1.00     ");
}

// No summary: another report, a report without a counted pair, a line without its line end.
TEST_F(TipsSummaryTest, NoSummary) {
    struct Case {
        const char* what;
        std::int16_t report;
        std::string text;
        int lines;
    } cases[] = {
        {"another report", 24, tips_pair("1001", "1001", "  10.00"), 2},
        {"no pair counted", 25, "TIPS\r\n" + tips_pair("0999", "0999", "  10.00"), 3},
        // The report's last line is stored without its LF when the file ends without one.
        {"a line without LF", 25, tips_pair("1001", "1001", "  10.00") + std::string(130, 'x') + "\n", 3},
    };
    for (const Case& c : cases) {
        server.report = c.text;
        show_server_report(engine, c.report);
        EXPECT_EQ(engine.state.reports.line_count, c.lines) << c.what;
    }
}

}  // namespace
}  // namespace pos::engine
