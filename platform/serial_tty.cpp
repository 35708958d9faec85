// The termios side of the serial port. termios2 (TCGETS2/TCSETS2) is used so that the speeds
// outside the standard list (14400, 56000, 128000 ...) that modem settings may hold still reach
// the driver; that header cannot share a file with <termios.h>, so all termios work is here.
#include <asm/termbits.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/serial_backend.h"
#include "platform/serial_simulated.h"
#include "platform/serial_termios.h"

namespace pos::platform {
namespace {

struct SpeedCode {
    std::uint32_t baud;
    unsigned code;
};

// Searched in both directions, by encode_speed for the code and by decode_speed for the number.
constexpr SpeedCode kSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},         {134, B134},         {150, B150},
    {200, B200},       {300, B300},       {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

// Unix98 pseudo-terminal slaves.
constexpr unsigned kPtySlaveMajorFirst = 136;
constexpr unsigned kPtySlaveMajorLast = 143;

// Sets one speed for both directions. The input speed field is cleared too, which tells Linux to
// receive at the output speed. 9600 is in the table and becomes B9600; 14400 is not, so it goes as
// BOTHER with the number itself in c_ospeed.
void encode_speed(std::uint32_t baud, termios2* t) {
    t->c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    for (const auto& s : kSpeeds) {
        if (s.baud == baud) {
            t->c_cflag |= s.code;
            t->c_ispeed = t->c_ospeed = baud;
            return;
        }
    }
    t->c_cflag |= BOTHER;
    t->c_ispeed = t->c_ospeed = baud;
}

std::uint32_t decode_speed(const termios2& t) {
    unsigned code = t.c_cflag & CBAUD;
    if (code == BOTHER) return t.c_ospeed;
    for (const auto& s : kSpeeds)
        if (s.code == code) return s.baud;
    // A code without an entry, B0 among them, gives 0, which valid() refuses.
    return 0;
}

// Guards the casts and table lookups further down: the enums are compared as numbers because a
// value cast from an integer may lie outside the named ones.
bool valid(const LineSettings& s) {
    return s.baud != 0 && s.data_bits >= 5 && s.data_bits <= 8 && s.parity <= Parity::kSpace &&
           s.stop_bits <= StopBits::kTwo && s.dtr_control <= DtrControl::kHandshake &&
           s.rts_control <= RtsControl::kToggle;
}

// Raw binary line: no echo, no line editing, no character translation, as a Windows port is.
void encode(const LineSettings& s, termios2* t) {
    // Assigned whole, not merged, so that translation flags left by an earlier user of the line go
    // away. IGNBRK keeps a break from showing up as a zero byte in the data.
    t->c_iflag = IGNBRK;
    if (s.out_xon) t->c_iflag |= IXON;
    if (s.in_xon) t->c_iflag |= IXOFF;
    t->c_oflag = 0;
    t->c_lflag = 0;
    // One byte is enough to make the line readable, and the driver runs no timer of its own
    // between bytes.
    t->c_cc[VMIN] = 1;
    t->c_cc[VTIME] = 0;
    t->c_cc[VSTART] = s.xon_char;
    t->c_cc[VSTOP] = s.xoff_char;
    // Unlike the other flag words, c_cflag is changed in place: only the framing bits and, in
    // encode_speed, the speed bits are cleared.
    t->c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // CLOCAL makes the driver ignore carrier detect, so a lost carrier does not hang up the
    // terminal. HUPCL drops DTR and RTS on the last close.
    t->c_cflag |= CREAD | CLOCAL | HUPCL | termios_framing_flags(s);
    encode_speed(s.baud, t);
}

// Fields that termios does not hold keep the defaults of LineSettings. dtr_control therefore comes
// out as kEnable, and applying the result raises DTR.
LineSettings decode(const termios2& t) {
    LineSettings s;
    s.baud = decode_speed(t);
    framing_from_termios(t.c_cflag, &s);
    s.out_xon = t.c_iflag & IXON;
    s.in_xon = t.c_iflag & IXOFF;
    s.xon_char = t.c_cc[VSTART];
    s.xoff_char = t.c_cc[VSTOP];
    return s;
}

// The request sets or clears just the bits in the mask, so a change of DTR leaves RTS as it is.
int modem_bits(int fd, unsigned long request, int bits) {
    return ioctl(fd, request, &bits) == 0 ? 0 : errno;
}

// Owns the descriptor and closes it. Methods that return int give 0 or an errno value, while
// read_now and write_now give a byte count or a negated errno. With is_tty_ false the termios
// steps are skipped, so that a plain file or a printer can stand behind a port.
class TtyBackend : public SerialBackend {
public:
    TtyBackend(int fd, bool is_tty) : fd_(fd), is_tty_(is_tty) {}
    ~TtyBackend() override {
        if (is_tty_) ioctl(fd_, TIOCNXCL);  // a pty outlives us; let the next open in
        close(fd_);
    }

    int fd() const override { return fd_; }

    // Does not wait, since the descriptor is opened non-blocking. A result of 0 means that nothing
    // is there yet, that a signal interrupted the call, or end of file.
    long read_now(void* buf, std::size_t n) override {
        ssize_t r = ::read(fd_, buf, n);
        if (r >= 0) return r;
        return (errno == EAGAIN || errno == EINTR) ? 0 : -errno;
    }

    // May take fewer than n bytes, or 0 when the output queue is full; the caller has to offer the
    // rest again.
    long write_now(const void* buf, std::size_t n) override {
        ssize_t r = ::write(fd_, buf, n);
        if (r >= 0) return r;
        return (errno == EAGAIN || errno == EINTR) ? 0 : -errno;
    }

    int load() {
        if (!is_tty_) return 0;
        termios2 t{};
        if (ioctl(fd_, TCGETS2, &t) != 0) return errno;
        settings = decode(t);
        return 0;
    }

    // Reads the present termios, changes it and writes it back, then sets DTR and RTS. The member
    // settings takes the new values only when every step has succeeded; after an error it still
    // holds the old ones.
    int apply(const LineSettings& s) override {
        if (!valid(s)) return EINVAL;
        if (is_tty_) {
            termios2 t{};
            if (ioctl(fd_, TCGETS2, &t) != 0) return errno;
            encode(s, &t);
            if (ioctl(fd_, TCSETS2, &t) != 0) return errno;
            // A virtual call: for a SimulatedBackend it reaches the software lines, as a
            // pseudo-terminal has no DTR to set. kHandshake counts as on.
            if (int e = set_dtr(s.dtr_control != DtrControl::kDisable)) return e;
            // Under handshake the driver moves RTS itself, and setting it here would interfere.
            // kToggle is treated as on.
            if (s.rts_control != RtsControl::kHandshake)
                if (int e = set_rts(s.rts_control != RtsControl::kDisable)) return e;
        }
        settings = s;
        return 0;
    }

    int modem_status(std::uint32_t* bits) override {
        int m = 0;
        if (ioctl(fd_, TIOCMGET, &m) != 0) return errno;
        *bits = ((m & TIOCM_CTS) ? kMsCts : 0) | ((m & TIOCM_DSR) ? kMsDsr : 0) |
                ((m & TIOCM_RI) ? kMsRing : 0) | ((m & TIOCM_CD) ? kMsRlsd : 0);
        return 0;
    }

    int set_dtr(bool on) override { return modem_bits(fd_, on ? TIOCMBIS : TIOCMBIC, TIOCM_DTR); }
    int set_rts(bool on) override { return modem_bits(fd_, on ? TIOCMBIS : TIOCMBIC, TIOCM_RTS); }
    int set_break(bool on) override { return ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) == 0 ? 0 : errno; }

    int flow_output(bool resume) override {
        if (!is_tty_) return ENOTTY;
        return ioctl(fd_, TCXONC, resume ? TCOON : TCOOFF) == 0 ? 0 : errno;
    }

    int purge(bool input, bool output) override {
        // Nothing to flush is a success, also for a device that is no terminal.
        if (!is_tty_ || (!input && !output)) return 0;
        int which = input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH;
        return ioctl(fd_, TCFLSH, which) == 0 ? 0 : errno;
    }

    int drain() override {
        // fsync answers EINVAL for a device that cannot be synchronised, which counts as drained.
        if (!is_tty_) return fsync(fd_) == 0 || errno == EINVAL ? 0 : errno;
        // A non-zero argument makes TCSBRK wait until the output has been sent, without sending a
        // break.
        return ioctl(fd_, TCSBRK, 1) == 0 ? 0 : errno;
    }

    int queues(QueueStatus* q) override {
        int in = 0, out = 0;
        if (ioctl(fd_, TIOCINQ, &in) != 0 || ioctl(fd_, TIOCOUTQ, &out) != 0) {
            if (is_tty_) return errno;
            in = out = 0;  // a plain file or printer keeps no queue we can see
        }
        q->in_queue = static_cast<std::uint32_t>(in);
        q->out_queue = static_cast<std::uint32_t>(out);
        return 0;
    }

    int take_line_errors(std::uint32_t* errors) override {
        *errors = 0;
        serial_icounter_struct c{};
        if (ioctl(fd_, TIOCGICOUNT, &c) != 0) return 0;  // drivers without counters report none
        // The driver's counters only add up, so errors are found by comparing with the last call.
        // The first call just stores a baseline: 7 framing errors counted earlier are not
        // reported. If parity then goes from 3 to 5, kCeRxParity is set once, however many errors
        // came. Testing for a difference and not for a larger value also covers a counter that
        // wraps.
        if (have_counts_) {
            if (c.buf_overrun != last_.buf_overrun) *errors |= kCeRxOver;
            if (c.overrun != last_.overrun) *errors |= kCeOverrun;
            if (c.parity != last_.parity) *errors |= kCeRxParity;
            if (c.frame != last_.frame) *errors |= kCeFrame;
            if (c.brk != last_.brk) *errors |= kCeBreak;
        }
        last_ = c;
        have_counts_ = true;
        return 0;
    }

    bool needs_software_cts_flow() const override { return false; }

protected:
    int fd_;
    bool is_tty_;

private:
    serial_icounter_struct last_{};
    bool have_counts_ = false;
};

// A pseudo-terminal (or any line) whose modem lines are kept in software.
class SimulatedBackend : public TtyBackend {
public:
    SimulatedBackend(int fd, bool is_tty, std::shared_ptr<SimulatedLines> lines)
        : TtyBackend(fd, is_tty), lines_(std::move(lines)) {}
    // Runs before the base destructor closes the descriptor, so the far side's callback sees the
    // drop while the device is still open. With the software carrier on, the DTR drop also clears
    // carrier detect for whoever opens these lines next.
    ~SimulatedBackend() override {
        // Closing drops the lines, as a serial driver does on the last close.
        lines_->port_set_dtr(false);
        lines_->port_set_rts(false);
    }

    long read_now(void* buf, std::size_t n) override {
        long r = TtyBackend::read_now(buf, n);
        // The lines see the bytes before the caller does, so carrier detect is already up when the
        // caller reads "CONNECT".
        if (r > 0) lines_->port_received(buf, static_cast<std::size_t>(r));
        return r;
    }

    int modem_status(std::uint32_t* bits) override {
        *bits = lines_->inputs();
        return 0;
    }
    int set_dtr(bool on) override {
        lines_->port_set_dtr(on);
        return 0;
    }
    int set_rts(bool on) override {
        lines_->port_set_rts(on);
        return 0;
    }
    int set_break(bool on) override {
        lines_->port_set_break(on);
        return 0;
    }
    // For a terminal, the base has already set DTR and RTS through the overrides above; only other
    // devices need it done here.
    int apply(const LineSettings& s) override {
        int e = TtyBackend::apply(s);
        if (e == 0 && !is_tty_) {  // TtyBackend sets the lines of ttys only
            set_dtr(s.dtr_control != DtrControl::kDisable);
            if (s.rts_control != RtsControl::kHandshake) set_rts(s.rts_control != RtsControl::kDisable);
        }
        // The base leaves RTS to the driver under handshake, but no driver moves a software line,
        // so it is raised here.
        if (e == 0 && s.rts_control == RtsControl::kHandshake) set_rts(true);  // ready to receive
        return e;
    }
    int take_line_errors(std::uint32_t* errors) override {
        *errors = 0;
        return 0;
    }
    // The kernel cannot see a CTS that lives in memory, so CRTSCTS holds nothing back and the port
    // has to check CTS itself.
    bool needs_software_cts_flow() const override { return true; }

private:
    std::shared_ptr<SimulatedLines> lines_;
};

// Opens and locks the device; -1 with *err set on failure.
int open_exclusive(const std::string& path, int* err) {
    // O_NONBLOCK also keeps the open from waiting for carrier on a line without CLOCAL, and
    // O_NOCTTY keeps the port from becoming the controlling terminal. Without O_CREAT a missing
    // path is an error and no file is made.
    int flags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    struct stat st{};
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) flags |= O_APPEND;  // a capture file
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        *err = errno;
        return -1;
    }
    // Held by the open file description: a second open, here or in another process (root
    // included, whom TIOCEXCL does not stop), is refused while this one lives.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *err = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return -1;
    }
    // The flock is advisory; this also turns away programs that open the terminal without taking
    // it.
    if (isatty(fd)) ioctl(fd, TIOCEXCL);
    return fd;
}

bool is_pty_slave(int fd) {
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    unsigned m = major(st.st_rdev);
    // For example, /dev/pts/0 has major number 136.
    return m >= kPtySlaveMajorFirst && m <= kPtySlaveMajorLast;
}

// Reads the present settings and puts the line in raw mode with them.
std::unique_ptr<SerialBackend> finish(std::unique_ptr<TtyBackend> b, int* err) {
    int e = b->load();
    // Applied although just read, because encode also switches the line to raw mode. On failure b
    // goes out of scope, which closes the descriptor and frees the lock.
    if (e == 0) e = b->apply(b->settings);
    if (e != 0) {
        *err = e;
        return nullptr;
    }
    *err = 0;
    return b;
}

}  // namespace

std::uint32_t termios_framing_flags(const LineSettings& s) {
    static constexpr unsigned kSizes[] = {CS5, CS6, CS7, CS8};
    // An out-of-range size falls back to eight bits here, as this function can be called without
    // valid(). Seven bits with even parity give CS7 | PARENB.
    std::uint32_t f = (s.data_bits >= 5 && s.data_bits <= 8) ? kSizes[s.data_bits - 5] : CS8;
    switch (s.parity) {
        case Parity::kNone: break;
        case Parity::kOdd: f |= PARENB | PARODD; break;
        case Parity::kEven: f |= PARENB; break;
        // CMSPAR makes the parity bit constant: 1 with PARODD (mark), 0 without it (space).
        case Parity::kMark: f |= PARENB | CMSPAR | PARODD; break;
        case Parity::kSpace: f |= PARENB | CMSPAR; break;
    }
    // Linux knows no one-and-a-half: the UART sends 1.5 for CSTOPB at five data bits, 2 above.
    if (s.stop_bits != StopBits::kOne) f |= CSTOPB;
    // The kernel pairs CTS output flow with RTS input flow; a DTR or DSR handshake has no
    // termios form (the port holds output back on DSR itself).
    if (s.out_cts_flow || s.rts_control == RtsControl::kHandshake) f |= CRTSCTS;
    return f;
}

// Not an exact inverse of termios_framing_flags. kOneAndHalf comes back as kTwo, and out_cts_flow
// alone comes back with rts_control at kHandshake, since one flag stands for both.
void framing_from_termios(std::uint32_t cflag, LineSettings* s) {
    switch (cflag & CSIZE) {
        case CS5: s->data_bits = 5; break;
        case CS6: s->data_bits = 6; break;
        case CS7: s->data_bits = 7; break;
        default: s->data_bits = 8; break;
    }
    s->parity = Parity::kNone;
    if (cflag & PARENB) {
        bool odd = cflag & PARODD;
        if (cflag & CMSPAR)
            s->parity = odd ? Parity::kMark : Parity::kSpace;
        else
            s->parity = odd ? Parity::kOdd : Parity::kEven;
    }
    s->stop_bits = (cflag & CSTOPB) ? StopBits::kTwo : StopBits::kOne;
    s->out_cts_flow = cflag & CRTSCTS;
    s->rts_control = (cflag & CRTSCTS) ? RtsControl::kHandshake : RtsControl::kEnable;
}

std::unique_ptr<SerialBackend> open_serial_device(const std::string& path, int* err) {
    int fd = open_exclusive(path, err);
    if (fd < 0) return nullptr;
    bool tty = isatty(fd);
    // A pseudo-terminal gets software lines: those attached under its name or, when there are
    // none, new ones whose carrier follows the modem texts, as nobody else holds them to set it.
    if (is_pty_slave(fd)) {
        auto lines = attached_simulated_lines(path);
        if (!lines) {
            lines = std::make_shared<SimulatedLines>();
            lines->set_software_carrier(true);
        }
        return finish(std::make_unique<SimulatedBackend>(fd, tty, std::move(lines)), err);
    }
    return finish(std::make_unique<TtyBackend>(fd, tty), err);
}

std::unique_ptr<SerialBackend> open_simulated_device(const std::string& path,
                                                     std::shared_ptr<SimulatedLines> lines, int* err) {
    int fd = open_exclusive(path, err);
    if (fd < 0) return nullptr;
    // New lines made here leave the software carrier off, so carrier detect stays down, with CTS
    // and DSR on.
    if (!lines) lines = std::make_shared<SimulatedLines>();
    return finish(std::make_unique<SimulatedBackend>(fd, isatty(fd), std::move(lines)), err);
}

}  // namespace pos::platform
