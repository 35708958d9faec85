#include "terminal/shell/devices/port_slots.h"

#include <cstdio>
#include <string>

#include "terminal/shell/core/request_codes.h"

namespace pos::shell {

namespace {

constexpr std::uint8_t kScaleEnd = 0x03;
constexpr std::uint8_t kReplyEnd = 0x0D;
constexpr std::uint8_t kScaleCommand = 'W';
constexpr std::uint8_t kDrawerStatusRequest[] = {0x10, 0x04, 0x01};  // DLE EOT 1
constexpr std::uint8_t kDrawerSignal = 0x04;
constexpr char kDeviceNames[PortSlots::kLastSlot][5] = {"COM1", "COM2", "COM3", "COM4", "COM5", "LPT1", "LPT2"};

// The scale opens the plain device name, every other use the "\\.\" form.
std::string device_name(int index, SlotUse use) {
    const char* name = kDeviceNames[index - 1];
    if (use == SlotUse::kScale) return name;
    char full[16];
    std::snprintf(full, sizeof full, "\\\\.\\%s", name);
    return full;
}

}  // namespace

PortSlots::PortSlots(DevicePause& pause, MessageBox message_box)
    : pause_(pause), message_box_(std::move(message_box)) {}

PortSlots::~PortSlots() = default;

bool PortSlots::is_open(int index) const {
    return valid(index) && slots_[static_cast<std::size_t>(index - 1)].open;
}

void PortSlots::MarkTaken(int index) {
    if (valid(index)) slot(index).open = true;
}

bool PortSlots::open_slot(int index, SlotUse use) {
    Slot& s = slot(index);
    if (s.open) return s.port != nullptr;
    auto port = std::make_unique<serial::CSerialPort>();
    if (!port->OpenByName(device_name(index, use))) return false;
    // A line the device refuses is no reason to give the slot up: it counts as open.
    platform::LineSettings line;
    if (port->GetLineSettings(&line)) port->SetLineSettings(slot_line_settings(use, line));
    platform::Timeouts t;
    if (port->GetTimeouts(&t)) port->SetTimeouts(slot_timeouts(use, t));
    s.port = std::move(port);
    s.open = true;
    return true;
}

void PortSlots::read_reply(serial::CSerialPort& port, std::uint8_t end, BridgeText& buffer) {
    std::uint8_t reply[kReplyBytes];
    std::size_t n = 0;
    while (n < kReplyBytes) {
        std::uint8_t b = 0;
        if (port.Read(&b, 1) != 1) break;
        reply[n++] = b;
        if (b == end) break;
    }
    if (n == 0) {
        const std::uint8_t none[2] = {0, 0};
        buffer.put(none, sizeof none);
    } else {
        buffer.put(reply, n);
    }
}

void PortSlots::ReadScale(int index, BridgeText& buffer) {
    if (!valid(index) || !open_slot(index, SlotUse::kScale)) return;
    serial::CSerialPort& port = *slot(index).port;
    port.DropDTR();
    port.Write(&kScaleCommand, 1);
    pause_.pause_ms(kScaleCommandMs);
    port.Write(&kReplyEnd, 1);
    pause_.pause_ms(kScaleCommandMs);
    port.SetDTR();
    read_reply(port, kScaleEnd, buffer);
}

int PortSlots::SetComLines(int index, bool raise) {
    if (!valid(index)) return 0;
    Slot& s = slot(index);
    if (!s.open || !s.port) return 0;
    if (!raise) return s.port->DropDTR() ? 1 : 0;
    s.port->SetDTR();
    return s.port->SetRTS() ? 1 : 0;
}

void PortSlots::ReadComReply(int index, BridgeText& buffer) {
    if (!valid(index)) return;
    if (printer_port_ == index && slot(index).open) {
        message_box_(kScannerPrinterConflict);
        return;
    }
    const bool was_open = slot(index).open;
    if (!open_slot(index, SlotUse::kReplyLine)) return;
    if (!was_open) read_port_ = index;
    serial::CSerialPort& port = *slot(index).port;
    port.DropDTR();
    read_reply(port, kReplyEnd, buffer);
}

void PortSlots::Print(int printer_index, std::span<const std::uint8_t> text, PrintStatus& status) {
    if (printer_index >= kFirstSlot && printer_index <= kLastSerialSlot) {
        PrintSerial(printer_index, text, status);
    } else if (printer_index > kLastSerialSlot && printer_index <= kNoPrintIndex) {
        PrintParallel(printer_index, text, status);
    } else if (printer_index > kAnsweringDeviceIndexBase &&
               printer_index <= kAnsweringDeviceIndexBase + kLastSerialSlot) {
        WriteDevice(printer_index - kAnsweringDeviceIndexBase, text, status);
    }
}

void PortSlots::WriteDevice(int index, std::span<const std::uint8_t> text, PrintStatus& status) {
    if (index < kFirstSlot || index > kLastSerialSlot) return;
    if (printer_port_ == index && slot(index).open) {
        message_box_(kPrinterScannerConflict);
        status.failed = 1;
        return;
    }
    if (!open_slot(index, SlotUse::kReplyLine)) {
        status.failed = 1;
        return;
    }
    device_port_ = index;
    serial::CSerialPort& port = *slot(index).port;
    const std::uint32_t put = port.Write(text.data(), static_cast<std::uint32_t>(text.size()));
    const bool last_write = port.last_error() == 0;
    status.last_write = last_write ? 1 : 0;
    status.bytes_written = static_cast<std::int32_t>(put);
    status.bytes_requested = static_cast<std::int32_t>(text.size());
    status.failed = last_write && put == text.size() ? 0 : 1;
}

bool PortSlots::open_printer(int index, SlotUse use, int& failures, bool show_every) {
    Slot& s = slot(index);
    if (s.open) return s.port != nullptr;
    if (!open_slot(index, use)) {
        ++failures;
        if (show_every || failures <= kShownOpenFailures) message_box_(kPrinterPortFailed);
        return false;
    }
    failures = 0;
    printer_port_ = index;
    return true;
}

bool PortSlots::cts_high(serial::CSerialPort& port) {
    std::uint32_t bits = 0;
    return port.GetModemLines(&bits) && (bits & platform::kMsCts) != 0;
}

void PortSlots::PrintSerial(int index, std::span<const std::uint8_t> text, PrintStatus& status) {
    if (index < kFirstSlot || index > kLastSerialSlot) return;
    cts_waits_ = 0;
    if ((read_port_ == index || device_port_ == index) && slot(index).open) {
        message_box_(kPrinterScannerConflict);
        status.failed = 1;
        return;
    }
    if (!open_printer(index, SlotUse::kSerialPrint, serial_open_failures_, false)) {
        status.failed = 1;
        return;
    }
    serial::CSerialPort& port = *slot(index).port;
    const int checks = status.failed ? kCtsChecksAfterFailure : kCtsChecks;
    for (int check = 0; check < checks; ++check) {
        if (cts_high(port)) {
            cts_waits_ = 0;
            status.failed = 0;
            break;
        }
        if (++cts_waits_ > kCtsLowLimit) {
            status.failed = 1;
            return;
        }
        pause_.pause_ms(kCtsCheckMs);
    }
    // Each byte waits for CTS on its own; a byte that never finds it ends the print, so the
    // status record tells what really got out.
    bool last_write = true;
    bool stalled = false;
    std::size_t written = 0;
    for (std::uint8_t b : text) {
        bool out = false;
        for (int attempt = 0; attempt < kByteAttempts && !out; ++attempt) {
            if (attempt > 0) pause_.pause_ms(kByteAttemptMs);
            if (!cts_high(port)) continue;
            const std::uint32_t put = port.Write(&b, 1);
            last_write = port.last_error() == 0;
            if (!last_write) break;
            out = put == 1;
        }
        if (!last_write) {
            status.failed = 1;
            break;
        }
        if (!out) {
            stalled = true;
            break;
        }
        status.failed = 0;
        ++written;
    }
    status.last_write = last_write ? 1 : 0;
    status.bytes_written = static_cast<std::int32_t>(written);
    status.bytes_requested = static_cast<std::int32_t>(text.size());
    if (!last_write || stalled || written < text.size()) status.failed = 1;
}

void PortSlots::PrintParallel(int index, std::span<const std::uint8_t> text, PrintStatus& status) {
    if (index <= kLastSerialSlot || index > kLastSlot) return;
    cts_waits_ = 0;
    if (!open_printer(index, SlotUse::kParallelPrint, parallel_open_failures_, false)) {
        status.failed = 1;
        return;
    }
    serial::CSerialPort& port = *slot(index).port;
    // A short write goes on with what is left: the printer never gets a part of the text twice.
    bool last_write = true;
    std::size_t written = 0;
    for (int call = 0; call < kParallelWrites && written < text.size(); ++call) {
        const std::size_t left = text.size() - written;
        const std::uint32_t put = port.Write(text.data() + written, static_cast<std::uint32_t>(left));
        last_write = port.last_error() == 0;
        if (!last_write) break;
        written += put;
        if (put > kParallelPauseAfter) pause_.pause_ms(kParallelPauseMs);
    }
    if (!last_write || written < text.size()) {
        std::uint32_t lines = 0;
        port.GetModemLines(&lines);
    }
    status.failed = 0;
    status.last_write = last_write ? 1 : 0;
    status.bytes_written = static_cast<std::int32_t>(written);
    status.bytes_requested = static_cast<std::int32_t>(text.size());
    if (!last_write || written < text.size()) status.failed = 1;
}

void PortSlots::PrinterDrawerStatus(int index, int drawer, PrintStatus& status) {
    if (!valid(index)) return;
    int no_count = 0;
    // Unknown is not open: the engine's drawer wait takes 0 as a closed drawer.
    if (!open_printer(index, SlotUse::kDrawerStatus, no_count, true)) {
        status.failed = 0;
        return;
    }
    serial::CSerialPort& port = *slot(index).port;
    const std::uint32_t put = port.Write(kDrawerStatusRequest, sizeof kDrawerStatusRequest);
    status.failed = 0;
    status.last_write = port.last_error() == 0 ? 1 : 0;
    status.bytes_written = static_cast<std::int32_t>(put);
    if (put != sizeof kDrawerStatusRequest) return;
    std::uint8_t b = 0;
    if (port.Read(&b, 1) != 1) return;
    const bool signal = (b & kDrawerSignal) != 0;
    status.failed = (drawer == 1 ? !signal : signal) ? 1 : 0;
}

}  // namespace pos::shell
