// The order dialogs a server meets on terminal 6 of the demo site, its table-service terminal, on
// the real Pelmora under an X server of its own. A layout with tables 1-7 placed is written before
// the start, so that a touch on a table at the order number prompt opens its order.
// - Split checks: three items, FISH with a modifier; "*Spl", "Assign # Of Checks", Ck 2, FISH
//   moved to check 2, Accept: once sent, ORDER.QUE has '2' at byte 26 of FISH and its modifier
//   line, '1' on the others. Assign, Ck 3, then Ignore (and again with Esc) leave the header's
//   count of checks as it was.
// - Closed orders: three tables paid in cash write their order files; "*LOr" lists them; DOWN
//   and UP step through them, the order shown each time in OrderList.LST, which is the text the
//   dialog shows and is checked against one built by hand from the order file's fields; each row
//   tells its order's number, date and time; Re-Open answers the file's name and "02" to the engine.
// - Open orders: two tables sent; at the order number prompt (the map closed with Exit) the open
//   orders key lists 1001's orders with the customers' names of his names file, which is
//   rewritten with the listed rows and its end record; a double click on a row opens the order.
// - A receipt: a table paid in cash prints its receipt on the terminal's printer (COM3, the
//   printer simulator's receipt printer of type 13, as the run command starts it for terminal
//   6), which cuts it off as a whole receipt.
// Pictures of the screen are kept as pelmora_x_table_orders_*.png.
#include <gtest/gtest.h>

#include <QRect>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/testsupport/poll.h"
#include "platform/testsupport/temp_site.h"
#include "tools/printersim/printer_decoder.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {
namespace table_orders_on_x {

constexpr char kMap[] = "Table Map";
constexpr char kTerminal[] = "6";

void le32(std::string& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

// The table map's layout file with tables 1-7 of the first page placed in a row: current page 0,
// 5 pages of 100 tables, then each table's placement (length 44, flags 0, show command 1, no
// minimised or maximised place, left, top, right, bottom), status 0, number, caption (length byte
// and "%3d"), control id 3000 + position and placed flag.
std::string seven_tables() {
    std::string out;
    le32(out, 0);
    le32(out, 5);
    for (int i = 0; i < 5; ++i) le32(out, 100);
    for (int p = 0; p < 500; ++p) {
        const bool placed = p < 7;
        const QRect r = placed ? QRect(40 + 100 * p, 200, 60, 40) : QRect(0, 100, 30, 20);
        for (std::int32_t v :
             {44, 0, 1, -1, -1, -1, -1, r.left(), r.top(), r.left() + r.width(), r.top() + r.height()})
            le32(out, v);
        le32(out, 0);
        le32(out, p % 100 + 1);
        char caption[8];
        std::snprintf(caption, sizeof caption, "%3d", p % 100 + 1);
        out += static_cast<char>(3);
        out += caption;
        le32(out, 3000 + p);
        le32(out, placed ? 1 : 0);
    }
    return out;
}

// Table n's button on the map.
const MapTarget* table_key(const TouchMap& m, int table) {
    for (const MapTarget& t : m.targets)
        if (t.window == kMap && t.kind == "button" && t.id == 3000 + table - 1) return &t;
    return nullptr;
}

bool map_shown(const TouchMap& m) {
    return m.button("Section 1", kMap) != nullptr && table_key(m, 1) != nullptr;
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The rows a list of this control id shows, trailing blanks dropped.
std::vector<std::string> rows_of(const TouchMap& m, int list) {
    std::vector<std::string> rows;
    for (const MapTarget& t : m.targets)
        if (t.kind == "row" && t.id == list) rows.push_back(trimmed(t.caption));
    return rows;
}

const MapTarget* row_of(const TouchMap& m, int list, const std::string& text) {
    for (const MapTarget& t : m.targets)
        if (t.kind == "row" && t.id == list && trimmed(t.caption) == trimmed(text)) return &t;
    return nullptr;
}

// A row's first cell (a report list's row joins its cells with " | ").
std::string first_cell(const std::string& row) {
    return row.substr(0, row.find(" | "));
}

std::string joined(const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& r : rows) out += "[" + r + "]\n";
    return out;
}

// The split checks dialog: its lists of checks 1-3 and its status label.
constexpr int kCheck1List = 1424;
constexpr int kCheck2List = 1425;
constexpr int kSplitStatus = 1423;

bool split_dialog_shown(const TouchMap& m) {
    return m.button("Assign # Of Checks") != nullptr;
}

std::string caption_of(const TouchMap& m, int id) {
    const MapTarget* t = m.control(id);
    return t ? t->caption : std::string();
}

// The closed orders dialog.
constexpr char kClosedOrders[] = "Display on request -- CLOSED  Orders";
constexpr int kClosedList = 1298;

// The open orders dialog.
constexpr char kOpenOrders[] = "List OPEN Orders by Server";

// The order listing as the closed orders dialog shows it and writes it to OrderList.LST, from an
// order file (its closing record first, then its lines, 128 bytes each): the header's block
// "\r\n Order %s %s/%s/%s %s:%s %s Tr# %s%s\r\n\r\n" (order number, month, day, year, hour,
// minute, check reference, terminal digit, stamp), each item line's columns 37-77 after seven
// blanks ("*Void* " for a void), then the totals of the header.
std::string listing_of(const std::string& file) {
    auto cols = [](const std::string& r, int from, int to) { return r.substr(from - 1, to - from + 1); };
    const std::string h = file.substr(0, 128);
    std::string out = "\r\n Order " + cols(h, 21, 26) + " " + cols(h, 10, 11) + "/" + cols(h, 12, 13) + "/" +
                      cols(h, 14, 15) + " " + cols(h, 5, 6) + ":" + cols(h, 7, 8) + " " + cols(h, 30, 35) +
                      " Tr# " + cols(h, 16, 16) + cols(h, 1, 4) + "\r\n\r\n";
    for (std::size_t at = 128; at + 128 <= file.size(); at += 128) {
        const std::string line = file.substr(at, 128);
        if (line[8] != '1') continue;
        out += (line[29] == 'V' ? "*Void* " : "       ") + cols(line, 37, 77) + "\r\n";
    }
    out += "                 Subtotal " + cols(h, 46, 53) + "\r\n";
    out += "                     Tax  " + cols(h, 54, 61) + "\r\n";
    out += "                    Paid  " + cols(h, 62, 69) + "\r\n\r\n";
    out += "                   Change " + cols(h, 70, 77) + "\r\n";
    return out;
}

}  // namespace table_orders_on_x

using namespace table_orders_on_x;

class TableOrdersOnX : public PelmoraOnDemoSite {
  protected:
    TableOrdersOnX() { pelmora_terminal = kTerminal; }

    // The layout with tables 1-7, then Pelmora signed on as 1001: the map once it shows.
    std::optional<TouchMap> start_to_map() {
        {
            std::ofstream out(find_without_case(pos_dir, "CDialog.Ini"), std::ios::binary | std::ios::trunc);
            out << seven_tables();
        }
        if (!start_to_sign_on()) return std::nullopt;
        return sign_on_to_map();
    }

    // The next sign-on at the dialog: the map once it shows.
    std::optional<TouchMap> sign_on_to_map() {
        if (!driver->wait_for(sign_on_dialog_shown)) return std::nullopt;
        if (!driver->type("1001") || !driver->press_key("Return")) return std::nullopt;
        return driver->wait_for(map_shown);
    }

    // Table n touched on the map: its order's page, once it shows (the order number "00000n").
    std::optional<TouchMap> open_table(const TouchMap& shown, int table) {
        const MapTarget* key = table_key(shown, table);
        if (!key || !driver->touch(*key)) return std::nullopt;
        const std::string order = "00000" + std::to_string(table);
        return driver->wait_for([&](const TouchMap& m) {
            return !m.shows_window(kMap) && field_shows(m, "Item Entry") && m.key("CLASSIC") != nullptr &&
                   field_caption(m, top_view::kLine2).find(order) != std::string::npos;
        });
    }

    // The key touched once the screen shows it, then the screen once `after` holds.
    std::optional<TouchMap> touch_key(const std::string& caption,
                                      const std::function<bool(const TouchMap&)>& after) {
        const auto before = past_picture_banner(*driver, [&](const TouchMap& m) { return m.key(caption) != nullptr; });
        if (!before || !driver->touch(*before->key(caption))) return std::nullopt;
        return driver->wait_for_change(before->generation, after);
    }

    // Table n opened from the map, CLASSIC rung, and the order sent (or paid in cash: TOTAL,
    // CASH); true once the terminal waits for the next sign-on.
    bool table_order(const TouchMap& shown, int table, bool pay) {
        if (!open_table(shown, table)) return false;
        const SaleScript s{"1001", "00000" + std::to_string(table), {"CLASSIC"}, "Send"};
        if (!ring_items(*driver, s)) return false;
        if (!pay) return send_order(*driver, s);
        for (const char* key : {"TOTAL", "CASH"}) {
            const auto screen = driver->wait_for([&](const TouchMap& m) { return m.key(key) != nullptr; });
            if (!screen || !driver->touch(*screen->key(key))) return false;
        }
        return driver->wait_for(waits_for_sign_on).has_value();
    }

    // The split checks dialog opened with "*Spl", "Assign # Of Checks" and the check button of
    // the number: the dialog once its status label shows that count.
    std::optional<TouchMap> assign_checks(int checks) {
        if (!touch_key("*Spl", split_dialog_shown)) return std::nullopt;
        if (!driver->touch_button("Assign # Of Checks")) return std::nullopt;
        const std::string button = "Ck " + std::to_string(checks);
        const auto all = driver->wait_for([](const TouchMap& m) { return m.button("Ck 9") != nullptr; });
        if (!all || !driver->touch(*all->button(button))) return std::nullopt;
        const std::string count = "Cks " + std::to_string(checks);
        return driver->wait_for([&](const TouchMap& m) {
            return m.button("Ck 9") == nullptr && trimmed(caption_of(m, kSplitStatus)).ends_with(count);
        });
    }

    // The order sent, table 7 touched on the map: true once its lines are back on the terminal's
    // own page.
    bool send_and_reopen_table_7() {
        if (!send_order(*driver, SaleScript{"1001", "000007", {"CLASSIC"}, "Send"})) return false;
        const auto map = sign_on_to_map();
        if (!map || !open_table(*map, 7)) return false;
        return driver
            ->wait_for([](const TouchMap& m) { return order_list_lines(m).size() >= 4 && m.key("*Spl"); })
            .has_value();
    }

    // How many times the file server said it posted an order.
    std::size_t times_posted() {
        const std::string all = console();
        std::size_t n = 0;
        for (std::size_t at = all.find(" posted from terminal "); at != std::string::npos;
             at = all.find(" posted from terminal ", at + 1))
            ++n;
        return n;
    }

    std::filesystem::path order_list_file() { return find_without_case(pos_dir, "OrderList.LST"); }

    void keep(const std::string& name) { keep_screenshot("pelmora_x_table_orders_" + name); }
};

// Check 2 takes FISH and its modifier; a count of checks assigned and then ignored (Ignore, Esc)
// leaves the order's count as it was.
TEST_F(TableOrdersOnX, SplitChecksMoveALineWithItsModifierToCheckTwo) {
    const auto map = start_to_map();
    ASSERT_TRUE(map) << diagnostics();
    ASSERT_TRUE(open_table(*map, 7)) << diagnostics();

    // CLASSIC, FISH with ONION from its modifier page, CHICKEN: four lines.
    ASSERT_TRUE(ring_items(*driver, SaleScript{"1001", "000007", {"CLASSIC"}, "Send"})) << diagnostics();
    ASSERT_TRUE(touch_key("FISH", [](const TouchMap& m) { return m.key("ONION") != nullptr; }))
        << diagnostics();
    ASSERT_TRUE(touch_key("ONION", [](const TouchMap& m) { return order_list_lines(m).size() == 3; }))
        << diagnostics();
    ASSERT_TRUE(driver->press_key("Return"));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return m.key("CHICKEN") != nullptr; }))
        << diagnostics();
    ASSERT_TRUE(touch_key("CHICKEN", [](const TouchMap& m) { return order_list_lines(m).size() == 4; }))
        << diagnostics();
    // Sent, and table 7 touched again: its order comes back on the terminal's own page (an item's
    // key, the modifier page's Enter and the split checks key itself leave the item's group page
    // up, which has no split checks key).
    ASSERT_TRUE(send_and_reopen_table_7()) << diagnostics();

    // The dialog lists the three items on check 1 (the modifier goes with its item), each row
    // its check, description, amount and line number.
    const auto opened = touch_key("*Spl", split_dialog_shown);
    keep("split_opened");
    ASSERT_TRUE(opened) << diagnostics();
    EXPECT_EQ(
        rows_of(*opened, kCheck1List),
        (std::vector<std::string>{"1 CLASSIC   8.95    1", "1 FISH      9.95    2", "1 CHICKEN   9.25    4"}))
        << joined(rows_of(*opened, kCheck1List));
    EXPECT_TRUE(trimmed(caption_of(*opened, kSplitStatus)).starts_with("000007 "))
        << caption_of(*opened, kSplitStatus);

    // Assign # Of Checks: every check's button; Ck 2: two checks, FISH touched and moved to check 2.
    ASSERT_TRUE(driver->touch_button("Assign # Of Checks"));
    const auto choosing = driver->wait_for([](const TouchMap& m) { return m.button("Ck 9") != nullptr; });
    keep("split_assign");
    ASSERT_TRUE(choosing) << diagnostics();
    ASSERT_TRUE(driver->touch(*choosing->button("Ck 2")));
    const auto two = driver->wait_for([](const TouchMap& m) {
        return m.button("Ck 9") == nullptr && m.button("Ck 2") != nullptr &&
               trimmed(caption_of(m, kSplitStatus)).ends_with("Cks 2");
    });
    ASSERT_TRUE(two) << diagnostics();
    const MapTarget* fish = row_of(*two, kCheck1List, "1 FISH      9.95    2");
    ASSERT_NE(fish, nullptr) << joined(rows_of(*two, kCheck1List));
    ASSERT_TRUE(driver->touch(*fish));
    ASSERT_TRUE(driver->touch_button("Ck 2"));
    const auto moved =
        driver->wait_for([](const TouchMap& m) { return rows_of(m, kCheck2List).size() == 1; });
    keep("split_moved");
    ASSERT_TRUE(moved) << diagnostics();
    EXPECT_EQ(rows_of(*moved, kCheck2List), (std::vector<std::string>{"2 FISH      9.95    2"}));
    EXPECT_EQ(rows_of(*moved, kCheck1List),
              (std::vector<std::string>{"1 CLASSIC   8.95    1", "1 CHICKEN   9.25    4"}));
    ASSERT_TRUE(driver->touch_button("Accept"));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return !split_dialog_shown(m) && m.key("Send"); }))
        << diagnostics();

    // Sent: FISH and its modifier line on check 2, the others on check 1; the header's two checks.
    // A modifier line carries its item's number. (The split checks key is a line of the order
    // too, at no price: left out here.)
    const std::size_t posts = times_posted();
    ASSERT_TRUE(send_and_reopen_table_7()) << diagnostics();
    ASSERT_TRUE(testsupport::poll_for([&] { return times_posted() > posts; }, kScreenLimitMs)) << console();
    auto read_back = [&] {
        const std::vector<QueuedOrder> orders = read_order_que(find_without_case(pos_dir, "ORDER.QUE"));
        std::vector<std::string> out;
        for (const QueuedOrder& o : orders) {
            out.push_back(o.number + " header " + o.header.substr(26, 1));
            for (const std::string& l : o.lines)
                if (l.substr(30, 5) != "11028")
                    out.push_back(l.substr(30, 5) + l.substr(79, 1) + l.substr(26, 1));
        }
        return out;
    };
    const std::vector<std::string> split_order{"000007 header 2", "11001 1", "11009 2", "11009m2", "11005 1"};
    EXPECT_EQ(read_back(), split_order);

    // Assign, Ck 3, then Ignore; again with Esc: the dialog opened next still says two checks,
    // FISH on check 2.
    for (const char* leave : {"Ignore", "Escape"}) {
        SCOPED_TRACE(leave);
        const auto three = assign_checks(3);
        if (std::string(leave) == "Ignore") keep("split_three_checks");
        ASSERT_TRUE(three) << diagnostics();
        if (std::string(leave) == "Ignore")
            ASSERT_TRUE(driver->touch_button("Ignore"));
        else
            ASSERT_TRUE(driver->press_key("Escape"));
        ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
            return !split_dialog_shown(m) && m.key("Send");
        })) << diagnostics();
        ASSERT_TRUE(send_and_reopen_table_7()) << diagnostics();
        const auto again = touch_key("*Spl", split_dialog_shown);
        ASSERT_TRUE(again) << diagnostics();
        EXPECT_TRUE(trimmed(caption_of(*again, kSplitStatus)).ends_with("Cks 2"))
            << caption_of(*again, kSplitStatus);
        EXPECT_EQ(rows_of(*again, kCheck2List), (std::vector<std::string>{"2 FISH      9.95    2"}));
        ASSERT_TRUE(driver->touch_button("Ignore"));
        ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
            return !split_dialog_shown(m) && m.key("Send");
        })) << diagnostics();
        ASSERT_TRUE(send_and_reopen_table_7()) << diagnostics();
    }
    // The queue's order as it was: header byte 26 still '2'.
    EXPECT_EQ(read_back(), split_order);
}

// Three tables paid in cash leave their order files, which "*LOr" lists; DOWN and UP step through
// them as the listing in OrderList.LST shows; Re-Open answers the file and "02" to the engine.
TEST_F(TableOrdersOnX, ClosedOrdersListedSteppedThroughAndReopened) {
    auto map = start_to_map();
    ASSERT_TRUE(map) << diagnostics();
    for (int table : {1, 2, 3}) {
        ASSERT_TRUE(table_order(*map, table, true)) << table << diagnostics();
        map = sign_on_to_map();
        ASSERT_TRUE(map) << table << diagnostics();
    }
    // Each order's file, by the order number of its closing record (the file's first 128 bytes,
    // columns 21-26), in the order they were paid.
    std::vector<std::string> names(3);
    std::vector<std::string> files(3);
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            for (const auto& entry : std::filesystem::directory_iterator(pos_dir)) {
                const std::string name = entry.path().filename().string();
                if (!name.starts_with("ORD") || !name.ends_with(".ord")) continue;
                const std::string data = testsupport::read_file(entry.path());
                if (data.size() < 256) continue;
                const std::string order = data.substr(20, 6);
                for (int table : {1, 2, 3})
                    if (order == "00000" + std::to_string(table)) {
                        names[table - 1] = name;
                        files[table - 1] = data;
                    }
            }
            return !names[0].empty() && !names[1].empty() && !names[2].empty();
        },
        kScreenLimitMs))
        << joined(names);
    // Each named "ORD", its closing record's column 16, its columns 1-4 (the stamp), ".ord".
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(names[i], "ORD" + files[i].substr(15, 1) + files[i].substr(0, 4) + ".ord");

    // Each listed as a manager reads it: "Order", its number, the date and the time of its closing
    // record (columns 21-26, 10-15 and 5-8), not the file's name.
    std::vector<std::string> described(3);
    for (int i = 0; i < 3; ++i) {
        const std::string& f = files[static_cast<std::size_t>(i)];
        described[static_cast<std::size_t>(i)] = "Order " + f.substr(20, 6) + " " + f.substr(9, 2) + "/" +
                                                  f.substr(11, 2) + "/" + f.substr(13, 2) + " " + f.substr(4, 2) +
                                                  ":" + f.substr(6, 2);
    }

    // Table 4's order: "*LOr" lists the three orders in the order they were written.
    ASSERT_TRUE(open_table(*map, 4)) << diagnostics();
    const auto listed = touch_key("*LOr", [](const TouchMap& m) {
        return m.button("Re-Open Order", kClosedOrders) != nullptr && rows_of(m, kClosedList).size() == 3;
    });
    keep("closed_listed");
    ASSERT_TRUE(listed) << diagnostics();
    std::vector<std::string> firsts;
    for (const std::string& row : rows_of(*listed, kClosedList)) firsts.push_back(first_cell(row));
    EXPECT_EQ(firsts, described);
    for (const char* caption : {"UP", "DOWN List", "Use Table SELECTED", "Display/Print", "Exit"})
        EXPECT_NE(listed->button(caption, kClosedOrders), nullptr) << caption;

    // DOWN shows the row and moves on, past the last row to none and then back to the first; UP
    // moves back, not below the first row, and shows it. Each step shows the order (table) given,
    // written to OrderList.LST as the dialog's text.
    const struct {
        const char* key;
        int shown;
    } steps[] = {{"DOWN List", 1}, {"DOWN List", 2}, {"UP", 2},        {"UP", 1},        {"UP", 1},
                 {"DOWN List", 1}, {"DOWN List", 2}, {"DOWN List", 3}, {"DOWN List", 3}, {"DOWN List", 1}};
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(step++);
        // The same button touched again comes as a second touch, not a double click (the
        // display's touch keeps them apart).
        ASSERT_TRUE(driver->touch(*listed->button(s.key, kClosedOrders)));
        const std::string order = " Order 00000" + std::to_string(s.shown) + " ";
        EXPECT_TRUE(testsupport::poll_for(
            [&] { return testsupport::read_file(order_list_file()).find(order) != std::string::npos; },
            kScreenLimitMs))
            << s.key << " " << testsupport::read_file(order_list_file());
        if (step == 8) keep("closed_third_shown");
    }
    // Settled: the last step showed table 1's order, the whole of its listing.
    std::string first_listing;
    EXPECT_TRUE(testsupport::poll_for(
        [&] { return (first_listing = testsupport::read_file(order_list_file())) == listing_of(files[0]); },
        kScreenLimitMs))
        << first_listing;
    EXPECT_NE(first_listing.find(" Order 000001 "), std::string::npos) << first_listing;
    EXPECT_NE(first_listing.find("\r\n       CLASSIC "), std::string::npos) << first_listing;
    EXPECT_NE(first_listing.find("\r\n       Cash    "), std::string::npos) << first_listing;

    // Table 2's file touched in the list: its listing; Re-Open answers its name and "02".
    const MapTarget* second = nullptr;
    for (const MapTarget& t : listed->targets)
        if (t.kind == "row" && t.id == kClosedList && first_cell(trimmed(t.caption)) == described[1]) second = &t;
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(driver->touch(*second));
    ASSERT_TRUE(testsupport::poll_for(
        [&] { return testsupport::read_file(order_list_file()) == listing_of(files[1]); }, kScreenLimitMs))
        << testsupport::read_file(order_list_file());
    keep("closed_second_touched");
    ASSERT_TRUE(driver->touch(*listed->button("Re-Open Order", kClosedOrders)));
    const auto after = driver->wait_for([](const TouchMap& m) { return !m.shows_window(kClosedOrders); });
    keep("closed_reopened");
    ASSERT_TRUE(after) << diagnostics();
    // The engine takes the answer: the order of that file comes back on the list, its CLASSIC
    // sent at the table (marked 's') and its cash tender of 9.69.
    const auto recalled = driver->wait_for([](const TouchMap& m) {
        const auto lines = order_list_lines(m);
        return lines.size() == 2 && lines[0].find("CLASSIC") != std::string::npos &&
               lines[0].find(" s 11001") != std::string::npos && lines[1].find("9.69") != std::string::npos;
    });
    keep("closed_recalled");
    ASSERT_TRUE(recalled) << diagnostics();
    // The prompt line shows its entry area (5 'x' before "Item Entry"), not the *LOr key's item
    // number 11029 that the touch typed there.
    EXPECT_EQ(field_caption(*recalled, top_view::kPromptLine).rfind("xxxxx Item Entry", 0), 0u)
        << field_caption(*recalled, top_view::kPromptLine);
}

// Two tables sent; the open orders key lists them with the names of 1001's names file, which is
// written anew with the listed rows; a double click opens the order.
TEST_F(TableOrdersOnX, OpenOrdersListedWithTheirNamesAndOpenedByADoubleClick) {
    auto map = start_to_map();
    ASSERT_TRUE(map) << diagnostics();
    for (int table : {1, 2}) {
        ASSERT_TRUE(table_order(*map, table, false)) << table << diagnostics();
        map = sign_on_to_map();
        ASSERT_TRUE(map) << table << diagnostics();
    }
    // 1001's names file: 16-byte records of an order number, a name of 8 and CR LF, the empty
    // record (14 NULs) at its end; an order no longer open is among them.
    const std::filesystem::path report = find_without_case(site.path() / "C", "Report");
    std::filesystem::create_directories(report);
    const std::filesystem::path names = report / "Srvr1001.Opn";
    const std::string end_record = std::string(14, '\0') + "\r\n";
    {
        std::ofstream out(names, std::ios::binary | std::ios::trunc);
        out << "000002JONES   \r\n009999OLDORDER\r\n000001SMITH   \r\n" << end_record;
    }

    // The map closed with Exit: the key screen's prompt, whose open orders key lists them.
    ASSERT_TRUE(driver->touch(*map->button("Exit", kMap)));
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) {
        return !m.shows_window(kMap) && m.key("BACK") != nullptr;
    })) << diagnostics();
    const auto listed = touch_key("Open~Order", [](const TouchMap& m) {
        return m.button("OK", kOpenOrders) != nullptr && rows_of(m, 1303).size() == 2;
    });
    keep("open_listed");
    ASSERT_TRUE(listed) << diagnostics();
    std::vector<std::string> orders;
    for (const std::string& row : rows_of(*listed, 1303)) {
        std::vector<std::string> c;
        std::size_t from = 0;
        for (std::size_t bar; (bar = row.find(" | ", from)) != std::string::npos; from = bar + 3)
            c.push_back(row.substr(from, bar - from));
        c.push_back(row.substr(from));
        ASSERT_GE(c.size(), 2u) << row;
        orders.push_back(c[0] + "/" + c[1]);
    }
    EXPECT_EQ(orders, (std::vector<std::string>{"000001/SMITH   ", "000002/JONES   "}));
    // The names file written anew: the listed rows, then the end record.
    EXPECT_EQ(testsupport::read_file(names), "000001SMITH   \r\n000002JONES   \r\n" + end_record);

    // A double click on order 2 opens it.
    const MapTarget* second = listed->row("000002");
    ASSERT_NE(second, nullptr);
    const QPoint at = second->rect.center();
    ASSERT_EQ(x.xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "--repeat",
                         "2", "--delay", "80", "1"})
                  .first,
              0);
    const auto opened = driver->wait_for([](const TouchMap& m) {
        return !m.shows_window(kOpenOrders) && m.key("CLASSIC") != nullptr &&
               field_caption(m, top_view::kLine2).find("000002") != std::string::npos &&
               order_list_lines(m).size() == 1;
    });
    keep("open_opened");
    ASSERT_TRUE(opened) << diagnostics();
}

// Table 4 paid in cash: the receipt (CLASSIC BURGER 8.95, tax 8.25 % 0.738375 -> 0.74, 9.69)
// comes off the printer cut.
TEST_F(TableOrdersOnX, ATablePaidInCashPrintsAReceiptThePrinterCuts) {
    auto map = start_to_map();
    ASSERT_TRUE(map) << diagnostics();
    ASSERT_TRUE(table_order(*map, 4, true)) << diagnostics();
    std::string tape;
    const bool cut = testsupport::poll_for(
        [&] {
            tape = receipt_tape();
            return tape.find(tools::kCutLine) != std::string::npos;
        },
        kScreenLimitMs);
    EXPECT_TRUE(cut) << tape << "\n" << receipt_printer->received(0).size() << " bytes" << diagnostics();
    const std::string receipt = tape.substr(0, tape.find(tools::kCutLine));
    for (const char* text : {"CLASSIC BURGER", "8.95", "9.69"})
        EXPECT_NE(receipt.find(text), std::string::npos) << text << "\n" << tape;
    keep("receipt");
}

}  // namespace
}  // namespace pos::xtest
