// engine_services_bench [calls]: the engine-side cost of its display and print services and of
// a keyed record read, per call.
//
// The engine runs on the scripted bridge of its tests (recording off, every request answered at
// once) with a fake file server behind the host transactions, so the figures are the engine's
// own work per call: filling its fields, the bridge's text buffer and the reply checks. The
// window side's work and the network are not in them. Each figure is the best of five runs of
// `calls` calls.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/pole_display.h"
#include "terminal/engine/core/print_line.h"
#include "terminal/engine/server/server_records.h"
#include "terminal/engine/testsupport/fake_engine_clock.h"
#include "terminal/engine/testsupport/fake_host.h"
#include "terminal/engine/testsupport/scripted_bridge.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/loop/seam_install.h"

namespace {

using namespace pos;
using namespace pos::engine;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;

double best_ns_per_call(long calls, const std::function<void()>& call) {
    double best = 1e18;
    for (int run = 0; run < kRuns; ++run) {
        auto start = Clock::now();
        for (long i = 0; i < calls; ++i) call();
        double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(calls);
        best = std::min(best, ns);
    }
    return best;
}

void set_message(Engine& e, int number, std::string text) {
    text.resize(20, ' ');
    e.state.tables.write(Role::kMessages, number, text.data());
}

}  // namespace

int main(int argc, char** argv) {
    long calls = argc > 1 ? std::atol(argv[1]) : 200000;
    if (calls < 1) calls = 1;

    engine::testing::ScriptedBridge bridge;
    bridge.set_recording(false);
    engine::testing::FakeEngineClock clock(2024, 3, 1, 10, 0, 0);
    engine::testing::RecordServer server;
    bridge.set_host(&server);
    InstalledEngine e(bridge, clock);
    e.state.terminal.number = 4;
    e.state.facility.customer_display_kind = 3;
    e.state.facility.display_scanner_port = 2;
    set_message(e, 634, "Item Entry");
    set_message(e, 635, "Printer Not Ready !!");
    server.put("001601", "Main Street Diner", 12);
    server.put("120001", "HAMBURGER", 40);

    const std::string list_line(80, 'L');
    const std::string receipt = "  1 HAMBURGER               4.95       ";
    const std::string pole = "HAMBURGER       4.95TOTAL          12.50";
    const std::string found = engine::testing::RecordServer::padded("120001");
    const std::string missing = engine::testing::RecordServer::padded("129999");

    struct Figure {
        const char* what;
        std::function<void()> call;
    } figures[] = {
        {"display_message (message to line 1)", [&] { display_message(e, 635); }},
        {"display_text (30-character line 1)", [&] { display_text(e, receipt.c_str(), 30); }},
        {"show_prompt (mask and message)", [&] { show_prompt(e, 634, 'x', 12); }},
        {"add_list_line (80 characters)", [&] { add_list_line(e, list_line.c_str(), 80); }},
        {"print_line (40 characters, new line)", [&] { print_line(e, receipt.c_str(), 40); }},
        {"show_pole_display (both lines)", [&] { show_pole_display(e, 1, pole.c_str()); }},
        {"get_message_text (80 characters)",
         [&] {
             char text[80];
             get_message_text(e, 5, 80, text);
         }},
        {"read_server_record (found, one attempt)",
         [&] {
             std::int16_t out = 0;
             read_server_record(e, found.c_str(), 1, out);
         }},
        {"read_server_record (not found)",
         [&] {
             std::int16_t out = 0;
             read_server_record(e, missing.c_str(), 1, out);
         }},
        {"write_server_record (acknowledged)",
         [&] {
             std::int16_t out = 0;
             write_server_record(e, out);
         }},
    };
    std::printf("engine-side cost per call, best of %d runs of %ld calls\n", kRuns, calls);
    for (const auto& f : figures) std::printf("  %-42s %9.1f ns\n", f.what, best_ns_per_call(calls, f.call));
    return 0;
}
