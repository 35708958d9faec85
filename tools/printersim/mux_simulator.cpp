/*
 * Simulates printer ports on pseudo-terminals: bytes are credited to the selected channel's
 * printer, RTS pulses move the selection, and the input lines are worked out from that printer's
 * state. Line changes come from in-process callbacks or from the line socket's thread, while the
 * site's reader thread collects bytes. They meet under each port's mutex, which methods ending in
 * _locked expect to be held. Pending bytes are always taken in before a pulse moves the selection.
 */
#include "tools/printersim/mux_simulator.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/serial/serial_line_bridge.h"
#include "platform/clock.h"
#include "platform/serial_backend.h"
#include "platform/serial_settings.h"
#include "platform/serial_simulated.h"
#include "tools/printersim/line_socket_server.h"
#include "tools/printersim/receipt_decoder.h"

namespace pos::tools {

using platform::kMsCts;
using platform::kMsDsr;
using platform::kMsRlsd;

// A count outside 0 to 15 is brought to the nearer limit. With a multiplexer the selection starts
// on channel 1, without one it stays on channel 0.
SimulatedPort::SimulatedPort(std::string name, int channels)
    : name_(std::move(name)), channels_(std::clamp(channels, 0, 15)), position_(channels_ ? 1 : 0) {}

// The server goes first, because its thread calls into this port until it is joined. The output
// callback also holds this object's address and is removed before the lines are detached.
SimulatedPort::~SimulatedPort() {
    server_.reset();
    if (!socket_path_.empty()) ::unlink(socket_path_.c_str());
    if (lines_) {
        lines_->on_output_change(nullptr);
        platform::detach_simulated_lines(pty_.slave_path());
    }
}

// A channel without a printer keeps what reaches it, and is never ready.
SimPrinter& SimulatedPort::printer_locked(int channel) {
    auto it = printers_.find(channel);
    if (it == printers_.end()) {
        SimPrinter nothing;
        nothing.ready = false;
        it = printers_.emplace(channel, nothing).first;
    }
    return it->second;
}

void SimulatedPort::keep_lines_here() {
    std::lock_guard lock(mu_);
    lines_ = std::make_shared<platform::SimulatedLines>();
    platform::attach_simulated_lines(pty_.slave_path(), lines_);
    // Runs on the port's thread right after it changed a line, without the lines' lock.
    lines_->on_output_change([this] {
        std::lock_guard lock(mu_);
        output_changed_locked('D', lines_->dtr());
        output_changed_locked('R', lines_->rts());
        push_inputs_locked();
    });
    // Sets the lines once now, so the port finds the right inputs before it changes any output.
    push_inputs_locked();
}

bool SimulatedPort::serve_lines(const std::string& socket_path) {
    server_ = LineSocketServer::listen(socket_path, [this](std::uint8_t op, std::uint8_t value) {
        std::lock_guard lock(mu_);
        return static_cast<std::uint8_t>(request_locked(op, value));
    });
    // The path is stored only on success, so the destructor does not remove a file this port did
    // not make.
    if (!server_) return false;
    socket_path_ = socket_path;
    return true;
}

void SimulatedPort::set_printer(int channel, const SimPrinter& printer) {
    std::lock_guard lock(mu_);
    printers_[channel] = printer;
    push_inputs_locked();
}

void SimulatedPort::set_ready(int channel, bool ready) {
    std::lock_guard lock(mu_);
    printer_locked(channel).ready = ready;
    push_inputs_locked();
}

void SimulatedPort::accept_more(int channel, std::size_t more) {
    std::lock_guard lock(mu_);
    // Bytes still in the pseudo-terminal count as already received: with 100 there and `more` 50,
    // CTS drops at 150 in total.
    take_locked();
    SimPrinter& p = printer_locked(channel);
    p.accept_bytes = more == SIZE_MAX ? SIZE_MAX : p.received.size() + more;
    push_inputs_locked();
}

void SimulatedPort::hang_up() {
    std::lock_guard lock(mu_);
    // Taken in before the master side closes, after which they could no longer be read.
    take_locked();
    pty_.close_master();
}

void SimulatedPort::set_carrier_fault(bool fault) {
    std::lock_guard lock(mu_);
    carrier_fault_ = fault;
    push_inputs_locked();
}

void SimulatedPort::keep_arrival_times(bool on) {
    std::lock_guard lock(mu_);
    keep_arrivals_ = on;
}

void SimulatedPort::on_bytes(std::function<void(int, std::size_t)> fn) {
    std::lock_guard lock(mu_);
    on_bytes_ = std::move(fn);
}

void SimulatedPort::take_input() {
    std::function<void(int, std::size_t)> notify;
    int channel = 0;
    std::size_t before = 0, after = 0;
    {
        std::lock_guard lock(mu_);
        channel = position_;
        before = printer_locked(channel).received.size();
        take_locked();
        after = printer_locked(channel).received.size();
        push_inputs_locked();
        notify = on_bytes_;
    }
    // Called from a copy after the lock is released, so the callback may use the port's own
    // methods; the mutex cannot be locked twice by one thread.
    if (notify && after > before) notify(channel, after - before);
}

// Gives 0x12 for an open drawer and 0x16 for a closed one.
std::uint8_t receipt_status_byte(bool drawer_open) {
    return static_cast<std::uint8_t>(0x12 | (drawer_open ? 0 : 0x04));
}

// Looks through the bytes not yet scanned, stepping over whole commands. A command cut off at the
// end of the data leaves `scanned` on its first byte, so the next call starts it again: ESC p is
// acted on only when all five of its bytes are there.
void SimulatedPort::receipt_commands_locked(SimPrinter& p) {
    const std::string& b = p.received;
    while (p.scanned < b.size()) {
        const auto c = static_cast<std::uint8_t>(b[p.scanned]);
        if (c == 0x10 || c == 0x1B) {
            if (p.scanned + 1 >= b.size()) return;  // the rest of it is still on its way
            const auto c1 = static_cast<std::uint8_t>(b[p.scanned + 1]);
            if (c == 0x10 && c1 == 0x04) {
                if (p.scanned + 2 >= b.size()) return;
                if (b[p.scanned + 2] == 1) {
                    // Written to the master side, so the port reads it as input from its device. A
                    // port that was hung up sends no answer.
                    const std::uint8_t status = receipt_status_byte(p.drawer_open);
                    if (pty_.master_fd() >= 0 && ::write(pty_.master_fd(), &status, 1) != 1) {
                    }
                }
                p.scanned += 3;
                continue;
            }
            if (c == 0x1B && c1 == 'p') {
                if (p.scanned + 4 >= b.size()) return;
                p.drawer_open = true;
                ++p.drawer_kicks;
                p.scanned += 5;
                continue;
            }
        }
        ++p.scanned;
    }
}

void SimulatedPort::set_drawer_open(int channel, bool open) {
    std::lock_guard lock(mu_);
    printer_locked(channel).drawer_open = open;
}

bool SimulatedPort::drawer_open(int channel) {
    // The drawer moves when the kick command is scanned, so pending bytes come first. take_input
    // locks the mutex itself and must run before the lock below.
    take_input();
    std::lock_guard lock(mu_);
    return printer_locked(channel).drawer_open;
}

int SimulatedPort::drawer_kicks(int channel) {
    take_input();
    std::lock_guard lock(mu_);
    return printer_locked(channel).drawer_kicks;
}

// Credits everything waiting in the pseudo-terminal to the channel selected now, so callers run it
// before they move the selection.
void SimulatedPort::take_locked() {
    SimPrinter& p = printer_locked(position_);
    std::size_t n = pty_.take(&p.received);
    if (n == 0) return;
    if (p.receipt) receipt_commands_locked(p);
    const std::int64_t now = platform::monotonic_ms();
    // One time is stored for each byte; bytes taken together share the same one.
    if (keep_arrivals_) p.arrivals.insert(p.arrivals.end(), n, now);
    if (p.bytes_per_second) {
        // What was printed since the last arrival is subtracted before the new bytes are added. At
        // 960 bytes a second, a backlog of 480 is down to 240 after 250 ms; it never falls below
        // zero.
        p.backlog = std::max(0.0, p.backlog - (now - p.backlog_at_ms) * p.bytes_per_second / 1000.0);
        p.backlog_at_ms = now;
        p.backlog += static_cast<double>(n);
    }
}

void SimulatedPort::output_changed_locked(char line, bool on) {
    if (line != 'R') return;  // only RTS steps the multiplexer
    take_locked();
    // Only a change from a known low counts: the first report of RTS on (rts_ still -1) and a
    // repeated "on" do not step.
    const bool rising = on && rts_ == 0;
    rts_ = on ? 1 : 0;
    if (rising && channels_ > 0) {
        // With three channels the selection goes 1, 2, 3 and back to 1, since 3 % 3 + 1 is 1.
        position_ = position_ % channels_ + 1;
        ++pulses_;
    }
}

std::uint32_t SimulatedPort::request_locked(std::uint8_t op, std::uint8_t value) {
    // What the port wrote before it asked counts for the printer's ready line.
    take_locked();
    if (op == serial::kLineRts) output_changed_locked('R', value != 0);
    // Only plain queries are counted, though every request is answered with the input lines.
    if (op == serial::kLineQuery) ++line_reads_;
    return inputs_locked();
}

// Works out the lines without changing anything. A channel with no printer entry is looked up, not
// created, and simply gives no CTS.
std::uint32_t SimulatedPort::inputs_locked() {
    std::uint32_t bits = kMsDsr;
    if (channels_ > 0 && position_ == 1 && !carrier_fault_) bits |= kMsRlsd;
    auto it = printers_.find(position_);
    if (it != printers_.end() && it->second.ready) {
        SimPrinter& p = it->second;
        bool busy = p.received.size() >= p.accept_bytes;
        if (p.bytes_per_second) {
            const std::int64_t now = platform::monotonic_ms();
            // The backlog is aged for this look only and not stored. With a 256-byte buffer and
            // 960 bytes a second, a backlog of 300 holds CTS off at first; after 50 ms 252 are
            // left and CTS is on.
            double left = p.backlog - (now - p.backlog_at_ms) * p.bytes_per_second / 1000.0;
            busy = busy || left > p.buffer_bytes;
        }
        if (!busy) bits |= kMsCts;
    }
    return bits;
}

void SimulatedPort::push_inputs_locked() {
    // Does nothing for a port served over the socket, whose program gets the lines with each
    // answer instead.
    if (lines_) lines_->set_inputs(inputs_locked());
}

std::string SimulatedPort::received(int channel) {
    take_input();
    std::lock_guard lock(mu_);
    return printer_locked(channel).received;
}

std::string SimulatedPort::text(int channel) {
    take_input();
    std::lock_guard lock(mu_);
    SimPrinter& p = printer_locked(channel);
    // `type` is read as a receipt type or a kitchen printer type depending on this flag, so the
    // two need different decoders.
    if (p.receipt) return decode_receipt_bytes(p.received, p.type);
    return decode_printer_bytes(p.received, command_set_for_type(p.type));
}

std::vector<std::int64_t> SimulatedPort::arrivals(int channel) {
    take_input();
    std::lock_guard lock(mu_);
    return printer_locked(channel).arrivals;
}

void SimulatedPort::clear_received() {
    // Takes in what is still on its way, so that it is cleared too and does not turn up
    // afterwards.
    take_input();
    std::lock_guard lock(mu_);
    for (auto& [channel, p] : printers_) {
        p.received.clear();
        p.arrivals.clear();
    }
}

int SimulatedPort::selected_channel() {
    std::lock_guard lock(mu_);
    return position_;
}

int SimulatedPort::pulses() {
    std::lock_guard lock(mu_);
    return pulses_;
}

void SimulatedPort::clear_pulses() {
    std::lock_guard lock(mu_);
    pulses_ = 0;
}

long SimulatedPort::line_reads() {
    std::lock_guard lock(mu_);
    return line_reads_;
}

std::uint32_t SimulatedPort::inputs() {
    std::lock_guard lock(mu_);
    return inputs_locked();
}

// ---- the site ----

MuxSimulator::~MuxSimulator() {
    stop();
}

SimulatedPort& MuxSimulator::add_port(const std::string& name, int channels) {
    // Held by pointer, so references handed out stay valid as the list grows. The reader thread
    // walks the list without a lock: add ports only while it is not running.
    ports_.push_back(std::make_unique<SimulatedPort>(name, channels));
    return *ports_.back();
}

SimulatedPort* MuxSimulator::port(const std::string& name) {
    for (auto& p : ports_)
        if (p->name() == name) return p.get();
    return nullptr;
}

std::vector<SimulatedPort*> MuxSimulator::ports() {
    std::vector<SimulatedPort*> v;
    for (auto& p : ports_) v.push_back(p.get());
    return v;
}

void MuxSimulator::start() {
    if (reader_.joinable()) return;
    stop_ = false;
    // Opened before the thread starts, because the loop polls it from its first pass.
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    reader_ = std::thread([this] { read_loop(); });
}

void MuxSimulator::stop() {
    if (!reader_.joinable()) return;
    // The flag is set before the wake-up, so the woken loop sees it. The descriptor is closed only
    // after the join, when nothing polls it any more.
    stop_ = true;
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t r = ::write(wake_fd_, &one, sizeof one);
    reader_.join();
    ::close(wake_fd_);
    wake_fd_ = -1;
}

void MuxSimulator::read_loop() {
    std::vector<pollfd> fds;
    while (!stop_) {
        fds.clear();
        // A port that is not ok gets -1, which poll ignores, instead of being left out: fds[i]
        // must stay the entry of ports_[i].
        for (auto& p : ports_) fds.push_back({p->ok() ? p->pty_.master_fd() : -1, POLLIN, 0});
        fds.push_back({wake_fd_, POLLIN, 0});
        // A slow printer's ready line changes with time, not with input: look again soon.
        int r = ::poll(fds.data(), fds.size(), 5);
        if (r < 0 && errno != EINTR) break;
        for (std::size_t i = 0; i < ports_.size(); ++i) {
            // take_input refreshes the input lines itself; a port without new bytes needs it done
            // here, as its backlog may have drained meanwhile.
            if (fds[i].revents & POLLIN)
                ports_[i]->take_input();
            else {
                std::lock_guard lock(ports_[i]->mu_);
                ports_[i]->push_inputs_locked();
            }
        }
    }
}

}  // namespace pos::tools
