// The seven port slots the document drives itself: COM1 to COM5 (1-5) and LPT1, LPT2 (6, 7). On
// them it reads a scale and a reply line (scanner, card terminal), prints on a serial printer
// paced by CTS or on a parallel one, asks an ESC/POS receipt printer whether its cash drawer
// stands open, and raises or drops a port's DTR and RTS. A slot is opened on its first use, with
// the line its first use wants, and stays open until the program ends.
//
// A print that does not get out says so: a port that cannot be opened, or that the reply-line
// reader holds, sets the print-failed flag, so that the engine's receipts are never lost unseen.
// A card terminal answers on a slot that the reply-line reader reads and the engine writes to
// as an answering device, which is no printer there. A slot the PIN pad took holds no device: reads bring
// nothing, prints fail, line calls do nothing. Window thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "common/serial/serial_port_by_number.h"
#include "terminal/shell/core/bridge_text.h"
#include "terminal/shell/devices/device_pause.h"
#include "terminal/shell/devices/print_status.h"
#include "terminal/shell/devices/slot_line_settings.h"

namespace pos::shell {

inline constexpr char kPrinterPortFailed[] = "(OPENING) Printer Port Failed";
inline constexpr char kPrinterScannerConflict[] = "Printer-Scanner port conflict";
inline constexpr char kScannerPrinterConflict[] = "Scanner-Printer port conflict";

class PortSlots {
  public:
    static constexpr int kFirstSlot = 1;
    static constexpr int kLastSlot = 7;
    static constexpr int kLastSerialSlot = 5;
    static constexpr int kNoPrintIndex = 8;       // the parallel path's index past the slots
    static constexpr std::size_t kReplyBytes = 100;
    static constexpr int kShownOpenFailures = 3;  // then a print's open failure is silent
    static constexpr int kCtsChecks = 10;
    static constexpr int kCtsChecksAfterFailure = 2;
    static constexpr int kCtsLowLimit = 5;        // low checks beyond this fail the print
    static constexpr int kCtsCheckMs = 100;
    static constexpr int kByteAttempts = 10;
    static constexpr int kByteAttemptMs = 50;
    static constexpr int kParallelWrites = 10;
    static constexpr std::size_t kParallelPauseAfter = 10;
    static constexpr int kParallelPauseMs = 10;
    static constexpr int kScaleCommandMs = 10;

    using MessageBox = std::function<void(std::string_view text)>;

    PortSlots(DevicePause& pause, MessageBox message_box);
    ~PortSlots();
    PortSlots(const PortSlots&) = delete;
    PortSlots& operator=(const PortSlots&) = delete;

    // Request 8: the scale's reply (with its ETX) into the buffer; two zero bytes when none came.
    void ReadScale(int index, BridgeText& buffer);
    // Request 9: raise DTR and RTS, or drop DTR, on an open slot. The last line call's result.
    int SetComLines(int index, bool raise);
    // Request 10: one line (with its CR) into the buffer; two zero bytes when none came.
    void ReadComReply(int index, BridgeText& buffer);
    // Request 11 on printer index 1-8: 1-5 the serial path, 6-8 the parallel path; 11-15 the
    // answering device on slot 1-5 (WriteDevice).
    void Print(int printer_index, std::span<const std::uint8_t> text, PrintStatus& status);
    // The text to a device that answers on the slot (a card terminal), as request 10's reply
    // line reads: the slot is not taken as a printer's, so neither use finds a conflict there.
    void WriteDevice(int index, std::span<const std::uint8_t> text, PrintStatus& status);
    void PrintSerial(int index, std::span<const std::uint8_t> text, PrintStatus& status);
    void PrintParallel(int index, std::span<const std::uint8_t> text, PrintStatus& status);
    // Request 87: the flag word tells the drawer; drawer 1 counts a clear bit 2 as open.
    void PrinterDrawerStatus(int index, int drawer, PrintStatus& status);

    // The PIN pad went on line on this port number: the slot counts as open, without a device.
    void MarkTaken(int index);

    bool is_open(int index) const;
    int printer_port() const { return printer_port_; }
    int read_port() const { return read_port_; }
    int device_port() const { return device_port_; }
    int cts_waits() const { return cts_waits_; }

  private:
    struct Slot {
        bool open = false;
        std::unique_ptr<serial::CSerialPort> port;  // none while closed and on a slot the pad took
    };

    static bool valid(int index) { return index >= kFirstSlot && index <= kLastSlot; }
    Slot& slot(int index) { return slots_[static_cast<std::size_t>(index - 1)]; }
    // Opens the slot for `use` when it is not open; false when it has no device to use.
    bool open_slot(int index, SlotUse use);
    // The printer paths' open: failures counted in `failures`, shown while `show_every` or up to
    // three in a row. False when the slot cannot print.
    bool open_printer(int index, SlotUse use, int& failures, bool show_every);
    bool cts_high(serial::CSerialPort& port);
    void read_reply(serial::CSerialPort& port, std::uint8_t end, BridgeText& buffer);

    DevicePause& pause_;
    MessageBox message_box_;
    std::array<Slot, kLastSlot> slots_;
    int printer_port_ = 0;
    int read_port_ = 0;
    int device_port_ = 0;  // the slot an answering device was written to
    int cts_waits_ = 0;
    int serial_open_failures_ = 0;
    int parallel_open_failures_ = 0;
};

}  // namespace pos::shell
