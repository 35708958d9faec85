// The simulated device libraries loaded as a terminal loads them (by path, through the entries'
// C types), with devicesim's site running in this process on a site of the test's own: devicesim
// brings devices on line, swipes cards and opens or closes USB drawers; the libraries hand that
// on as the terminal's device window and drawer requests expect it, and devicesim shows each call.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dynlib.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/shell/devices/pos_device_library.h"
#include "tools/devicesim/device_site.h"

namespace pos::tools {
namespace {

struct Posted {
    std::uint32_t message;
    std::uintptr_t wparam;
    std::intptr_t lparam;
    bool operator==(const Posted&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Posted& p) {
    return o << std::hex << "{0x" << p.message << ", 0x" << p.wparam << ", 0x" << p.lparam << "}" << std::dec;
}

// The terminal's queue: records what the library posts, from whatever thread.
struct RecordingQueue {
    PosEventSink sink{&RecordingQueue::post};
    std::mutex mu;
    std::condition_variable cv;
    std::vector<Posted> posted;

    static void post(PosEventSink* self, std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
        auto* q = reinterpret_cast<RecordingQueue*>(self);
        std::lock_guard lock(q->mu);
        q->posted.push_back({message, wparam, lparam});
        q->cv.notify_all();
    }
    // Waits until `count` events have come in all; the events from `from` on.
    std::vector<Posted> wait_for(std::size_t from, std::size_t count) {
        std::unique_lock lock(mu);
        cv.wait(lock, [&] { return posted.size() >= from + count; });
        return {posted.begin() + static_cast<std::ptrdiff_t>(from), posted.end()};
    }
    std::size_t size() {
        std::lock_guard lock(mu);
        return posted.size();
    }
};

struct PosEntries {
    PosInitializeFn initialize;
    PosOpenFn open;
    PosIOCtlFn ioctl;
    PosReadFn read;
    PosWriteFn write;
    PosCloseFn close;
    PosErrnoFn error;
    PosVersionFn version;
    PosTermFn term;
};

class SimulatedLibraryTest : public ::testing::Test {
  protected:
    // devicesim with the library link and, on line, a card reader (type 5, device number 1, port
    // 2, slot 3, subtype 4) and a touch screen (type 13).
    void start_devicesim() {
        std::vector<PosDeviceSpec> on_line;
        ASSERT_TRUE(parse_pos_devices("5:1:2:3:4,13", on_line));
        sim = std::make_unique<DeviceSite>(DeviceWiring{});
        sim->serve_libraries(on_line);
        ASSERT_TRUE(sim->start(printed)) << sim->error();
    }
    // A console command, its answer kept with everything devicesim printed.
    void command(const std::string& line) {
        sim->command(line, printed);
        sim->look(printed);
    }
    std::string all_printed() {
        if (sim) sim->look(printed);
        return printed.str();
    }
    std::string last_call() {
        const std::vector<std::string> calls = sim->libraries()->calls();
        return calls.empty() ? std::string() : calls.back();
    }

    testsupport::TempSiteRoot site;
    std::unique_ptr<DeviceSite> sim;
    std::ostringstream printed;
};

PosEntries pos_entries(platform::DynamicLibrary& lib) {
    return {lib.function<PosInitializeFn>("PosInitialize"),
            lib.function<PosOpenFn>("PosOpen"),
            lib.function<PosIOCtlFn>("PosIOCtl"),
            lib.function<PosReadFn>("PosRead"),
            lib.function<PosWriteFn>("PosWrite"),
            lib.function<PosCloseFn>("PosClose"),
            lib.function<PosErrnoFn>("PosErrno"),
            lib.function<PosVersionFn>("PosVersion"),
            lib.function<PosTermFn>("PosTerm")};
}

TEST_F(SimulatedLibraryTest, PosDevicesComeOnLineSwipeAndAnswerTheTerminalsCallsAsDevicesimSays) {
    start_devicesim();
    platform::DynamicLibrary lib;
    ASSERT_TRUE(lib.open(POS_SIM_POSDEVICE_LIBRARY)) << lib.error();
    const PosEntries pos = pos_entries(lib);
    ASSERT_TRUE(pos.initialize && pos.open && pos.ioctl && pos.read && pos.write && pos.close && pos.error &&
                pos.version && pos.term);
    RecordingQueue queue;
    const PosParam start_params[] = {{"queueHandle", reinterpret_cast<intptr_t>(&queue.sink)}};
    ASSERT_GE(pos.initialize("TKV", "TKV", 0, 0, start_params, 1), 0);
    // The devices of --posdevices, as the on-line message carries them: WPARAM bytes 0-3 = type,
    // device number, port, slot; LPARAM byte 0 = subtype.
    EXPECT_EQ(queue.wait_for(0, 2),
              (std::vector<Posted>{{0x420D, 0x03020105, 0x04}, {0x420D, 0x0000000D, 0x00}}));

    int reader = 0;
    const std::string opened =
        "POS device library: PosOpen TKV MSR (PosMsr, slotNumber=3,portNumber=2,deviceNumber=1): ";
    enum class Do { kCommand, kOpen, kControl, kRead, kClose };
    struct Step {
        Do what;
        const char* command;             // kCommand: devicesim's console line
        int code;                        // kControl
        std::vector<Posted> posted;      // what the library posts for it
        bool refused;                    // a negative result and an error number
        std::string shown;               // devicesim's line of the call (calls only)
        std::vector<std::uint8_t> card;  // kRead: the card data handed out
    } steps[] = {
        // clang-format off
        {Do::kOpen, "", 0, {}, false, opened + "handle 1", {}},
        {Do::kControl, "", 301, {}, false, "POS device library: PosIOCtl TKV MSR 301 (claim): done", {}},
        // Track 1 "E" (0x45 less 0x20: 0x25), track 2 ";41" (0x3B, 0x34, 0x31 less 0x30: 0B 04 01),
        // track 3 "1" (01): three records of 8 bytes of head and their bytes, 29 bytes in all.
        {Do::kCommand, "swipe E|;41|1", 0, {{0x4203, 0x01, 29}}, false, "", {}},
        {Do::kRead, "", 0, {}, false, "POS device library: PosRead TKV MSR: 29 bytes",
         {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x25,              // track 1
          0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x0B, 0x04, 0x01,  // track 2
          0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01}},            // track 3
        {Do::kRead, "", 0, {}, false, "POS device library: PosRead TKV MSR: 0 bytes", {}},  // taken once
        {Do::kControl, "", 303, {}, false, "POS device library: PosIOCtl TKV MSR 303 (lock): done", {}},
        // Locked: this swipe is dropped, so the next message is the one after the unlock.
        {Do::kCommand, "swipe |;99|", 0, {}, false, "", {}},
        {Do::kControl, "", 306, {}, false, "POS device library: PosIOCtl TKV MSR 306 (unlock): done", {}},
        {Do::kCommand, "swipe |;7|", 0, {{0x4203, 0x01, 10}}, false, "", {}},
        // Track 2 ";7": 0B 07 (10 bytes; the dropped ";99" would have been 11).
        {Do::kRead, "", 0, {}, false, "POS device library: PosRead TKV MSR: 10 bytes",
         {0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x0B, 0x07}},
        {Do::kCommand, "failcontrol", 0, {}, false, "", {}},
        {Do::kControl, "", 303, {}, true, "POS device library: PosIOCtl TKV MSR 303 (lock): refused, error 107", {}},
        // The refused lock left the reader unlocked: a swipe comes through.
        {Do::kCommand, "swipe |;7|", 0, {{0x4203, 0x01, 10}}, false, "", {}},
        {Do::kControl, "", 304, {}, false, "POS device library: PosIOCtl TKV MSR 304 (release): done", {}},
        {Do::kClose, "", 0, {}, false, "POS device library: PosClose TKV MSR", {}},
        {Do::kCommand, "offline 5", 0, {{0x420C, 0x05, 0}}, false, "", {}},
        {Do::kCommand, "failopen", 0, {}, false, "", {}},
        {Do::kOpen, "", 0, {}, true, opened + "refused, error 106", {}},
        {Do::kCommand, "online 5 7 0 1 2", 0, {{0x420D, 0x01000705, 0x02}}, false, "", {}},
        {Do::kOpen, "", 0, {}, false, opened + "handle 3", {}},
        // clang-format on
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what == Do::kCommand ? s.command : s.shown);
        const std::size_t before = queue.size();
        int result = 0;
        std::vector<std::uint8_t> card(POS_CARD_DATA_SIZE, 0xEE);
        const PosParam open_params[] = {{"queueHandle", reinterpret_cast<intptr_t>(&queue.sink)},
                                        {"slotNumber", 3},
                                        {"portNumber", 2},
                                        {"deviceNumber", 1}};
        switch (s.what) {
            case Do::kCommand:
                command(s.command);
                break;
            case Do::kOpen:
                result = pos.open("TKV MSR", "PosMsr", open_params, 4);
                if (result > 0) reader = result;
                break;
            case Do::kControl:
                result = pos.ioctl(reader, s.code, nullptr, 0);
                break;
            case Do::kRead:
                result = pos.read(reader, card.data(), POS_CARD_DATA_SIZE);
                if (result >= 0) card.resize(static_cast<std::size_t>(result));
                break;
            case Do::kClose:
                result = pos.close(reader);
                break;
        }
        if (s.refused) {
            EXPECT_LT(result, 0);
            EXPECT_NE(pos.error(), 0);
        } else {
            EXPECT_GE(result, 0);
        }
        if (!s.shown.empty()) {
            EXPECT_EQ(last_call(), s.shown);
        }
        if (s.what == Do::kRead) {
            EXPECT_EQ(card, s.card);
        }
        // What the library posted since the step before: nothing more (a post that should not
        // have come shows up at the next step that waits for one).
        if (!s.posted.empty()) {
            EXPECT_EQ(queue.wait_for(before, s.posted.size()), s.posted);
        }
    }
    EXPECT_EQ(queue.size(), 2u + 5u);
    EXPECT_EQ(pos.term(), 0);
    // devicesim showed the calls and the swipes' counts, and never a track.
    const std::string shown = all_printed();
    EXPECT_NE(shown.find("POS device library: PosIOCtl TKV MSR 301 (claim): done"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("card reader: a card swiped (track 1: 1, track 2: 3, track 3: 1 characters"),
              std::string::npos)
        << shown;
    for (const char* track : {"E|;41|1", ";41", ";99", "|;7|", ";7"})
        EXPECT_EQ(shown.find(track), std::string::npos) << track << " in " << shown;
}

TEST_F(SimulatedLibraryTest, WithoutDevicesimThePosLibraryStartsAndItsDevicesComeWhenDevicesimDoes) {
    platform::DynamicLibrary lib;
    ASSERT_TRUE(lib.open(POS_SIM_POSDEVICE_LIBRARY)) << lib.error();
    const PosEntries pos = pos_entries(lib);
    RecordingQueue queue;
    const PosParam params[] = {{"queueHandle", reinterpret_cast<intptr_t>(&queue.sink)}};
    ASSERT_GE(pos.initialize("TKV", "TKV", 0, 0, params, 1), 0);
    EXPECT_EQ(queue.size(), 0u);
    start_devicesim();  // the library, still trying, reaches it
    EXPECT_EQ(queue.wait_for(0, 2),
              (std::vector<Posted>{{0x420D, 0x03020105, 0x04}, {0x420D, 0x0000000D, 0x00}}));
    // devicesim quits: the devices it brought on line go off line.
    sim->stop();
    const std::vector<Posted> gone = queue.wait_for(2, 2);
    EXPECT_EQ(gone.size(), 2u);
    for (const Posted& p : gone) EXPECT_EQ(p.message, 0x420Cu);
    EXPECT_EQ(pos.term(), 0);
}

TEST_F(SimulatedLibraryTest, UsbDrawersOpenOnTheTerminalsCallAndStandOpenUntilDevicesimClosesThem) {
    platform::DynamicLibrary lib;
    ASSERT_TRUE(lib.open(POS_SIM_USBDRAWER_LIBRARY)) << lib.error();
    auto open_drawer = lib.function<UsbOpenDrawerFn>("OpenDrawer");
    auto status = lib.function<UsbGetDrawerStatusFn>("GetDrawerStatus");
    auto release = lib.function<UsbReleaseDrawerHandleFn>("ReleaseDrawerHandle");
    auto handle_of = lib.function<UsbGetDrawerHandleFn>("GetDrawerHandle");
    ASSERT_TRUE(open_drawer && status && release && handle_of);
    // Without devicesim the drawers have their handles, and none opens.
    const int h0 = handle_of(0), h1 = handle_of(1);
    EXPECT_NE(h0, 0);
    EXPECT_NE(h1, 0);
    EXPECT_NE(h0, h1);
    EXPECT_NE(open_drawer(h0), 3);
    EXPECT_NE(status(h0), 2);
    start_devicesim();
    enum class Do { kHandle, kOpen, kStatus, kCommand };
    struct Step {
        Do what;
        int drawer;
        const char* command;
        int result;         // kHandle: the handle; kOpen: 3; kStatus: 2 for open, else any other (-1)
        std::string shown;  // devicesim's line of the call
    } steps[] = {
        {Do::kHandle, 0, "", h0, "USB drawer library: GetDrawerHandle drawer 0"},
        {Do::kHandle, 1, "", h1, "USB drawer library: GetDrawerHandle drawer 1"},
        {Do::kStatus, 0, "", -1, "USB drawer library: GetDrawerStatus drawer 0: closed"},
        {Do::kOpen, 0, "", 3, "USB drawer library: OpenDrawer drawer 0: opened, it stands open"},
        {Do::kStatus, 0, "", 2, "USB drawer library: GetDrawerStatus drawer 0: open"},
        {Do::kStatus, 0, "", 2, "USB drawer library: GetDrawerStatus drawer 0: open"},
        {Do::kStatus, 1, "", -1, "USB drawer library: GetDrawerStatus drawer 1: closed"},
        {Do::kCommand, 0, "usbclose 0", 0, ""},
        {Do::kStatus, 0, "", -1, "USB drawer library: GetDrawerStatus drawer 0: closed"},
        {Do::kCommand, 0, "usbopen 1", 0, ""},
        {Do::kStatus, 1, "", 2, "USB drawer library: GetDrawerStatus drawer 1: open"},
        {Do::kOpen, 1, "", 3, "USB drawer library: OpenDrawer drawer 1: opened, it stands open"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.shown.empty() ? s.command : s.shown);
        const int handle = s.drawer == 0 ? h0 : h1;
        switch (s.what) {
            case Do::kHandle:
                EXPECT_EQ(handle_of(s.drawer), s.result);
                break;
            case Do::kOpen:
                EXPECT_EQ(open_drawer(handle), 3);
                break;
            case Do::kStatus:
                if (s.result == 2) {
                    EXPECT_EQ(status(handle), 2);
                } else {
                    EXPECT_NE(status(handle), 2);
                }
                break;
            case Do::kCommand:
                command(s.command);
                break;
        }
        if (!s.shown.empty()) {
            EXPECT_EQ(last_call(), s.shown);
        }
    }
    EXPECT_TRUE(sim->libraries()->drawer_open(1));
    EXPECT_FALSE(sim->libraries()->drawer_open(0));
    release(h0);
    EXPECT_EQ(last_call(), "USB drawer library: ReleaseDrawerHandle drawer 0");
    const std::string shown = all_printed();
    EXPECT_NE(shown.find("USB drawer 0: closed"), std::string::npos) << shown;
}

}  // namespace
}  // namespace pos::tools
