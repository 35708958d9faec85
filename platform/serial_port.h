// A serial port as the programs use one on Windows: opened by name, for this process alone, with
// a device control block, the five time-outs, purge, modem lines and break. Reads and writes are
// synchronous and obey the time-outs, emulated with poll() deadlines on the device. Every call
// returns whether it worked and leaves the Windows error code of a failure in last_error(), so
// that the port classes above can return it or throw it as each program expects. A time-out is
// not a failure: the transfer succeeds with the bytes that made it, as on Windows.
//
// One thread uses a port at a time; cancel_io() (and purge with an abort flag) may come from
// another thread to end a transfer that is waiting. Overlapped transfers (serial_transfer.h) run
// on threads of their own beside the port's user; the line settings and time-outs are not
// changed while one goes on. Closing the port ends them first.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/serial_backend.h"
#include "platform/serial_settings.h"
#include "platform/serial_transfer.h"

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

    // ---- configuration and properties ----

    // The line settings and the kind of device.
    bool get_config(PortConfig* c);
    bool set_config(const PortConfig& c);
    bool get_properties(PortProperties* p);
    // The configuration a port starts from, kept for its name in the registry key "PortDefaults"
    // as a mode text ("9600,n,8,1", then ",x" for XON/XOFF or ",p" for CTS/RTS); 9600 8N1 when
    // none is kept. Only for a port whose device is there (else kErrorFileNotFound).
    static bool get_default_config(std::string_view windows_name, PortConfig* c, std::uint32_t* error);
    static bool set_default_config(std::string_view windows_name, const PortConfig& c, std::uint32_t* error);

    // ---- overlapped transfers and events ----
    //
    // A transfer on a port opened overlapped goes on after the call (false with kErrorIoPending)
    // on a thread of its own; on another port it runs to its end within the call, as Windows
    // does. A transfer that ended within the call returns true and `t` holds its result.
    bool read_overlapped(void* buf, std::size_t n, SerialTransfer* t);
    bool write_overlapped(const void* buf, std::size_t n, SerialTransfer* t);
    // The result of a transfer: with `wait` it waits for the end, without it a transfer that goes
    // on fails with kErrorIoIncomplete. *bytes = bytes transferred.
    bool transfer_result(SerialTransfer* t, std::size_t* bytes, bool wait);
    // Started as the overlapped ones, on any port; `done` runs on the thread that waits
    // alertably in run_completions, never on the transfer's. False when it could not start.
    bool read_with_completion(void* buf, std::size_t n, SerialTransfer* t, SerialCompletion done);
    bool write_with_completion(const void* buf, std::size_t n, SerialTransfer* t, SerialCompletion done);
    // The alertable wait: waits up to `ms` (-1 for ever) for ended transfers with completion
    // routines and runs their routines here; the number run.
    int run_completions(long long ms);

    // The events a wait ends on (kEv*). A new mask ends a wait going on with no events.
    bool set_event_mask(std::uint32_t mask);
    bool get_event_mask(std::uint32_t* mask);
    // Waits for one of the mask's events; *events = those seen (0 when the mask was changed).
    // Input is seen on the device, the modem lines are looked at every 10 ms (a pseudo-terminal
    // has no line-change wait), the output queue's emptying likewise; breaks and line errors
    // are left to clear_errors, which reports them.
    bool wait_event(std::uint32_t* events);
    // The same as an overlapped transfer; its events() once it has ended.
    bool wait_event_overlapped(SerialTransfer* t);

private:
    struct Run;
    // Starts `work` (the run's result: worked, bytes, events) for `t` on its thread, or within the
    // call on a port not opened overlapped.
    bool start(SerialTransfer* t, SerialCompletion done, std::function<bool(Run&, std::size_t*, std::uint32_t*)> work);
    struct EventWatch;
    EventWatch begin_event_watch();
    bool wait_event_run(Run& r, EventWatch w, std::uint32_t* events);
    // Ends the overlapped transfers going on (close, release).
    void end_transfers();
    bool fail(std::uint32_t code, int err = 0);
    bool fail_errno(int err);
    bool ok();
    bool check_open();
    std::uint64_t begin_transfer();
    Run begin_run();
    // The run's failure becomes the port's last error (success when `worked`).
    bool end_run(const Run& r, bool worked);

    std::unique_ptr<SerialBackend> device_;
    std::uint32_t last_error_ = 0;
    int last_errno_ = 0;
    int cancel_fd_ = -1;  // eventfd that wakes a waiting transfer
    std::atomic<std::uint64_t> cancel_generation_{0};
    std::atomic<std::uint32_t> event_mask_{0};
    std::atomic<std::uint64_t> writes_{0};     // writes that put bytes out, for the output-empty event
    std::atomic<std::uint64_t> event_mask_generation_{0};
    std::mutex transfers_mu_;
    std::vector<SerialTransfer*> running_;     // overlapped transfers going on
    std::vector<SerialTransfer*> completed_;   // ended, their routines not run yet
    int completion_fd_ = -1;                   // eventfd: a routine waits to be run
};

}  // namespace pos::platform
