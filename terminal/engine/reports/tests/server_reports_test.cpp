// Server reports and the order's pending lines against a scripted file server: the request and
// the file's name, the file read block by block into the report lines and the list, the check
// left alone, the 900-line end, the report menu's rules and the lines an order brings back.
#include "terminal/engine/reports/server_reports.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/check/check_line_edits.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/testsupport/fake_host.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
namespace {

constexpr int kBlock = 512;

// A file server that produces report files and an order's lines: Type 1 function 12 and 25 are
// counted with their data, Type 2 function 12 reads 512-byte blocks, 14 deletes, 22 reads the
// order file four records at a time.
struct ReportHost {
    testing::ScriptHost host;
    std::map<std::string, std::string> files;
    std::vector<std::vector<std::uint8_t>> type1;
    std::vector<std::uint16_t> type1_functions;
    std::vector<std::string> deleted;
    std::vector<std::string> read_names;
    std::string report_text;  // what function 12 produces
    std::string order_lines;  // records of 128 for function 22

    ReportHost() {
        host.type1 = [this](std::uint16_t function, const std::uint8_t* data, std::uint16_t length,
                            std::uint8_t*, std::uint8_t*) -> std::uint16_t {
            type1_functions.push_back(function);
            type1.emplace_back(data, data + length);
            return 1;
        };
        host.type2 = [this](const std::uint8_t* header, const std::uint8_t* data, std::uint16_t,
                            std::uint8_t* rh, std::uint8_t* reply) -> std::uint16_t {
            const std::uint8_t fun = header[2];
            const std::uint16_t rec = platform::get_u16(header + 5);
            std::memset(rh, 0, 8);
            platform::put_u16(rh + 5, rec);
            const std::string name(reinterpret_cast<const char*>(data), 11);
            std::string content;
            if (fun == 14) {
                deleted.push_back(name);
                platform::put_u16(rh, 8);
                return 1;
            }
            if (fun == 12) {
                read_names.push_back(name);
                content = report_text;
                std::size_t from = static_cast<std::size_t>(rec - 1) * kBlock;
                std::string part = from < content.size() ? content.substr(from, kBlock) : std::string();
                std::memcpy(reply, part.data(), part.size());
                platform::put_u16(rh, static_cast<std::uint16_t>(8 + part.size()));
                if (from + kBlock >= content.size()) rh[4] = 2;
                return 1;
            }
            if (fun == 22) {
                std::size_t from = static_cast<std::size_t>(rec - 1) * 128;
                std::string part =
                    from < order_lines.size() ? order_lines.substr(from, kBlock) : std::string();
                if (part.empty()) {
                    rh[4] = 2;
                    platform::put_u16(rh, 8);
                    return 1;
                }
                std::memcpy(reply, part.data(), part.size());
                rh[7] = static_cast<std::uint8_t>(part.size() / 128);
                platform::put_u16(rh, static_cast<std::uint16_t>(8 + part.size()));
                return 1;
            }
            return 0;
        };
    }
};

class ServerReportTest : public ItemRoadTest {
  protected:
    ServerReportTest() {
        bridge.set_host(&server.host);
        clock.advance_ms(275LL * 24 * 60 * 60 * 1000);  // 1 December
        engine.state.order.employee_level = 9;
        set_message(366, "   cccc Trm# ttt      mm/dd/yy  HH:MM   ");
        bridge.stop_after_empty_reads(200);
    }

    std::vector<std::string> list_lines() {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(shell::REQ_LIST_ADD_LINE)) out.push_back(c.text);
        return out;
    }

    ReportHost server;
};

TEST(ReportNames, PageCodesAndFileNames) {
    struct Case {
        std::int16_t r;
        std::int16_t page;
    } cases[] = {{1, 11},  {5, 15},  {9, 19},  {10, 10}, {11, 12}, {25, 26},
                 {64, 64}, {65, 65}, {89, 90}, {90, 90}, {99, 99}};
    for (const auto& c : cases) EXPECT_EQ(report_page_code(c.r), c.page) << c.r;
    EXPECT_EQ(report_file_name(5, "12", "01"), "RP051201   ");
}

TEST_F(ServerReportTest, ReportFiveIsAskedForReadAndListedAndTheOpenCheckStays) {
    put_line(1, "11001", "    4.95", '1');
    const std::string check = check_line(1);
    server.report_text = "FACILITY STMT\r\n";
    for (int i = 0; i < 60; ++i)
        server.report_text += "line " + std::to_string(i) + std::string(20, '.') + "\r\n";
    show_server_report(engine, 5);
    // Function 12 with the page code 15 and sub-code 0.
    ASSERT_EQ(server.type1_functions, std::vector<std::uint16_t>{12});
    EXPECT_EQ(server.type1[0], (std::vector<std::uint8_t>{15, 0, 0, 0}));
    ASSERT_FALSE(server.read_names.empty());
    EXPECT_EQ(server.read_names[0], "RP051201   ");
    // The old file before, this one after.
    EXPECT_EQ(server.deleted, (std::vector<std::string>{"RP051201   ", "RP051201   "}));
    EXPECT_EQ(engine.state.reports.line_count, 61);
    auto lines = list_lines();
    ASSERT_EQ(lines.size(), 61u);
    EXPECT_EQ(lines[0], "FACILITY STMT");
    EXPECT_EQ(lines[60].substr(0, 7), "line 59");
    EXPECT_EQ(check_line(1), check);
    EXPECT_EQ(line_count(), 1);
    EXPECT_EQ(engine.seams.log.count("summarize_tips_report"), 1);
}

TEST_F(ServerReportTest, AFileOfNineHundredAndOneLinesStopsAtNineHundred) {
    for (int i = 0; i < 901; ++i) server.report_text += "L" + std::to_string(i) + "\r\n";
    show_server_report(engine, 9);
    EXPECT_EQ(engine.state.reports.line_count, 900);
    char line[128];
    engine.state.tables.read(Role::kDocumentLines, 900, line);
    EXPECT_EQ(std::string(line, 6), "L899\r\n");
}

// The report number's prompt line: two places for the digits and the window's words for the
// choice, whole words only. The duplicate receipt's banner (40 characters from message 249) stays on
// receipts.
TEST_F(ServerReportTest, TheReportNumberPromptAsksForTheReport) {
    set_message(249, " ********* DUPLICATE   Receipt ******** ");
    const std::string choice = "ENTER or SELECT Report choice";
    bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (c.code == shell::REQ_GET_PROMPT_TEXT && c.count == 170)
            b.put_bridge_text(choice.c_str(), choice.size() + 1);
    };
    engine.state.order.employee_level = 9;
    bridge.type("\x14");
    host_functions_menu(engine, 0);
    const std::string prompts = texts_of(shell::REQ_TOP_FIELD_TEXT_3);
    // As many of its words as the 30 places hold.
    EXPECT_NE(prompts.find("[xx ENTER or SELECT Report     ]"), std::string::npos) << prompts;
    EXPECT_EQ(prompts.find("Receipt"), std::string::npos) << prompts;
    bridge.on_request = nullptr;
}

// A manager reading the menu for a minute is not sent away: the report typed after it runs.
TEST_F(ServerReportTest, TheMenuWaitsForItsReportNumberWithoutATimeLimit) {
    engine.state.order.employee_level = 9;
    server.report_text = "ONE\r\n";
    int polls = 0;
    bridge.stop_after_empty_reads(0);
    bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (c.code != shell::REQ_GET_INPUT_BYTE || b.keys_left() > 0) return;
        clock.advance_ms(100);
        if (++polls == 600) b.type("05\x14\x14");  // a minute later: report 5, then CLEAR twice
    };
    host_functions_menu(engine, 0);
    bridge.stop_after_empty_reads(200);
    bridge.on_request = nullptr;
    ASSERT_EQ(server.type1.size(), 1u);
    EXPECT_EQ(server.type1[0][0], 15);  // report 5 asked for by its page code
}

TEST_F(ServerReportTest, TheMenuAsksByReportAndLevel) {
    server.report_text = "ONE\r\n";
    using Request = std::vector<std::uint8_t>;
    const Request open_orders{11, 0, 0, 0};  // report 1 (page code 11), read before the closing is asked
    struct Case {
        const char* what;
        std::int16_t level;
        std::string keys;
        std::uint16_t ok_cancel;
        std::vector<Request> requests;  // Type 1 function 12's data, in order
    } cases[] = {
        {"a waiter and report 5", 1, "05", 0, {}},
        {"a waiter and report 25: the employee number", 1, "251234\x14", 0, {{26, 0, 0xD2, 0x04}}},
        {"a manager and report 99, cancelled", 9, "99", 2, {open_orders}},
        {"a manager and report 99, confirmed", 9, "99\x14", 1, {open_orders, {99, 0, 0, 0}}},
    };
    engine.seams.log.keep_all(true);
    const auto keypad_asked = [&](long prompt) {
        for (const auto& call : engine.seams.log.calls())
            if (call.name == "set_keypad_prompt" && call.args == std::vector<long>{1, prompt}) return true;
        return false;
    };
    for (const auto& c : cases) {
        engine.state.order.employee_level = c.level;
        server.type1.clear();
        server.type1_functions.clear();
        bridge.clear_calls();
        engine.seams.log.clear();
        bridge.type(c.keys);
        if (c.ok_cancel) bridge.answer(shell::REQ_ASK_OK_CANCEL, c.ok_cancel);
        try {
            host_functions_menu(engine, 0);
        } catch (const shell::engine_abort&) {
        }
        // The report number, and the employee number where the report takes one, are asked for
        // with the keypad up (its prompts 170 and 171).
        EXPECT_TRUE(keypad_asked(170)) << c.what;
        EXPECT_EQ(keypad_asked(171), !c.requests.empty() && c.requests.back()[0] == 26) << c.what;
        EXPECT_EQ(server.type1, c.requests) << c.what;
        if (c.ok_cancel) {
            EXPECT_NE(texts_of(shell::REQ_ASK_OK_CANCEL).find("Verify CYCLE Request"), std::string::npos)
                << c.what;
        }
    }
}

// A row of the menu touched runs its report, as its number typed does: the menu's prompt asks
// to enter or select the report. The list reads a row back as the menu listed it.
TEST_F(ServerReportTest, ATouchedRowOfTheMenuRunsItsReport) {
    set_message(251, "01 ORDERS   Now open");
    set_message(252, "05 FACILITY    STMT");
    set_message(253, "09 Department Report");
    server.report_text = "ONE\r\n";
    struct Case {
        std::uint16_t row;  // from 0, as the menu lists them
        std::uint8_t page_code;
    } cases[] = {{1, 15}, {2, 19}};
    bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
        if (call.code != shell::REQ_LIST_READ_LINE) return;
        const auto lines = list_lines();
        const auto at = static_cast<std::size_t>(std::stoi(call.text.substr(0, 3)));
        std::string line = at < lines.size() ? lines[at] : std::string();
        line.resize(80, ' ');
        b.put_bridge_text(line.data(), line.size());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        server.type1.clear();
        bridge.clear_calls();
        bridge.answer(shell::REQ_GET_SELECTED_LINE, c.row);
        // The report stays shown until a key; the run ends when the window side closes.
        EXPECT_THROW(host_functions_menu(engine, 0), shell::engine_abort);
        ASSERT_EQ(server.type1.size(), 1u);
        EXPECT_EQ(server.type1[0], (std::vector<std::uint8_t>{c.page_code, 0, 0, 0}));
    }
    bridge.on_request = nullptr;
}

// CLEAR steps back one screen in the manager's report menu: from a report shown, and from the
// employee number a report asks for, to the menu; from the menu, out of it. The employee number is
// asked for as such (the window side's prompt 171), never as a PIN; a report the server sends no
// lines for (report 42 has none) says so on the prompt line. Leaving the menu clears the list.
TEST_F(ServerReportTest, ClearStepsBackOneScreenAndAnEmptyReportSaysSo) {
    const std::string ask_server = "ENTER Server# for this report";
    set_message(251, "01 ORDERS   Now open");
    bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (c.code == shell::REQ_GET_PROMPT_TEXT && c.count == 171)
            b.put_bridge_text(ask_server.c_str(), ask_server.size() + 1);
    };
    struct Case {
        const char* what;
        std::string report_text;
        std::string keys;
        int menus;                 // times the menu was listed
        int requests;              // reports asked of the server
        bool asked_server;         // the employee number prompt shown
        const char* empty_prompt;  // the prompt line's text for a report without lines
    } cases[] = {
        {"report 5 shown, CLEAR, CLEAR", "ONE\r\n", "05\x14\x14", 2, 1, false, nullptr},
        {"report 42's number cleared, CLEAR", "ONE\r\n", "42\x14\x14", 2, 0, true, nullptr},
        {"report 25's number typed and cleared, CLEAR", "ONE\r\n", "2512\x14\x14", 2, 0, true, nullptr},
        {"report 42 for 1001, empty, CLEAR, CLEAR", "", "421001\x14\x14", 2, 1, true, "Report 42 is EMPTY"},
        {"report 5 empty", "", "05\x14\x14", 2, 1, false, "Report 05 is EMPTY"},
        {"the menu cleared", "ONE\r\n", "\x14", 1, 0, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.report_text = c.report_text;
        server.type1.clear();
        bridge.clear_calls();
        bridge.type(c.keys);
        host_functions_menu(engine, 0);  // returns: the last CLEAR left the menu
        EXPECT_EQ(bridge.keys_left(), 0u);
        int menus = 0;
        for (const auto& line : list_lines()) menus += line.rfind("01 ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(menus, c.menus);
        EXPECT_EQ(static_cast<int>(server.type1.size()), c.requests);
        // Nothing of the menu or the report stays listed once the menu is left.
        std::uint16_t last_list_request = 0;
        for (const auto& call : bridge.calls())
            if (call.code == shell::REQ_LIST_ADD_LINE || call.code == shell::REQ_LIST_CLEAR)
                last_list_request = call.code;
        EXPECT_EQ(last_list_request, shell::REQ_LIST_CLEAR);
        const std::string prompts = texts_of(shell::REQ_TOP_FIELD_TEXT_3);
        EXPECT_EQ(prompts.find(ask_server) != std::string::npos, c.asked_server) << prompts;
        EXPECT_EQ(prompts.find("PIN"), std::string::npos) << prompts;
        if (c.empty_prompt)
            EXPECT_NE(prompts.find(c.empty_prompt), std::string::npos) << prompts;
        else
            EXPECT_EQ(prompts.find("EMPTY"), std::string::npos) << prompts;
    }
    bridge.on_request = nullptr;
}

// Before the day is closed the manager's question names the orders the site still has open, from
// the orders-now-open report (its heading, its rule, then a line per order with the number in
// columns 1-6); with none open it is the question alone.
TEST_F(ServerReportTest, TheClosingQuestionNamesTheOrdersStillOpen) {
    const std::string heading =
        "         01 ORDERS     Now open         \r\n"
        " Acct#  Server Nm  Srv#  Pendng HHMM Ts \r\n"
        " =======================================\r\n";
    struct Case {
        const char* what;
        std::string report;
        std::string question;
    } cases[] = {
        {"two orders open",
         heading + " 000020 SMITH JOHN 1001  000000 1012  2 \r\n" +
             " 000050 JONES MARY 1002  000000 1105  1 \r\n",
         "Orders still open: 000020 000050\nVerify CYCLE Request"},
        {"none open", heading, "Verify CYCLE Request"},
    };
    for (const auto& c : cases) {
        server.report_text = c.report;
        bridge.clear_calls();
        bridge.type("99");
        bridge.answer(shell::REQ_ASK_OK_CANCEL, 2);
        try {
            host_functions_menu(engine, 0);
        } catch (const shell::engine_abort&) {
        }
        EXPECT_EQ(texts_of(shell::REQ_ASK_OK_CANCEL), "[" + c.question + "]") << c.what;
        // The orders' report is read for the question only: nothing of it is listed.
        for (const auto& line : list_lines()) EXPECT_EQ(line.find("SMITH JOHN"), std::string::npos) << c.what;
    }
}

TEST_F(ServerReportTest, ThePrintedHeaderAndLines) {
    server.report_text = "FIRST\r\nSECOND\r\n";
    show_server_report(engine, 5);
    engine.state.facility.loaded.printer_type = 9;
    std::memcpy(engine.state.facility.loaded.location_text, "DEMO SITE          X", 20);
    std::memcpy(engine.state.order.employee_number, "9999", 4);
    bridge.clear_calls();
    print_server_report(engine);
    std::vector<std::string> printed;
    for (const auto& c : bridge.calls()) printed.push_back(c.text);
    std::string all;
    for (const auto& t : printed) all += t + "|";
    EXPECT_NE(all.find(" DEMO SITE          |"), std::string::npos) << all;
    EXPECT_NE(all.find("9999 Trm# 004      12/01/24  10:00"), std::string::npos) << all;
    EXPECT_NE(all.find("FIRST|"), std::string::npos) << all;
    EXPECT_NE(all.find("SECOND|"), std::string::npos) << all;
    // The report ends with the printer's cut.
    const std::size_t report_calls = bridge.calls().size();
    bridge.clear_calls();
    cut_receipt_paper(engine);
    const auto cut = bridge.calls();
    ASSERT_FALSE(cut.empty());
    ASSERT_GE(printed.size(), cut.size());
    ASSERT_EQ(printed.size(), report_calls);
    for (std::size_t i = 0; i < cut.size(); ++i)
        EXPECT_EQ(printed[printed.size() - cut.size() + i], cut[i].text) << i;
}

// The paper is cut after every printed report but report 60.
TEST_F(ServerReportTest, EveryPrintedReportButReport60EndsWithTheCut) {
    engine.state.facility.loaded.printer_type = 9;
    bridge.clear_calls();
    cut_receipt_paper(engine);
    std::vector<std::string> cut;
    for (const auto& c : bridge.calls()) cut.push_back(c.text);
    ASSERT_FALSE(cut.empty());
    for (const auto& [report, cuts] :
         std::vector<std::pair<std::int16_t, bool>>{{5, true}, {59, true}, {60, false}, {61, true}}) {
        server.report_text = "ONE LINE\r\n";
        show_server_report(engine, report);
        bridge.clear_calls();
        print_server_report(engine);
        std::vector<std::string> printed;
        for (const auto& c : bridge.calls()) printed.push_back(c.text);
        ASSERT_GE(printed.size(), cut.size()) << report;
        const bool ends_with_cut =
            std::equal(cut.begin(), cut.end(), printed.end() - static_cast<long>(cut.size()));
        EXPECT_EQ(ends_with_cut, cuts) << "report " << report;
    }
}

TEST_F(ServerReportTest, PendingLinesComeIntoTheCheckThroughFunctions25And22) {
    std::memcpy(engine.state.order.header + order_header::kOrderNumber, "000777", 6);
    // As TKV_FS writes the order's file: the newest line first.
    for (int i = 3; i >= 1; --i) {
        std::string line(128, ' ');
        line.replace(0, 4, "1234");
        line[8] = '1';
        line.replace(20, 6, "000777");
        line[25] = static_cast<char>('0' + i);
        line.replace(30, 5, "1100" + std::to_string(i));
        server.order_lines += line;
    }
    engine.state.check.pending_server_lines = 3;
    bridge.type("\x14");  // CLEAR leaves the split-check choices that follow the lines
    load_server_order_lines(engine);
    EXPECT_EQ(server.type1_functions, std::vector<std::uint16_t>{25});
    EXPECT_EQ(server.type1[0].size(), 132u);
    EXPECT_EQ(line_count(), 3);
    // In the check as they were entered.
    EXPECT_EQ(columns(1, 31, 35), "11001");
    EXPECT_EQ(columns(2, 31, 35), "11002");
    EXPECT_EQ(columns(3, 31, 35), "11003");
    EXPECT_EQ(engine.state.check.pending_server_lines, 0);
}

// A line of order 000777 as the server keeps it: one of item `code` at `amount8` (8 places) with
// the tax code digit in column 78, rung at 12:xx by the code's last two digits (the server's lines
// differ in their first 26 characters).
std::string order_line_of(const std::string& code, const std::string& amount8, char tax_code) {
    std::string line(128, ' ');
    line.replace(0, 4, "12" + code.substr(3, 2));
    line[8] = '1';
    line.replace(20, 6, "000777");
    line[26] = '1';
    line.replace(30, 5, code);
    line.replace(60, 8, "    1.00");
    line.replace(69, 8, amount8);
    line[77] = tax_code;
    return line;
}

// An order's lines fetched from the server are taxed by their own tax codes, whatever the
// terminal's last check held at those places: here an untaxed line (tax code 0) second. The order: 8.95, 12.50 and 10.00 at 8.25 %, 31.45 and 2.59 tax (2.594625).
TEST_F(ServerReportTest, PendingLinesAreTaxedByTheirOwnTaxCodes) {
    const auto line_of = order_line_of;
    // The terminal's previous check.
    ASSERT_TRUE(append_check_line(engine, line_of("11001", "    4.95", '1').c_str()));
    ASSERT_TRUE(append_check_line(engine, line_of("11002", "    1.00", '0').c_str()));
    ASSERT_TRUE(append_check_line(engine, line_of("11003", "    4.95", '1').c_str()));
    engine.state.check.line_count = 0;
    // The order's file, the newest line first.
    std::memcpy(engine.state.order.header + order_header::kOrderNumber, "000777", 6);
    server.order_lines = line_of("11013", "   10.00", '1') + line_of("11004", "   12.50", '1') +
                         line_of("11001", "    8.95", '1');
    engine.state.check.pending_server_lines = 3;
    bridge.type("\x14");  // CLEAR leaves the split-check choices that follow the lines
    load_server_order_lines(engine);
    ASSERT_EQ(line_count(), 3);
    EXPECT_EQ(columns(2, 31, 35), "11004");
    refresh_check_totals(engine, 0);
    EXPECT_DOUBLE_EQ(totals().TaxTotal, 2.59);
}

// The tax of an order fetched from the server, by its lines' own codes and the rates: 8.25 % for
// code 1, 6 % for code 2, 10 % for code 4, none for 0, 3 and 5 (rates 3 and 5 are 0). The
// terminal's previous check held code 4 (10 %) at every place. With the override code 4, a line
// carrying 4 turns every line stored with 1-3 to 4, those before it too. The tax is rounded half
// up to the cent, or cut to it in retail mode. Amounts and figures worked out by hand.
TEST_F(ServerReportTest, AFetchedOrdersTaxIsWorkedFromItsOwnLines) {
    struct Line {
        const char* amount8;
        char tax_code;
    };
    struct Case {
        const char* what;
        std::vector<Line> lines;  // in the order they were rung
        std::int16_t override_code;
        std::int16_t retail;
        double sales;
        double tax;
    } cases[] = {
        // 24.70 x 8.25 % = 2.03775
        {"one rate", {{"    8.95", '1'}, {"   12.50", '1'}, {"    3.25", '1'}}, 0, 0, 24.70, 2.04},
        {"one rate, cut", {{"    8.95", '1'}, {"   12.50", '1'}, {"    3.25", '1'}}, 0, 1, 24.70, 2.03},
        // 17.45 x 8.25 % = 1.439625
        {"untaxed and taxed", {{"    4.99", '0'}, {"   10.00", '1'}, {"    2.50", '0'}, {"    7.45", '1'}}, 0, 0, 24.94,
         1.44},
        // 5.15 x 8.25 % + 5.39 x 6 % = .424875 + .3234 = .748275, rounded once
        {"two rates", {{"    3.15", '1'}, {"    5.39", '2'}, {"    2.00", '1'}}, 0, 0, 10.54, 0.75},
        // 12.10 x 8.25 % = .99825; rate 3 is 0
        {"code 3 at rate 0", {{"    5.00", '3'}, {"   12.10", '1'}, {"    2.20", '3'}}, 0, 0, 19.30, 1.00},
        // 8.95 x 8.25 % + 12.50 x 6 % = .738375 + .75 = 1.488375
        {"override set, no line carries it", {{"    8.95", '1'}, {"   12.50", '2'}, {"    3.00", '3'}, {"    6.00", '0'}},
         4, 0, 30.45, 1.49},
        // (10.47 + 5.15 + 20.00 + 4.15) x 10 % = 3.977
        {"override carried by the third line",
         {{"   10.47", '1'}, {"    5.15", '2'}, {"   20.00", '4'}, {"    4.15", '3'}, {"    7.50", '0'}, {"    3.00", '5'}},
         4, 0, 50.27, 3.98},
    };
    FacilityParameters& f = engine.state.facility;
    f.totals.TaxRates[1] = 600;
    f.totals.TaxRates[3] = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.totals.tax_override_code = c.override_code;
        f.totals.retail_mode = c.retail;
        const int n = static_cast<int>(c.lines.size());
        engine.state.check.line_count = 0;
        for (int i = 1; i <= n + 1; ++i)
            ASSERT_TRUE(append_check_line(engine, order_line_of("1190" + std::to_string(i), "    9.99", '4').c_str()));
        engine.state.check.line_count = 0;
        std::memcpy(engine.state.order.header + order_header::kOrderNumber, "000777", 6);
        server.order_lines.clear();
        for (int i = n; i >= 1; --i)  // the newest line first
            server.order_lines += order_line_of("1100" + std::to_string(i), c.lines[i - 1].amount8, c.lines[i - 1].tax_code);
        engine.state.check.pending_server_lines = static_cast<std::int16_t>(n);
        bridge.type("\x14");  // CLEAR leaves the split-check choices that follow the lines
        load_server_order_lines(engine);
        ASSERT_EQ(line_count(), n);
        refresh_check_totals(engine, 0);
        EXPECT_NEAR(totals().SubTotal, c.sales, 0.001);
        EXPECT_NEAR(totals().TaxTotal, c.tax, 0.001);
    }
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// The order's pending lines: the header's posted count of an order fetched for entry, and a
// transfer that breaks off after its first records, asked again whole, leaving no half copy.
TEST_F(ServerReportTest, TheHeadersPostedCountFetchesAndABrokenTransferLeavesNothingTwice) {
    std::memcpy(engine.state.order.header + order_header::kOrderNumber, "000777", 6);
    for (int i = 6; i >= 1; --i) {
        std::string line(128, ' ');
        line.replace(0, 4, "1234");
        line[8] = '1';
        line.replace(20, 6, "000777");
        line[25] = static_cast<char>('0' + i);
        line.replace(30, 5, "1100" + std::to_string(i));
        server.order_lines += line;
    }
    struct Case {
        const char* what;
        const char* posted;  // header 102-104
        bool broken;         // reads after the first reply fail
        int lines;
        int requests25;
    } cases[] = {
        {"posted 006", "006", false, 6, 1},
        {"nothing posted", "000", false, 0, 0},
        {"broken after four", "006", true, 0, 8},
    };
    auto type2 = server.host.type2;
    for (const auto& c : cases) {
        engine.state.check.line_count = 0;
        engine.state.check.pending_server_lines = 0;
        std::memcpy(engine.state.order.header + 102, c.posted, 3);
        server.type1_functions.clear();
        server.host.type2 = type2;
        if (c.broken)
            server.host.type2 = [type2](const std::uint8_t* h, const std::uint8_t* d, std::uint16_t n,
                                        std::uint8_t* rh, std::uint8_t* r) -> std::uint16_t {
                if (h[2] == 22 && platform::get_u16(h + 5) > 1) return 0;
                return type2(h, d, n, rh, r);
            };
        if (c.lines > 0) bridge.type("\x14");  // CLEAR leaves the split-check choices
        load_server_order_lines(engine);
        EXPECT_EQ(line_count(), c.lines) << c.what;
        EXPECT_EQ(static_cast<int>(server.type1_functions.size()), c.requests25) << c.what;
        if (c.lines == 6) {
            EXPECT_EQ(columns(1, 31, 35), "11001") << c.what;
            EXPECT_EQ(columns(6, 31, 35), "11006") << c.what;
        }
    }
}

}  // namespace
}  // namespace pos::engine
