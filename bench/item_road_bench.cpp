// item_road_bench [items]: the engine's time per item entry, from the preset key byte to the
// refreshed totals, on checks of 1, 50, 300 and 790 lines.
//
// The engine runs on the scripted bridge of its tests (recording off, every request answered at
// once). One item entry is the whole road: the key read and the prompt-line field, item entry
// with the preset, quantity and price, the check-line writer and a full recalculation of the
// totals with the totals line. The check is filled to n - 1 lines first; each timed entry writes
// line n, which is then taken off again, so every entry meets the same check. The seams of the
// routines other work builds only record their calls; the log is cleared after every entry, and
// that cost is in the figures. Each figure is the best of five runs of `items` entries. Exits 1
// when an entry does not write its line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/items/item_road.h"
#include "terminal/engine/testsupport/fake_engine_clock.h"
#include "terminal/engine/testsupport/scripted_bridge.h"
#include "terminal/engine/loop/seam_install.h"

namespace {

using namespace pos;
using namespace pos::engine;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr int kPresets = 100;

void set_message(Engine& e, int number, std::string text) {
    text.resize(20, ' ');
    e.state.tables.write(Role::kMessages, number, text.data());
}

void put_i32(std::uint8_t* p, std::int32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

// A hundred items 11001-11100 on preset entries 1-100, at 1.00 to 1.99, tax code 1.
void load_items(Engine& e) {
    for (int n = 1; n <= kPresets; ++n) {
        char index[16];
        std::memset(index, ' ', sizeof index);
        char code[8];
        std::snprintf(code, sizeof code, "%05d", 11000 + n);
        std::memcpy(index, code, 5);
        std::memcpy(index + 5, "ITEM    ", 8);
        index[13] = 0;
        index[14] = 1;
        index[15] = 0;
        e.state.tables.write(Role::kPluIndex, n, index);
        std::uint8_t item[85] = {};
        std::memset(item, ' ', 24);
        std::memcpy(item, "BENCH ITEM", 10);
        item[30] = 1;
        item[40] = 1;
        put_i32(item + 48, 100 + n - 1);
        e.state.tables.write(Role::kItems, n, item);
        e.state.items.preset_layout()[static_cast<std::size_t>(n - 1)] = static_cast<std::int16_t>(n);
        std::memcpy(e.state.keys.preset_codes[n - 1], code, 5);
    }
    e.state.items.plu_count = kPresets;
}

// Preset entries 1-99: entry 100's byte is the shift key under some key reader options.
std::uint8_t preset_byte(int i) { return static_cast<std::uint8_t>(246 - (1 + i % (kPresets - 1))); }

void ring(engine::testing::ScriptedBridge& bridge, Engine& e, int i) {
    bridge.type_byte(preset_byte(i));
    item_entry_step(e);
    e.seams.log.clear();
}

// The best time per item on a check of `lines` lines; -1 when an entry did not put its line on
// the check (the figure would time something else).
double best_us_per_item(engine::testing::ScriptedBridge& bridge, Engine& e, int lines, long items) {
    e.state.check.line_count = 0;
    for (int i = 0; e.state.check.line_count < lines - 1; ++i) {
        const int before = e.state.check.line_count;
        ring(bridge, e, i);
        if (e.state.check.line_count <= before) return -1;
    }
    double best = 1e18;
    for (int run = 0; run < kRuns; ++run) {
        bool all_written = true;
        auto start = Clock::now();
        for (long i = 0; i < items; ++i) {
            ring(bridge, e, static_cast<int>(i));
            all_written = all_written && e.state.check.line_count == lines;
            e.state.check.line_count = static_cast<std::int16_t>(lines - 1);
        }
        double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / static_cast<double>(items);
        if (!all_written) return -1;
        best = std::min(best, us);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    long items = argc > 1 ? std::atol(argv[1]) : 2000;
    if (items < 1) items = 1;

    engine::testing::ScriptedBridge bridge;
    bridge.set_recording(false);
    engine::testing::FakeEngineClock clock(2024, 3, 1, 10, 0, 0);
    InstalledEngine e(bridge, clock);
    FacilityParameters& f = e.state.facility;
    f.check_service_level = 1;
    f.key_reader_option = 1;
    f.totals.TaxRates[0] = 825;
    e.state.presets.half = 1;
    set_message(e, 490, "Sales");
    set_message(e, 491, "Tx");
    set_message(e, 600, "TOTAL");
    set_message(e, 634, "Item Entry");
    load_items(e);

    const int sizes[] = {1, 50, 300, 790};
    std::printf("engine time per item entry (key byte to refreshed totals), best of %d runs of %ld items\n", kRuns,
                items);
    double first = 0;
    for (int lines : sizes) {
        double us = best_us_per_item(bridge, e, lines, items);
        if (us < 0) {
            std::fprintf(stderr, "item_road_bench: an item entry did not write line %d of the check\n", lines);
            return 1;
        }
        if (lines == 1) first = us;
        std::printf("  line %3d of the check  %8.2f us per item  (%5.2f x the first line)\n", lines, us, us / first);
    }
    return 0;
}
