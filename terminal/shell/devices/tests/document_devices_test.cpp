// The document's devices as the engine's requests reach them: the pole display's bytes, the PIN
// pad's operations and the slot it takes, and a port that fails inside a request.
#include "terminal/shell/devices/document_devices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/testsupport/pty_pair.h"
#include "platform/testsupport/temp_site.h"
#include "terminal/shell/devices/pin_pad_frame.h"
#include "terminal/shell/devices/tests/device_player.h"

namespace pos::shell {
namespace {

using testing::ack;
using testing::DevicePlayer;

// Returns at once, so the waits that the devices ask for cost the tests no time.
class NoPause : public DevicePause {
  public:
    void pause_ms(int) override {}
};

// The hooks collect message boxes and trace lines in vectors. These, the pause and the site are
// declared before the devices that use them, so they are still there while the devices are
// destroyed.
class DocumentDevicesTest : public ::testing::Test {
  protected:
    // A failed ASSERT leaves just this helper, not the test that called it.
    void name_port(const std::string& port, const testsupport::PtyPair& pty) {
        ASSERT_TRUE(pty.ok());
        platform::Registry::machine().write_string("Ports", port, pty.slave_path());
    }
    testsupport::TempSiteRoot site;
    NoPause pause;
    std::vector<std::string> boxes;
    std::vector<std::string> traces;
    DocumentDevices devices{pause, DeviceHooks{[this](std::string_view t) { boxes.emplace_back(t); },
                                               [this](const std::string& l) { traces.push_back(l); }}};
};

struct PoleCase {
    const char* name;
    std::string text;
    int port;
    std::string on_line;
};

// The cases run in order on one set of devices, since each depends on what the earlier ones left:
// the six set-up bytes are due in the first case alone.
TEST_F(DocumentDevicesTest, ThePoleDisplayIsSetUpOnceAndThenClearedForEachText) {
    // The first 40 characters end just before "12.75", so the cut takes exactly the amount away.
    const std::string forty_five = "CLASSIC BURGER          8.50 TOTAL      12.75";
    // The set-up string is built with its length, 6, because its third byte is zero and would end
    // a plain C string. The literals are split after \x0B since the C of COLA and the F of FRIES
    // are hex digits and would be read as part of the escape.
    const PoleCase cases[] = {
        {"the first text sets the display up", "CLASSIC BURGER", 1,
         std::string("\x1B\x5F\x00\x0C\x0C\x0B", 6) + "CLASSIC BURGER"},
        {"a later one clears and homes", "COLA", 1, "\x0C\x0B" "COLA"},
        {"45 characters show as 40", forty_five, 1, "\x0C\x0B" + forty_five.substr(0, 40)},
        {"another port number keeps the first port", "FRIES", 3, "\x0C\x0B" "FRIES"},
        {"an empty text leaves it cleared", "", 1, "\x0C\x0B"},
    };
    testsupport::PtyPair pole, other;
    name_port("COM1", pole);
    name_port("COM3", other);
    for (const PoleCase& c : cases) {
        SCOPED_TRACE(c.name);
        devices.ShowPoleText(c.text, c.port);
        EXPECT_EQ(pole.read(c.on_line.size()), c.on_line);
        // Anything beyond the expected bytes, such as a second set-up, fails the case here.
        EXPECT_EQ(pole.drain(20), "");
    }
    // COM3 stayed silent although the fourth case named port 3.
    EXPECT_EQ(other.drain(20), "");
}

TEST_F(DocumentDevicesTest, APoleDisplayThatDoesNotOpenIsTriedAgainByTheNextText) {
    // The port is named, but as a path that does not exist, so the open fails.
    platform::Registry::machine().write_string("Ports", "COM2", (site.path() / "missing").string());
    devices.ShowPoleText("FIRST", 2);
    EXPECT_EQ(devices.pole_display().IsOpen(), 0);
    testsupport::PtyPair pole;
    name_port("COM2", pole);
    devices.ShowPoleText("SECOND", 2);
    // The full set-up is expected with the second text: the failed open must not count as having
    // set the display up.
    const std::string want = std::string("\x1B\x5F\x00\x0C\x0C\x0B", 6) + "SECOND";
    EXPECT_EQ(pole.read(want.size()), want);
}

TEST_F(DocumentDevicesTest, APortFailingInsideARequestIsTracedAndTheRequestStillAnswered) {
    testsupport::PtyPair pole;
    name_port("COM2", pole);
    devices.ShowPoleText("ONE", 2);
    // Takes the first text off the line: 6 set-up bytes and the 3 of "ONE".
    pole.read(9);
    pole.close_master();  // the display's line is gone
    devices.ShowPoleText("TWO", 2);
    ASSERT_FALSE(traces.empty());
    EXPECT_NE(traces.back().find("[CPelmoraDoc::ShowPoleText]"), std::string::npos);

    DevicePlayer pad("COM4");
    pad.script(std::vector<std::string>(10, ack()));
    BridgeText buffer;
    devices.PinPadRequest(4, DocumentDevices::kPadGoOnline, buffer);
    ASSERT_EQ(devices.pin_pad().IsOnline(), 1);
    // Lets the player take in what going on line sends before the line is cut under the pad.
    ASSERT_TRUE(pad.wait_for_units(5));
    pad.pty().close_master();
    // Without this the trace left by the pole display would satisfy the check for a non-empty
    // list.
    traces.clear();
    // Marks the buffer, so that the zero found in its first byte below must come from the request
    // and not from a fresh buffer.
    buffer.put("\x7F\x7F", 2);
    devices.PinPadRequest(4, DocumentDevices::kPadReadPin, buffer);
    ASSERT_FALSE(traces.empty());
    EXPECT_NE(traces.back().find("[CPelmoraDoc::PinPadRequest]"), std::string::npos);
    EXPECT_EQ(buffer.bytes()[0], 0);  // an empty reply
    // A failed read leaves the pad counted as on line.
    EXPECT_EQ(devices.pin_pad().IsOnline(), 1);
}

TEST_F(DocumentDevicesTest, ThePadsOperationsReachThePad) {
    DevicePlayer pad("COM3");
    ASSERT_TRUE(pad.ok());
    // More answers than the 11 units expected, so no unit goes without its ACK.
    pad.script(std::vector<std::string>(20, ack()));
    BridgeText buffer;
    devices.PinPadRequest(3, DocumentDevices::kPadGoOnline, buffer);
    devices.PinPadRequest(3, DocumentDevices::kPadStartPinEntry, buffer);
    devices.PinPadShow("ENTER PIN");
    devices.PinPadRequest(3, DocumentDevices::kPadReset, buffer);
    // Everything the four calls send, in order, compared frame by frame. "Z2\x1A" is split from
    // "ENTER PIN" because E is a hex digit and would lengthen the escape; the dashes of the other
    // text need no split.
    const std::vector<std::string> want = {
        pin_pad_frame("72"), pin_pad_frame("Q41"), pin_pad_frame("Z71"), pin_pad_frame("Z8"),
        pin_pad_frame("Z2\x1A----ON LINE-----"), pin_pad_frame("Q40"), pin_pad_frame("Q1"),
        pin_pad_frame("Z2\x1A" "ENTER PIN"), pin_pad_frame("72"), pin_pad_frame("Q41"), pin_pad_frame("Z71"),
    };
    ASSERT_TRUE(pad.wait_for_units(want.size()));
    EXPECT_EQ(pad.heard(), want);
    // Sent before the request, so the reply is already on its way when the pad is read. Of
    // "81.00FF00FF00FF00FF" the caller gets the 16 characters after the point.
    pad.send(pin_pad_frame("81.00FF00FF00FF00FF"));
    devices.PinPadRequest(3, DocumentDevices::kPadReadPin, buffer);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.bytes().data())), "00FF00FF00FF00FF");
    // The pad's port is a slot taken: the scale or a printer there finds no device.
    EXPECT_TRUE(devices.port_slots().is_open(3));
    // Outside 1-7 nothing happens.
    buffer.put("\x7F", 1);
    devices.PinPadRequest(8, DocumentDevices::kPadReadPin, buffer);
    // The mark is still there: the buffer was not even emptied.
    EXPECT_EQ(buffer.bytes()[0], 0x7F);
}

// Nothing put the pad on line first, so the answer is a text in the buffer.
TEST_F(DocumentDevicesTest, APadNeverOnLineAnswersErrorPort) {
    BridgeText buffer;
    devices.PinPadRequest(2, DocumentDevices::kPadReadPin, buffer);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.bytes().data())), "ERROR PORT");
}

// Slots 6 and 7 are LPT1 and LPT2: a pad on port 6 (COM6) does not take the first parallel
// printer's slot.
TEST_F(DocumentDevicesTest, APadOnCom6LeavesLpt1Printing) {
    DevicePlayer pad("COM6");
    pad.script(std::vector<std::string>(10, ack()));
    testsupport::PtyPair lpt;
    name_port("LPT1", lpt);
    BridgeText buffer;
    devices.PinPadRequest(6, DocumentDevices::kPadGoOnline, buffer);
    EXPECT_EQ(devices.pin_pad().IsOnline(), 1);
    // Unlike the pad on port 3 in the test above, which takes slot 3, this one is on line with
    // slot 6 still free.
    EXPECT_FALSE(devices.port_slots().is_open(6));
    PrintStatus status;
    const std::string text = "LPT1 RECEIPT\n";
    devices.port_slots().Print(6, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), status);
    EXPECT_EQ(status.failed, 0);
    // The text arrives at the far side of LPT1, not at the pad, though both go by the number 6.
    EXPECT_EQ(lpt.read(text.size()), text);
}

}  // namespace
}  // namespace pos::shell
