// What the programs say about a serial line, in the terms of the Windows communication calls
// they were written against (the device control block, the five time-outs, the modem-status and
// purge bits), so that the port classes above pass their values through unchanged. The devices
// underneath are termios lines; serial_tty.cpp does the translation.
#pragma once

#include <cstdint>

namespace pos::platform {

// Numbered as the device control block numbers them.
enum class Parity : std::uint8_t { kNone = 0, kOdd = 1, kEven = 2, kMark = 3, kSpace = 4 };
enum class StopBits : std::uint8_t { kOne = 0, kOneAndHalf = 1, kTwo = 2 };
enum class DtrControl : std::uint8_t { kDisable = 0, kEnable = 1, kHandshake = 2 };
enum class RtsControl : std::uint8_t { kDisable = 0, kEnable = 1, kHandshake = 2, kToggle = 3 };

struct LineSettings {
    std::uint32_t baud = 9600;
    std::uint8_t data_bits = 8;  // 5 to 8
    Parity parity = Parity::kNone;
    StopBits stop_bits = StopBits::kOne;
    bool out_cts_flow = false;  // output waits for CTS
    bool out_dsr_flow = false;  // output waits for DSR
    DtrControl dtr_control = DtrControl::kEnable;
    RtsControl rts_control = RtsControl::kEnable;
    bool dsr_sensitivity = false;
    bool abort_on_error = false;
    bool out_xon = false;  // XON/XOFF on output (the device pauses us)
    bool in_xon = false;   // XON/XOFF on input (we pause the device)
    std::uint8_t xon_char = 17;
    std::uint8_t xoff_char = 19;
    std::uint16_t xon_limit = 0;
    std::uint16_t xoff_limit = 0;

    bool operator==(const LineSettings&) const = default;
};

// All bits set: the special value of the read interval (and multiplier) time-out.
inline constexpr std::uint32_t kMaxDword = 0xFFFFFFFFu;

// Milliseconds. Reads: interval between two bytes (from the first byte on), and a total of
// multiplier * bytes asked + constant; both 0 means no limit. Interval kMaxDword with both
// totals 0 returns at once with what has arrived; interval and multiplier kMaxDword with a
// constant between 0 and kMaxDword waits up to the constant for the first byte and returns as
// soon as anything has come. Writes: a total of multiplier * bytes + constant, 0 = no limit.
struct Timeouts {
    std::uint32_t read_interval = 0;
    std::uint32_t read_total_multiplier = 0;
    std::uint32_t read_total_constant = 0;
    std::uint32_t write_total_multiplier = 0;
    std::uint32_t write_total_constant = 0;

    bool operator==(const Timeouts&) const = default;
};

// Modem-status bits.
inline constexpr std::uint32_t kMsCts = 0x10;
inline constexpr std::uint32_t kMsDsr = 0x20;
inline constexpr std::uint32_t kMsRing = 0x40;
inline constexpr std::uint32_t kMsRlsd = 0x80;  // carrier detect

// Purge flags.
inline constexpr std::uint32_t kPurgeTxAbort = 0x1;
inline constexpr std::uint32_t kPurgeRxAbort = 0x2;
inline constexpr std::uint32_t kPurgeTxClear = 0x4;
inline constexpr std::uint32_t kPurgeRxClear = 0x8;

// Extended functions, by their system codes.
enum class LineFunction : std::uint32_t {
    kSetXoff = 1,  // act as if XOFF was received
    kSetXon = 2,   // act as if XON was received
    kSetRts = 3,
    kClrRts = 4,
    kSetDtr = 5,
    kClrDtr = 6,
    kResetDev = 7,
    kSetBreak = 8,
    kClrBreak = 9,
};

// Line errors reported (and cleared) by SerialPort::clear_errors.
inline constexpr std::uint32_t kCeRxOver = 0x1;
inline constexpr std::uint32_t kCeOverrun = 0x2;
inline constexpr std::uint32_t kCeRxParity = 0x4;
inline constexpr std::uint32_t kCeFrame = 0x8;
inline constexpr std::uint32_t kCeBreak = 0x10;

// Bytes waiting in the driver's queues.
struct QueueStatus {
    std::uint32_t in_queue = 0;
    std::uint32_t out_queue = 0;
};

// Events a port may be told to wait for (its event mask).
inline constexpr std::uint32_t kEvRxChar = 0x1;     // bytes wait in the input queue
inline constexpr std::uint32_t kEvRxFlag = 0x2;     // the event character came (never: no such character here)
inline constexpr std::uint32_t kEvTxEmpty = 0x4;    // the output queue has emptied
inline constexpr std::uint32_t kEvCts = 0x8;        // CTS changed
inline constexpr std::uint32_t kEvDsr = 0x10;       // DSR changed
inline constexpr std::uint32_t kEvRlsd = 0x20;      // carrier detect changed
inline constexpr std::uint32_t kEvBreak = 0x40;     // a break came in
inline constexpr std::uint32_t kEvErr = 0x80;       // a line error came in
inline constexpr std::uint32_t kEvRing = 0x100;     // the ring line changed
inline constexpr std::uint32_t kEvAll = 0x1FF;

// A port's configuration: its line settings and the kind of device behind it.
inline constexpr std::uint32_t kProviderRs232 = 0x1;
struct PortConfig {
    LineSettings line;
    std::uint32_t provider_subtype = kProviderRs232;

    bool operator==(const PortConfig&) const = default;
};

// What a port can do, as the driver tells it.
struct PortProperties {
    std::uint32_t provider_subtype = kProviderRs232;
    std::uint32_t max_baud = 0;           // the highest speed the device takes
    std::uint32_t current_tx_queue = 0;   // the driver's queue sizes (0: not known)
    std::uint32_t current_rx_queue = 0;
    bool has_modem_lines = false;         // CTS, DSR, ring and carrier detect are read from the line
    bool has_xon_xoff = true;
    bool has_rts_cts = true;
    bool settable_baud = true;
    bool settable_data_bits = true;
    bool settable_parity_and_stop_bits = true;
};

}  // namespace pos::platform
