// A serial port of the PC opened by its number ("\\.\COM3" for 3), with the communication calls
// that the printer ports of the file server, the terminal's devices and the order display's bump
// bar use. The device behind a number is the platform's (the registry key "Ports" maps it); a
// simulator may keep its modem lines from another process (serial_line_bridge.h).
//
// The file server takes every failure as a result (0, false); the terminal and the order display
// take a failed transfer, line-settings, modem-line or time-out call as a CSerialException.
// Opening reports by its result in both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/serial/serial_exception.h"
#include "platform/serial_port.h"

namespace pos::serial {

enum class FailureMode { kResults, kThrow };

// Open's parity argument (not numbered as the line settings number them).
inline constexpr int kParityEven = 0;
inline constexpr int kParityMark = 1;
inline constexpr int kParityNone = 2;
inline constexpr int kParityOdd = 3;
inline constexpr int kParitySpace = 4;
// Open's stop-bits argument.
inline constexpr int kStopOne = 0;
inline constexpr int kStopOneAndHalf = 1;
inline constexpr int kStopTwo = 2;
// Open's flow-control argument.
inline constexpr int kFlowNone = 0;
inline constexpr int kFlowCtsRts = 1;
inline constexpr int kFlowCtsDtr = 2;
inline constexpr int kFlowDsrRts = 3;
inline constexpr int kFlowDsrDtr = 4;
inline constexpr int kFlowXonXoff = 5;

// The device name of a port number: "\\.\COM3".
std::string port_device_name(int port_number);

// Applies Open's parity, stop-bits and flow arguments to line settings; values outside the
// tables leave the settings as they are.
void apply_open_arguments(platform::LineSettings* s, std::uint32_t baud, int parity, int data_bits,
                          int stop_bits, int flow);

class CSerialPort {
  public:
    explicit CSerialPort(FailureMode mode = FailureMode::kResults) : mode_(mode) {}
    virtual ~CSerialPort() = default;
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Opens the port by number for this process alone and sets its line; 1 when open, 0 when the
    // port cannot be opened (the port is then closed).
    int Open(int port_number, std::uint32_t baud, int parity, int data_bits, int stop_bits, int flow,
             bool overlapped = false);
    // Opens a port by its name ("COM1" to "COM5", "LPT1", "LPT2", with or without the "\\.\"
    // prefix) for this process alone, its line as the device has it: the terminal's port slots
    // set their own. A simulator's line socket named for the port keeps its lines, as for Open.
    // 1 when open, 0 when the port cannot be opened (the port is then closed).
    int OpenByName(std::string_view name, bool overlapped = false);
    void Close() { port_.close(); }
    // Closes, then takes over an open device.
    bool AdoptHandle(std::unique_ptr<platform::SerialBackend> device) {
        return port_.adopt(std::move(device));
    }
    // Hands the device over, open; the port is then closed.
    std::unique_ptr<platform::SerialBackend> ReleaseHandle() { return port_.release(); }
    bool IsPortOpen() const { return port_.is_open(); }

    // Bytes read or written; 0 on a failure.
    std::uint32_t Read(void* buffer, std::uint32_t count);
    std::uint32_t Write(const void* buffer, std::uint32_t count);
    bool SendPriorityChar(std::uint8_t c) { return port_.send_priority_char(c); }
    // Ends the transfers waiting now.
    void CancelTransfers() { port_.cancel_io(); }

    bool StartBreak() { return port_.set_break(true); }
    bool EndBreak() { return port_.set_break(false); }
    bool ClearLineErrors(std::uint32_t* errors, platform::QueueStatus* status) {
        return port_.clear_errors(errors, status);
    }
    bool GetLineSettings(platform::LineSettings* s);
    bool SetLineSettings(const platform::LineSettings& s);
    bool LineFunction(platform::LineFunction f) { return checked(port_.line_function(f)); }
    bool ActAsXoffReceived() { return LineFunction(platform::LineFunction::kSetXoff); }
    bool ActAsXonReceived() { return LineFunction(platform::LineFunction::kSetXon); }
    bool SetRTS() { return LineFunction(platform::LineFunction::kSetRts); }
    bool DropRTS() { return LineFunction(platform::LineFunction::kClrRts); }
    bool SetDTR() { return LineFunction(platform::LineFunction::kSetDtr); }
    bool DropDTR() { return LineFunction(platform::LineFunction::kClrDtr); }
    // kMsCts, kMsDsr, kMsRing, kMsRlsd.
    bool GetModemLines(std::uint32_t* bits) { return port_.modem_status(bits); }
    bool FlushOutput() { return port_.flush(); }
    bool PurgePort(std::uint32_t flags) { return port_.purge(flags); }
    bool AbortWrites() { return PurgePort(platform::kPurgeTxAbort); }
    bool AbortReads() { return PurgePort(platform::kPurgeRxAbort); }
    bool DiscardOutput() { return PurgePort(platform::kPurgeTxClear); }
    bool DiscardInput() { return PurgePort(platform::kPurgeRxClear); }
    bool SetQueueSizes(std::uint32_t in_size, std::uint32_t out_size) {
        return port_.set_queue_sizes(in_size, out_size);
    }
    bool SetTimeouts(const platform::Timeouts& t);
    bool GetTimeouts(platform::Timeouts* t);
    // Reads return at once with what has arrived; writes wait without limit.
    bool SetNoWaitTimeouts();
    // Keeps the read time-outs; writes wait without limit.
    bool ClearWriteTimeouts();
    // Keeps the write time-outs; reads return at once with what has arrived.
    bool SetNoWaitReads();

    // Whether the port has a default configuration: its device is there.
    static bool GetDefaultPortConfig(int port_number);
    // The default configuration of "COM<n>" (false when its device is not there), and setting it.
    static bool GetDefaultPortConfig(int port_number, platform::PortConfig* config);
    static bool SetDefaultPortConfig(int port_number, const platform::PortConfig& config);
    bool GetPortConfig(platform::PortConfig* config) { return port_.get_config(config); }
    bool SetPortConfig(const platform::PortConfig& config) { return port_.set_config(config); }
    bool GetPortProperties(platform::PortProperties* properties) { return port_.get_properties(properties); }

    // Overlapped transfers: on a port opened overlapped they go on after the call (false, with
    // last_error() kErrorIoPending); GetTransferResult gives kErrorSuccess or the failure's code
    // (kErrorIoIncomplete while one goes on and `wait` is false).
    bool ReadOverlapped(void* buffer, std::uint32_t count, platform::SerialTransfer* block) {
        return port_.read_overlapped(buffer, count, block);
    }
    bool WriteOverlapped(const void* buffer, std::uint32_t count, platform::SerialTransfer* block) {
        return port_.write_overlapped(buffer, count, block);
    }
    std::uint32_t GetTransferResult(platform::SerialTransfer* block, std::uint32_t* bytes, bool wait);
    // A read or write with a block of its own whose context is this port: OnIoComplete gets it
    // on the thread that waits alertably (WaitAlertably). False when it could not start (the
    // block is then freed).
    bool ReadWithCompletion(void* buffer, std::uint32_t count);
    bool WriteWithCompletion(const void* buffer, std::uint32_t count);
    // The ended transfer's code, bytes and block; this one frees the block.
    virtual void OnIoComplete(std::uint32_t error, std::uint32_t bytes, platform::SerialTransfer* block);
    // Waits up to `ms` (-1 for ever) and runs the completions of the transfers that ended; their number.
    int WaitAlertably(long long ms) { return port_.run_completions(ms); }

    // Events (platform::kEv*): the mask, and the wait for one of them; *mask = the events seen.
    bool SetEventMask(std::uint32_t mask) { return port_.set_event_mask(mask); }
    bool GetEventMask(std::uint32_t* mask) { return port_.get_event_mask(mask); }
    bool WaitForEvent(std::uint32_t* mask) { return port_.wait_event(mask); }
    // The overlapped wait: kErrorSuccess when it ended within the call (the block's events()),
    // else the code (kErrorIoPending: it goes on).
    std::uint32_t WaitForEvent(platform::SerialTransfer* block);

    // The system code of the last failure.
    std::uint32_t last_error() const { return port_.last_error(); }

  protected:
    // A failed call of the kinds that throw in kThrow mode.
    bool checked(bool ok) const;

  private:
    bool open_device(const std::string& name, bool overlapped);

    platform::SerialPort port_;
    FailureMode mode_;
};

}  // namespace pos::serial
