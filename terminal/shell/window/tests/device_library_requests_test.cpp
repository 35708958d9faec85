// The engine's requests for the card reader of the POS device library and for the USB drawers,
// run through the request dispatcher and the program's window side to fake libraries; and the key
// view's start-up with the hidden device window.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/shell/devices/tests/fake_library/fake_libraries.h"
#include "terminal/shell/window/pos_device_window.h"
#include "terminal/shell/window/testsupport/qt_test_support.h"

namespace pos::shell {
namespace {

using testing::process_until;
using testing::QtDispatcherTest;

// Stands in for the device log list box and keeps its lines for comparison. Each line loses its
// first seven characters, so the expected texts hold only what follows that prefix. A line shorter
// than seven characters would make substr throw, and delete_first_line needs at least one line to
// be there.
class RecordingListBox : public DeviceLogListBox {
  public:
    int line_count() const override { return static_cast<int>(lines.size()); }
    void delete_first_line() override { lines.erase(lines.begin()); }
    void add_line(std::string_view line) override { lines.emplace_back(line.substr(7)); }
    std::vector<std::string> lines;
};

// Packs the on-line message's word one byte per field: type in the lowest byte, then device number
// 1, port 2 and slot 3. Type 5 gives 0x03020105, which the tests below see again as "Type: 5,
// Device Nbr: 1, Slot: 3, Port: 2". A type above 255 would run into the device number.
std::uintptr_t online_w(int type) {
    return static_cast<std::uintptr_t>(type | 1 << 8 | 2 << 16 | 3 << 24);
}

// Builds one card record: an eight-byte header with the id in byte 0 and the data length in byte
// 6, then the data itself. The length is a single byte here, so the data must stay below 256
// bytes; the rest of the header is zero.
std::string card_record(int id, const std::string& bytes) {
    std::string r(8, '\0');
    r[0] = static_cast<char>(id);
    r[6] = static_cast<char>(bytes.size());
    return r + bytes;
}

using DeviceLibraryRequestsTest = QtDispatcherTest;

struct UsbRequest {
    RequestCode code;
    std::uint16_t count;
    int result;
};

// One library behaviour and the requests run against it. The request's count selects the drawer: 3
// is drawer 0, whose handle shows as 17 in the calls, and 4 is drawer 1, whose handle is
// drawer1_handle (0x12, shown as 18). A drawer1_handle of 0 means that the library gives no handle
// for drawer 1.
struct UsbCase {
    const char* name;
    const char* library;
    int open_answer;
    int status_answer;
    int drawer1_handle;
    std::vector<UsbRequest> requests;
    std::string calls;  // from the load to the bridge's end
};

TEST_F(DeviceLibraryRequestsTest, UsbDrawerRequestsAsTheLibraryAnswers) {
    const char* full = testing::kFakeUsbDrawerLibrary;
    const std::vector<UsbCase> cases = {
        {"an opened drawer answers 1, a count of neither drawer answers 0 without a call",
         full,
         3,
         2,
         0x12,
         {{REQ_OPEN_USB_DRAWER, 3, 1}, {REQ_USB_DRAWER_STATUS, 5, 0}, {REQ_OPEN_USB_DRAWER, 2, 0}},
         "GetDrawerHandle 0\nGetDrawerHandle 1\nOpenDrawer 17\nReleaseDrawerHandle 17\nReleaseDrawerHandle "
         "18\n"},
        {"open answers 2 and 3 are opened, others not; status 2 is open, 1 is not",
         full,
         1,
         1,
         0x12,
         {{REQ_OPEN_USB_DRAWER, 4, 0}, {REQ_USB_DRAWER_STATUS, 3, 0}, {REQ_USB_DRAWER_STATUS, 4, 0}},
         "GetDrawerHandle 0\nGetDrawerHandle 1\nOpenDrawer 18\nGetDrawerStatus 17\nGetDrawerStatus 18\n"
         "ReleaseDrawerHandle 17\nReleaseDrawerHandle 18\n"},
        {"open answer 2 counts as opened; status 2 is open; handles are taken once",
         full,
         2,
         2,
         0x12,
         {{REQ_OPEN_USB_DRAWER, 4, 1},
          {REQ_USB_DRAWER_STATUS, 4, 1},
          {REQ_OPEN_USB_DRAWER, 3, 1},
          {REQ_USB_DRAWER_STATUS, 3, 1}},
         "GetDrawerHandle 0\nGetDrawerHandle 1\nOpenDrawer 18\nGetDrawerStatus 18\nOpenDrawer 17\n"
         "GetDrawerStatus 17\nReleaseDrawerHandle 17\nReleaseDrawerHandle 18\n"},
        {"a drawer without a handle answers 0 and is not given back",
         full,
         3,
         2,
         0,
         {{REQ_OPEN_USB_DRAWER, 4, 0}, {REQ_USB_DRAWER_STATUS, 4, 0}, {REQ_OPEN_USB_DRAWER, 3, 1}},
         "GetDrawerHandle 0\nGetDrawerHandle 1\nOpenDrawer 17\nReleaseDrawerHandle 17\n"},
        {"a library without an entry answers 0 for both requests",
         testing::kFakeUsbDrawerLibraryWithoutStatus,
         3,
         2,
         0x12,
         {{REQ_OPEN_USB_DRAWER, 3, 0}, {REQ_USB_DRAWER_STATUS, 3, 0}, {REQ_OPEN_USB_DRAWER, 4, 0}},
         ""},
        {"no library answers 0 for both requests",
         "",
         3,
         2,
         0x12,
         {{REQ_OPEN_USB_DRAWER, 3, 0}, {REQ_USB_DRAWER_STATUS, 4, 0}},
         ""},
    };
    for (const UsbCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake is needed even in the case that gives the drawers no library, because its call
        // log must show that nothing was called. There it is built on the full library, while
        // CUsbDrawer below still gets the case's own path.
        testing::FakeUsbDrawerLibrary fake(*c.library ? c.library : full);
        ASSERT_TRUE(fake.ok());
        fake.open_answer(c.open_answer);
        fake.status_answer(c.status_answer);
        fake.drawer_handle(1, c.drawer1_handle);
        auto drawers = std::make_unique<CUsbDrawer>(std::filesystem::path(c.library));
        // The lambda holds a reference to this pass's drawers and asks for the pointer at each
        // request. It must not be called once the pass has ended, so the next pass replaces it
        // before its first request and the line after the loop clears it.
        window.usb_drawers = [&] { return drawers.get(); };
        for (const UsbRequest& q : c.requests)
            EXPECT_EQ(run(q.code, q.count).result, q.result) << q.code << " " << q.count;
        // The drawers must be destroyed before the calls are compared, because the expected text
        // ends with the handles being released.
        drawers.reset();
        EXPECT_EQ(fake.take_calls(), c.calls);
    }
    // With no source of drawers at all, the request still answers 0.
    window.usb_drawers = nullptr;
    EXPECT_EQ(run(REQ_OPEN_USB_DRAWER, 3).result, 0);
}

TEST_F(DeviceLibraryRequestsTest, CardReaderRequestsReachTheDeviceWindowAndFillTheRecord) {
    testing::FakePosLibrary fake;
    ASSERT_TRUE(fake.ok());
    PosDeviceLibrary library(testing::kFakePosLibrary);
    // A plain pointer, because the test deletes the window itself further down to see what the
    // requests answer afterwards. The library object must outlive it.
    auto* devices = new PosDeviceWindow(&window.frame().key_view(), library);
    window.set_pos_device_window(devices);
    ASSERT_TRUE(devices->PosInitialize());
    EXPECT_FALSE(devices->isVisible());
    // No reader yet: nothing reaches the library.
    EXPECT_EQ(run(REQ_MSR_ENABLE).result, 0);
    EXPECT_EQ(run(REQ_MSR_DISABLE).result, 0);
    EXPECT_EQ(run(REQ_MSR_READ).result, 0);
    // Only the start-up call is in the log, so the three requests above were answered without the
    // library. Taking the calls also empties the log, and the comparison near the end starts from
    // here.
    EXPECT_EQ(fake.take_calls(), "PosInitialize TKV TKV queueHandle\n");

    // The library announces the reader from its own thread; the window's thread takes it.
    ASSERT_TRUE(fake.post(POS_MSG_DEVICE_ONLINE, online_w(5), 0, true));
    // The message comes from another thread and is handled only when this thread processes its
    // events. Without the wait, the enable request could run while slot 0 is still empty.
    ASSERT_TRUE(process_until([&] { return devices->devices().slot(0) != nullptr; }));
    EXPECT_EQ(run(REQ_MSR_ENABLE).result, 1);
    // Track 1's byte comes out 0x20 higher and track 2's bytes 0x30 higher: 0x25 becomes 0x45,
    // "E", and 0x0B 0x04 0x01 becomes 0x3B 0x34 0x31, ";41". The 20 posted with the data message
    // is the size of both records, 8 + 1 and 8 + 3 bytes.
    fake.set_card_data(card_record(1, "\x25") + card_record(2, std::string("\x0B\x04\x01", 3)));
    ASSERT_TRUE(fake.post(POS_MSG_MSR_DATA, 1, 20, true));
    ASSERT_TRUE(process_until([&] { return devices->devices().card_data_count() > 0; }));

    // The record: three 32-bit lengths, then tracks 1, 2 and 3 at 12, 132 and 252.
    PostedRequest r = run(REQ_MSR_READ);
    EXPECT_EQ(r.result, 1);
    // Points into r's own buffer, so r must stay alive and unchanged while the fields are read.
    const std::uint8_t* b = r.text.bytes().data();
    EXPECT_EQ(platform::get_i32(b + 0), 1);
    EXPECT_EQ(platform::get_i32(b + 4), 3);
    EXPECT_EQ(platform::get_i32(b + 8), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 12), 1), "E");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 132), 3), ";41");
    EXPECT_TRUE(trace.contains("[PmBios]Read status=1 n1=1 n2=3 n3=0"));
    // Request 24 answers the on-line state and locks the reader.
    EXPECT_EQ(run(REQ_MSR_DISABLE).result, 1);
    EXPECT_EQ(devices->devices().slot(0)->locked, 1);
    EXPECT_EQ(fake.take_calls(),
              "PosOpen TKV MSR PosMsr queueHandle slotNumber=3 portNumber=2 deviceNumber=1\nPosIOCtl 1 301\n"
              "PosIOCtl 1 306\nPosRead 1 256\nPosIOCtl 1 303\nPosIOCtl 1 303\n");
    // The window's requests must notice that the device window is gone: the enable request that
    // answered 1 before now answers 0 instead of using the old pointer.
    delete devices;
    EXPECT_EQ(run(REQ_MSR_ENABLE).result, 0);
}

// The key view's start-up: the reader that the library announces during its start is taken in
// the wait after the first ask, and on line at the second.
TEST_F(DeviceLibraryRequestsTest, TheKeyViewsStartUpTakesAnAnnouncedReaderAtTheNextAsk) {
    testing::FakePosLibrary fake;
    ASSERT_TRUE(fake.ok());
    // Must be set before OnInitialUpdate, which makes the PosInitialize call that this
    // announcement is tied to.
    fake.post_at_initialize(POS_MSG_DEVICE_ONLINE, online_w(5));
    PosDeviceLibrary library(testing::kFakePosLibrary);
    RecordingListBox box;
    // Declared after the library and the list box that it uses, so it is destroyed before them.
    PosDeviceWindow devices(&window.frame().key_view(), library, &box);
    window.frame().key_view().OnInitialUpdate(devices);
    EXPECT_TRUE(window.frame().key_view().card_reader_online());
    // The order is the point of the test: the first ask logs "Device Offline", the announcement is
    // then handled and the reader opened, and only the second ask logs "Device Online". A start-up
    // that asked only once would end with the reader off line.
    EXPECT_EQ(box.lines, (std::vector<std::string>{
                             "[PosInitialize] Success", "[MSROnline] Device Offline",
                             "[OnSysDeviceOnline] Type: 5, SubType: 0, Device Nbr: 1, Slot: 3, Port: 2",
                             "[OnSysDeviceOnline] MSR Online", "[OpenDevice] Opening: TKV MSR, Device Class",
                             "[OpenDevice] TKV MSR Opened", "[AquireDevice] TKV MSR Aquired",
                             "[MSROnline] Device Online"}));
}

}  // namespace
}  // namespace pos::shell
