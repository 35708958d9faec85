// The back-office menu: its first page, Down Arrow paging through the choice messages, the choice
// typed by its number (16 though not listed; 1 and 18 start the menu again), the release of the
// concurrency slot, and the menu reached from the order-open screen's key 28.
#include "terminal/engine/backoffice/back_office_menu.h"

#include "terminal/engine/backoffice/tests/back_office_fixture.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/screen/soft_keys.h"

namespace pos::engine {
namespace {

class BackOfficeMenuTest : public BackOfficeTest {
  protected:
    // How often the first page was listed: its loaner line, which no choice message has, counted.
    int pages_shown() const {
        int n = 0;
        for (const auto& line : listed(20)) n += line == "15 Assign LOANERCard" ? 1 : 0;
        return n;
    }
    std::vector<std::string> line1_texts() const {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_1))
            out.push_back(c.text.substr(0, 20));
        return out;
    }
    bool shown_on_line1(const std::string& text) const {
        for (const auto& t : line1_texts())
            if (t == text) return true;
        return false;
    }
};

TEST_F(BackOfficeMenuTest, TheFirstPageListsFifteenChoicesWithoutSixteen) {
    bridge.type(kClearKey);
    back_office_menu(engine);
    const std::vector<std::string> expected = {
        "10 Change Time   ON ", "11 Time Employee OFF", "12 Time Employee ON ", "13 Print EmployeeRpt",
        "14 Edit T/A Trans   ", "2 EDIT  Stock 86ing ", "3 EDIT Time SCHEDULE", "4 EDIT ALL SCHEDULES",
        "5 EDIT Employee Rcd ", "6 RECALL Closed Ords", "7 DISPLAY Host Rprts", "8 PRINT   Host Rprts",
        "9 DELETE Employee   ", "15 Assign LOANERCard", "17 ReleaseConcurrent"};
    EXPECT_EQ(listed(20), expected);
    EXPECT_EQ(bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_3).back().text.substr(0, 23),
              "   ENTER EDIT Option   ");
}

// Each script ends with CLEAR on an empty entry, which leaves the menu.
TEST_F(BackOfficeMenuTest, ChoicesRunTheirRoutinesAndTheMenuStartsAgainAfterEach) {
    struct Case {
        const char* name;
        std::string keys;
        int pages;
        const char* line1;  // the choice's message on line 1
        const char* seam;   // the routine's seam, recorded once
        long seam_arg;      // its argument (-1: none)
        const char* prompt = nullptr;  // a prompt the choice's screen shows
    } cases[] = {
        {"16 is not listed and runs", std::string("16") + kClearKey, 2, "16 Re-Open Order    ",
         "reopen_order", -1},
        {"1 starts the menu again", std::string("1\r") + kClearKey, 2, nullptr, nullptr, -1},
        {"18 starts the menu again", std::string("18") + kClearKey, 2, nullptr, nullptr, -1},
        {"Up Arrow starts it again", std::string(kUpKey) + kClearKey, 2, nullptr, nullptr, -1},
        {"an empty entry leaves", "\r", 1, nullptr, nullptr, -1},
        {"7 does nothing", std::string("7\r") + kClearKey, 2, "7 DISPLAY Host Rprts", nullptr, -1},
        // No listing came: box 134, then the menu.
        {"14 the time transactions", std::string("14") + kClearKey, 2, "14 Edit T/A Trans   ", nullptr, -1,
         "Data Being collected"},
        // The time-and-attendance screen asks for the employee; CLEAR leaves it, then the menu.
        {"11 the manager's clock", std::string("11") + kClearKey + kClearKey, 2, "11 Time Employee OFF",
         nullptr, -1, "Enter Employee Card#"},
        {"3 the schedule", std::string("3\r") + kClearKey + kClearKey, 2, "3 EDIT Time SCHEDULE", nullptr, -1,
         "Enter Employee Card#"},
        {"15 the loaner card", std::string("15") + kClearKey + kClearKey, 2, "15 Edit T/A Trans   ", nullptr,
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bridge.clear_calls();
        engine.seams.log.clear();
        bridge.type(c.keys);
        std::int16_t loaded = -1;
        run_back_office_menu_run(engine, loaded);
        EXPECT_EQ(loaded, 0);
        EXPECT_EQ(bridge.keys_left(), 0u);
        EXPECT_EQ(pages_shown(), c.pages);
        if (c.line1) {
            EXPECT_TRUE(shown_on_line1(c.line1));
        }
        if (c.prompt) {
            EXPECT_NE(texts_of(shell::REQ_TOP_FIELD_TEXT_3).find(c.prompt), std::string::npos);
        }
        if (c.seam) {
            ASSERT_EQ(engine.seams.log.count(c.seam), 1);
            if (c.seam_arg >= 0) {
                for (const auto& call : engine.seams.log.calls())
                    if (call.name == c.seam) {
                        EXPECT_EQ(call.args, std::vector<long>{c.seam_arg});
                    }
            }
        }
    }
}

// Down Arrow lists the choice messages from one line further down at each press; the ninth
// press starts the menu again.
TEST_F(BackOfficeMenuTest, DownArrowPagesThroughTheChoiceMessages) {
    std::string keys;
    for (int i = 0; i < 9; ++i) keys += kDownKey;
    bridge.type(keys + kClearKey);
    back_office_menu(engine);
    const auto lines = listed(20);
    // The first page (15), then 16, 15, ... 9 messages, then the first page again.
    ASSERT_EQ(lines.size(), 15u + (16 + 15 + 14 + 13 + 12 + 11 + 10 + 9) + 15u);
    EXPECT_EQ(lines[15], "2 EDIT  Stock 86ing ");
    EXPECT_EQ(lines[15 + 15], "17 ReleaseConcurrent");
    EXPECT_EQ(lines[15 + 16], "3 EDIT Time SCHEDULE");
    EXPECT_EQ(lines[15 + 16 + 15 + 14 + 13 + 12 + 11 + 10], "9 DELETE Employee   ");
    EXPECT_EQ(pages_shown(), 2);
}

TEST_F(BackOfficeMenuTest, ReleaseConcurrencyAsksAndSendsRequest428OnOk) {
    for (std::uint16_t answer : {1, 2}) {
        bridge.clear_calls();
        bridge.answer(shell::REQ_ASK_OK_CANCEL, answer);
        bridge.type(std::string("17") + kClearKey);
        back_office_menu(engine);
        ASSERT_EQ(bridge.count(shell::REQ_ASK_OK_CANCEL), 1);
        EXPECT_EQ(bridge.calls_of(shell::REQ_ASK_OK_CANCEL)[0].text.substr(0, 20), "Release Concurrency?");
        EXPECT_EQ(bridge.count(shell::REQ_RELEASE_CONCURRENCY), answer == 1 ? 1 : 0);
    }
}

// The menu's keys carry the one that brings the terminal server's window up (the terminal runs
// full screen over it on a shared display); the menu waits on after it.
TEST_F(BackOfficeMenuTest, TheServerWindowKeyAsksForTheServersWindowAndTheMenuWaitsOn) {
    bridge.type(std::string(1, static_cast<char>(kServerWindowKey)) + kClearKey);
    back_office_menu(engine);
    const auto keys = bridge.calls_of(shell::REQ_LOAD_PROGRAM_KEYS);
    ASSERT_FALSE(keys.empty());
    // Record 4 of the twelve (a key code and a 10-character caption each).
    EXPECT_EQ(keys.back().raw.substr(3 * 11, 11), std::string(1, static_cast<char>(kServerWindowKey)) + "TKV_TS~Win");
    EXPECT_EQ(bridge.count(shell::REQ_RAISE_SERVER_WINDOW), 1);
    EXPECT_EQ(pages_shown(), 1);
}

TEST_F(BackOfficeMenuTest, OnlyAManagerGetsTheMenu) {
    put16(engine.state.orders.employee, 74, 1);
    bridge.type("17");
    back_office_menu(engine);
    EXPECT_EQ(bridge.count(shell::REQ_LIST_ADD_LINE), 0);
    EXPECT_EQ(bridge.keys_left(), 2u);
}

// A row of the first page touched picks its choice by the row's number, as the number typed
// does: the choice runs and the menu is listed again, nothing typed (the run ends when the
// window side closes). The list reads a row back as the menu listed it.
TEST_F(BackOfficeMenuTest, ATouchedRowRunsItsChoice) {
    struct Case {
        std::uint16_t row;  // from 0, as the first page lists them
        const char* line1;  // the choice's message on line 1
        int ask_boxes;      // OK/Cancel boxes the choice asks
    } cases[] = {
        {10, "7 DISPLAY Host Rprts", 0},
        {14, "17 ReleaseConcurrent", 1},
    };
    bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& call) {
        if (call.code != shell::REQ_LIST_READ_LINE) return;
        const auto lines = listed(20);
        const auto at = static_cast<std::size_t>(std::stoi(call.text.substr(0, 3)));
        std::string line = at < lines.size() ? lines[at] : std::string();
        line.resize(80, ' ');
        b.put_bridge_text(line.data(), line.size());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line1);
        bridge.clear_calls();
        bridge.answer(shell::REQ_ASK_OK_CANCEL, 2);
        bridge.answer(shell::REQ_GET_SELECTED_LINE, c.row);
        EXPECT_THROW(back_office_menu(engine), shell::engine_abort);
        EXPECT_TRUE(shown_on_line1(c.line1));
        EXPECT_EQ(bridge.count(shell::REQ_ASK_OK_CANCEL), c.ask_boxes);
        EXPECT_EQ(bridge.count(shell::REQ_RELEASE_CONCURRENCY), 0);
        EXPECT_EQ(pages_shown(), 2);
    }
}

// Choice 6: the transaction review's order loaded for viewing closes the menu.
TEST_F(BackOfficeMenuTest, AnOrderOpenedByTheReviewClosesTheMenu) {
    int reviews = 0;
    order_seams(engine).reopen_order = [&](Engine& e) {
        ++reviews;
        e.state.orders.reopen_state = 3;
        e.state.orders.view_only = 0;
        e.state.order.header[121] = 'p';
    };
    bridge.type("16");
    std::int16_t loaded = 0;
    run_back_office_menu_run(engine, loaded);
    EXPECT_EQ(reviews, 1);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(pages_shown(), 1);
}

// The order number prompt's key 28 ("Mgr~Edits") opens the menu for the signed-on manager;
// choice 2 there edits the out-of-stock list.
TEST_F(BackOfficeMenuTest, KeyTwentyEightOfTheOrderOpenScreenOpensTheMenu) {
    add_item("11001", "CLASSIC ");
    std::string data(234, '\0');
    data.replace(24, 8, "MANAGER ");
    data[62 - 22] = '9';
    data[74 - 22] = 9;
    data[84 - 22] = 1;  // clocked in
    peer.put("199999            0002", data, 6);
    bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
        if (c.code == shell::REQ_GET_INPUT_BYTE && b.keys_left() == 0) clock.advance_ms(1000);
    };
    check_seams(engine).stop_requested = [this](Engine&) { return bridge.keys_left() == 0; };
    bridge.stop_after_empty_reads(0);
    bridge.type(std::string("9999\x1c") + "2" + "\r" + "11001" + "\r" + kClearKey);
    std::uint16_t stop = 9;
    open_order_screen(engine, 0, stop);
    EXPECT_EQ(engine.seams.log.count("run_back_office_menu"), 1);
    EXPECT_TRUE(shown_on_line1("2 EDIT  Stock 86ing "));
    ASSERT_TRUE(peer.has("008881"));
    EXPECT_EQ(bytes("008881", 22, 6), "11001 ");
    EXPECT_EQ(word("008881", 254), 1);
}

}  // namespace
}  // namespace pos::engine
