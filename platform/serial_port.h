// A serial port as the programs use one on Windows: opened by name, for this process alone, with
// a device control block, the five time-outs, purge, modem lines and break. Reads and writes are
// synchronous and obey the time-outs, emulated with poll() deadlines on the device. Every call
// returns whether it worked and leaves the Windows error code of a failure in last_error(), so
// that the port classes above can return it or throw it as each program expects. A time-out is
// not a failure: the transfer succeeds with the bytes that made it, as on Windows.
//
// One thread uses a port at a time; cancel_io() (and purge with an abort flag) may come from
// another thread to end a transfer that is waiting.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/serial_backend.h"
#include "platform/serial_settings.h"

namespace pos::platform {

class SerialPort {
public:
    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens "\\.\COM3", "COM2", "LPT1" ... through the "Ports" mapping. Closes first.
    bool open(std::string_view windows_name, bool overlapped = false);
    // Takes over an open device (a test's, a simulator's, or one another port released). Closes
    // first. A null device leaves the port closed with kErrorInvalidHandle.
    bool adopt(std::unique_ptr<SerialBackend> device);
    // Hands the device over without closing it; the port is then closed.
    std::unique_ptr<SerialBackend> release();
    void close();
    bool is_open() const { return device_ != nullptr; }
    bool overlapped() const { return device_ && device_->overlapped; }

    // Windows code of the last failure (kErrorSuccess after a call that worked).
    std::uint32_t last_error() const { return last_error_; }
    // The errno behind it, 0 when there was none.
    int last_errno() const { return last_errno_; }

    bool get_line_settings(LineSettings* s);
    // Checks and applies all of it; DTR and RTS follow their control settings.
    bool set_line_settings(const LineSettings& s);
    bool get_timeouts(Timeouts* t);
    bool set_timeouts(const Timeouts& t);

    // Reads up to n bytes within the read time-outs; *got = bytes read (0 after a time-out with
    // nothing read is success).
    bool read(void* buf, std::size_t n, std::size_t* got);
    // Writes up to n bytes within the write time-outs; output waits while CTS or DSR flow
    // control holds it back.
    bool write(const void* buf, std::size_t n, std::size_t* put);
    // Sends one byte at once (nothing of ours is queued ahead of it).
    bool send_priority_char(std::uint8_t c);
    // Waits until written bytes have left the device.
    bool flush();
    // kPurge* flags: the abort flags end transfers waiting in another thread, the clear flags
    // throw away the driver's queues.
    bool purge(std::uint32_t flags);
    // Ends any transfer waiting now (with kErrorOperationAborted); later ones run as usual.
    void cancel_io();

    bool line_function(LineFunction f);
    bool set_dtr(bool on) { return line_function(on ? LineFunction::kSetDtr : LineFunction::kClrDtr); }
    bool set_rts(bool on) { return line_function(on ? LineFunction::kSetRts : LineFunction::kClrRts); }
    bool set_break(bool on) { return line_function(on ? LineFunction::kSetBreak : LineFunction::kClrBreak); }
    // kMsCts | kMsDsr | kMsRing | kMsRlsd.
    bool modem_status(std::uint32_t* bits);
    // Line errors (kCe*) since the last call, and the bytes waiting in each direction.
    bool clear_errors(std::uint32_t* errors, QueueStatus* status);
    bool bytes_pending(std::uint32_t* in_queue);

    // Queue sizes are the kernel's; accepted and ignored.
    bool set_queue_sizes(std::uint32_t in_size, std::uint32_t out_size);

private:
    bool fail(std::uint32_t code, int err = 0);
    bool fail_errno(int err);
    bool ok();
    bool check_open();
    // Waits up to `ms` (-1 for ever) for `events` on the device. 1 ready, 0 time-out, -1 failure
    // (recorded), including a cancel since `generation`.
    int wait(short events, long long ms, std::uint64_t generation);
    // Whether flow control holds output back now (-1 on failure, recorded).
    int output_held();
    std::uint64_t begin_transfer();

    std::unique_ptr<SerialBackend> device_;
    std::uint32_t last_error_ = 0;
    int last_errno_ = 0;
    short last_revents_ = 0;  // what the last wait saw on the device
    int cancel_fd_ = -1;  // eventfd that wakes a waiting transfer
    std::atomic<std::uint64_t> cancel_generation_{0};
};

}  // namespace pos::platform
