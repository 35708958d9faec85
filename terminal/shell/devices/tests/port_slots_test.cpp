// The port slots against devices on pseudo-terminals named in the site's "Ports": what goes out
// on the wire, what comes back into the bridge buffer and the print status record, the CTS pacing
// and the waits between (a recording pause in place of the real one).
#include "terminal/shell/devices/port_slots.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/registry.h"
#include "platform/serial_backend.h"
#include "platform/serial_simulated.h"
#include "platform/testsupport/pty_pair.h"
#include "platform/testsupport/temp_site.h"
#include "tools/printersim/mux_simulator.h"

namespace pos::shell {
namespace {

std::span<const std::uint8_t> span_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string buffer_bytes(const BridgeText& b, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(b.bytes().data()), n);
}

// Keeps each wait, and what the device had received when it began.
class RecordingPause : public DevicePause {
  public:
    void pause_ms(int ms) override {
        waits.push_back(ms);
        if (device) seen.push_back(device->drain(5));
    }
    std::vector<int> waits;
    std::vector<std::string> seen;
    testsupport::PtyPair* device = nullptr;
};

class PortSlotsTest : public ::testing::Test {
  protected:
    // A device on `port` whose modem lines the test sets.
    std::shared_ptr<platform::SimulatedLines> plug(const std::string& port, testsupport::PtyPair& pty) {
        EXPECT_TRUE(pty.ok());
        platform::Registry::machine().write_string("Ports", port, pty.slave_path());
        auto lines = std::make_shared<platform::SimulatedLines>();
        platform::attach_simulated_lines(pty.slave_path(), lines);
        attached.push_back(pty.slave_path());
        return lines;
    }
    void unplug(const std::string& port) {
        platform::Registry::machine().write_string("Ports", port, (site.path() / "missing").string());
    }
    ~PortSlotsTest() override {
        for (const auto& p : attached) platform::detach_simulated_lines(p);
    }

    testsupport::TempSiteRoot site;
    RecordingPause pause;
    std::vector<std::string> boxes;
    PortSlots slots{pause, [this](std::string_view t) { boxes.emplace_back(t); }};
    std::vector<std::string> attached;
};

TEST_F(PortSlotsTest, TheScaleGetsWThenCrAndItsReplyComesBackWithItsEtx) {
    testsupport::PtyPair scale;
    auto lines = plug("COM3", scale);
    pause.device = &scale;
    ASSERT_TRUE(scale.write("  1.25 LB\r\x03"));
    BridgeText buffer;
    slots.ReadScale(3, buffer);
    EXPECT_EQ(buffer_bytes(buffer, 12), std::string("  1.25 LB\r\x03\0", 12));
    EXPECT_EQ(pause.waits, (std::vector<int>{10, 10}));
    // "W" was out when the first wait began, CR when the second did.
    EXPECT_EQ(pause.seen, (std::vector<std::string>{"W", "\r"}));
    EXPECT_TRUE(lines->dtr());  // raised again for the reply
    EXPECT_TRUE(slots.is_open(3));
}

struct SlotReplyCase {
    const char* name;
    bool scale;
    std::string device_sends;
    std::string buffer;  // what the buffer holds after the read, its terminator included
};

TEST_F(PortSlotsTest, RepliesEndAtTheirMarkAtSilenceOrAtOneHundredBytes) {
    const std::string long_reply(150, '7');
    const SlotReplyCase cases[] = {
        {"scale: up to ETX", true, "12.50\x03", std::string("12.50\x03\0", 7)},
        {"scale: silence gives two zero bytes", true, "", std::string("\0\0\0", 3)},
        {"scale: a reply without ETX stops at 100 bytes", true, long_reply, long_reply.substr(0, 100) + '\0'},
        {"reply line: up to CR", false, "4111\r", std::string("4111\r\0", 6)},
        {"reply line: no CR, what came", false, "41", std::string("41\0", 3)},
        {"reply line: silence gives two zero bytes", false, "", std::string("\0\0\0", 3)},
        {"reply line: stops at 100 bytes", false, long_reply, long_reply.substr(0, 100) + '\0'},
    };
    testsupport::PtyPair scale, reader;
    plug("COM1", scale);
    plug("COM2", reader);
    for (const SlotReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::PtyPair& device = c.scale ? scale : reader;
        device.drain(5);
        ASSERT_TRUE(device.write(c.device_sends));
        BridgeText buffer;
        buffer.put("\x7F\x7F\x7F\x7F\x7F\x7F", 6);  // anything the read does not set shows
        const std::int64_t start = platform::monotonic_ms();
        if (c.scale)
            slots.ReadScale(1, buffer);
        else
            slots.ReadComReply(2, buffer);
        EXPECT_EQ(buffer_bytes(buffer, c.buffer.size()), c.buffer);
        // The scale's read ends on its time-out: 200 ms and 5 ms for the byte.
        if (c.scale && c.device_sends.empty()) {
            EXPECT_GE(platform::monotonic_ms() - start, 200);
        }
    }
    EXPECT_EQ(slots.read_port(), 2);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PortSlotsTest, ReadsOnAPortThatDoesNotOpenLeaveTheBufferAlone) {
    unplug("COM4");
    BridgeText buffer;
    buffer.put("\x7F", 1);
    slots.ReadScale(4, buffer);
    slots.ReadComReply(4, buffer);
    slots.ReadScale(0, buffer);
    slots.ReadComReply(8, buffer);
    EXPECT_EQ(buffer.bytes()[0], 0x7F);
    EXPECT_FALSE(slots.is_open(4));
    EXPECT_EQ(slots.read_port(), 0);
}

TEST_F(PortSlotsTest, PrintsWaitForCtsAndFailWithoutIt) {
    testsupport::PtyPair printer;
    auto lines = plug("COM5", printer);
    PrintStatus status;
    // CTS high: the text goes out byte by byte, the status record says so.
    slots.Print(5, span_of("HELLO\n"), status);
    EXPECT_EQ(printer.read(6), "HELLO\n");
    EXPECT_EQ(status.last_write, 1);
    EXPECT_EQ(status.bytes_written, 6);
    EXPECT_EQ(status.bytes_requested, 6);
    EXPECT_EQ(status.failed, 0);
    EXPECT_TRUE(pause.waits.empty());
    EXPECT_EQ(slots.printer_port(), 5);

    // No CTS: six checks 100 ms apart, then the print fails with nothing written.
    lines->set_input(platform::kMsCts, false);
    pause.waits.clear();
    slots.Print(5, span_of("AB"), status);
    EXPECT_EQ(pause.waits, std::vector<int>(5, 100));
    EXPECT_EQ(status.failed, 1);
    EXPECT_EQ(slots.cts_waits(), 6);
    EXPECT_EQ(printer.drain(20), "");

    // Still none: after a failed print only two checks, then each byte tries ten times, 50 ms
    // apart, and the first that never finds CTS ends the print.
    pause.waits.clear();
    slots.Print(5, span_of("AB"), status);
    std::vector<int> want = {100, 100};
    want.insert(want.end(), 9, 50);
    EXPECT_EQ(pause.waits, want);
    EXPECT_EQ(status.failed, 1);
    EXPECT_EQ(status.bytes_written, 0);
    EXPECT_EQ(status.bytes_requested, 2);
    EXPECT_EQ(printer.drain(20), "");

    // CTS back: a good print clears the flag.
    lines->set_input(platform::kMsCts, true);
    pause.waits.clear();
    slots.Print(5, span_of("OK"), status);
    EXPECT_EQ(status.failed, 0);
    EXPECT_EQ(printer.read(2), "OK");
    EXPECT_TRUE(pause.waits.empty());
}

// The receipt printer of the printer simulator, its lines kept through its line socket: it drops
// CTS once its paper has taken three bytes, and the print ends at the byte that finds CTS low.
TEST_F(PortSlotsTest, AByteStalledOnCtsEndsThePrintWithTheCountOfBytesOut) {
    tools::MuxSimulator sim;
    tools::SimulatedPort& port = sim.add_port("COM4", 0);
    ASSERT_TRUE(port.ok());
    tools::SimPrinter printer;
    printer.accept_bytes = 3;
    port.set_printer(0, printer);
    const std::string socket = (site.path() / "com4.lines").string();
    ASSERT_TRUE(port.serve_lines(socket));
    auto& reg = platform::Registry::machine();
    ASSERT_TRUE(reg.write_string("Ports", "COM4", port.device_path()));
    ASSERT_TRUE(reg.write_string("Ports", "COM4 Lines", socket));
    sim.start();
    PrintStatus status;
    slots.Print(4, span_of("ABCDEFGH"), status);
    EXPECT_EQ(status.failed, 1);
    EXPECT_EQ(status.last_write, 1);
    EXPECT_EQ(status.bytes_requested, 8);
    EXPECT_GE(status.bytes_written, 3);
    EXPECT_LT(status.bytes_written, 8);
    std::string received;
    const std::int64_t end = platform::monotonic_ms() + 60000;
    while (platform::monotonic_ms() < end) {
        port.take_input();
        received = port.received(0);
        if (received.size() >= static_cast<std::size_t>(status.bytes_written)) break;
    }
    EXPECT_EQ(received, std::string("ABCDEFGH").substr(0, static_cast<std::size_t>(status.bytes_written)));
    sim.stop();
}

TEST_F(PortSlotsTest, APrinterPortThatDoesNotOpenFailsThePrintAndSaysSoThreeTimes) {
    unplug("COM2");
    unplug("LPT1");
    PrintStatus status;
    for (int i = 1; i <= 4; ++i) {
        status.failed = 0;
        slots.Print(2, span_of("X"), status);
        EXPECT_EQ(status.failed, 1) << "print " << i;
    }
    EXPECT_EQ(boxes, std::vector<std::string>(3, kPrinterPortFailed));
    // The parallel path counts its own failures.
    slots.Print(6, span_of("X"), status);
    EXPECT_EQ(boxes.size(), 4u);
    // One good open starts the count again.
    testsupport::PtyPair printer;
    plug("COM2", printer);
    slots.Print(2, span_of("X"), status);
    EXPECT_EQ(status.failed, 0);
    EXPECT_EQ(printer.read(1), "X");
    boxes.clear();
    unplug("COM3");
    for (int i = 0; i < 4; ++i) slots.Print(3, span_of("X"), status);
    EXPECT_EQ(boxes.size(), 3u);
}

TEST_F(PortSlotsTest, IndexEightPrintsNothingAndLeavesTheStatusAlone) {
    PrintStatus status{7, 8, 9, 0};
    slots.Print(8, span_of("X"), status);
    EXPECT_EQ(status.last_write, 7);
    EXPECT_EQ(status.bytes_written, 8);
    EXPECT_EQ(status.bytes_requested, 9);
    EXPECT_EQ(status.failed, 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PortSlotsTest, ParallelPrintWritesTheWholeTextAfterSerialFailures) {
    unplug("COM2");
    PrintStatus status;
    for (int i = 0; i < 4; ++i) slots.Print(2, span_of("X"), status);
    testsupport::PtyPair lpt;
    plug("LPT1", lpt);
    const std::string text = "RECEIPT LINE 1\nRECEIPT LINE 2\n";
    slots.Print(6, span_of(text), status);
    EXPECT_EQ(lpt.read(text.size()), text);
    EXPECT_EQ(status.failed, 0);
    EXPECT_EQ(status.bytes_written, static_cast<int>(text.size()));
    EXPECT_EQ(pause.waits, std::vector<int>{10});  // after a write of more than 10 bytes
    EXPECT_EQ(slots.printer_port(), 6);
}

TEST_F(PortSlotsTest, PrinterAndReplyLineReaderOnOneSlotRefuseEachOther) {
    testsupport::PtyPair a, b;
    plug("COM3", a);
    plug("COM4", b);
    BridgeText buffer;
    slots.ReadComReply(3, buffer);
    PrintStatus status;
    slots.Print(3, span_of("X"), status);
    EXPECT_EQ(status.failed, 1);
    EXPECT_EQ(a.drain(20), "");
    slots.Print(4, span_of("Y"), status);
    EXPECT_EQ(b.read(1), "Y");
    slots.ReadComReply(4, buffer);
    EXPECT_EQ(boxes, (std::vector<std::string>{kPrinterScannerConflict, kScannerPrinterConflict}));
}

// A card terminal: the engine writes to it as an answering device and reads its reply as a
// reply line, on one slot and without a conflict; a printer there, or a device on a printer's
// slot, is still refused.
TEST_F(PortSlotsTest, AnAnsweringDeviceIsWrittenAndReadOnItsSlotWithoutAConflict) {
    testsupport::PtyPair terminal, printer;
    plug("COM2", terminal);
    auto lines = plug("COM4", printer);
    lines->set_input(platform::kMsCts, true);
    PrintStatus status;
    slots.Print(12, span_of("\x02V02\x03"), status);
    EXPECT_EQ(status.failed, 0);
    EXPECT_EQ(status.bytes_written, 5);
    EXPECT_EQ(terminal.read(5), "\x02V02\x03");
    ASSERT_TRUE(terminal.write("\x02OK\x03\r"));
    BridgeText buffer;
    slots.ReadComReply(2, buffer);
    EXPECT_EQ(buffer_bytes(buffer, 5), "\x02OK\x03\r");
    slots.Print(12, span_of("\x02T1\x03"), status);
    EXPECT_EQ(status.failed, 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(slots.printer_port(), 0);
    EXPECT_EQ(slots.device_port(), 2);
    // A receipt printer on the card terminal's slot.
    slots.Print(2, span_of("RECEIPT"), status);
    EXPECT_EQ(status.failed, 1);
    EXPECT_EQ(terminal.drain(20), "\x02T1\x03");
    // A card terminal on the receipt printer's slot.
    slots.Print(4, span_of("R"), status);
    EXPECT_EQ(printer.read(1), "R");
    slots.Print(14, span_of("\x02T1\x03"), status);
    EXPECT_EQ(status.failed, 1);
    EXPECT_EQ(printer.drain(20), "");
    EXPECT_EQ(boxes, (std::vector<std::string>{kPrinterScannerConflict, kPrinterScannerConflict}));
}

struct DrawerCase {
    const char* name;
    std::string status_byte;  // empty: the printer does not answer
    int drawer;
    int flag;
};

TEST_F(PortSlotsTest, DrawerStatusAsksWithDleEotOneAndReadsBitTwo) {
    const DrawerCase cases[] = {
        {"drawer 1, bit 2 clear: open", std::string(1, '\x12'), 1, 1},
        {"drawer 1, bit 2 set: closed", std::string(1, '\x16'), 1, 0},
        {"drawer 2, bit 2 clear", std::string(1, '\x12'), 2, 0},
        {"drawer 2, bit 2 set", std::string(1, '\x16'), 2, 1},
        {"no answer", "", 1, 0},
    };
    testsupport::PtyPair printer;
    plug("COM2", printer);
    for (const DrawerCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(printer.write(c.status_byte));
        PrintStatus status{0, 0, 0, 1};
        slots.PrinterDrawerStatus(2, c.drawer, status);
        EXPECT_EQ(status.failed, c.flag);
        EXPECT_EQ(status.bytes_written, 3);
        EXPECT_EQ(printer.read(3), std::string("\x10\x04\x01", 3));
    }
    // A port that does not open answers "not open", and says so every time.
    unplug("COM3");
    for (int i = 0; i < 4; ++i) {
        PrintStatus status{0, 0, 0, 1};
        slots.PrinterDrawerStatus(3, 1, status);
        EXPECT_EQ(status.failed, 0);
    }
    EXPECT_EQ(boxes, std::vector<std::string>(4, kPrinterPortFailed));
}

TEST_F(PortSlotsTest, LineControlRaisesDtrAndRtsAndDropsDtrOnlyOnAnOpenSlot) {
    testsupport::PtyPair device;
    auto lines = plug("COM1", device);
    EXPECT_EQ(slots.SetComLines(1, true), 0);  // not open yet: nothing opens it here
    EXPECT_FALSE(slots.is_open(1));
    BridgeText buffer;
    slots.ReadComReply(1, buffer);  // opens it and drops DTR
    ASSERT_FALSE(lines->dtr());
    lines->port_set_rts(false);
    EXPECT_EQ(slots.SetComLines(1, true), 1);
    EXPECT_TRUE(lines->dtr());
    EXPECT_TRUE(lines->rts());
    EXPECT_EQ(slots.SetComLines(1, false), 1);
    EXPECT_FALSE(lines->dtr());
    EXPECT_TRUE(lines->rts());
}

TEST_F(PortSlotsTest, ASlotThePinPadTookHoldsNoDevice) {
    testsupport::PtyPair device;
    plug("COM3", device);
    slots.MarkTaken(3);
    EXPECT_TRUE(slots.is_open(3));
    BridgeText buffer;
    buffer.put("\x7F", 1);
    slots.ReadScale(3, buffer);
    slots.ReadComReply(3, buffer);
    EXPECT_EQ(buffer.bytes()[0], 0x7F);
    EXPECT_EQ(slots.SetComLines(3, true), 0);
    PrintStatus status;
    slots.Print(3, span_of("X"), status);
    EXPECT_EQ(status.failed, 1);
    EXPECT_EQ(device.drain(20), "");
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace pos::shell
