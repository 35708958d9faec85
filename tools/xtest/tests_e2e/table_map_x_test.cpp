// The table map on terminal 6 of the demo site, its table-service terminal, on the real Pelmora
// under an X server of its own. The order number prompt shows the map; with "Enable table edit"
// tables 1-3 are placed from the number list and dragged, Exit keeps the layout in CDialog.Ini,
// which is the file written by hand from the layout's description, and after a restart they
// stand where they were. A layout file made by hand loads its page, places, captions and
// colours; touching table 7 opens table 7's order, whose page has the split checks' and previous
// day's orders' keys. The file server runs at 23:20 (POS_FAKE_TIME), so the tables it stamps as
// opened are open past midnight: "Status ALL" and "Status OPEN" list them from its table report,
// asked for again at each touch (the terminal that opened them lists them without a restart),
// table 3 paid and closed; with the terminal's clock pinned 60, 61 and 121 minutes after a table's
// opening that table is green, yellow and red, every table coloured by its minutes open wrapped at
// midnight, the closed one white.
// Pictures of the screen are kept as pelmora_x_table_map_*.png.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/single_instance.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/temp_site.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

namespace pos::xtest {
namespace {
namespace table_map_on_x {

constexpr char kMap[] = "Table Map";
constexpr char kTerminal[] = "6";

// The table button of a position (page x 100 + number - 1): control id 3000 + position.
const MapTarget* table_key(const TouchMap& m, int position) {
    for (const MapTarget& t : m.targets)
        if (t.window == kMap && t.kind == "button" && t.id == 3000 + position) return &t;
    return nullptr;
}

const MapTarget* number_row(const TouchMap& m, const std::string& entry) {
    for (const MapTarget& t : m.targets)
        if (t.window == kMap && t.kind == "row" && t.id == 1218 && t.caption == entry) return &t;
    return nullptr;
}

std::vector<std::string> status_rows(const TouchMap& m) {
    std::vector<std::string> rows;
    for (const MapTarget& t : m.targets)
        if (t.window == kMap && t.kind == "row" && t.id == 1216) rows.push_back(t.caption);
    return rows;
}

// A row's cells (the map joins them with " | ").
std::vector<std::string> cells(const std::string& row) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t bar = row.find(" | ", from);
        out.push_back(row.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos) return out;
        from = bar + 3;
    }
}

bool map_shown(const TouchMap& m) {
    return m.button("Section 1", kMap) != nullptr;
}

// One table record of the layout file as the layout's description has it.
struct Table {
    QRect rect{0, 100, 30, 20};
    int status = 0;
    std::string label;
    int placed = 0;
};

void le32(std::string& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((u >> (8 * i)) & 0xFF);
}

// The layout file C:\POS\CDialog.Ini: current page, 5 pages of 100 tables, then the 500 tables
// in position order, each its placement (length 44, flags 0, show command 1, no minimised or
// maximised place, the rectangle left, top, right, bottom), status, number, caption (length byte
// and characters), control id 3000 + position and placed flag. Tables not given are unplaced at
// 0,100-30,120 with their number "%3d" as caption.
std::string layout_file(int page, const std::map<int, Table>& given) {
    std::string out;
    le32(out, page);
    le32(out, 5);
    for (int i = 0; i < 5; ++i) le32(out, 100);
    for (int p = 0; p < 500; ++p) {
        Table t;
        char caption[16];
        std::snprintf(caption, sizeof caption, "%3d", p % 100 + 1);
        t.label = caption;
        if (auto it = given.find(p); it != given.end()) t = it->second;
        const QRect& r = t.rect;
        for (std::int32_t v :
             {44, 0, 1, -1, -1, -1, -1, r.left(), r.top(), r.left() + r.width(), r.top() + r.height()})
            le32(out, v);
        le32(out, t.status);
        le32(out, p % 100 + 1);
        out += static_cast<char>(t.label.size());
        out += t.label;
        le32(out, 3000 + p);
        le32(out, t.placed);
    }
    return out;
}

// Equal bytes, or where they first differ.
::testing::AssertionResult same_bytes(const std::string& got, const std::string& expected) {
    if (got == expected) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    return ::testing::AssertionFailure()
           << got.size() << " bytes for " << expected.size() << ", first difference at " << at;
}

// How many pixels of the rectangle have the colour.
int pixels_of(const QImage& shot, const QRect& r, QColor colour) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (shot.pixelColor(x, y) == colour) ++n;
    return n;
}

const QColor kWhite(255, 255, 255);
const QColor kGreen(0, 200, 0);
const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);

// Minutes as "HH:MM".
std::string hhmm(int minutes) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
    return text;
}

// A difference of minutes of the day, a day on when negative.
int wrapped(int minutes) {
    return minutes < 0 ? minutes + 1440 : minutes;
}

// Today's date of this machine (the servers run on it) at the time of day.
std::string today_at(const char* hhmm) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %s:00", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, hhmm);
    return text;
}

}  // namespace table_map_on_x

using namespace table_map_on_x;

class TableMapOnX : public PelmoraOnDemoSite {
  protected:
    TableMapOnX() { pelmora_terminal = kTerminal; }

    std::filesystem::path layout() { return find_without_case(pos_dir, "CDialog.Ini"); }

    // Pelmora (again) at the time of day, signed on as 1001: the map's view once it shows.
    std::optional<TouchMap> start_at(const char* hhmm) {
        if (pelmora.pid() > 0) pelmora.stop();
        // The map the stopped terminal left would answer for the one started next.
        std::filesystem::remove(touch_map);
        pelmora_more_env = {"POS_FAKE_TIME=" + today_at(hhmm)};
        pelmora_clock_set_ms = platform::monotonic_ms();
        if (!start_to_sign_on()) return std::nullopt;
        if (!driver->wait_for(sign_on_dialog_shown)) return std::nullopt;
        if (!driver->type("1001") || !driver->press_key("Return")) return std::nullopt;
        return driver->wait_for(map_shown);
    }

    // When the servers' clock and the terminal's were last set: each runs on from its program's
    // start, so the terminal's clock is behind the file server's by at most the time between.
    std::int64_t servers_clock_set_ms = 0;
    std::int64_t pelmora_clock_set_ms = 0;
    int clocks_apart_minutes() const {
        return static_cast<int>((pelmora_clock_set_ms - servers_clock_set_ms) / 60000) + 1;
    }

    // The next sign-on (the terminal waits at its dialog): the map once it shows.
    std::optional<TouchMap> sign_on_to_map() {
        if (!driver->wait_for(sign_on_dialog_shown)) return std::nullopt;
        if (!driver->type("1001") || !driver->press_key("Return")) return std::nullopt;
        return driver->wait_for(map_shown);
    }

    // The servers again, their clock at the time of day: the file server stamps the tables' opening
    // times with it.
    void restart_servers_at(const char* hhmm) {
        ts.stop();
        ASSERT_TRUE(
            testsupport::poll_for([] { return !platform::SingleInstance::is_held("OnlyOneTKV_FS"); }, 90000));
        servers_clock_set_ms = platform::monotonic_ms();
        ASSERT_TRUE(start_terminal_server(true, {"POS_FAKE_TIME=" + today_at(hhmm)}));
        const std::string fs_up = "TKV_FS: site up, data base open and registered with TKV_TS\n";
        ASSERT_TRUE(testsupport::poll_for(
            [&] {
                const std::string all = console();
                std::size_t n = 0;
                for (std::size_t at = all.find(fs_up); at != std::string::npos; at = all.find(fs_up, at + 1))
                    ++n;
                return n >= 2;
            },
            90000))
            << diagnostics();
    }

    // The table of the position touched on the map: its order opens; an item rung and sent.
    bool open_and_send(const TouchMap& shown, int position, const std::string& order) {
        const MapTarget* table = table_key(shown, position);
        if (!table || !driver->touch(*table)) return false;
        const auto opened = driver->wait_for([&](const TouchMap& m) {
            return !m.shows_window(kMap) && field_shows(m, "Item Entry") && m.key("CLASSIC") != nullptr &&
                   field_caption(m, top_view::kLine2).find(order) != std::string::npos;
        });
        if (!opened) return false;
        last_opened = *opened;
        const SaleScript s{"1001", order, {"CLASSIC"}, "Send"};
        return ring_items(*driver, s) && send_order(*driver, s);
    }

    // The table of the position touched on the map: its order opens; an item rung and the order
    // paid in cash (TOTAL, CASH: the balance), which closes it.
    bool open_and_pay(const TouchMap& shown, int position, const std::string& order) {
        const MapTarget* table = table_key(shown, position);
        if (!table || !driver->touch(*table)) return false;
        const auto opened = driver->wait_for([&](const TouchMap& m) {
            return !m.shows_window(kMap) && field_shows(m, "Item Entry") && m.key("CLASSIC") != nullptr &&
                   field_caption(m, top_view::kLine2).find(order) != std::string::npos;
        });
        const SaleScript s{"1001", order, {"CLASSIC"}, "Send"};
        if (!opened || !ring_items(*driver, s)) return false;
        for (const char* key : {"TOTAL", "CASH"}) {
            const auto screen = driver->wait_for([&](const TouchMap& m) { return m.key(key) != nullptr; });
            if (!screen || !driver->touch(*screen->key(key))) return false;
        }
        return driver->wait_for(waits_for_sign_on).has_value();
    }

    // A drag of the table by the offset, as a finger moves it.
    bool drag(const MapTarget& t, QPoint by) {
        const QPoint from = t.rect.center();
        const QPoint to = from + by;
        return x.xdotool({"mousemove", std::to_string(from.x()), std::to_string(from.y()), "mousedown", "1",
                          "mousemove", std::to_string(from.x() + by.x() / 2),
                          std::to_string(from.y() + by.y() / 2), "mousemove", std::to_string(to.x()),
                          std::to_string(to.y()), "mouseup", "1"})
                   .first == 0;
    }

    void keep(const std::string& name) {
        const QImage shot = keep_screenshot("pelmora_x_table_map_" + name);
        last_shot = shot;
    }

    QImage last_shot;
    TouchMap last_opened;
};

TEST_F(TableMapOnX, TablesPlacedDraggedKeptAndTouchedAndColouredByHowLongTheyAreOpen) {
    // The servers' clock at 23:20 today, so that the tables opened go on past midnight.
    restart_servers_at("23:20");
    if (HasFatalFailure()) return;
    // The order number prompt shows the map: without a layout (the demo's own taken away, as on a
    // new site) no table.
    std::filesystem::remove(layout());
    auto shown = start_at("23:20");
    ASSERT_TRUE(shown) << diagnostics();
    keep("prompt");
    EXPECT_EQ(table_key(*shown, 0), nullptr);
    EXPECT_NE(shown->button("Status ALL", kMap), nullptr);
    EXPECT_NE(shown->button("Enable table edit", kMap), nullptr);

    // Edit mode: tables 1-3 placed from the number list (each at the first place, the last on
    // top) and dragged apart.
    ASSERT_TRUE(driver->touch(*shown->button("Enable table edit", kMap))) << diagnostics();
    auto editing = driver->wait_for([](const TouchMap& m) { return number_row(m, " 3") != nullptr; });
    ASSERT_TRUE(editing) << diagnostics();
    for (const char* entry : {" 1", " 2", " 3"}) {
        const auto now = driver->wait_for([&](const TouchMap& m) { return number_row(m, entry) != nullptr; });
        ASSERT_TRUE(now && driver->touch(*number_row(*now, entry))) << entry << diagnostics();
    }
    const std::map<int, QPoint> moves{{2, {300, 100}}, {1, {200, 40}}, {0, {100, 250}}};
    std::map<int, QRect> placed;
    for (int position : {2, 1, 0}) {
        const auto before =
            driver->wait_for([&](const TouchMap& m) { return table_key(m, position) != nullptr; });
        ASSERT_TRUE(before) << position << diagnostics();
        const QRect from = table_key(*before, position)->rect;
        ASSERT_TRUE(drag(*table_key(*before, position), moves.at(position))) << diagnostics();
        const auto after = driver->wait_for([&](const TouchMap& m) {
            const MapTarget* t = table_key(m, position);
            return t && t->rect.topLeft() != from.topLeft();
        });
        ASSERT_TRUE(after) << position << diagnostics();
        placed[position] = table_key(*after, position)->rect;
        EXPECT_EQ(placed[position].topLeft(), from.topLeft() + moves.at(position)) << position;
    }
    keep("placed");
    const auto exit_view =
        driver->wait_for([](const TouchMap& m) { return m.button("Exit", kMap) != nullptr; });
    ASSERT_TRUE(exit_view && driver->touch(*exit_view->button("Exit", kMap))) << diagnostics();
    ASSERT_TRUE(driver->wait_for([](const TouchMap& m) { return !m.shows_window(kMap); })) << diagnostics();
    ASSERT_TRUE(testsupport::poll_for([&] { return std::filesystem::exists(layout()); }, kScreenLimitMs));

    // The layout as written by hand: the three tables placed where they were dragged (the panel
    // fills the screen, so its client places are the screen's).
    std::map<int, Table> expected;
    for (const auto& [position, rect] : placed) {
        char caption[16];
        std::snprintf(caption, sizeof caption, "%3d", position + 1);
        expected[position] = Table{rect, 0, caption, 1};
    }
    EXPECT_TRUE(same_bytes(testsupport::read_file(layout()), layout_file(0, expected)));

    // After a restart they stand where they were.
    shown = start_at("23:20");
    ASSERT_TRUE(shown) << diagnostics();
    keep("restarted");
    for (const auto& [position, rect] : placed) {
        const MapTarget* t = table_key(*shown, position);
        ASSERT_NE(t, nullptr) << position;
        EXPECT_EQ(t->rect, rect) << position;
    }

    // A layout made by hand: the terrace (page 2) current, tables 1-5 and 7 placed on it, table 7
    // with its server's caption and yellow, table 5 red.
    pelmora.stop();
    std::map<int, Table> hand;
    for (int n : {1, 2, 3, 4, 5, 7}) {
        char caption[16];
        std::snprintf(caption, sizeof caption, "%3d", n);
        hand[100 + n - 1] = Table{QRect(60 + 90 * n, 200, 60, 40), 0, caption, 1};
    }
    hand[106].label = "  7/ SMITH";
    hand[106].status = 2;
    hand[104].status = 3;
    {
        std::ofstream out(layout(), std::ios::binary | std::ios::trunc);
        out << layout_file(1, hand);
    }
    shown = start_at("23:20");
    ASSERT_TRUE(shown) << diagnostics();
    keep("hand_made");
    for (const auto& [position, table] : hand) {
        const MapTarget* t = table_key(*shown, position);
        ASSERT_NE(t, nullptr) << position;
        EXPECT_EQ(t->rect, table.rect) << position;
        EXPECT_EQ(t->caption, table.label) << position;
    }
    EXPECT_EQ(table_key(*shown, 0), nullptr);  // page 1's tables are not on view
    // The terrace's grass beside the tables, table 7 yellow, table 5 red, table 1 white.
    EXPECT_EQ(last_shot.pixelColor(40, 400), QColor(120, 170, 90));
    EXPECT_GT(pixels_of(last_shot, hand[106].rect, kYellow), 200);
    EXPECT_GT(pixels_of(last_shot, hand[104].rect, kRed), 200);
    EXPECT_GT(pixels_of(last_shot, hand[100].rect, kWhite), 200);

    // Touching table 7 opens table 7's order (the page's keys with the split checks' and the
    // previous day's orders'); an item sent.
    ASSERT_TRUE(open_and_send(*shown, 106, "000007")) << diagnostics();
    EXPECT_NE(last_opened.key("*Spl"), nullptr) << last_opened.targets.size();
    EXPECT_NE(last_opened.key("*LOr"), nullptr);

    // Tables 1 and 2 opened too, one after the other (the file server stamps each with its time,
    // 23:2x), and table 3 opened and paid in cash: closed.
    for (int table : {1, 2}) {
        const auto again = sign_on_to_map();
        ASSERT_TRUE(again) << table << diagnostics();
        ASSERT_TRUE(open_and_send(*again, 100 + table - 1, "00000" + std::to_string(table))) << diagnostics();
    }
    const auto third = sign_on_to_map();
    ASSERT_TRUE(third) << diagnostics();
    ASSERT_TRUE(open_and_pay(*third, 102, "000003")) << diagnostics();
    const int clocks_apart_at_the_payment = clocks_apart_minutes();

    // The same run of the terminal, whose map was made before any of these tables was opened:
    // "Status ALL" asks for the report again and lists the four.
    const auto same_run = sign_on_to_map();
    ASSERT_TRUE(same_run) << diagnostics();
    ASSERT_TRUE(driver->touch(*same_run->button("Status ALL", kMap))) << diagnostics();
    const auto listed_now = driver->wait_for([](const TouchMap& m) { return status_rows(m).size() == 4; });
    keep("status_all_same_run");
    ASSERT_TRUE(listed_now) << diagnostics();

    // "Status ALL" lists the report's rows: the tables open since the file server's times.
    shown = start_at("23:40");
    ASSERT_TRUE(shown) << diagnostics();
    ASSERT_TRUE(driver->touch(*shown->button("Status ALL", kMap))) << diagnostics();
    const auto listed = driver->wait_for([](const TouchMap& m) { return status_rows(m).size() == 4; });
    keep("status_all");
    ASSERT_TRUE(listed) << diagnostics();
    std::map<int, int> opened;  // table -> minute of the day it was opened
    std::map<int, int> closed;  // the closed table -> minute of the day it was closed
    auto minute_of = [](const std::string& t) {
        return std::stoi(t.substr(0, 2)) * 60 + std::stoi(t.substr(3, 2));
    };
    for (const std::string& row : status_rows(*listed)) {
        const std::vector<std::string> c = cells(row);
        ASSERT_EQ(c.size(), 11u) << row;
        const int table = std::stoi(c[0]);
        EXPECT_EQ(c[2], table == 3 ? "Closed" : "Open  ") << row;
        ASSERT_EQ(c[4].size(), 5u) << row;
        opened[table] = minute_of(c[4]);
        EXPECT_GE(opened[table], 23 * 60 + 20) << row;
        if (table == 3) {
            ASSERT_EQ(c[5].size(), 5u) << row;
            closed[table] = minute_of(c[5]);
            // The file server's clock stamps the opening, the terminal's the closing: the terminal's
            // is behind by up to the time between their starts (minutes on a busy machine).
            EXPECT_GE(closed[table] + clocks_apart_at_the_payment, opened[table]) << row;
            EXPECT_EQ(c[6], hhmm(wrapped(closed[table] - opened[table]))) << row;
        } else {
            EXPECT_EQ(c[5], "     ") << row;
            EXPECT_EQ(c[6], hhmm(wrapped(23 * 60 + 40 - opened[table]))) << row;
        }
    }
    ASSERT_EQ(opened.size(), 4u);
    for (int table : {1, 2, 3, 7}) ASSERT_EQ(opened.count(table), 1u) << table;

    // After midnight, table 1 open 60 minutes is green, table 2 at 61 minutes yellow, table 7
    // at 121 red, the closed table 3 white: each time the status list's time open and every
    // table's colour by the minutes since it was opened, wrapped at midnight. "Status OPEN" lists
    // the open tables only.
    const struct {
        int table;
        int minutes;
        const char* shot;
    } checks[] = {{1, 60, "green_60"}, {2, 61, "yellow_61"}, {7, 121, "red_121"}};
    for (const auto& check : checks) {
        const int now = (opened[check.table] + check.minutes) % 1440;
        shown = start_at(hhmm(now).c_str());
        ASSERT_TRUE(shown) << check.shot << diagnostics();
        ASSERT_TRUE(driver->touch(*shown->button(check.minutes == 61 ? "Status OPEN" : "Status ALL", kMap)))
            << diagnostics();
        const std::size_t listed_rows = check.minutes == 61 ? 3 : 4;
        const auto rows =
            driver->wait_for([&](const TouchMap& m) { return status_rows(m).size() == listed_rows; });
        ASSERT_TRUE(rows) << check.shot << diagnostics();
        for (const std::string& row : status_rows(*rows)) {
            const std::vector<std::string> c = cells(row);
            ASSERT_EQ(c.size(), 11u) << row;
            const int table = std::stoi(c[0]);
            const int until = closed.count(table) ? closed[table] : now;
            EXPECT_EQ(c[6], hhmm(wrapped(until - opened[table]))) << check.shot << " " << row;
        }
        ASSERT_TRUE(driver->touch(*rows->button("CLEAR Status", kMap))) << diagnostics();
        const auto coloured =
            driver->wait_for([](const TouchMap& m) { return table_key(m, 106) != nullptr; });
        keep(check.shot);
        ASSERT_TRUE(coloured) << diagnostics();
        for (const auto& [table, minute] : opened) {
            const int open_for = wrapped(now - minute);
            const QColor colour = closed.count(table) ? kWhite
                                  : open_for > 120    ? kRed
                                  : open_for > 60     ? kYellow
                                                      : kGreen;
            EXPECT_GT(pixels_of(last_shot, table_key(*coloured, 100 + table - 1)->rect, colour), 200)
                << check.shot << " table " << table << " open " << open_for;
        }
        EXPECT_EQ(wrapped(now - opened[check.table]), check.minutes);
    }
}

// A paid table is free again on the map, and every table's number reads on its colour, at both
// screen sizes: on terminal 6 with the demo's dining room, table 5 is opened by touch, rung and
// paid in cash, table 6 opened, rung and sent. Back at the map table 5 is white and table 6
// green, each with its number drawn dark (the grey of old was hard to read on green).
class TableMapColoursOnX : public TableMapOnX, public ::testing::WithParamInterface<QSize> {
  protected:
    TableMapColoursOnX() { screen_size = GetParam(); }

    std::string size_name() const {
        return std::to_string(screen_size.width()) + "_" + std::to_string(screen_size.height());
    }

    // The number's strokes: pixels of the table that are near black.
    static int dark_pixels(const QImage& shot, const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.red() < 60 && c.green() < 60 && c.blue() < 60) ++n;
            }
        return n;
    }
};

TEST_P(TableMapColoursOnX, APaidTableIsFreeAndEveryTableNumberReadsOnItsColour) {
    // The dining room's four-tops 5 and 6 on the first page, white, whatever a case before left.
    if (pelmora.pid() > 0) pelmora.stop();
    {
        std::map<int, Table> room;
        room[4] = Table{QRect(190, 110, 100, 70), 0, "  5", 1};
        room[5] = Table{QRect(350, 110, 100, 70), 0, "  6", 1};
        std::ofstream out(layout(), std::ios::binary | std::ios::trunc);
        out << layout_file(0, room);
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    auto shown = start_at(hhmm(local.tm_hour * 60 + local.tm_min).c_str());
    ASSERT_TRUE(shown) << diagnostics();
    ASSERT_NE(table_key(*shown, 4), nullptr) << "table 5 of the dining room";
    ASSERT_TRUE(open_and_pay(*shown, 4, "000005")) << diagnostics();
    const auto second = sign_on_to_map();
    ASSERT_TRUE(second) << diagnostics();
    ASSERT_TRUE(open_and_send(*second, 5, "000006")) << diagnostics();
    const auto back = sign_on_to_map();
    ASSERT_TRUE(back) << diagnostics();
    keep("paid_and_sent_" + size_name());
    const MapTarget* paid = table_key(*back, 4);
    const MapTarget* sent = table_key(*back, 5);
    ASSERT_TRUE(paid && sent) << diagnostics();
    const int area_paid = paid->rect.width() * paid->rect.height();
    const int area_sent = sent->rect.width() * sent->rect.height();
    EXPECT_GT(pixels_of(last_shot, paid->rect, kWhite), area_paid / 2) << "paid table 5 is free";
    EXPECT_LT(pixels_of(last_shot, paid->rect, kGreen), area_paid / 10) << "paid table 5 is not occupied";
    EXPECT_GT(pixels_of(last_shot, sent->rect, kGreen), area_sent / 2) << "table 6 is occupied";
    EXPECT_GT(dark_pixels(last_shot, paid->rect), 10) << "table 5's number on white";
    EXPECT_GT(dark_pixels(last_shot, sent->rect), 10) << "table 6's number on green";
}

INSTANTIATE_TEST_SUITE_P(Screens, TableMapColoursOnX, ::testing::Values(QSize(1024, 768), QSize(800, 600)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

}  // namespace
}  // namespace pos::xtest
