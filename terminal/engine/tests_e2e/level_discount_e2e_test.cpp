// A level discount on terminal 4 of the demo site with the real TKV_TS and TKV_FS, run by the main
// loop as the program runs it: 1001 signs on, order 41, STEAK SANDWICH (10.00, which allows level
// 2) and CLASSIC BURGER (8.95, which does not), *Dis, level 2 (15 %) on every line that allows it,
// the manager 9999 approves, TOTAL and 20.00 in cash. What a cashier works out: the steak sells
// for 10.00 x 850 / 1000 = 8.50, 1.50 saved; sales 17.45, tax 8.25 % = 1.439625 -> 1.44, due
// 18.89, change 1.11.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "terminal/engine/tests_e2e/demo_site_engine.h"
#include "terminal/engine/testsupport/print_tape.h"

namespace pos::engine {
namespace level_discount_e2e {

using testing::site_file;

// Keys: STEAK SANDWICH and *Dis on the burgers page (row 4, columns 1 and 2), CLASSIC (row 1,
// column 1); the discount screen's all-lines (35) and finish (33) codes; TOTAL and CASH.
constexpr char kSteak[] = "\xd7";
constexpr char kDiscountKey[] = "\xd6";
constexpr char kClassic[] = "\xf5";
constexpr char kAllLines[] = "\x23";
constexpr char kFinish[] = "\x21";
constexpr char kTotal[] = "\x12";
constexpr char kCash[] = "\x07";

class LevelDiscountE2E : public testing::DemoSiteEngineTest {
  protected:
    void SetUp() override {
        start_site();
        engine.state.presets.half = 0;
    }

    std::vector<std::string> list_lines() const {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(shell::REQ_LIST_ADD_LINE)) out.push_back(c.raw.substr(0, 80));
        for (const auto& c : bridge.calls_of(shell::REQ_LIST_REPLACE_LINE)) out.push_back(c.raw.substr(0, 80));
        return out;
    }
    // The receipt's 40-character lines.
    std::vector<std::string> tape_lines() const {
        std::vector<std::string> out;
        const std::string tape = print_tape(bridge);
        std::size_t at = 0;
        while ((at = tape.find("\r\n", at)) != std::string::npos) {
            at += 2;
            const std::size_t end = tape.find("\r\n", at);
            out.push_back(tape.substr(at, end == std::string::npos ? std::string::npos : end - at));
        }
        return out;
    }
};

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "\n[" + l + "]";
    return out;
}

TEST_F(LevelDiscountE2E, TheSavingShowsOnTheListAndTheReceiptAndTheTotalsStayTheCashiers) {
    ASSERT_NO_FATAL_FAILURE(testing::run_main_loop_with_keys(
        engine, bridge,
        {"1001", "41\r", kSteak, kClassic, kDiscountKey, "2", kAllLines, kFinish, "9999\r", kTotal, "2000", kCash}));

    // The discount screen's row of the steak: list price 10.00, amount 8.50, 1.50 saved, 15 %,
    // level 2 (columns from 1: 3, 16-23, 34-38, 51-57, 58-64, 65-70, 71-75, 77).
    const std::vector<std::string> list = list_lines();
    bool screen_row = false;
    bool order_row = false;
    bool dis_row = false;
    for (const std::string& l : list) {
        screen_row = screen_row || (l.compare(0, 23, "  STEAK            8.50") == 0 && l.compare(33, 5, "11013") == 0 &&
                                    l.compare(50, 27, "  10.00   8.50  1.50  15% 2") == 0);
        // The order list's rows (columns from 0): the steak's lowered amount at 22-29 with its item
        // number at 33; the *Dis row with the saving in its amount field.
        order_row = order_row || (l.compare(0, 7, "  STEAK") == 0 && l.compare(22, 8, "    8.50") == 0 &&
                                  l.compare(33, 5, "11013") == 0);
        dis_row = dis_row || (l.compare(2, 4, "*Dis") == 0 && l.compare(22, 8, "    1.50") == 0 &&
                              l.compare(33, 5, "11022") == 0);
    }
    EXPECT_TRUE(screen_row) << joined(list);
    EXPECT_TRUE(order_row) << joined(list);
    EXPECT_TRUE(dis_row) << joined(list);

    // The receipt: the steak's 8.50 marked 'd', the *Dis line without an amount, and the savings
    // section's discount line.
    const std::vector<std::string> tape = tape_lines();
    bool steak = false;
    bool classic = false;
    bool dis = false;
    bool savings = false;
    for (const std::string& l : tape) {
        if (l.size() < 40) continue;
        steak = steak || (l.find("STEAK") != std::string::npos && l.compare(31, 9, "    8.50d") == 0);
        // The burger, at its list price, has no mark at 40.
        classic = classic || (l.compare(0, 17, "t  CLASSIC BURGER") == 0 && l.compare(31, 9, "    8.95 ") == 0);
        dis = dis || (l.compare(3, 4, "*Dis") == 0 && l.compare(31, 8, "        ") == 0);
        savings = savings || l == "### Discount  S A V I N G S     1.50 ###";
    }
    EXPECT_TRUE(steak) << decode_tape(print_tape(bridge));
    EXPECT_TRUE(classic) << decode_tape(print_tape(bridge));
    EXPECT_TRUE(dis) << decode_tape(print_tape(bridge));
    EXPECT_TRUE(savings) << decode_tape(print_tape(bridge));

    // What was sent and posted: the steak at 8.50 against 10.00 with its level; the *Dis line
    // carries no amount; the order's sales, tax and change are the cashier's.
    const std::string queue = site_file(pos_dir, "ORDER.QUE");
    std::string header;
    std::vector<std::string> lines;
    for (std::size_t at = 128; at + 128 <= queue.size(); at += 128) {
        if (queue.compare(at + 20, 6, "000041") != 0) continue;
        if (queue[at + 8] == '0') header = queue.substr(at, 128);
        if (queue[at + 8] == '1') lines.push_back(queue.substr(at, 128));
    }
    ASSERT_EQ(lines.size(), 4u) << joined(lines);
    auto line_of = [&](const char* item) {
        for (const std::string& l : lines)
            if (l.compare(30, 5, item) == 0) return l;
        return std::string(128, ' ');
    };
    const std::string steak_line = line_of("11013");
    EXPECT_EQ(steak_line.substr(69, 8), "    8.50");
    EXPECT_EQ(steak_line.substr(82, 8), "   10.00");
    EXPECT_EQ(steak_line[35], '2');
    EXPECT_EQ(steak_line[108], '2');
    EXPECT_EQ(line_of("11001").substr(69, 8), "    8.95");
    const std::string dis_line = line_of("11022");
    EXPECT_EQ(dis_line.substr(36, 4), "*Dis");
    EXPECT_EQ(std::strtod(dis_line.substr(69, 8).c_str(), nullptr), 0.0) << dis_line;
    ASSERT_FALSE(header.empty());
    EXPECT_EQ(header.substr(45, 8), "   17.45");
    EXPECT_EQ(header.substr(53, 8), "    1.44");
    EXPECT_EQ(header.substr(69, 8), "    1.11");
}

}  // namespace level_discount_e2e
}  // namespace pos::engine
