/*
 * Carries out Windows-style serial port calls on a device backend, with poll() standing in for the
 * Windows time-outs. A call checks that a device is held, takes a Run that notes the current
 * cancel count, works through it, and turns its outcome into the port's last error. Overlapped
 * transfers use the same Run on a thread of their own and leave their result in the
 * SerialTransfer, so the last error belongs to the calling thread. The device must outlive the
 * runs that refer to it, which is why close and release end the transfers first.
 */
#include "platform/serial_port.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>
#include <utility>

#include "platform/clock.h"
#include "platform/serial_error.h"
#include "platform/registry.h"
#include "platform/serial_names.h"

namespace pos::platform {
namespace {

// Being larger than any clock reading, it loses every std::min against a real deadline; it has to
// be turned into -1 before it reaches poll().
constexpr long long kNoLimit = LLONG_MAX;
// A longer total than this (a multiplier near kMaxDword) is as good as none.
constexpr unsigned long long kLongestTotalMs = 1ull << 40;
// How often held-back output looks at the flow-control lines again.
constexpr long long kFlowPollMs = 10;

// The end of a total time-out of multiplier * n + constant from `start`; kNoLimit when both are 0.
long long total_deadline(long long start, std::uint32_t multiplier, std::uint32_t constant, std::size_t n) {
    // With multiplier 2, constant 100 and n = 50 the end is start + 200 ms. Both 0 means no limit
    // at all, not a limit of 0 ms.
    if (multiplier == 0 && constant == 0) return kNoLimit;
    unsigned long long total = 0;
    if (__builtin_mul_overflow(static_cast<unsigned long long>(multiplier), n, &total)) total = kLongestTotalMs;
    total = std::min(total + constant, kLongestTotalMs);
    return start + static_cast<long long>(total);
}

}  // namespace

// Both eventfds are non-blocking because they are drained by reading until read() fails; a
// blocking one would hang there once its counter is 0.
SerialPort::SerialPort()
    : cancel_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), completion_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

// The port is closed first: transfer threads still poll cancel_fd_ and write to completion_fd_
// until end_transfers has joined them.
SerialPort::~SerialPort() {
    close();
    if (cancel_fd_ >= 0) ::close(cancel_fd_);
    if (completion_fd_ >= 0) ::close(completion_fd_);
}

bool SerialPort::ok() {
    last_error_ = kErrorSuccess;
    last_errno_ = 0;
    return true;
}

// Returns false so that a caller can record the failure and leave in one statement.
bool SerialPort::fail(std::uint32_t code, int err) {
    last_error_ = code;
    last_errno_ = err;
    return false;
}

bool SerialPort::fail_errno(int err) { return fail(win32_error_from_errno(err), err); }

bool SerialPort::check_open() { return device_ ? true : fail(kErrorInvalidHandle, EBADF); }

// The overlapped flag is kept on the device, not on the port, so it travels with the device
// through release and adopt. A failed open leaves the port closed, since the earlier device is
// gone by then.
bool SerialPort::open(std::string_view windows_name, bool overlapped) {
    close();
    auto path = serial_device_path(windows_name);
    if (!path) return fail(kErrorFileNotFound, ENOENT);
    int err = 0;
    auto device = open_serial_device(*path, &err);
    if (!device) return fail(win32_error_from_errno(err, ErrnoContext::kOpen), err);
    device->overlapped = overlapped;
    device_ = std::move(device);
    return ok();
}

// The device arrives with its own settings, time-outs and overlapped flag, and none of them is
// changed here.
bool SerialPort::adopt(std::unique_ptr<SerialBackend> device) {
    close();
    if (!device) return fail(kErrorInvalidHandle, EBADF);
    device_ = std::move(device);
    return ok();
}

// Transfers are ended before the pointer moves out, because their runs hold a reference to the
// device and would otherwise go on using it under its new owner.
std::unique_ptr<SerialBackend> SerialPort::release() {
    end_transfers();
    return std::move(device_);
}

void SerialPort::close() {
    end_transfers();
    device_.reset();
}

bool SerialPort::get_line_settings(LineSettings* s) {
    if (!check_open()) return false;
    *s = device_->settings;
    return ok();
}

bool SerialPort::set_line_settings(const LineSettings& s) {
    if (!check_open()) return false;
    if (int e = device_->apply(s)) return fail_errno(e);
    return ok();
}

bool SerialPort::get_timeouts(Timeouts* t) {
    if (!check_open()) return false;
    *t = device_->timeouts;
    return ok();
}

bool SerialPort::set_timeouts(const Timeouts& t) {
    if (!check_open()) return false;
    device_->timeouts = t;
    return ok();
}

// Clears wake-ups left by earlier cancels, then takes the cancel count the new run compares with.
// A cancel landing between the two steps is already in the count, so it does not end this run; the
// wake-up it leaves is taken away later in Run::wait.
std::uint64_t SerialPort::begin_transfer() {
    std::uint64_t stale;
    while (cancel_fd_ >= 0 && ::read(cancel_fd_, &stale, sizeof stale) > 0) {
    }
    return cancel_generation_.load();
}

void SerialPort::cancel_io() {
    // The count goes up before the wake-up is written. In the other order a woken transfer could
    // still see the old count, take the wake-up for a stale one, drain it and go back to sleep.
    cancel_generation_.fetch_add(1);
    std::uint64_t one = 1;
    if (cancel_fd_ >= 0) {
        [[maybe_unused]] ssize_t r = ::write(cancel_fd_, &one, sizeof one);
    }
}

// One transfer's run on a device: what the port's own calls and its overlapped transfers (on a
// thread of their own) share. The failure stays here until the caller takes it, so that
// transfers on several threads never write the port's last error at once.
struct SerialPort::Run {
    SerialBackend& device;
    int cancel_fd;
    const std::atomic<std::uint64_t>& cancel_generation;
    // The cancel count when the run began. A run begun at 4 is cancelled as soon as the count
    // reads 5, and a run begun after that starts from 5 and is not affected.
    std::uint64_t generation;
    std::uint32_t error = kErrorSuccess;
    int err = 0;
    short last_revents = 0;  // what the last wait saw on the device

    bool fail(std::uint32_t code, int e = 0) {
        error = code;
        err = e;
        return false;
    }
    bool fail_errno(int e) { return fail(win32_error_from_errno(e), e); }
    bool cancelled() const { return cancel_generation.load() != generation; }

    // Waits up to `ms` (-1 for ever) for `events` on the device (none: for the time or a cancel).
    // 1 ready, 0 time-out, -1 failure (recorded), including a cancel since the run began.
    int wait(short events, long long ms) {
        // poll() ignores an entry whose descriptor is -1, so with no events asked for just the
        // time or the cancel descriptor can end the wait.
        pollfd p[2] = {{events ? device.fd() : -1, events, 0}, {cancel_fd, POLLIN, 0}};
        long long deadline = ms < 0 ? kNoLimit : monotonic_ms() + ms;
        for (;;) {
            // Tested before each poll, so a cancel that came after the run began but before this
            // wait ends it without sleeping.
            if (cancelled()) return fail(kErrorOperationAborted, ECANCELED), -1;
            // Worked out afresh from the fixed deadline in each round, so that signals and stale
            // wake-ups do not lengthen the wait.
            long long left = deadline == kNoLimit ? -1 : std::max(0LL, deadline - monotonic_ms());
            // poll() takes an int, so a longer wait is cut to INT_MAX ms and the loop polls again
            // until the real deadline has come.
            int r = poll(p, 2, static_cast<int>(std::min<long long>(left, INT_MAX)));
            if (r < 0) {
                if (errno == EINTR) continue;
                return fail_errno(errno), -1;
            }
            if (p[1].revents) {
                // A cancel since this run began ends it, and stays to be seen by the other runs
                // waiting now (an overlapped read and an event wait both end); an older one is
                // taken away.
                if (cancelled()) return fail(kErrorOperationAborted, ECANCELED), -1;
                // The stale wake-up must be read away, or the next poll would return at once for
                // it again and again.
                std::uint64_t v;
                while (::read(cancel_fd, &v, sizeof v) > 0) {
                }
                continue;
            }
            if (p[0].revents & POLLNVAL) return fail(kErrorInvalidHandle, EBADF), -1;
            // Hang-ups and errors count as ready: the transfer that follows reports them.
            last_revents = p[0].revents;
            if (p[0].revents) return 1;
            // A poll that ran out is a time-out only if the deadline has passed; it may have been
            // just one INT_MAX slice of a longer wait.
            if (r == 0 && left >= 0 && monotonic_ms() >= deadline) return 0;
        }
    }

    // Each round first takes what the device has, then tests for the end, then waits. Bytes
    // already there are thus delivered even when the time-out is zero or has just run out, and a
    // time-out returns true with *got below n.
    bool read(void* buf, std::size_t n, std::size_t* got) {
        *got = 0;
        if (n == 0) return true;
        const Timeouts t = device.timeouts;
        // The Windows setting for a read that never waits: interval kMaxDword and both totals 0.
        // It returns after one look at the device, with whatever was there.
        const bool at_once =
            t.read_interval == kMaxDword && t.read_total_multiplier == 0 && t.read_total_constant == 0;
        // The other special Windows setting: wait up to the constant for a first byte, then return
        // at once with what has come.
        const bool first_byte_ends = t.read_interval == kMaxDword && t.read_total_multiplier == kMaxDword &&
                                     t.read_total_constant != 0 && t.read_total_constant != kMaxDword;
        const long long start = monotonic_ms();
        // In that setting the multiplier kMaxDword is a mark and not a factor, so the constant
        // alone counts. Otherwise the total grows with the number of bytes asked for.
        const long long total_end = first_byte_ends ? start + t.read_total_constant
                                                    : total_deadline(start, t.read_total_multiplier,
                                                                     t.read_total_constant, n);
        // The interval runs from each byte on, never before the first.
        const long long interval = (t.read_interval == kMaxDword) ? 0 : t.read_interval;
        auto* out = static_cast<unsigned char*>(buf);
        long long last_byte = 0;
        int last_wait = 0;
        // The device polled ready and yet gave nothing (the end of a plain file): it is asked
        // again at the flow pace rather than in a tight loop.
        bool idle = false;
        for (;;) {
            long r = device.read_now(out + *got, n - *got);
            // The backend reports a failure as a negative errno, and 0 means that nothing is there
            // now.
            if (r < 0) return fail_errno(static_cast<int>(-r));
            if (r > 0) {
                *got += static_cast<std::size_t>(r);
                last_byte = monotonic_ms();
                idle = false;
            } else if (last_wait == 1) {
                // A hung-up line reads as the end of a file; Windows fails the read of a port gone.
                if (last_revents & (POLLHUP | POLLERR)) return fail_errno(EIO);
                idle = true;
            }
            if (*got == n || at_once || (first_byte_ends && *got > 0)) return true;
            long long end = total_end;
            // With an interval of 20 ms, a last byte at 300 and a total end at 1000, the read ends
            // at 320. Before the first byte only the total counts, so a read with no total waits
            // without limit for it.
            if (interval && *got > 0) end = std::min(end, last_byte + interval);
            long long now = monotonic_ms();
            if (end != kNoLimit && now >= end) return true;
            long long ms = end == kNoLimit ? -1 : end - now;
            if (idle) ms = ms < 0 ? kFlowPollMs : std::min(ms, kFlowPollMs);
            // An idle device is not polled for input: it would report ready again at once and the
            // pause would be lost.
            last_wait = wait(idle ? 0 : POLLIN, ms);
            if (last_wait < 0) return false;
        }
    }

    // Whether flow control holds output back now (-1 on failure, recorded).
    int output_held() {
        const LineSettings& s = device.settings;
        // CTS is tested here just for devices that cannot hold output back by it themselves; DSR
        // flow control is done here for every device.
        const bool cts = s.out_cts_flow && device.needs_software_cts_flow();
        if (!cts && !s.out_dsr_flow) return 0;
        std::uint32_t bits = 0;
        if (int e = device.modem_status(&bits)) {
            if (e == ENOTTY || e == EINVAL) return 0;  // a device without lines holds nothing back
            return fail_errno(e), -1;
        }
        // With CTS flow tested here and the kMsCts bit clear the result is 1. When both kinds are
        // on, both lines must be up for output to go.
        return (cts && !(bits & kMsCts)) || (s.out_dsr_flow && !(bits & kMsDsr)) ? 1 : 0;
    }

    // Alternates between flow control, writing and waiting until all is out or time has run out. A
    // time-out returns true with *put below n, so callers have to compare the count.
    bool write(const void* buf, std::size_t n, std::size_t* put) {
        *put = 0;
        if (n == 0) return true;
        const Timeouts t = device.timeouts;
        const long long end =
            total_deadline(monotonic_ms(), t.write_total_multiplier, t.write_total_constant, n);
        const auto* in = static_cast<const unsigned char*>(buf);
        for (;;) {
            int held = output_held();
            if (held < 0) return false;
            if (!held) {
                long r = device.write_now(in + *put, n - *put);
                if (r < 0) return fail_errno(static_cast<int>(-r));
                *put += static_cast<std::size_t>(r);
                if (*put == n) return true;
                // After a partial write the next piece is tried at once; the clock is looked at
                // when the device takes nothing or output is held.
                if (r > 0) continue;
            }
            long long now = monotonic_ms();
            if (end != kNoLimit && now >= end) return true;
            long long ms = end == kNoLimit ? -1 : end - now;
            if (held) ms = ms < 0 ? kFlowPollMs : std::min(ms, kFlowPollMs);
            // While output is held the device may well have room, so polling for POLLOUT would
            // return at once and spin. The wait is then for time alone, at most 10 ms before the
            // lines are read again.
            if (wait(held ? 0 : POLLOUT, ms) < 0) return false;
        }
    }
};

// Refers to *device_, so callers go through check_open first.
SerialPort::Run SerialPort::begin_run() {
    const std::uint64_t generation = begin_transfer();
    return Run{*device_, cancel_fd_, cancel_generation_, generation};
}

bool SerialPort::end_run(const Run& r, bool worked) { return worked ? ok() : fail(r.error, r.err); }

bool SerialPort::read(void* buf, std::size_t n, std::size_t* got) {
    *got = 0;
    if (!check_open()) return false;
    Run r = begin_run();
    return end_run(r, r.read(buf, n, got));
}

bool SerialPort::write(const void* buf, std::size_t n, std::size_t* put) {
    *put = 0;
    if (!check_open()) return false;
    Run r = begin_run();
    const bool worked = r.write(buf, n, put);
    // Counted even when the write failed afterwards, because some bytes did go out and an event
    // wait must learn of them to report the emptied output queue.
    if (*put > 0) writes_.fetch_add(1);
    return end_run(r, worked);
}

bool SerialPort::send_priority_char(std::uint8_t c) {
    if (!check_open()) return false;
    // Not held back by flow control: it is how a program sends XON or XOFF itself.
    Run run = begin_run();
    for (;;) {
        long r = device_->write_now(&c, 1);
        if (r < 0) return fail_errno(static_cast<int>(-r));
        if (r == 1) return ok();
        // No time-out applies here: while the device has no room, a cancel or a device failure is
        // what ends the wait.
        if (run.wait(POLLOUT, -1) < 0) return end_run(run, false);
    }
}

bool SerialPort::flush() {
    if (!check_open()) return false;
    if (int e = device_->drain()) return fail_errno(e);
    return ok();
}

bool SerialPort::purge(std::uint32_t flags) {
    if (!check_open()) return false;
    // An unknown flag refuses the whole call before anything is cancelled or cleared.
    if (flags & ~(kPurgeTxAbort | kPurgeRxAbort | kPurgeTxClear | kPurgeRxClear))
        return fail(kErrorInvalidParameter, EINVAL);
    // Transfers are told to stop before the queues are cleared. Either abort flag raises the one
    // shared cancel count, which reads and writes both watch.
    if (flags & (kPurgeTxAbort | kPurgeRxAbort)) cancel_io();
    if (int e = device_->purge(flags & kPurgeRxClear, flags & kPurgeTxClear)) return fail_errno(e);
    return ok();
}

bool SerialPort::line_function(LineFunction f) {
    if (!check_open()) return false;
    int e = 0;
    switch (f) {
        case LineFunction::kSetXoff: e = device_->flow_output(false); break;
        case LineFunction::kSetXon: e = device_->flow_output(true); break;
        case LineFunction::kSetRts: e = device_->set_rts(true); break;
        case LineFunction::kClrRts: e = device_->set_rts(false); break;
        case LineFunction::kSetDtr: e = device_->set_dtr(true); break;
        case LineFunction::kClrDtr: e = device_->set_dtr(false); break;
        case LineFunction::kResetDev: break;  // serial drivers accept it and do nothing
        case LineFunction::kSetBreak: e = device_->set_break(true); break;
        case LineFunction::kClrBreak: e = device_->set_break(false); break;
        default: return fail(kErrorInvalidParameter, EINVAL);
    }
    return e ? fail_errno(e) : ok();
}

bool SerialPort::modem_status(std::uint32_t* bits) {
    *bits = 0;
    if (!check_open()) return false;
    if (int e = device_->modem_status(bits)) return fail_errno(e);
    return ok();
}

bool SerialPort::clear_errors(std::uint32_t* errors, QueueStatus* status) {
    *errors = 0;
    *status = {};
    if (!check_open()) return false;
    if (int e = device_->take_line_errors(errors)) return fail_errno(e);
    // If this step fails, the line errors already taken are still in *errors for the caller.
    if (int e = device_->queues(status)) return fail_errno(e);
    return ok();
}

bool SerialPort::bytes_pending(std::uint32_t* in_queue) {
    *in_queue = 0;
    if (!check_open()) return false;
    QueueStatus q;
    if (int e = device_->queues(&q)) return fail_errno(e);
    *in_queue = q.in_queue;
    return ok();
}

// Both sizes are ignored; the call fails only on a closed port.
bool SerialPort::set_queue_sizes(std::uint32_t, std::uint32_t) { return check_open() ? ok() : false; }

// ---- configuration and properties ----

namespace {

constexpr char kPortDefaultsKey[] = "PortDefaults";
// The upper limit for a mode text's baud rate and also the maximum that get_properties reports.
constexpr std::uint32_t kHighestBaud = 4000000;

char parity_letter(Parity p) {
    switch (p) {
        case Parity::kOdd: return 'o';
        case Parity::kEven: return 'e';
        case Parity::kMark: return 'm';
        case Parity::kSpace: return 's';
        default: return 'n';
    }
}

// Writes the form read_mode_text reads: 19200 baud, even, 7 data bits, 2 stop bits and XON/XOFF
// both ways give "19200,e,7,2,x". The suffix is for XON/XOFF in both directions or for CTS output
// with RTS handshake; other flow settings leave no mark in the text.
std::string mode_text(const LineSettings& l) {
    std::string t = std::to_string(l.baud) + ',' + parity_letter(l.parity) + ',' + std::to_string(l.data_bits) + ',';
    t += l.stop_bits == StopBits::kTwo ? "2" : l.stop_bits == StopBits::kOneAndHalf ? "1.5" : "1";
    if (l.out_xon && l.in_xon) t += ",x";
    else if (l.out_cts_flow && l.rts_control == RtsControl::kHandshake) t += ",p";
    return t;
}

// "9600,n,8,1[,x|,p]" over `l`; false (and `l` as it was) for anything else.
bool read_mode_text(const std::string& text, LineSettings* l) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    // Empty parts are kept, so "9600,,8,1" still splits into four and is then refused for its
    // empty parity.
    for (;;) {
        std::size_t comma = text.find(',', from);
        parts.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    if (parts.size() < 4 || parts.size() > 5) return false;
    // Changes are made on a copy and stored at the very end, which is what leaves *l untouched
    // after a refusal halfway.
    LineSettings m = *l;
    char* end = nullptr;
    const unsigned long baud = std::strtoul(parts[0].c_str(), &end, 10);
    // *end refuses anything behind the digits, such as "9600x"; the empty check is needed because
    // strtoul gives 0 without complaint for empty text.
    if (parts[0].empty() || *end || baud == 0 || baud > kHighestBaud) return false;
    m.baud = static_cast<std::uint32_t>(baud);
    if (parts[1].size() != 1) return false;
    switch (parts[1][0]) {
        case 'n': m.parity = Parity::kNone; break;
        case 'o': m.parity = Parity::kOdd; break;
        case 'e': m.parity = Parity::kEven; break;
        case 'm': m.parity = Parity::kMark; break;
        case 's': m.parity = Parity::kSpace; break;
        default: return false;
    }
    if (parts[2].size() != 1 || parts[2][0] < '5' || parts[2][0] > '8') return false;
    m.data_bits = static_cast<std::uint8_t>(parts[2][0] - '0');
    if (parts[3] == "1") m.stop_bits = StopBits::kOne;
    else if (parts[3] == "1.5") m.stop_bits = StopBits::kOneAndHalf;
    else if (parts[3] == "2") m.stop_bits = StopBits::kTwo;
    else return false;
    // A text without a suffix means no flow control, so these settings are cleared rather than
    // inherited from *l.
    m.out_xon = m.in_xon = false;
    m.out_cts_flow = false;
    m.rts_control = RtsControl::kEnable;
    if (parts.size() == 5) {
        if (parts[4] == "x") {
            m.out_xon = m.in_xon = true;
        } else if (parts[4] == "p") {
            m.out_cts_flow = true;
            m.rts_control = RtsControl::kHandshake;
        } else {
            return false;
        }
    }
    *l = m;
    return true;
}

}  // namespace

bool SerialPort::get_config(PortConfig* c) {
    if (!check_open()) return false;
    *c = PortConfig{};
    c->line = device_->settings;
    return ok();
}

bool SerialPort::set_config(const PortConfig& c) {
    if (!check_open()) return false;
    // Just the RS-232 kind is accepted, and it is checked before any line setting reaches the
    // device.
    if (c.provider_subtype != kProviderRs232) return fail(kErrorInvalidParameter, EINVAL);
    return set_line_settings(c.line);
}

bool SerialPort::get_properties(PortProperties* p) {
    if (!check_open()) return false;
    *p = PortProperties{};
    p->max_baud = kHighestBaud;
    // Filled only as a probe: whether the call works is what matters, not the bits.
    std::uint32_t bits = 0;
    // A line whose modem lines the driver cannot read says so.
    p->has_modem_lines = device_->modem_status(&bits) == 0;
    return ok();
}

// Static, with no port to hold a last error, so the code goes out through *error. The port need
// not be open, but its device file must exist.
bool SerialPort::get_default_config(std::string_view windows_name, PortConfig* c, std::uint32_t* error) {
    *c = PortConfig{};
    if (!serial_port_present(windows_name)) {
        *error = kErrorFileNotFound;
        return false;
    }
    *error = kErrorSuccess;
    if (auto text = Registry::machine().read_string(kPortDefaultsKey, serial_port_name(windows_name))) {
        // A kept text that is no mode leaves the plain default.
        read_mode_text(*text, &c->line);
    }
    return true;
}

bool SerialPort::set_default_config(std::string_view windows_name, const PortConfig& c, std::uint32_t* error) {
    if (!serial_port_present(windows_name)) {
        *error = kErrorFileNotFound;
        return false;
    }
    LineSettings check = c.line;
    // The text is read back before it is stored, so that a configuration get_default_config could
    // not read is refused here. Baud 0 or 5000000, for example, gives kErrorInvalidParameter.
    if (c.provider_subtype != kProviderRs232 || !read_mode_text(mode_text(c.line), &check) ||
        c.line.data_bits < 5 || c.line.data_bits > 8) {
        *error = kErrorInvalidParameter;
        return false;
    }
    if (!Registry::machine().write_string(kPortDefaultsKey, serial_port_name(windows_name), mode_text(c.line))) {
        *error = kErrorAccessDenied;
        return false;
    }
    *error = kErrorSuccess;
    return true;
}

// ---- overlapped transfers and events ----

SerialTransfer::SerialTransfer() : event_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

// The thread writes to event_fd_ as it finishes, so it is joined before the descriptor is closed.
// Nothing is cancelled here: destroying a transfer that is going on blocks until it ends.
SerialTransfer::~SerialTransfer() {
    join();
    if (event_fd_ >= 0) ::close(event_fd_);
}

void SerialTransfer::join() {
    // A transfer that ran within the call has no thread, and one already joined is no longer
    // joinable; both pass straight through.
    if (thread_.joinable()) thread_.join();
}

// running_ decides and the eventfd merely wakes the waiter. The event is not read away here, so it
// stays signalled for other waiters until begin clears it. With ms = 0 the state is tested without
// sleeping.
bool SerialTransfer::wait_done(long long ms) const {
    const long long deadline = ms < 0 ? kNoLimit : monotonic_ms() + ms;
    for (;;) {
        if (!running_.load()) return true;
        long long left = deadline == kNoLimit ? -1 : deadline - monotonic_ms();
        if (left == 0 || (deadline != kNoLimit && left < 0)) return !running_.load();
        pollfd p{event_fd_, POLLIN, 0};
        poll(&p, 1, static_cast<int>(std::min<long long>(left < 0 ? INT_MAX : left, INT_MAX)));
    }
}

void SerialTransfer::begin() {
    // A transfer object can be used again, but the thread of its last use must be gone before a
    // new one is assigned to thread_.
    join();
    std::uint64_t v;
    while (::read(event_fd_, &v, sizeof v) > 0) {
    }
    error_ = kErrorSuccess;
    bytes_ = 0;
    events_ = 0;
    running_.store(true);
}

// The results are stored before running_ goes false, since whoever sees it false reads them. The
// event comes last, so a woken waiter finds the transfer ended.
void SerialTransfer::finish(std::uint32_t error, std::size_t bytes, std::uint32_t events) {
    error_ = error;
    bytes_ = bytes;
    events_ = events;
    running_.store(false);
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t r = ::write(event_fd_, &one, sizeof one);
}

bool SerialPort::start(SerialTransfer* t, SerialCompletion done,
                       std::function<bool(Run&, std::size_t*, std::uint32_t*)> work) {
    if (!check_open()) return false;
    // An object still in use is refused, because begin would wipe the state its thread is about to
    // fill in.
    if (!t || t->running()) return fail(kErrorInvalidParameter, EINVAL);
    t->begin();
    t->completion_ = std::move(done);
    // Taken on the caller's thread, so a cancel_io right after start counts against this transfer
    // even if its thread has not got going yet.
    Run run = begin_run();
    // A transfer with a completion routine gets a thread even on a port not opened overlapped.
    if (!device_->overlapped && !t->completion_) {
        // Not overlapped: the transfer runs to its end here.
        std::size_t bytes = 0;
        std::uint32_t events = 0;
        const bool worked = work(run, &bytes, &events);
        t->finish(worked ? kErrorSuccess : run.error, bytes, events);
        return end_run(run, worked);
    }
    {
        // Listed before the thread exists, so that the thread finds its entry to remove and
        // end_transfers cannot miss it.
        std::lock_guard lock(transfers_mu_);
        running_.push_back(t);
    }
    t->thread_ = std::thread([this, t, run, work = std::move(work)]() mutable {
        std::size_t bytes = 0;
        std::uint32_t events = 0;
        const bool worked = work(run, &bytes, &events);
        // One lock covers leaving running_, storing the result and joining completed_. Whoever
        // then finds the transfer gone from running_ knows that its work is over and its thread no
        // longer uses the device.
        std::lock_guard lock(transfers_mu_);
        running_.erase(std::remove(running_.begin(), running_.end(), t), running_.end());
        t->finish(worked ? kErrorSuccess : run.error, bytes, events);
        if (t->completion_) {
            completed_.push_back(t);
            std::uint64_t one = 1;
            [[maybe_unused]] ssize_t r = ::write(completion_fd_, &one, sizeof one);
        }
    });
    // As on Windows, a transfer that goes on is reported as false with kErrorIoPending, which
    // callers must tell apart from a real failure.
    return fail(kErrorIoPending);
}

void SerialPort::end_transfers() {
    std::vector<SerialTransfer*> going;
    {
        std::lock_guard lock(transfers_mu_);
        // Works on a copy with the lock released: the threads need that lock to finish and remove
        // themselves from running_, so waiting with it held would never end.
        going = running_;
    }
    if (going.empty()) return;
    cancel_io();
    for (SerialTransfer* t : going) t->wait_done(-1);
    // Their threads end at once after the end; the routines of those with one stay to be run.
    for (SerialTransfer* t : going) t->join();
}

// The buffer's address is kept, not its contents, so the buffer must stay valid until the transfer
// has ended. The same holds for the other transfers that run on a thread.
bool SerialPort::read_overlapped(void* buf, std::size_t n, SerialTransfer* t) {
    return start(t, nullptr, [buf, n](Run& r, std::size_t* bytes, std::uint32_t*) { return r.read(buf, n, bytes); });
}

bool SerialPort::write_overlapped(const void* buf, std::size_t n, SerialTransfer* t) {
    return start(t, nullptr, [this, buf, n](Run& r, std::size_t* bytes, std::uint32_t*) {
        const bool worked = r.write(buf, n, bytes);
        if (*bytes > 0) writes_.fetch_add(1);
        return worked;
    });
}

bool SerialPort::read_with_completion(void* buf, std::size_t n, SerialTransfer* t, SerialCompletion done) {
    // Without a routine, start would treat this as a plain overlapped read and might run it within
    // the call.
    if (!done) return fail(kErrorInvalidParameter, EINVAL);
    start(t, std::move(done), [buf, n](Run& r, std::size_t* bytes, std::uint32_t*) { return r.read(buf, n, bytes); });
    // With a routine set, start never finishes a transfer within the call, so kErrorIoPending is
    // the one good outcome and is turned into success here.
    return last_error_ == kErrorIoPending ? ok() : false;
}

bool SerialPort::write_with_completion(const void* buf, std::size_t n, SerialTransfer* t, SerialCompletion done) {
    if (!done) return fail(kErrorInvalidParameter, EINVAL);
    start(t, std::move(done), [this, buf, n](Run& r, std::size_t* bytes, std::uint32_t*) {
        const bool worked = r.write(buf, n, bytes);
        if (*bytes > 0) writes_.fetch_add(1);
        return worked;
    });
    return last_error_ == kErrorIoPending ? ok() : false;
}

// Needs no open port, so the result of a transfer that close ended can still be fetched; it then
// fails with the transfer's own error. *bytes is filled in on failure too, with what was moved
// before it.
bool SerialPort::transfer_result(SerialTransfer* t, std::size_t* bytes, bool wait) {
    *bytes = 0;
    if (!t) return fail(kErrorInvalidParameter, EINVAL);
    if (t->running()) {
        if (!wait) return fail(kErrorIoIncomplete);
        t->wait_done(-1);
    }
    t->join();
    *bytes = t->bytes();
    return t->error() == kErrorSuccess ? ok() : fail(t->error());
}

int SerialPort::run_completions(long long ms) {
    const long long deadline = ms < 0 ? kNoLimit : monotonic_ms() + ms;
    for (;;) {
        std::vector<SerialTransfer*> ended;
        {
            // The list is taken and the event cleared under the lock the threads use, so a
            // transfer ending meanwhile is either in this batch or leaves a fresh wake-up.
            std::lock_guard lock(transfers_mu_);
            ended.swap(completed_);
            std::uint64_t v;
            while (::read(completion_fd_, &v, sizeof v) > 0) {
            }
        }
        if (!ended.empty()) {
            for (SerialTransfer* t : ended) {
                t->join();
                // The routine is moved out and the thread joined before the call, so the routine
                // may start a new transfer on the same object without overwriting itself while it
                // runs.
                SerialCompletion done = std::move(t->completion_);
                t->completion_ = nullptr;
                done(t->error(), t->bytes(), *t);
            }
            return static_cast<int>(ended.size());
        }
        long long left = deadline == kNoLimit ? -1 : deadline - monotonic_ms();
        // Tested after the list has been looked at, so ms = 0 still runs the routines already
        // waiting.
        if (deadline != kNoLimit && left <= 0) return 0;
        pollfd p{completion_fd_, POLLIN, 0};
        poll(&p, 1, static_cast<int>(std::min<long long>(left < 0 ? INT_MAX : left, INT_MAX)));
    }
}

bool SerialPort::set_event_mask(std::uint32_t mask) {
    if (!check_open()) return false;
    if (mask & ~kEvAll) return fail(kErrorInvalidParameter, EINVAL);
    event_mask_.store(mask);
    // The count goes up even when the same mask is set again, so that too ends a wait going on.
    event_mask_generation_.fetch_add(1);
    return ok();
}

bool SerialPort::get_event_mask(std::uint32_t* mask) {
    *mask = 0;
    if (!check_open()) return false;
    *mask = event_mask_.load();
    return ok();
}

// What an event wait compares with: the port as it was when the wait was asked for (not when
// its thread got going).
struct SerialPort::EventWatch {
    // A copy of the mask at the start; a later change is noticed through mask_generation, not by
    // reading the mask again.
    std::uint32_t mask = 0;
    std::uint64_t mask_generation = 0;
    bool lines = false;  // the device's modem lines can be read
    std::uint32_t lines_before = 0;
    std::uint64_t writes_before = 0;
    bool output_waiting = false;
};

SerialPort::EventWatch SerialPort::begin_event_watch() {
    EventWatch w;
    w.mask = event_mask_.load();
    w.mask_generation = event_mask_generation_.load();
    // If the lines cannot be read, the wait goes on without line events instead of failing.
    w.lines = device_->modem_status(&w.lines_before) == 0;
    // The output queue has emptied once bytes were written since the wait began (or waited
    // then) and none wait now; a pseudo-terminal's queue empties as it is written.
    w.writes_before = writes_.load();
    QueueStatus q;
    w.output_waiting = device_->queues(&q) == 0 && q.out_queue > 0;
    return w;
}

// Looks at the mask, the lines and the queues about every 10 ms and returns once something in the
// mask is seen. Events outside the mask are dropped.
bool SerialPort::wait_event_run(Run& r, EventWatch w, std::uint32_t* events) {
    *events = 0;
    if (w.mask == 0) return r.fail(kErrorInvalidParameter, EINVAL);
    QueueStatus q;
    for (;;) {
        if (event_mask_generation_.load() != w.mask_generation) return true;  // a new mask: no events
        std::uint32_t seen = 0;
        if (w.lines) {
            std::uint32_t now = 0;
            if (int e = r.device.modem_status(&now)) return r.fail_errno(e);
            // Compared with the lines at the start: if CTS was up then and CTS and DSR are up now,
            // only DSR counts as changed.
            const std::uint32_t changed = now ^ w.lines_before;
            if (changed & kMsCts) seen |= kEvCts;
            if (changed & kMsDsr) seen |= kEvDsr;
            if (changed & kMsRlsd) seen |= kEvRlsd;
            if (changed & kMsRing) seen |= kEvRing;
        }
        if (r.device.queues(&q) == 0) {
            // Once true it stays true for this wait, so output seen waiting in one round and gone
            // in a later one gives kEvTxEmpty, while a queue that was empty all along gives
            // nothing.
            w.output_waiting = w.output_waiting || q.out_queue > 0 || writes_.load() != w.writes_before;
            if (q.in_queue > 0) seen |= kEvRxChar;
            if (w.output_waiting && q.out_queue == 0) seen |= kEvTxEmpty;
        }
        if (seen & w.mask) {
            *events = seen & w.mask;
            return true;
        }
        // Waiting for POLLIN lets input end the pause early. It is asked for only if the mask
        // wants input, since unwanted bytes would make each poll return at once.
        if (r.wait((w.mask & kEvRxChar) ? POLLIN : 0, kFlowPollMs) < 0) return false;
    }
}

bool SerialPort::wait_event(std::uint32_t* events) {
    *events = 0;
    if (!check_open()) return false;
    Run r = begin_run();
    return end_run(r, wait_event_run(r, begin_event_watch(), events));
}

bool SerialPort::wait_event_overlapped(SerialTransfer* t) {
    // Checked here as well as in start, because begin_event_watch already uses the device.
    if (!check_open()) return false;
    // Taken before the thread starts, so a line that changes while the thread is being set up
    // still counts as an event.
    const EventWatch w = begin_event_watch();
    return start(t, nullptr,
                 [this, w](Run& r, std::size_t*, std::uint32_t* events) { return wait_event_run(r, w, events); });
}

}  // namespace pos::platform
