#include "platform/serial_port.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include "platform/clock.h"
#include "platform/serial_error.h"
#include "platform/serial_names.h"

namespace pos::platform {
namespace {

constexpr long long kNoLimit = LLONG_MAX;
// A longer total than this (a multiplier near kMaxDword) is as good as none.
constexpr unsigned long long kLongestTotalMs = 1ull << 40;
// How often held-back output looks at the flow-control lines again.
constexpr long long kFlowPollMs = 10;

// The end of a total time-out of multiplier * n + constant from `start`; kNoLimit when both are 0.
long long total_deadline(long long start, std::uint32_t multiplier, std::uint32_t constant, std::size_t n) {
    if (multiplier == 0 && constant == 0) return kNoLimit;
    unsigned long long total = 0;
    if (__builtin_mul_overflow(static_cast<unsigned long long>(multiplier), n, &total)) total = kLongestTotalMs;
    total = std::min(total + constant, kLongestTotalMs);
    return start + static_cast<long long>(total);
}

}  // namespace

SerialPort::SerialPort() : cancel_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

SerialPort::~SerialPort() {
    close();
    if (cancel_fd_ >= 0) ::close(cancel_fd_);
}

bool SerialPort::ok() {
    last_error_ = kErrorSuccess;
    last_errno_ = 0;
    return true;
}

bool SerialPort::fail(std::uint32_t code, int err) {
    last_error_ = code;
    last_errno_ = err;
    return false;
}

bool SerialPort::fail_errno(int err) { return fail(win32_error_from_errno(err), err); }

bool SerialPort::check_open() { return device_ ? true : fail(kErrorInvalidHandle, EBADF); }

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

bool SerialPort::adopt(std::unique_ptr<SerialBackend> device) {
    close();
    if (!device) return fail(kErrorInvalidHandle, EBADF);
    device_ = std::move(device);
    return ok();
}

std::unique_ptr<SerialBackend> SerialPort::release() { return std::move(device_); }

void SerialPort::close() { device_.reset(); }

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

std::uint64_t SerialPort::begin_transfer() {
    std::uint64_t stale;
    while (cancel_fd_ >= 0 && ::read(cancel_fd_, &stale, sizeof stale) > 0) {
    }
    return cancel_generation_.load();
}

void SerialPort::cancel_io() {
    cancel_generation_.fetch_add(1);
    std::uint64_t one = 1;
    if (cancel_fd_ >= 0) {
        [[maybe_unused]] ssize_t r = ::write(cancel_fd_, &one, sizeof one);
    }
}

int SerialPort::wait(short events, long long ms, std::uint64_t generation) {
    pollfd p[2] = {{events ? device_->fd() : -1, events, 0}, {cancel_fd_, POLLIN, 0}};
    long long deadline = ms < 0 ? kNoLimit : monotonic_ms() + ms;
    for (;;) {
        if (cancel_generation_.load() != generation) return fail(kErrorOperationAborted, ECANCELED), -1;
        long long left = deadline == kNoLimit ? -1 : std::max(0LL, deadline - monotonic_ms());
        int r = poll(p, 2, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (r < 0) {
            if (errno == EINTR) continue;
            return fail_errno(errno), -1;
        }
        if (p[1].revents) {  // a cancel: the generation says whether it is ours
            std::uint64_t v;
            while (::read(cancel_fd_, &v, sizeof v) > 0) {
            }
            continue;
        }
        if (p[0].revents & POLLNVAL) return fail(kErrorInvalidHandle, EBADF), -1;
        // Hang-ups and errors count as ready: the transfer that follows reports them.
        last_revents_ = p[0].revents;
        if (p[0].revents) return 1;
        if (r == 0 && left >= 0 && monotonic_ms() >= deadline) return 0;
    }
}

bool SerialPort::read(void* buf, std::size_t n, std::size_t* got) {
    *got = 0;
    if (!check_open()) return false;
    if (n == 0) return ok();
    const std::uint64_t generation = begin_transfer();
    const Timeouts t = device_->timeouts;
    const bool at_once = t.read_interval == kMaxDword && t.read_total_multiplier == 0 && t.read_total_constant == 0;
    const bool first_byte_ends = t.read_interval == kMaxDword && t.read_total_multiplier == kMaxDword &&
                                 t.read_total_constant != 0 && t.read_total_constant != kMaxDword;
    const long long start = monotonic_ms();
    const long long total_end = first_byte_ends ? start + t.read_total_constant
                                                : total_deadline(start, t.read_total_multiplier,
                                                                 t.read_total_constant, n);
    // The interval runs from each byte on, never before the first.
    const long long interval = (t.read_interval == kMaxDword) ? 0 : t.read_interval;
    auto* out = static_cast<unsigned char*>(buf);
    long long last_byte = 0;
    int last_wait = 0;
    // The device polled ready and yet gave nothing (the end of a plain file): it is asked again
    // at the flow pace rather than in a tight loop.
    bool idle = false;
    for (;;) {
        long r = device_->read_now(out + *got, n - *got);
        if (r < 0) return fail_errno(static_cast<int>(-r));
        if (r > 0) {
            *got += static_cast<std::size_t>(r);
            last_byte = monotonic_ms();
            idle = false;
        } else if (last_wait == 1) {
            // A hung-up line reads as the end of a file; Windows fails the read of a port gone.
            if (last_revents_ & (POLLHUP | POLLERR)) return fail_errno(EIO);
            idle = true;
        }
        if (*got == n || at_once || (first_byte_ends && *got > 0)) return ok();
        long long end = total_end;
        if (interval && *got > 0) end = std::min(end, last_byte + interval);
        long long now = monotonic_ms();
        if (end != kNoLimit && now >= end) return ok();
        long long ms = end == kNoLimit ? -1 : end - now;
        if (idle) ms = ms < 0 ? kFlowPollMs : std::min(ms, kFlowPollMs);
        last_wait = wait(idle ? 0 : POLLIN, ms, generation);
        if (last_wait < 0) return false;
    }
}

int SerialPort::output_held() {
    const LineSettings& s = device_->settings;
    const bool cts = s.out_cts_flow && device_->needs_software_cts_flow();
    if (!cts && !s.out_dsr_flow) return 0;
    std::uint32_t bits = 0;
    if (int e = device_->modem_status(&bits)) {
        if (e == ENOTTY || e == EINVAL) return 0;  // a device without lines holds nothing back
        return fail_errno(e), -1;
    }
    return (cts && !(bits & kMsCts)) || (s.out_dsr_flow && !(bits & kMsDsr)) ? 1 : 0;
}

bool SerialPort::write(const void* buf, std::size_t n, std::size_t* put) {
    *put = 0;
    if (!check_open()) return false;
    if (n == 0) return ok();
    const std::uint64_t generation = begin_transfer();
    const Timeouts t = device_->timeouts;
    const long long end = total_deadline(monotonic_ms(), t.write_total_multiplier, t.write_total_constant, n);
    const auto* in = static_cast<const unsigned char*>(buf);
    for (;;) {
        int held = output_held();
        if (held < 0) return false;
        if (!held) {
            long r = device_->write_now(in + *put, n - *put);
            if (r < 0) return fail_errno(static_cast<int>(-r));
            *put += static_cast<std::size_t>(r);
            if (*put == n) return ok();
            if (r > 0) continue;
        }
        long long now = monotonic_ms();
        if (end != kNoLimit && now >= end) return ok();
        long long ms = end == kNoLimit ? -1 : end - now;
        if (held) ms = ms < 0 ? kFlowPollMs : std::min(ms, kFlowPollMs);
        if (wait(held ? 0 : POLLOUT, ms, generation) < 0) return false;
    }
}

bool SerialPort::send_priority_char(std::uint8_t c) {
    if (!check_open()) return false;
    // Not held back by flow control: it is how a program sends XON or XOFF itself.
    const std::uint64_t generation = begin_transfer();
    for (;;) {
        long r = device_->write_now(&c, 1);
        if (r < 0) return fail_errno(static_cast<int>(-r));
        if (r == 1) return ok();
        if (wait(POLLOUT, -1, generation) < 0) return false;
    }
}

bool SerialPort::flush() {
    if (!check_open()) return false;
    if (int e = device_->drain()) return fail_errno(e);
    return ok();
}

bool SerialPort::purge(std::uint32_t flags) {
    if (!check_open()) return false;
    if (flags & ~(kPurgeTxAbort | kPurgeRxAbort | kPurgeTxClear | kPurgeRxClear))
        return fail(kErrorInvalidParameter, EINVAL);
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

bool SerialPort::set_queue_sizes(std::uint32_t, std::uint32_t) { return check_open() ? ok() : false; }

}  // namespace pos::platform
