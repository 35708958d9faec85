// The order display as a kitchen runs it: Lumacor as console 1 (the grill: burgers and fries) of
// the demo site, frame address 6, on an X server of its own, against the site's real TKV_TS and
// TKV_FS. Orders come from Pelmora as terminal 4, rung by touch, and from the engine on its own
// host link as terminal 4 (for several orders quickly, before Pelmora starts). The tiles are read
// back through Lumacor's touch map, their colours from pictures of its screen, kept as
// lumacor_x_*.png.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <QColor>
#include <QImage>
#include <array>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/items/item_road.h"
#include "terminal/engine/loop/loop_seams.h"
#include "terminal/engine/loop/program_load.h"
#include "terminal/engine/loop/seam_install.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/screen/screen_seams.h"
#include "terminal/engine/tests_e2e/demo_site_servers.h"
#include "terminal/engine/tests_e2e/host_link_bridge.h"
#include "terminal/engine/testsupport/fake_engine_clock.h"
#include "tools/xtest/tests_e2e/pelmora_on_demo_site.h"
#include "tools/xtest/tests_e2e/sale_steps.h"

// Built with the order display only (it needs the window side).
#ifdef POS_LUMACOR
namespace pos::xtest {
namespace {

namespace fsys = std::filesystem;
using testsupport::read_file;

// The window's controls by id, as a person finds them on the screen.
constexpr std::array<int, 5> kTiles{1000, 1001, 1002, 1006, 1008};
constexpr std::array<int, 5> kHeaders{1158, 1159, 1161, 1162, 1163};
constexpr int kBumpKey = 1164;
constexpr int kExitKey = 1157;
// A tile holding an order not yet bumped, and one picked for the bump.
const QColor kOpenColour(150, 255, 255);
const QColor kSelectedColour(255, 255, 150);
constexpr int kRecord = 128;

// An item as the engine rings it: a key of a preset page, entry n of the page being key 246 - n.
struct PresetItem {
    std::int16_t group;
    int entry;
};
constexpr PresetItem kClassic{1, 1};  // 11001
constexpr PresetItem kCheese{1, 2};   // 11002
constexpr PresetItem kBacon{1, 3};    // 11003
constexpr PresetItem kChicken{1, 5};  // 11005
constexpr PresetItem kVeggie{1, 11};  // 11006, row 3 of the burgers' page
constexpr PresetItem kMargher{2, 1};  // 21001, console 2's
constexpr PresetItem kFries{4, 1};    // 41001
constexpr char kUnwritten = 0x1A;

// The caption of tile k (1 to 5): its lines' texts, " | " between them; empty when it shows none.
std::string tile_text(const TouchMap& m, int k) {
    const MapTarget* t = m.control(kTiles[static_cast<std::size_t>(k - 1)]);
    return t ? t->caption : std::string();
}
std::string header_text(const TouchMap& m, int k) {
    const MapTarget* t = m.control(kHeaders[static_cast<std::size_t>(k - 1)]);
    return t ? t->caption : std::string();
}
// The five tiles' captions, for comparing what the screen shows with what it should.
std::array<std::string, 5> tiles_of(const TouchMap& m) {
    std::array<std::string, 5> out;
    for (int k = 1; k <= 5; ++k) out[static_cast<std::size_t>(k - 1)] = tile_text(m, k);
    return out;
}
std::string describe_tiles(const std::array<std::string, 5>& tiles) {
    std::string s;
    for (std::size_t k = 0; k < tiles.size(); ++k)
        s += "tile " + std::to_string(k + 1) + ": [" + tiles[k] + "]\n";
    return s;
}

// The records of an order queue file up to its first unwritten one (the file's header first).
std::vector<std::string> written_records(const fsys::path& file) {
    const std::string q = read_file(file);
    std::vector<std::string> out;
    for (std::size_t at = 0; at + kRecord <= q.size() && q[at] != kUnwritten; at += kRecord)
        out.push_back(q.substr(at, kRecord));
    return out;
}

class LumacorOnX : public PelmoraOnDemoSite {
  protected:
    void SetUp() override {
        PelmoraOnDemoSite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        lumacor_x.set_screen_size(1024, 768);
        const fsys::path dir = site.path() / "lumacor-x";
        fsys::create_directories(dir);
        ASSERT_TRUE(lumacor_x.start(dir)) << read_file(dir / "xvfb.out");
        lumacor_map = site.path() / "lumacor.map";
        console_driver = std::make_unique<TouchDriver>(lumacor_x, lumacor_map);
    }

    // Lumacor with these words of its command line, on its own display, against this site.
    bool start_lumacor(const std::vector<std::string>& args = {"127.0.0.1", "6", "CONSL1", "BUMPB0",
                                                               "MONITR0"}) {
        testsupport::SpawnOptions o;
        o.args = args;
        o.env_extra = {lumacor_x.variable(), "POS_ROOT=" + site.path().string(),
                       "POS_PORT=" + std::to_string(port), "POS_TOUCH_MAP=" + lumacor_map.string()};
        o.cwd = pos_dir;
        o.output = site.path() / "lumacor.out";
        o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
        return lumacor.start(POS_LUMACOR, o);
    }
    std::string lumacor_output() const { return read_file(site.path() / "lumacor.out"); }
    std::string lumacor_diagnostics() const {
        return "Lumacor:\n" + lumacor_output() + "\nconsole:\n" + console() + "\n" +
               console_driver->describe_map();
    }

    // One order of these items, opened and sent by the engine as terminal 4 loaded afresh (its
    // clock this machine's, so that the waiting time starts now), the link closed after.
    ::testing::AssertionResult place_order(const std::string& number, const std::vector<PresetItem>& items) {
        shell::CTSock link;
        link.set_address(4);
        if (!testsupport::poll_for([&] { return link.Connect("127.0.0.1", port, 500); }, 30000))
            return ::testing::AssertionFailure() << "no link";
        if (!engine::testing::file_server_answers(link))
            return ::testing::AssertionFailure() << "no file server";
        engine::testing::HostLinkBridge bridge{link};
        // An engine left waiting for a key it will never get ends instead of reading on.
        bridge.stop_after_empty_reads(2000);
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        engine::testing::FakeEngineClock clock{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                                               t.tm_hour,        t.tm_min,     0};
        engine::InstalledEngine e{bridge, clock};
        bridge.answer_always(shell::REQ_GET_TERMINAL_NUMBER, 4);
        try {
            engine::loop_seams(e).open_order_screen = [](engine::Engine&, std::int16_t, std::uint16_t& stop) {
                stop = 1;
            };
            engine::run_engine(e);
            engine::loop_seams(e).open_order_screen = engine::LoopSeams{}.open_order_screen;
            e.state.presets.half = 1;
            bridge.type("1001");
            bridge.type(number + "\r");
            std::uint16_t stop = 9;
            engine::open_order_screen(e, 0, stop);
            if (stop != 0)
                return ::testing::AssertionFailure() << "order " << number << " not opened: " << stop;
            // The order opens on the burgers' page.
            std::int16_t page = 1;
            for (const PresetItem& item : items) {
                if (item.group != page) {
                    page = item.group;
                    e.state.item.current_group = item.group;
                    std::int16_t out = 0;
                    engine::check_preset_page(e, out);
                    if (out != 1) return ::testing::AssertionFailure() << "no page of group " << item.group;
                }
                // A fresh entry for each key, as the main loop starts one: else the last item's
                // name stays in it.
                std::memset(e.state.item.entry, ' ', sizeof e.state.item.entry);
                e.state.item.entry[engine::ItemEntryRecord::kCount] = '1';
                const engine::ItemStep step =
                    engine::ring_up_key(e, static_cast<std::uint8_t>(246 - item.entry));
                if (!step.committed)
                    return ::testing::AssertionFailure()
                           << "entry " << item.entry << ": " << step.item_outcome;
            }
            std::uint16_t result = 9;
            engine::send_order_to_server(e, 'S', result);
            if (result != 0) return ::testing::AssertionFailure() << "send: " << result;
            return ::testing::AssertionSuccess();
        } catch (const shell::engine_abort&) {
            return ::testing::AssertionFailure() << "the engine waited for a key: " << bridge.keys_left();
        }
    }
    // The servers' console line of an order posted from terminal 4 (six-digit number).
    static std::string posted_line(const std::string& number, int lines) {
        std::string padded = std::string(6 - number.size(), '0') + number;
        return "order " + padded + " posted from terminal 4, " + std::to_string(lines) +
               (lines == 1 ? " line\n" : " lines\n");
    }
    bool posted(const std::string& number, int lines) {
        return testsupport::poll_for(
            [&] { return console().find(posted_line(number, lines)) != std::string::npos; }, kScreenLimitMs);
    }

    // TKV_FS's process id: the child of TKV_TS of that name; -1 when there is none.
    pid_t file_server_pid() const {
        const std::string children = read_file("/proc/" + std::to_string(ts.pid()) + "/task/" +
                                               std::to_string(ts.pid()) + "/children");
        std::istringstream in(children);
        for (pid_t child; in >> child;) {
            std::string name = read_file("/proc/" + std::to_string(child) + "/comm");
            if (name.rfind("TKV_FS", 0) == 0) return child;
        }
        return -1;
    }
    static std::size_t occurrences(const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    // TKV_TS started as the site starts it, its console lines after those it printed so far.
    bool start_terminal_server_again() {
        testsupport::SpawnOptions o;
        o.cwd = pos_dir;
        o.env_extra = {"POS_PORT=" + std::to_string(port), "POS_CONSOLE_STATUS=1"};
        o.output = site.path() / "console.out";
        o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
        o.append = true;
        return ts.start(pos_dir / "TKV_TS", o);
    }
    static constexpr char kFileServerUp[] = "TKV_FS: site up, data base open and registered with TKV_TS\n";
    static constexpr int kSiteUpLimitMs = 90000;  // TKV_FS links 5 s after its start

    std::optional<TouchMap> console_when(const std::function<bool(const TouchMap&)>& ready) {
        return console_driver->wait_for(ready);
    }
    QImage console_shot(const std::string& name) { return keep_screenshot("lumacor_x_" + name, lumacor_x); }
    // A spot of tile k below its lines (its lower part holds no text), in screen pixels.
    static QColor tile_colour(const QImage& shot, const TouchMap& m, int k) {
        const MapTarget* t = m.control(kTiles[static_cast<std::size_t>(k - 1)]);
        if (!t) return QColor();
        return QColor(shot.pixel(t->rect.center().x(), t->rect.bottom() - 8));
    }
    // A picture of the console's screen once tile k shows `colour`; the last one taken when it
    // did not within the screen's limit.
    QImage shot_when_tile_shows(const std::string& name, const TouchMap& m, int k, const QColor& colour) {
        QImage shot;
        testsupport::poll_for(
            [&] {
                shot = console_shot(name);
                return tile_colour(shot, m, k) == colour;
            },
            kScreenLimitMs);
        return shot;
    }

    XDisplay lumacor_x;
    fsys::path lumacor_map;
    std::unique_ptr<TouchDriver> console_driver;
    // Declared after its display: it ends before its X server does.
    testsupport::SpawnedProgram lumacor{5000};
};

// Orders sent before the console starts come from the copy of ORDER.QUE it takes at its
// connection: the oldest first, one at a time, into tiles 1, 2 and 3 from left to right; the copy
// in its working folder holds the server's records as they stand.
TEST_F(LumacorOnX, OrdersSentBeforeTheStartFillTheTilesOldestFirst) {
    ASSERT_TRUE(place_order("31", {kClassic})) << console();
    ASSERT_TRUE(place_order("32", {kCheese})) << console();
    ASSERT_TRUE(place_order("33", {kBacon})) << console();
    ASSERT_TRUE(posted("33", 1)) << console();

    ASSERT_TRUE(start_lumacor());
    // Every distinct state of the tiles until the third order shows, watched closely: a tile
    // fills at most once a second.
    const std::array<std::string, 5> empty{};
    std::vector<std::array<std::string, 5>> seen;
    const bool third = testsupport::poll_for(
        [&] {
            const auto m = read_touch_map(lumacor_map);
            if (!m || !m->control(kTiles[0])) return false;
            const auto tiles = tiles_of(*m);
            if (seen.empty() || seen.back() != tiles) seen.push_back(tiles);
            return !tiles[2].empty();
        },
        kScreenLimitMs);
    std::string history;
    for (const auto& s : seen) history += describe_tiles(s) + "--\n";
    ASSERT_TRUE(third) << history << lumacor_diagnostics();
    const std::array<std::string, 5> one{"CLASSIC", "", "", "", ""};
    const std::array<std::string, 5> two{"CLASSIC", "CHEESE", "", "", ""};
    const std::array<std::string, 5> three{"CLASSIC", "CHEESE", "BACON", "", ""};
    if (seen.front() == empty) seen.erase(seen.begin());
    EXPECT_EQ(seen, (std::vector<std::array<std::string, 5>>{one, two, three})) << history;
    const auto shown =
        console_when([](const TouchMap& m) { return header_text(m, 3).rfind(" 33 ", 0) == 0; });
    ASSERT_TRUE(shown) << lumacor_diagnostics();
    EXPECT_EQ(header_text(*shown, 1).rfind(" 31 ", 0), 0u) << header_text(*shown, 1);
    EXPECT_EQ(header_text(*shown, 2).rfind(" 32 ", 0), 0u) << header_text(*shown, 2);
    const QImage shot = console_shot("copy_three_orders");
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(tile_colour(shot, *shown, k), kOpenColour) << "tile " << k;
    EXPECT_NE(tile_colour(shot, *shown, 4), kOpenColour);

    const std::vector<std::string> server = written_records(find_without_case(pos_dir, "ORDER.QUE"));
    const std::vector<std::string> copy = written_records(site.path() / "C" / "Lorwen1" / "ORDER.QUE");
    // At least the file's header and each order's header and line.
    ASSERT_GE(server.size(), 1u + 3 * 2) << console();
    ASSERT_EQ(copy.size(), server.size());
    for (std::size_t r = 0; r < server.size(); ++r) EXPECT_EQ(copy[r], server[r]) << "record " << r;
}

// While the console runs: a pizza-only order concerns console 2 and takes no tile here; a mixed
// one takes tile 1 with its burger and fries lines only; then a sale rung on Pelmora by touch
// (CLASSIC, CHEESE, BACON and Send) takes the next free tile, tile 2, with those three lines and
// its order number in the header.
TEST_F(LumacorOnX, NewOrdersTakeTheNextFreeTileWithTheConsolesLinesOnly) {
    ASSERT_TRUE(start_lumacor());
    ASSERT_TRUE(console_when([](const TouchMap& m) { return m.control(kTiles[0]) != nullptr; }))
        << lumacor_diagnostics();
    ASSERT_TRUE(place_order("51", {kMargher})) << console();
    ASSERT_TRUE(place_order("52", {kMargher, kClassic, kFries})) << console();
    ASSERT_TRUE(posted("52", 3)) << console();
    std::vector<std::string> codes;
    for (const QueuedOrder& o : read_order_que(find_without_case(pos_dir, "ORDER.QUE")))
        if (o.number == "000052")
            for (const std::string& l : o.lines) codes.push_back(l.substr(30, 5));
    EXPECT_EQ(codes, (std::vector<std::string>{"11001", "21001", "41001"}));
    const auto mixed = console_when([](const TouchMap& m) { return !tile_text(m, 1).empty(); });
    ASSERT_TRUE(mixed) << lumacor_diagnostics();
    // The pizza-only order came first: had it taken a tile, it would be tile 1.
    EXPECT_EQ(tiles_of(*mixed), (std::array<std::string, 5>{"CLASSIC | FRIES", "", "", "", ""}))
        << describe_tiles(tiles_of(*mixed));
    EXPECT_EQ(header_text(*mixed, 1).rfind(" 52 ", 0), 0u) << header_text(*mixed, 1);
    console_shot("mixed_order");

    const SaleScript sale{"1001", "12", {"CLASSIC", "CHEESE", "BACON"}, "Send"};
    ASSERT_TRUE(start_order(sale)) << diagnostics();
    ASSERT_TRUE(ring_items(*driver, sale)) << diagnostics();
    keep_screenshot("lumacor_x_pelmora_sale");
    ASSERT_TRUE(send_order(*driver, sale)) << diagnostics();
    const auto rung = console_when([](const TouchMap& m) { return !tile_text(m, 2).empty(); });
    ASSERT_TRUE(rung) << lumacor_diagnostics();
    EXPECT_EQ(tiles_of(*rung),
              (std::array<std::string, 5>{"CLASSIC | FRIES", "CLASSIC | CHEESE | BACON", "", "", ""}))
        << describe_tiles(tiles_of(*rung));
    const auto header =
        console_when([](const TouchMap& m) { return header_text(m, 2).rfind(" 12 ", 0) == 0; });
    EXPECT_TRUE(header) << lumacor_diagnostics();
    console_shot("pelmora_sale_in_tile_2");
}

// Six orders for five tiles: the sixth waits. Tile 2's header touched picks it (the selected
// colour), BUMP clears it: tiles 3 to 5 move one to the left and the waiting order comes into
// tile 5. Exit ends the console with code 0.
TEST_F(LumacorOnX, ABumpedTileMakesRoomForTheWaitingOrder) {
    const std::vector<std::pair<std::string, PresetItem>> orders = {
        {"41", kClassic}, {"42", kCheese}, {"43", kBacon}, {"44", kChicken}, {"45", kVeggie}, {"46", kFries}};
    for (const auto& [number, item] : orders) ASSERT_TRUE(place_order(number, {item})) << console();
    ASSERT_TRUE(posted("46", 1)) << console();
    ASSERT_TRUE(start_lumacor());
    const std::array<std::string, 5> five{"CLASSIC", "CHEESE", "BACON", "CHICKEN", "VEGGIE"};
    const auto full = console_when(
        [&](const TouchMap& m) { return tiles_of(m) == five && header_text(m, 5).rfind(" 45 ", 0) == 0; });
    ASSERT_TRUE(full) << lumacor_diagnostics();
    QImage shot = console_shot("five_tiles_full");
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(tile_colour(shot, *full, k), kOpenColour) << "tile " << k;

    const MapTarget* header2 = full->control(kHeaders[1]);
    ASSERT_TRUE(header2 && console_driver->touch(*header2));
    shot = shot_when_tile_shows("tile_2_selected", *full, 2, kSelectedColour);
    EXPECT_EQ(tile_colour(shot, *full, 2), kSelectedColour);
    for (int k : {1, 3, 4, 5}) EXPECT_EQ(tile_colour(shot, *full, k), kOpenColour) << "tile " << k;
    // The sixth order still waits: every tile is taken.
    EXPECT_EQ(tiles_of(*console_when([](const TouchMap&) { return true; })), five);

    const MapTarget* bump = full->control(kBumpKey);
    ASSERT_TRUE(bump && console_driver->touch(*bump));
    const std::array<std::string, 5> after{"CLASSIC", "BACON", "CHICKEN", "VEGGIE", "FRIES"};
    const auto moved = console_when(
        [&](const TouchMap& m) { return tiles_of(m) == after && header_text(m, 5).rfind(" 46 ", 0) == 0; });
    ASSERT_TRUE(moved) << lumacor_diagnostics();
    EXPECT_EQ(header_text(*moved, 2).rfind(" 43 ", 0), 0u) << header_text(*moved, 2);
    EXPECT_EQ(header_text(*moved, 4).rfind(" 45 ", 0), 0u) << header_text(*moved, 4);
    shot = shot_when_tile_shows("after_bump", *moved, 2, kOpenColour);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(tile_colour(shot, *moved, k), kOpenColour) << "tile " << k;

    const MapTarget* exit_key = moved->control(kExitKey);
    ASSERT_TRUE(exit_key && console_driver->touch(*exit_key));
    EXPECT_EQ(lumacor.wait_exit(kScreenLimitMs), 0) << lumacor_diagnostics();
}

// The servers going away under a running console: TKV_FS ended by its process id (TKV_TS starts
// it again), then TKV_TS closed and started again on the same port. The console runs on, links
// again, and shows the next order in the next free tile; the order it showed before does not come
// back as a new one.
TEST_F(LumacorOnX, TheConsoleRunsOnThroughTheServersRestarts) {
    ASSERT_TRUE(place_order("61", {kClassic})) << console();
    ASSERT_TRUE(posted("61", 1)) << console();
    ASSERT_TRUE(start_lumacor());
    ASSERT_TRUE(console_when([](const TouchMap& m) { return tile_text(m, 1) == "CLASSIC"; }))
        << lumacor_diagnostics();

    const pid_t fs = file_server_pid();
    ASSERT_GT(fs, 0) << "TKV_FS is no child of TKV_TS";
    const std::size_t ups = occurrences(console(), kFileServerUp);
    ASSERT_EQ(::kill(fs, SIGKILL), 0);
    ASSERT_TRUE(
        testsupport::poll_for([&] { return occurrences(console(), kFileServerUp) > ups; }, kSiteUpLimitMs))
        << console();

    const std::string ts_up = "TKV_TS: site up on port " + std::to_string(port) + ", TKV_FS linked\n";
    const std::size_t ts_ups = occurrences(console(), ts_up);
    const std::size_t fs_ups = occurrences(console(), kFileServerUp);
    ts.stop();
    ASSERT_TRUE(start_terminal_server_again());
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            const std::string c = console();
            return occurrences(c, ts_up) > ts_ups && occurrences(c, kFileServerUp) > fs_ups;
        },
        kSiteUpLimitMs))
        << console();
    EXPECT_EQ(lumacor.wait_exit(0), -1) << "the console ended with the server";

    ASSERT_TRUE(place_order("62", {kCheese})) << console();
    const auto next = console_when([](const TouchMap& m) { return !tile_text(m, 2).empty(); });
    ASSERT_TRUE(next) << lumacor_diagnostics();
    EXPECT_EQ(tiles_of(*next), (std::array<std::string, 5>{"CLASSIC", "CHEESE", "", "", ""}))
        << describe_tiles(tiles_of(*next));
    // Had the first order come back, it would wait before this one.
    ASSERT_TRUE(place_order("63", {kBacon})) << console();
    const auto third = console_when([](const TouchMap& m) { return !tile_text(m, 3).empty(); });
    ASSERT_TRUE(third) << lumacor_diagnostics();
    EXPECT_EQ(tiles_of(*third), (std::array<std::string, 5>{"CLASSIC", "CHEESE", "BACON", "", ""}))
        << describe_tiles(tiles_of(*third));
    EXPECT_EQ(header_text(*third, 3).rfind(" 63 ", 0), 0u) << header_text(*third, 3);
    console_shot("after_server_restarts");
    // It linked again to the new TKV_TS: that server saw it connect.
    EXPECT_GE(occurrences(console(), "TKV_TS: terminal 6 connected from 127.0.0.1\n"), 2u) << console();
    EXPECT_EQ(lumacor.wait_exit(0), -1);
}

// A frame address the terminal server never answers (3: below the consoles' 4 to 32) is refused
// before any connection: the box says why, and once it is acknowledged the console ends with 1.
TEST_F(LumacorOnX, ARefusedFrameAddressEndsTheConsoleWithOne) {
    ASSERT_TRUE(start_lumacor({"127.0.0.1", "3", "CONSL1", "BUMPB0", "MONITR0"}));
    const auto box = console_when([](const TouchMap& m) { return m.button("OK", "Lumacor") != nullptr; });
    ASSERT_TRUE(box) << lumacor_diagnostics();
    console_shot("refused_address");
    std::string said;
    for (const MapTarget& t : box->targets)
        if (t.window == "Lumacor" && t.kind != "button") said += t.caption + "\n";
    EXPECT_NE(said.find("Lumacor needs its frame address, a number from 4 to 32"), std::string::npos) << said;
    EXPECT_FALSE(box->control(kTiles[0])) << "the window opened";
    ASSERT_TRUE(console_driver->touch(*box->button("OK", "Lumacor")));
    EXPECT_EQ(lumacor.wait_exit(kScreenLimitMs), 1) << lumacor_diagnostics();
}

}  // namespace
}  // namespace pos::xtest
#endif  // POS_LUMACOR
