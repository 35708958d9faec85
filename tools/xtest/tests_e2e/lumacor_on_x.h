// The order display on an X server of its own against the demo site's real TKV_TS and TKV_FS:
// Lumacor started with the command line a case gives it, its touch map read back, pictures of its
// screen kept as lumacor_x_*.png, and orders placed by the engine on its own host link as
// terminal 4 (for several orders quickly, before or while the console runs).
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <QColor>
#include <QImage>
#include <array>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "terminal/engine/check/check_line_edits.h"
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

namespace fsys = std::filesystem;
using testsupport::read_file;

// The window's controls by id, as a person finds them on the screen.
constexpr std::array<int, 5> kTiles{1000, 1001, 1002, 1006, 1008};
constexpr std::array<int, 5> kHeaders{1158, 1159, 1161, 1162, 1163};
constexpr int kBumpKey = 1164;
constexpr int kExitKey = 1157;
// A tile holding an order not yet bumped, and one picked for the bump.
inline const QColor kOpenColour(150, 255, 255);
inline const QColor kSelectedColour(255, 255, 150);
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
inline std::string tile_text(const TouchMap& m, int k) {
    const MapTarget* t = m.control(kTiles[static_cast<std::size_t>(k - 1)]);
    return t ? t->caption : std::string();
}
inline std::string header_text(const TouchMap& m, int k) {
    const MapTarget* t = m.control(kHeaders[static_cast<std::size_t>(k - 1)]);
    return t ? t->caption : std::string();
}
// The five tiles' captions, for comparing what the screen shows with what it should.
inline std::array<std::string, 5> tiles_of(const TouchMap& m) {
    std::array<std::string, 5> out;
    for (int k = 1; k <= 5; ++k) out[static_cast<std::size_t>(k - 1)] = tile_text(m, k);
    return out;
}
inline std::string describe_tiles(const std::array<std::string, 5>& tiles) {
    std::string s;
    for (std::size_t k = 0; k < tiles.size(); ++k)
        s += "tile " + std::to_string(k + 1) + ": [" + tiles[k] + "]\n";
    return s;
}

// Each order's number by the text of the lines its tile shows.
using NumbersByLines = std::vector<std::pair<std::string, std::string>>;
// The tiles whose header does not name the order of the lines they show, one a line; empty when
// every header stands over its own order.
inline std::string headers_off(const TouchMap& m, const NumbersByLines& number_of) {
    std::string off;
    for (int k = 1; k <= 5; ++k)
        for (const auto& [lines, number] : number_of)
            if (tile_text(m, k) == lines && header_text(m, k).rfind(" " + number + " ", 0) != 0)
                off += "map " + std::to_string(m.generation) + ": tile " + std::to_string(k) + " [" + lines +
                       "] under [" + header_text(m, k) + "]\n";
    return off;
}

// The records of an order queue file up to its first unwritten one (the file's header first).
inline std::vector<std::string> written_records(const fsys::path& file) {
    const std::string q = read_file(file);
    std::vector<std::string> out;
    for (std::size_t at = 0; at + kRecord <= q.size() && q[at] != kUnwritten; at += kRecord)
        out.push_back(q.substr(at, kRecord));
    return out;
}

// What place_order does beyond ringing the items and sending the order.
struct OrderOptions {
    // Line n (from 1; 0 none) voided in the line editor of sent lines before the send: with no
    // items, the order sent before is opened again and its line voided, as a server voids a dish
    // the kitchen already has.
    int voided_line = 0;
};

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
    ::testing::AssertionResult place_order(const std::string& number, const std::vector<PresetItem>& items,
                                           OrderOptions options = {}) {
        shell::CTSock link;
        link.set_address(4);
        if (!testsupport::poll_for([&] { return link.Connect("127.0.0.1", port, 500); }, 60000))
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
            if (options.voided_line > 0) {
                e.state.main_loop.pending_line_edit = static_cast<std::int16_t>(options.voided_line);
                // VOIDtoggle on the line, then the editor's end key.
                bridge.type("V!");
                engine::edit_sent_check_lines_run(e);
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
    static constexpr char kFileServerUp[] = "TKV_FS: site up, data base open and registered with TKV_TS\n";
    static constexpr int kSiteUpLimitMs = 90000;  // TKV_FS links 5 s after its start

    // Order 23 of BACON rung and sent by 1001 after the order under test: the console then shows
    // two tiles, "CLASSIC | CHEESE" and "BACON", and no more, order 23's header second.
    void next_order_is_the_only_new_tile(const std::string& shot) {
        const SaleScript next{"1001", "23", {"BACON"}, "Send"};
        ASSERT_TRUE(sign_on(*driver, next)) << diagnostics();
        ASSERT_TRUE(open_order(*driver, next)) << diagnostics();
        ASSERT_TRUE(ring_items(*driver, next)) << diagnostics();
        ASSERT_TRUE(send_order(*driver, next)) << diagnostics();
        const auto after = console_when([](const TouchMap& m) { return !tile_text(m, 2).empty(); });
        ASSERT_TRUE(after) << lumacor_diagnostics();
        console_shot(shot);
        EXPECT_EQ(tiles_of(*after), (std::array<std::string, 5>{"CLASSIC | CHEESE", "BACON", "", "", ""}))
            << describe_tiles(tiles_of(*after));
        EXPECT_EQ(header_text(*after, 2).rfind(" 23 ", 0), 0u) << header_text(*after, 2);
    }

    std::optional<TouchMap> console_when(const std::function<bool(const TouchMap&)>& ready) {
        return console_driver->wait_for(ready);
    }
    // Every map read until one has each header over its own order and `settled` holds; what
    // headers_off found on the way goes to `off`. Nullopt when none came within the limit.
    std::optional<TouchMap> watch_headers_until(const std::function<bool(const TouchMap&)>& settled,
                                                const NumbersByLines& number_of, std::string& off) {
        std::optional<TouchMap> last;
        std::uint64_t looked_at = 0;
        testsupport::poll_for(
            [&] {
                const auto m = read_touch_map(lumacor_map);
                if (!m || !m->control(kTiles[0])) return false;
                const std::string here = headers_off(*m, number_of);
                if (m->generation != looked_at) off += here;
                looked_at = m->generation;
                if (here.empty() && settled(*m)) last = m;
                return last.has_value();
            },
            kScreenLimitMs);
        return last;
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

}  // namespace pos::xtest
#endif  // POS_LUMACOR
