// The order display's bump bar and recall as a kitchen uses them: Lumacor as console 0 (every
// item is its work) of the demo site, its bar on COM7 played by the bumpbarsim program, whose
// standard input is a named pipe of the site: a line written there is a key of the bar. The same
// recall by touch on the screen's buttons, and a bar port that is missing, that is a plain file,
// or that goes away while the console reads it. What the screen shows is read back through
// Lumacor's touch map and from pictures of its screen, kept as lumacor_x_bar_*.png and
// lumacor_x_touch_*.png.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry.h"
#include "platform/testsupport/poll.h"
#include "tools/xtest/tests_e2e/lumacor_on_x.h"

#if defined(POS_LUMACOR) && defined(POS_BUMPBARSIM)
namespace pos::xtest {
namespace {

constexpr int kRecallKey = 1160;
constexpr int kDownKey = 1166;
constexpr int kUpArrowKey = 1165;
constexpr int kStatus = 1458;
constexpr int kDetailList = 1455;
constexpr int kRecallList = 1456;
constexpr std::array<int, 5> kSelectButtons{1003, 1004, 1005, 1007, 1009};
// A void's row on the detail list: black on yellow.
const QColor kVoidBackground(255, 255, 0);
const QColor kVoidText(0, 0, 0);
// The check medium (91201) on the burgers page's fifth row: a line whose item number starts with
// 9, which a tile passes over and the detail list shows.
constexpr PresetItem kCheckMedium{1, 41};
// Clearly longer than two reads of the bar (each at most about 1.05 s, 0.5 s apart): a word that
// changed nothing by then was read and dropped, or never read.
constexpr int kTwoReadsMs = 5000;
// On a loaded machine the window takes no touch for a moment after a message box has gone
// (the touch lands, and nothing comes of it), and nothing on the screen tells when it does again.
constexpr int kAfterBoxMs = 3000;

// Whether console_shows found what it waited for: every map written has a generation from 1.
bool came(const TouchMap& m) {
    return m.generation != 0;
}

const std::vector<std::string> kBarConsole = {"127.0.0.1", "6", "CONSL0", "BUMPB7", "MONITR0"};

std::string caption_of(const TouchMap& m, int id) {
    const MapTarget* t = m.control(id);
    return t ? t->caption : std::string();
}
bool shows(const TouchMap& m, int id) {
    return m.control(id) != nullptr;
}
// The rows of list `id` from top to bottom (kind "row"), or its highlighted ones ("lit").
std::vector<std::string> rows_of(const TouchMap& m, int id, const std::string& kind = "row") {
    std::vector<std::string> out;
    for (const MapTarget& t : m.targets)
        if (t.kind == kind && t.id == id) out.push_back(t.caption);
    return out;
}
const MapTarget* row_target(const TouchMap& m, int id, std::size_t n) {
    std::size_t seen = 0;
    for (const MapTarget& t : m.targets)
        if (t.kind == "row" && t.id == id && seen++ == n) return &t;
    return nullptr;
}
const MapTarget* column_target(const TouchMap& m, int id, const std::string& caption) {
    for (const MapTarget& t : m.targets)
        if (t.kind == "column" && t.id == id && t.caption == caption) return &t;
    return nullptr;
}
// Whether a recall row is that of order `number`: its first cell holds the record number, the
// six-digit order number and the server's name.
bool recall_row_of_order(const std::string& row, const std::string& number) {
    const std::string padded = " " + std::string(6 - number.size(), '0') + number + " ";
    return row.substr(0, row.find(" | ")).find(padded) != std::string::npos;
}
std::string cell(const std::string& row, std::size_t n) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < n && at != std::string::npos; ++i) {
        at = row.find(" | ", at);
        if (at != std::string::npos) at += 3;
    }
    if (at == std::string::npos) return {};
    return row.substr(at, row.find(" | ", at) - at);
}
std::string joined_rows(const std::vector<std::string>& rows) {
    std::string s;
    for (const auto& r : rows) s += "  [" + r + "]\n";
    return s;
}
// How many pixels of `r` on the picture are exactly `colour`.
int pixels_of(const QImage& shot, const QRect& r, const QColor& colour) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (QColor(shot.pixel(x, y)) == colour) ++n;
    return n;
}

class LumacorBumpBarOnX : public LumacorOnX {
  protected:
    // bumpbarsim on COM7 of this site, its keys from a named pipe; true once it says it is ready.
    // Started again after an end, its output goes on in the same file.
    bool start_bar() {
        if (!fsys::exists(bar_input) && ::mkfifo(bar_input.c_str(), 0600) != 0) return false;
        const std::string ready = "bumpbarsim: COM7 ready (site " + site.path().string() + ")\n";
        const std::size_t before = occurrences(bar_output(), ready);
        testsupport::SpawnOptions o;
        o.args = {"--site", site.path().string(), "--port", "COM7"};
        o.output = site.path() / "bumpbarsim.out";
        o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
        o.append = true;
        o.input = bar_input;
        if (!bar.start(POS_BUMPBARSIM, o)) return false;
        return testsupport::poll_for([&] { return occurrences(bar_output(), ready) > before; },
                                     kScreenLimitMs);
    }
    std::string bar_output() const { return read_file(site.path() / "bumpbarsim.out"); }
    // A key of the bar: the word written to the simulator as a line. True once it says it sent it.
    bool press(const std::string& word) {
        const std::string sent = "sent \"" + word + "\"\n";
        const std::size_t before = occurrences(bar_output(), sent);
        if (!write_line(word)) return false;
        return testsupport::poll_for([&] { return occurrences(bar_output(), sent) > before; },
                                     kScreenLimitMs);
    }
    bool write_line(const std::string& word) {
        const int fd = ::open(bar_input.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) return false;
        const std::string line = word + "\n";
        const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        ::close(fd);
        return ok;
    }
    // The item lines of an order in the site's ORDER.QUE, a line each.
    std::string queued_lines(const std::string& number) const {
        std::string out;
        for (const QueuedOrder& o : read_order_que(find_without_case(pos_dir, "ORDER.QUE")))
            if (o.number == number)
                for (const std::string& l : o.lines) out += "[" + l + "]\n";
        return out;
    }
    std::string bar_diagnostics() const { return lumacor_diagnostics() + "\nbumpbarsim:\n" + bar_output(); }

    // The console's map once `ready` holds; when it did not, a failure with the console's and the
    // bar's output, and an empty map (see came).
    TouchMap console_shows(const std::function<bool(const TouchMap&)>& ready, const std::string& what) {
        const auto m = console_when(ready);
        if (!m) {
            ADD_FAILURE() << "the console never showed " << what << "\n" << bar_diagnostics();
            return TouchMap{};
        }
        return *m;
    }
    // Whether `changed` comes to hold for the console's map within two reads of the bar.
    bool changes_within_two_reads(const std::function<bool(const TouchMap&)>& changed) {
        return testsupport::poll_for(
            [&] {
                const auto m = read_touch_map(lumacor_map);
                return m && changed(*m);
            },
            kTwoReadsMs);
    }

    // The port named in the site's "Ports" before Lumacor starts: a device that does not exist,
    // or a plain file.
    static bool map_bar_port(const std::string& device) {
        return platform::Registry::machine().write_string("Ports", "COM7", device);
    }
    // Lumacor ended and its map gone, so that the next start's map is read afresh.
    void end_lumacor() {
        lumacor.stop();
        std::error_code ec;
        fsys::remove(lumacor_map, ec);
    }
    // The message box on the console, with its text; nullopt when none came.
    std::optional<TouchMap> port_error_box() {
        return console_when([](const TouchMap& m) { return m.button("OK", "Lumacor") != nullptr; });
    }
    static std::string box_text(const TouchMap& box) {
        std::string said;
        for (const MapTarget& t : box.targets)
            if (t.window == "Lumacor" && t.kind != "button") said += t.caption;
        return said;
    }
    // Tile 1 picked by its "1" button and BUMP touched: the orders of tiles 2-5 one tile to the
    // left. The map after.
    ::testing::AssertionResult screen_buttons_bump_tile_1(const std::string& shot) {
        const auto before = console_when([](const TouchMap& m) { return !tile_text(m, 1).empty(); });
        if (!before) return ::testing::AssertionFailure() << "no order in tile 1\n" << bar_diagnostics();
        const MapTarget* one = before->button_with_id(kSelectButtons[0]);
        if (!one || !console_driver->touch(*one)) return ::testing::AssertionFailure() << "no button 1";
        shot_when_tile_shows(shot + "_tile_1_picked", *before, 1, kSelectedColour);
        if (tile_colour(console_shot(shot + "_tile_1_picked"), *before, 1) != kSelectedColour)
            return ::testing::AssertionFailure() << "tile 1 not picked by its button\n" << bar_diagnostics();
        const MapTarget* bump = before->button_with_id(kBumpKey);
        if (!bump || !console_driver->touch(*bump)) return ::testing::AssertionFailure() << "no BUMP";
        std::array<std::string, 5> shifted{};
        const auto old = tiles_of(*before);
        std::copy(old.begin() + 1, old.end(), shifted.begin());
        const auto after = console_when([&](const TouchMap& m) { return tiles_of(m) == shifted; });
        if (!after)
            return ::testing::AssertionFailure() << "BUMP did not clear tile 1: before\n"
                                                 << describe_tiles(old) << bar_diagnostics();
        console_shot(shot + "_bumped");
        return ::testing::AssertionSuccess();
    }

    fsys::path bar_input = site.path() / "bumpbarsim.in";
    // Declared after Lumacor: it ends first, and gives the site's "Ports" back.
    testsupport::SpawnedProgram bar{5000};
};

// Three orders fill tiles 1-3, the first with the check medium on it and its CHEESE voided once
// the kitchen had it. By the
// bar: "2" and "bump" clear tile 2 and tile 3's order moves into it; "Bump" and a "bump" with
// no tile picked change nothing; "recall" shows the recall and detail lists over tiles 3-5;
// "down" five times stands on the third and last row, whose order (the first) the detail list
// shows, the void black on yellow; "recall" again brings the tiles back, and "up" puts the top
// row's order into the free tile 3. "2" and "bump" 50 ms apart come in one read and are dropped.
TEST_F(LumacorBumpBarOnX, TheBarsWordsBumpTilesAndWalkTheRecallList) {
    ASSERT_TRUE(place_order("71", {kClassic, kCheese, kCheckMedium})) << console();
    ASSERT_TRUE(posted("71", 3)) << console();
    ASSERT_TRUE(place_order("71", {}, {.voided_line = 2})) << console();
    ASSERT_TRUE(place_order("72", {kBacon})) << console();
    ASSERT_TRUE(place_order("73", {kChicken})) << console();
    ASSERT_TRUE(posted("73", 1)) << console();
    ASSERT_TRUE(start_bar()) << bar_output();
    ASSERT_TRUE(start_lumacor(kBarConsole));

    const std::array<std::string, 5> three{"CLASSIC | CHEESE", "BACON", "CHICKEN", "", ""};
    TouchMap m = console_shows(
        [&](const TouchMap& t) { return tiles_of(t) == three && header_text(t, 3).rfind(" 73 ", 0) == 0; },
        "the three orders");
    ASSERT_TRUE(came(m)) << queued_lines("000071");
    console_shot("bar_three_orders");

    ASSERT_TRUE(press("2")) << bar_output();
    QImage shot = shot_when_tile_shows("bar_tile_2_picked", m, 2, kSelectedColour);
    ASSERT_EQ(tile_colour(shot, m, 2), kSelectedColour) << bar_diagnostics();
    EXPECT_EQ(tile_colour(shot, m, 1), kOpenColour);
    ASSERT_TRUE(press("bump")) << bar_output();
    const std::array<std::string, 5> bumped{"CLASSIC | CHEESE", "CHICKEN", "", "", ""};
    m = console_shows(
        [&](const TouchMap& t) { return tiles_of(t) == bumped && header_text(t, 2).rfind(" 73 ", 0) == 0; },
        "tile 3's order in tile 2");
    ASSERT_TRUE(came(m));
    console_shot("bar_tile_2_bumped");

    // A word the bar does not send, and a bump with no tile picked: the tiles stay as they are.
    for (const std::string word : {"Bump", "bump"}) {
        SCOPED_TRACE(word);
        ASSERT_TRUE(press(word)) << bar_output();
        EXPECT_FALSE(changes_within_two_reads([&](const TouchMap& t) { return tiles_of(t) != bumped; }))
            << describe_tiles(tiles_of(*console_when([](const TouchMap&) { return true; })));
        EXPECT_EQ(caption_of(*console_when([](const TouchMap& t) { return shows(t, kStatus); }), kStatus),
                  "~");
    }
    console_shot("bar_nothing_bumped");

    ASSERT_TRUE(press("recall")) << bar_output();
    m = console_shows(
        [](const TouchMap& t) {
            return shows(t, kRecallList) && shows(t, kDetailList) && rows_of(t, kRecallList).size() == 3;
        },
        "the recall list with three rows");
    ASSERT_TRUE(came(m));
    for (int k : {3, 4, 5}) EXPECT_FALSE(shows(m, kTiles[static_cast<std::size_t>(k - 1)])) << "tile " << k;
    EXPECT_TRUE(shows(m, kTiles[0]));
    EXPECT_TRUE(console_when([](const TouchMap& t) { return caption_of(t, kStatus) == "~Recall Active"; }))
        << bar_diagnostics();
    EXPECT_EQ(caption_of(m, kRecallList), "File description | Time | Closed | #Trans | Amount");
    const std::vector<std::string> recall_rows = rows_of(m, kRecallList);
    // The newest first.
    ASSERT_TRUE(recall_row_of_order(recall_rows[0], "73") && recall_row_of_order(recall_rows[2], "71"))
        << joined_rows(recall_rows);
    EXPECT_TRUE(rows_of(m, kRecallList, "lit").empty()) << joined_rows(rows_of(m, kRecallList, "lit"));
    console_shot("bar_recall_on");

    // Each "down" a row further; at the last row it stays.
    for (std::size_t n = 0; n < 3; ++n) {
        ASSERT_TRUE(press("down")) << bar_output();
        const std::vector<std::string> lit{recall_rows[n]};
        EXPECT_TRUE(console_when([&](const TouchMap& t) { return rows_of(t, kRecallList, "lit") == lit; }))
            << "down " << n + 1 << "\n"
            << bar_diagnostics();
    }
    for (int n = 4; n <= 5; ++n) {
        ASSERT_TRUE(press("down")) << bar_output();
        EXPECT_FALSE(changes_within_two_reads([&](const TouchMap& t) {
            return rows_of(t, kRecallList, "lit") != std::vector<std::string>{recall_rows[2]};
        })) << "down "
            << n;
    }
    // Order 71 on the detail list: every line (the medium too), the sequence column hidden.
    m = console_shows([](const TouchMap& t) { return rows_of(t, kDetailList).size() == 3; },
                      "order 71 on the detail list");
    ASSERT_TRUE(came(m));
    EXPECT_EQ(caption_of(m, kDetailList), "File description | Time | Seg | Sequence #");
    const std::vector<std::string> detail = rows_of(m, kDetailList);
    EXPECT_EQ(detail[0].rfind("CLASSIC", 0), 0u) << joined_rows(detail);
    EXPECT_EQ(detail[1].rfind("CHEESE", 0), 0u) << joined_rows(detail);
    EXPECT_EQ(detail[2].rfind("Check", 0), 0u) << joined_rows(detail);
    shot = console_shot("bar_recalled_order_71");
    const MapTarget* voided = row_target(m, kDetailList, 1);
    const MapTarget* plain = row_target(m, kDetailList, 0);
    ASSERT_TRUE(voided && plain);
    const int area = voided->rect.width() * voided->rect.height();
    EXPECT_GT(pixels_of(shot, voided->rect, kVoidBackground), area / 2) << "the void's row is not on yellow";
    EXPECT_GT(pixels_of(shot, voided->rect, kVoidText), 0) << "the void's row has no black text";
    EXPECT_EQ(pixels_of(shot, plain->rect, kVoidBackground), 0);

    ASSERT_TRUE(press("recall")) << bar_output();
    m = console_shows(
        [](const TouchMap& t) {
            return !shows(t, kRecallList) && !shows(t, kDetailList) && shows(t, kTiles[4]);
        },
        "the tiles again");
    ASSERT_TRUE(came(m));
    EXPECT_EQ(tiles_of(m), bumped) << describe_tiles(tiles_of(m));
    EXPECT_TRUE(console_when([](const TouchMap& t) { return caption_of(t, kStatus) == "~"; }));
    console_shot("bar_recall_off");

    // No row stands selected now: "up" takes the top row, order 73, into the first free tile.
    ASSERT_TRUE(press("up")) << bar_output();
    const std::array<std::string, 5> recalled{"CLASSIC | CHEESE", "CHICKEN", "CHICKEN", "", ""};
    m = console_shows([&](const TouchMap& t) { return tiles_of(t) == recalled; }, "order 73 in tile 3");
    ASSERT_TRUE(came(m));
    EXPECT_TRUE(console_when([](const TouchMap& t) { return header_text(t, 3).rfind(" 73 ", 0) == 0; }))
        << bar_diagnostics();
    EXPECT_FALSE(shows(m, kDetailList));
    console_shot("bar_up_into_tile_3");

    ASSERT_TRUE(press("2")) << bar_output();
    shot = shot_when_tile_shows("bar_tile_2_picked_again", m, 2, kSelectedColour);
    ASSERT_EQ(tile_colour(shot, m, 2), kSelectedColour) << bar_diagnostics();
    // Two keys inside one read: "2bump" is no word of the bar. Both keys' bytes go on the line
    // in one write, as the bar sends two keys pressed together; written one after the other, a
    // busy machine could leave more than the read's 100 ms between them.
    ASSERT_TRUE(press("2bump")) << bar_output();
    EXPECT_FALSE(changes_within_two_reads([&](const TouchMap& t) { return tiles_of(t) != recalled; }));
    shot = console_shot("bar_two_keys_in_one_read");
    EXPECT_EQ(tile_colour(shot, m, 2), kSelectedColour) << "tile 2 no longer picked";
}

// The recall by touch: RECALL, Down twice and the arrow stand on the top row; a touch on the
// third row recalls order 81 onto the detail list. A header of the recall list touched sorts the
// rows by its column, highest first, and touched again lowest first. The server stamps each
// order's time as it opens it, so the three orders share their minute: the "Time " column keeps
// its times in order either way, and "#Trans" (2, 1 and 3 lines) shows each order.
TEST_F(LumacorBumpBarOnX, TheRecallByTouchAndItsColumnsSorted) {
    const std::vector<std::pair<std::string, std::vector<PresetItem>>> orders = {
        {"81", {kClassic, kFries}}, {"82", {kCheese}}, {"83", {kBacon, kChicken, kVeggie}}};
    for (const auto& [number, items] : orders) ASSERT_TRUE(place_order(number, items)) << console();
    ASSERT_TRUE(posted("83", 3)) << console();
    ASSERT_TRUE(start_lumacor({"127.0.0.1", "6", "CONSL0", "BUMPB0", "MONITR0"}));
    TouchMap m = console_shows([](const TouchMap& t) { return !tile_text(t, 3).empty(); }, "the orders");
    ASSERT_TRUE(came(m));

    ASSERT_TRUE(console_driver->touch(*m.button_with_id(kRecallKey)));
    m = console_shows(
        [](const TouchMap& t) { return shows(t, kRecallList) && rows_of(t, kRecallList).size() == 3; },
        "the recall list");
    ASSERT_TRUE(came(m));
    EXPECT_TRUE(console_when([](const TouchMap& t) { return caption_of(t, kStatus) == "~Recall Active"; }));
    const std::vector<std::string> rows = rows_of(m, kRecallList);
    ASSERT_TRUE(recall_row_of_order(rows[0], "83") && recall_row_of_order(rows[2], "81"))
        << joined_rows(rows);

    struct Step {
        int key;
        std::size_t lit;
    };
    for (const Step& s : {Step{kDownKey, 0}, Step{kDownKey, 1}, Step{kUpArrowKey, 0}}) {
        SCOPED_TRACE(s.key);
        const MapTarget* key = m.button_with_id(s.key);
        ASSERT_TRUE(key && console_driver->touch(*key));
        const std::vector<std::string> lit{rows[s.lit]};
        EXPECT_TRUE(console_when([&](const TouchMap& t) { return rows_of(t, kRecallList, "lit") == lit; }))
            << bar_diagnostics();
    }
    // The top row's order, 83, on the detail list.
    EXPECT_TRUE(console_when([](const TouchMap& t) { return rows_of(t, kDetailList).size() == 3; }))
        << bar_diagnostics();
    console_shot("touch_recall_top_row");

    const MapTarget* third = row_target(m, kRecallList, 2);
    ASSERT_TRUE(third && console_driver->touch(*third));
    m = console_shows(
        [&](const TouchMap& t) {
            const std::vector<std::string> detail = rows_of(t, kDetailList);
            return rows_of(t, kRecallList, "lit") == std::vector<std::string>{rows[2]} &&
                   detail.size() == 2 && detail[0].rfind("CLASSIC", 0) == 0 &&
                   detail[1].rfind("FRIES", 0) == 0;
        },
        "order 81 recalled by its row");
    ASSERT_TRUE(came(m));
    console_shot("touch_recall_row_81");

    // The rows of the recall list in the order of these order numbers.
    auto rows_in_order = [](const TouchMap& t, const std::vector<std::string>& numbers) {
        const std::vector<std::string> r = rows_of(t, kRecallList);
        if (r.size() != numbers.size()) return false;
        for (std::size_t i = 0; i < r.size(); ++i)
            if (!recall_row_of_order(r[i], numbers[i])) return false;
        return true;
    };
    for (bool descending : {true, false}) {
        SCOPED_TRACE(descending ? "Time, latest first" : "Time, earliest first");
        const MapTarget* time = column_target(m, kRecallList, "Time");
        ASSERT_TRUE(time && console_driver->touch(*time)) << console_driver->describe_map();
        const auto sorted = console_when([&](const TouchMap& t) {
            const std::vector<std::string> r = rows_of(t, kRecallList);
            if (r.size() != 3) return false;
            for (std::size_t i = 0; i + 1 < r.size(); ++i) {
                const std::string a = cell(r[i], 1), b = cell(r[i + 1], 1);
                if (descending ? a < b : a > b) return false;
            }
            return true;
        });
        EXPECT_TRUE(sorted) << console_driver->describe_map();
        console_shot(descending ? "touch_recall_by_time_latest_first"
                                : "touch_recall_by_time_earliest_first");
    }
    // Line counts 2, 1 and 3: neither the numbers' order nor its reverse.
    const std::vector<std::string> most_lines_first{"83", "81", "82"};
    const std::vector<std::string> fewest_lines_first{"82", "81", "83"};
    for (const auto* want : {&most_lines_first, &fewest_lines_first}) {
        SCOPED_TRACE(want == &most_lines_first ? "#Trans, most first" : "#Trans, fewest first");
        const MapTarget* lines = column_target(m, kRecallList, "#Trans");
        ASSERT_TRUE(lines && console_driver->touch(*lines)) << console_driver->describe_map();
        const auto sorted = console_when([&](const TouchMap& t) { return rows_in_order(t, *want); });
        EXPECT_TRUE(sorted) << console_driver->describe_map();
        console_shot(want == &most_lines_first ? "touch_recall_most_lines_first"
                                               : "touch_recall_fewest_lines_first");
    }
}

// A bumped order brought back into its free tile, by touch and by the bar. Orders 84 (CLASSIC)
// and 85 (CHEESE) in tiles 1 and 2, tile 2 picked and bumped. In recall mode a row touched, or
// reached by "down", shows its order on the detail list only, and leaving recall mode starts the
// rows again from none: tile 2 stays free. Out of recall mode the arrow (by touch) or "down" (by
// the bar) takes the top row, order 85, back into tile 2, its header naming it in the same map.
TEST_F(LumacorBumpBarOnX, ABumpedOrderComesBackIntoItsFreeTileByTouchAndByTheBar) {
    ASSERT_TRUE(place_order("84", {kClassic})) << console();
    ASSERT_TRUE(place_order("85", {kCheese})) << console();
    ASSERT_TRUE(posted("85", 1)) << console();
    ASSERT_TRUE(start_bar()) << bar_output();
    ASSERT_TRUE(start_lumacor(kBarConsole));
    const std::array<std::string, 5> both{"CLASSIC", "CHEESE", "", "", ""};
    const std::array<std::string, 5> one{"CLASSIC", "", "", "", ""};
    const NumbersByLines numbers{{"CLASSIC", "84"}, {"CHEESE", "85"}};
    TouchMap m = console_shows(
        [&](const TouchMap& t) { return tiles_of(t) == both && headers_off(t, numbers).empty(); }, "two orders");
    ASSERT_TRUE(came(m));

    // By touch.
    ASSERT_TRUE(console_driver->touch(*m.button_with_id(kSelectButtons[1])));
    ASSERT_EQ(tile_colour(shot_when_tile_shows("back_tile_2_picked", m, 2, kSelectedColour), m, 2),
              kSelectedColour)
        << bar_diagnostics();
    ASSERT_TRUE(console_driver->touch(*m.button_with_id(kBumpKey)));
    ASSERT_TRUE(came(console_shows([&](const TouchMap& t) { return tiles_of(t) == one; }, "tile 2 bumped")));
    ASSERT_TRUE(console_driver->touch(*m.button_with_id(kRecallKey)));
    m = console_shows([](const TouchMap& t) { return rows_of(t, kRecallList).size() == 2; }, "the recall list");
    ASSERT_TRUE(came(m));
    const std::vector<std::string> rows = rows_of(m, kRecallList);
    ASSERT_TRUE(recall_row_of_order(rows[0], "85")) << joined_rows(rows);
    const MapTarget* top = row_target(m, kRecallList, 0);
    ASSERT_TRUE(top && console_driver->touch(*top));
    ASSERT_TRUE(came(console_shows(
        [](const TouchMap& t) {
            const std::vector<std::string> detail = rows_of(t, kDetailList);
            return detail.size() == 1 && detail[0].rfind("CHEESE", 0) == 0;
        },
        "order 85 on the detail list")));
    console_shot("back_touch_row_85_on_detail_list");
    ASSERT_TRUE(console_driver->touch(*m.button_with_id(kRecallKey)));
    m = console_shows([](const TouchMap& t) { return shows(t, kTiles[4]) && !shows(t, kRecallList); },
                      "the tiles again");
    ASSERT_TRUE(came(m));
    EXPECT_EQ(tiles_of(m), one) << describe_tiles(tiles_of(m));
    ASSERT_TRUE(console_driver->touch(*m.button_with_id(kUpArrowKey)));
    std::string off;
    auto back = watch_headers_until([&](const TouchMap& t) { return tiles_of(t) == both; }, numbers, off);
    ASSERT_TRUE(back) << bar_diagnostics();
    EXPECT_TRUE(off.empty()) << off;
    console_shot("back_touch_85_in_tile_2");

    // By the bar.
    ASSERT_TRUE(press("2")) << bar_output();
    ASSERT_EQ(tile_colour(shot_when_tile_shows("back_bar_tile_2_picked", m, 2, kSelectedColour), m, 2),
              kSelectedColour)
        << bar_diagnostics();
    ASSERT_TRUE(press("bump")) << bar_output();
    ASSERT_TRUE(came(console_shows([&](const TouchMap& t) { return tiles_of(t) == one; }, "tile 2 bumped")));
    ASSERT_TRUE(press("recall")) << bar_output();
    ASSERT_TRUE(came(console_shows([](const TouchMap& t) { return shows(t, kRecallList); }, "recall mode")));
    for (std::size_t n = 0; n < 2; ++n) {
        ASSERT_TRUE(press("down")) << bar_output();
        const std::vector<std::string> lit{rows[n]};
        ASSERT_TRUE(came(console_shows([&](const TouchMap& t) { return rows_of(t, kRecallList, "lit") == lit; },
                                       "row " + std::to_string(n) + " lit")));
    }
    ASSERT_TRUE(press("recall")) << bar_output();
    m = console_shows([](const TouchMap& t) { return shows(t, kTiles[4]) && !shows(t, kRecallList); },
                      "the tiles again");
    ASSERT_TRUE(came(m));
    EXPECT_EQ(tiles_of(m), one) << describe_tiles(tiles_of(m));
    ASSERT_TRUE(press("down")) << bar_output();
    off.clear();
    back = watch_headers_until([&](const TouchMap& t) { return tiles_of(t) == both; }, numbers, off);
    ASSERT_TRUE(back) << bar_diagnostics();
    EXPECT_TRUE(off.empty()) << off;
    console_shot("back_bar_85_in_tile_2");
}

// A bar port that does not exist: no bar, no box, the screen's buttons work. A plain file named
// as the port: its first read fails, the box says why, and the buttons work after it. The bar
// ended while the console reads it: the box, then no more reads (the bar started again is not
// heard), and BUMP on the screen still works.
TEST_F(LumacorBumpBarOnX, ABarPortThatFailsLeavesTheScreensButtons) {
    const fsys::path missing = site.path() / "no-such-folder" / "ttyBAR";
    ASSERT_TRUE(place_order("91", {kClassic})) << console();
    ASSERT_TRUE(place_order("92", {kCheese})) << console();
    ASSERT_TRUE(posted("92", 1)) << console();

    {
        SCOPED_TRACE("missing device");
        ASSERT_TRUE(map_bar_port(missing.string()));
        ASSERT_TRUE(start_lumacor(kBarConsole));
        ASSERT_TRUE(console_when([](const TouchMap& t) { return !tile_text(t, 2).empty(); }))
            << bar_diagnostics();
        // Its first read would have come 3 s after the start.
        EXPECT_FALSE(changes_within_two_reads([](const TouchMap& t) { return t.button("OK", "Lumacor"); }))
            << "a box for a bar that is not there";
        EXPECT_TRUE(screen_buttons_bump_tile_1("bar_missing"));
        end_lumacor();
    }
    {
        SCOPED_TRACE("plain file");
        ASSERT_TRUE(map_bar_port(site.write("plain-bar.txt", "no serial line\n").string()));
        ASSERT_TRUE(start_lumacor(kBarConsole));
        // The window is up before the box: the box comes with the first read, not the opening.
        ASSERT_TRUE(console_when([](const TouchMap& t) { return shows(t, kTiles[0]); })) << bar_diagnostics();
        const auto box = port_error_box();
        ASSERT_TRUE(box) << bar_diagnostics();
        console_shot("bar_plain_file_box");
        EXPECT_FALSE(box_text(*box).empty());
        ASSERT_TRUE(console_driver->touch(*box->button("OK", "Lumacor")));
        ASSERT_TRUE(console_when([](const TouchMap& t) { return !t.button("OK", "Lumacor"); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(kAfterBoxMs));
        EXPECT_TRUE(screen_buttons_bump_tile_1("bar_plain_file"));
        end_lumacor();
    }
    {
        SCOPED_TRACE("bar ended");
        ASSERT_TRUE(platform::Registry::machine().delete_value("Ports", "COM7"));
        ASSERT_TRUE(start_bar()) << bar_output();
        ASSERT_TRUE(start_lumacor(kBarConsole));
        TouchMap m = console_shows([](const TouchMap& t) { return !tile_text(t, 2).empty(); }, "two orders");
        ASSERT_TRUE(came(m));
        ASSERT_TRUE(press("1")) << bar_output();
        ASSERT_EQ(tile_colour(shot_when_tile_shows("bar_ended_tile_1_picked", m, 1, kSelectedColour), m, 1),
                  kSelectedColour)
            << bar_diagnostics();

        bar.signal(SIGTERM);
        ASSERT_EQ(bar.wait_exit(kScreenLimitMs), 0) << bar_output();
        const auto box = port_error_box();
        ASSERT_TRUE(box) << bar_diagnostics();
        console_shot("bar_ended_box");
        EXPECT_FALSE(box_text(*box).empty());
        ASSERT_TRUE(console_driver->touch(*box->button("OK", "Lumacor")));
        ASSERT_TRUE(console_when([](const TouchMap& t) { return !t.button("OK", "Lumacor"); }));

        // The bar again on the same port: its "1" would unpick tile 1 at the next read.
        ASSERT_TRUE(start_bar()) << bar_output();
        ASSERT_TRUE(press("1")) << bar_output();
        EXPECT_FALSE(testsupport::poll_for(
            [&] { return tile_colour(console_shot("bar_ended_not_read"), m, 1) != kSelectedColour; },
            kTwoReadsMs))
            << "the bar was read after its failure";
        const std::string second = tile_text(m, 2);
        const MapTarget* bump = m.button_with_id(kBumpKey);
        ASSERT_TRUE(bump && console_driver->touch(*bump));
        EXPECT_TRUE(console_when([&](const TouchMap& t) { return tile_text(t, 1) == second; }))
            << bar_diagnostics();
        console_shot("bar_ended_bumped_by_touch");
    }
}

}  // namespace
}  // namespace pos::xtest
#endif  // POS_LUMACOR && POS_BUMPBARSIM
