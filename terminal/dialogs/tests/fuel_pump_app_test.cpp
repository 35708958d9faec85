// The fuel pump panel in the program, started and stopped by an engine of the test's own over the
// bridge, its pumps read from a scripted file server on the terminal's main link: each touch's
// command and byte as the engine reads them, Exit's byte, the engine's stop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/byte_order.h"
#include "terminal/dialogs/fuel_pump_dlg.h"
#include "terminal/dialogs/pelmora_dialogs.h"
#include "terminal/dialogs/tests/program_servers.h"
#include "common/ui/btn_enh.h"

namespace pos::shell {
namespace {

using testing::process_until;

namespace fuel_app {

// Record "21088" with pump 3 Idle and pump 5 Fueling at 12.34 (and 1234.56 on its row B).
testing::FileServer::Record pump_status() {
    testing::FileServer::Record r{};
    std::memset(r.data(), ' ', 22);
    std::memcpy(r.data(), "21088", 5);
    for (std::size_t k = 0; k < 18; ++k) r[22 + 10 * k] = '0';
    std::uint8_t* pump5 = r.data() + 22 + 10 * 4;
    pump5[0] = '5';
    platform::put_u32(pump5 + 1, 1234);
    platform::put_u32(pump5 + 5, 123456);
    return r;
}

// What the engine read: each byte and the text that came with it.
struct Taken {
    int byte;
    std::string text;
};

}  // namespace fuel_app

class FuelPanelInTheProgram : public testing::FileServerInTheProgram {};

TEST_F(FuelPanelInTheProgram, TouchesReachTheEngineAsCommandsAndExitEndsTheKeyWhichStopsThePanel) {
    files.put(fuel_app::pump_status(), 1);
    std::mutex mutex;
    int start_result = -1;
    std::string start_text = "unset";
    std::vector<fuel_app::Taken> taken;
    std::atomic<bool> stopped{false};
    CPelmoraApp app(program([&](EngineBridge& b, RecordTable&) {
        b.put_bridge_text("OLD TEXT", 8);
        const int started = b.bios_request(REQ_FUEL_PANEL_START, 1, 0);
        char text[21] = {};
        b.get_bridge_text(text, 20);
        {
            std::lock_guard lock(mutex);
            start_result = started;
            start_text = text;
        }
        // The engine's key reads, as its fuel key makes them, until the cancel byte.
        for (;;) {
            const int byte = b.bios_request(REQ_GET_INPUT_BYTE, 0, 0);
            if (byte == 255) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            char command[21] = {};
            b.get_bridge_text(command, 20);
            {
                std::lock_guard lock(mutex);
                taken.push_back({byte, command});
            }
            if (byte == 96) break;
        }
        b.bios_request(REQ_FUEL_PANEL_STOP, 0, 0);
        stopped = true;
    }));
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4 127.0.0.1"));
    ASSERT_TRUE(serve_main_link());
    CFuelPumpDlg* panel = nullptr;
    ASSERT_TRUE(process_until([&] {
        panel = dialogs ? dialogs->fuel_pump() : nullptr;
        return panel && panel->isVisible() && panel->button(1366)->GetCaption() == "5\nFueling";
    }));
    EXPECT_EQ(panel->button(1364)->GetCaption(), "3\nIdle");
    EXPECT_EQ(panel->button(1386)->GetCaption(), " 12.34");
    testing::save_screenshot(*panel, "program_fuel_panel");

    auto taken_count = [&] {
        std::lock_guard lock(mutex);
        return taken.size();
    };
    testing::click(panel->button(1373));  // $20 PrePay
    testing::click(panel->button(1366));  // pump 5, Fueling: nothing
    testing::click(panel->button(1364));  // pump 3, Idle
    ASSERT_TRUE(process_until([&] { return taken_count() == 1; }));
    testing::click(panel->button(1104));  // pump 5's row B: 1234.56
    ASSERT_TRUE(process_until([&] { return taken_count() == 2; }));
    testing::click(panel->button(1156));  // Exit
    ASSERT_TRUE(process_until([&] { return stopped.load(); }));
    EXPECT_TRUE(panel->isHidden());  // the stop is answered once the panel is hidden
    ASSERT_TRUE(process_until([&] { return app.closed(); }));

    std::lock_guard lock(mutex);
    EXPECT_EQ(start_result, 0);
    EXPECT_EQ(start_text, "");
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].byte, 1);
    EXPECT_EQ(taken[0].text, "P003A002000");
    EXPECT_EQ(taken[1].byte, 1);
    EXPECT_EQ(taken[1].text, "T005B123456");
    EXPECT_EQ(taken[2].byte, 96);
    std::lock_guard files_lock(files.mutex);
    ASSERT_GE(files.reads.size(), 1u);
    EXPECT_EQ(files.reads[0], "21088                 ");
}

TEST_F(FuelPanelInTheProgram, ALostMainLinkStopsThePanelAndTheEngineGetsTheCancelByte) {
    files.put(fuel_app::pump_status(), 1);
    std::atomic<int> last_byte{-1};
    CPelmoraApp app(program([&](EngineBridge& b, RecordTable&) {
        b.bios_request(REQ_FUEL_PANEL_START, 1, 0);
        for (;;) {
            const int byte = b.bios_request(REQ_GET_INPUT_BYTE, 0, 0);
            if (byte == 255) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            last_byte = byte;
            if (byte == 96) break;
        }
    }));
    ASSERT_TRUE(app.InitInstance("127.0.0.1 4 127.0.0.1"));
    ASSERT_TRUE(serve_main_link());
    CFuelPumpDlg* panel = nullptr;
    ASSERT_TRUE(process_until([&] {
        panel = dialogs ? dialogs->fuel_pump() : nullptr;
        return panel && panel->isVisible() && panel->button(1366)->GetCaption() == "5\nFueling";
    }));
    main_link_server.reset();  // the file server's end of the link closes
    ASSERT_TRUE(process_until([&] { return last_byte.load() == 96; }));
    EXPECT_TRUE(panel->isHidden());
    EXPECT_FALSE(panel->running());
    // The link is made again: the file server answers once more.
    serve_main_link();
    ASSERT_TRUE(process_until([&] { return app.closed(); }));
}

}  // namespace
}  // namespace pos::shell
