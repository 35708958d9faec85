// The order number prompt's own menus on the demo site, with the real TKV_TS and TKV_FS: the
// list key with nothing typed opens the messages and lists menu, whose mail and specials are the
// server's documents, and the reports key starts the report viewer on a terminal whose options
// ask for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/tests_e2e/demo_site_engine.h"

namespace pos::engine {
namespace {
namespace order_screen_menus {

constexpr std::uint8_t kMenuListKey = 30;
constexpr std::uint8_t kMenuReportsKey = 29;
constexpr std::uint8_t kMenuClear = 20;

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// A document's lines as the list shows them: each from the list's third column.
std::vector<std::string> document_lines(const std::filesystem::path& file) {
    const std::string text = testsupport::read_file(file);
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        lines.push_back("  " + text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

class OrderScreenMenusE2E : public testing::DemoSiteEngineTest {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start_site()); }

    // Server 1001 signs on, the keys run at the order number prompt, then order 101 opens.
    void at_order_prompt(const std::string& keys) {
        bridge.clear_calls();
        bridge.type("1001");
        bridge.type(keys);
        bridge.type("101\r");
        std::uint16_t stop = 9;
        open_order_screen(engine, 0, stop);
        ASSERT_EQ(stop, 0);
        ASSERT_EQ(std::string(engine.state.order.header + 20, 6), "000101");
    }

    // The lines added to the order list after line 1 showed `heading`, up to the list's next
    // clearing.
    std::vector<std::string> listed_under(const std::string& heading) {
        std::vector<std::string> lines;
        bool under = false;
        for (const auto& c : bridge.calls()) {
            if (c.code == shell::REQ_TOP_FIELD_TEXT_1 && trimmed(c.text) == heading) {
                under = true;
                lines.clear();
            } else if (under && c.code == shell::REQ_LIST_CLEAR) {
                break;
            } else if (under && c.code == shell::REQ_LIST_ADD_LINE) {
                lines.push_back(trimmed(c.text));
            }
        }
        return lines;
    }

    std::vector<std::string> boxes() {
        std::vector<std::string> texts;
        for (const auto& c : bridge.calls_of(shell::REQ_MESSAGE_BOX)) texts.push_back(trimmed(c.text));
        return texts;
    }

    void set_terminal_option(std::size_t offset, std::int16_t value) {
        namespace pr = parameter_record;
        engine.state.facility.loaded.option_words[(offset - pr::kOptionWords) / 2] = value;
    }
};

TEST_F(OrderScreenMenusE2E, ListKeyOpensTheMessagesMenuWithTheServersDocuments) {
    struct Case {
        char choice;
        const char* heading;
        const char* file;
    };
    const Case cases[] = {
        {'2', "Server MAIL...", "MAL1001.DOC"},
        {'3', "Daily SPECIALS", "MALSPCL.DOC"},
        {'4', "Global MAIL...", "MAL9999.DOC"},
    };
    std::string keys(1, static_cast<char>(kMenuListKey));
    for (const Case& c : cases) keys += std::string(1, c.choice) + static_cast<char>(kMenuClear);
    keys += "0";  // no choice: the menu is left for the prompt
    ASSERT_NO_FATAL_FAILURE(at_order_prompt(keys));

    // The menu: each choice after a blank line, its digit and its message.
    const std::vector<std::string> menu = listed_under("Select HOST Function");
    const std::vector<std::string> expected_menu = {"",  "1  OUT Of Stock...", "", "2 Server MAIL...",
                                                    "",  "3 Daily SPECIALS",   "", "4 Global MAIL...",
                                                    "",  "5 PLU X Reference"};
    EXPECT_EQ(menu, expected_menu);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<std::string> expected = document_lines(pos_dir / c.file);
        ASSERT_FALSE(expected.empty());
        std::vector<std::string> wanted;
        for (const auto& line : expected) wanted.push_back(trimmed(line));
        EXPECT_EQ(listed_under(c.heading), wanted);
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_F(OrderScreenMenusE2E, MessagesMenuSaysNoResponseForAMissingDocumentAndListsItemClasses) {
    std::filesystem::remove(pos_dir / "MALSPCL.DOC");
    std::string keys(1, static_cast<char>(kMenuListKey));
    keys += "3";
    keys += "5";
    keys += static_cast<char>(kMenuClear);
    keys += "0";
    ASSERT_NO_FATAL_FAILURE(at_order_prompt(keys));
    EXPECT_EQ(boxes(), std::vector<std::string>{"NO RESPONSE Request"});
    EXPECT_TRUE(listed_under("Daily SPECIALS").empty());
    // The item class list: CLASSIC BURGER's code, description and class line among the items.
    bool classic = false;
    for (const auto& c : bridge.calls_of(shell::REQ_LIST_ADD_LINE)) {
        if (c.text.rfind("11001CLASSIC", 0) == 0) {
            classic = true;
            EXPECT_NE(c.text.find("Dp "), std::string::npos) << c.text;
            EXPECT_NE(c.text.find(" Cat "), std::string::npos) << c.text;
        }
    }
    EXPECT_TRUE(classic);
}

TEST_F(OrderScreenMenusE2E, ReportsKeyStartsTheReportViewerOnlyWhereTheTerminalOptionsAskForIt) {
    struct Case {
        std::int16_t option;
        int viewer_starts;
    };
    for (const Case c : {Case{1, 1}, Case{0, 0}, Case{2, 0}}) {
        SCOPED_TRACE(c.option);
        set_terminal_option(248, c.option);
        // Without the viewer the key is the report menu, which CLEAR leaves.
        std::string keys(1, static_cast<char>(kMenuReportsKey));
        if (c.viewer_starts == 0) keys += static_cast<char>(kMenuClear);
        ASSERT_NO_FATAL_FAILURE(at_order_prompt(keys));
        EXPECT_EQ(bridge.count(shell::REQ_START_REPORT_VIEWER), c.viewer_starts);
        EXPECT_EQ(bridge.count(shell::REQ_PREPARE_FOLDERS), c.viewer_starts);
    }
}

}  // namespace order_screen_menus
}  // namespace
}  // namespace pos::engine
