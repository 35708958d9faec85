/*
 * Runs a Hayes modem behind a pseudo-terminal: a loop thread takes what the port wrote, feeds it
 * to the modem with the time, and writes the modem's output back. DTR changes arrive apart from
 * those bytes, through a callback of the in-process lines or through a line socket, and carrier is
 * reported there too. Payment sends, when this simulator serves them, draw on the same modem's
 * scenarios. One mutex covers the modem and the payment records, so the loop thread, the callbacks
 * and the public methods take turns. Starting names the port last; stopping joins the thread first
 * and also cleans up after a start that failed half way.
 */
#include "tools/modemsim/modem_sim.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "common/serial/serial_line_bridge.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/serial_backend.h"
#include "platform/serial_settings.h"
#include "platform/serial_simulated.h"
#include "platform/single_instance.h"
#include "tools/modemsim/hayes_modem.h"
#include "tools/modemsim/payment_server.h"
#include "tools/printersim/line_socket_server.h"
#include "tools/printersim/port_naming.h"
#include "tools/printersim/sim_pty.h"

namespace pos::modemsim {

namespace {
// What the terminal has not read yet is kept up to this much; a port nobody reads loses the rest.
constexpr std::size_t kMostPendingOutput = 64 * 1024;
// The longest the loop sleeps without input, and so roughly how late a timer of the modem or the
// host may act.
constexpr int kLoopWaitMs = 5;
}  // namespace

std::string sim_device_name(const std::string& port) {
    return "run/modemsim-" + port + ".tty";
}

std::string sim_lines_name(const std::string& port) {
    return "run/modemsim-" + port + ".lines";
}

// Holds everything that runs. The public ModemSim methods lock mu themselves and then reach into
// the members here.
class ModemSim::Impl {
  public:
    explicit Impl(const std::string& port) : port_(port) {}
    ~Impl() { stop(); }

    bool start(bool in_process, std::string& error);
    void stop();

    tools::SimPty pty;
    // Methods ending in _locked expect the caller to hold mu. It is not recursive, so none of them
    // may lock it again.
    std::mutex mu;
    HayesModem modem;  // under mu

    // Takes in what the port wrote, lets time pass, and hands the port the modem's answer.
    void service_locked();
    // A change of DTR from the port: what it wrote before the change counts first.
    std::uint8_t line_request_locked(std::uint8_t op, std::uint8_t value);
    std::uint32_t inputs_locked() const;
    // What the port has not read of the modem's output yet.
    std::size_t unread_locked() const { return pending_out_.size() + pty.unread_by_port(); }

    // The payment library's road, under mu.
    std::deque<PaymentRecord> payments;
    // Tickets run on across clear(): with first_payment 3 and two records kept, the tickets are 3
    // and 4, and after clear() the next send gets 5.
    std::uint64_t first_payment = 0;  // the ticket of payments.front()
    int processors_refused = 0;
    bool serves_payments = false;

  private:
    bool serve_payments(std::string& error);
    bool create_processor();
    PaymentServer::SendOutcome payment_send(const payment::Message& m);
    void payment_given_up(std::uint64_t ticket);

    void loop();
    void flush_locked();
    bool name_port(bool in_process, std::string& error);

    std::string port_;
    // Modem output the pseudo-terminal has not accepted yet; under mu.
    std::string pending_out_;
    // Set only when the port is opened in this process; otherwise server_ carries the lines.
    std::shared_ptr<platform::SimulatedLines> lines_;
    std::unique_ptr<tools::LineSocketServer> server_;
    std::string socket_path_;
    std::unique_ptr<PaymentServer> payment_server_;
    // Not empty only while this simulator holds payment_instance_, which is how stop() knows to
    // release it.
    std::string payment_socket_path_;
    platform::SingleInstance payment_instance_;
    tools::PortNaming naming_;
    platform::SingleInstance instance_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    // An eventfd that stop() writes to, so that the loop leaves poll at once.
    int wake_fd_ = -1;
    // True once the port's instance is held. Only then does stop() give back the names and the
    // instance, so a start refused because another simulator has the port leaves that one's alone.
    bool started_ = false;
};

// Returns false with `error` set at the first step that fails and undoes nothing itself: the
// callers run stop(), which handles a partial start.
bool ModemSim::Impl::start(bool in_process, std::string& error) {
    if (!pty.ok()) {
        error = "cannot make a pseudo-terminal: " + pty.error();
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(platform::site_root() / "run", ec);
    if (!instance_.acquire("OnlyOnemodemsim-" + port_)) {
        error = instance_.error().empty() ? "a modem simulator already runs on " + port_ + " for the site"
                                          : instance_.error();
        return false;
    }
    // Set before the steps that may still fail, so that stop() releases the instance after any of
    // them.
    started_ = true;
    if (in_process) {
        lines_ = std::make_shared<platform::SimulatedLines>();
        platform::attach_simulated_lines(pty.slave_path(), lines_);
        // Runs on the port's thread right after it changed a line, with no lock of the lines held.
        lines_->on_output_change([this] {
            // This takes mu on the port's thread, while flush_locked calls the lines with mu held.
            // Calling back under a lock of the lines would take the two in opposite orders and
            // could deadlock.
            std::lock_guard lock(mu);
            // Any change of an output line comes here, so the present DTR is read and passed on
            // even when another line moved.
            line_request_locked(serial::kLineDtr, lines_->dtr() ? 1 : 0);
        });
        std::lock_guard lock(mu);
        // The port must find DSR and CTS up before the loop thread has run for the first time.
        lines_->set_inputs(inputs_locked());
    } else {
        socket_path_ = (platform::site_root() / sim_lines_name(port_)).string();
        server_ = tools::LineSocketServer::listen(
            socket_path_,
            [this](std::uint8_t op, std::uint8_t value) {
                std::lock_guard lock(mu);
                return line_request_locked(op, value);
            },
            // A port closed, or its program killed, drops DTR as a real port's close does: a call
            // still up hangs up, and the next program to open the port finds the modem in command
            // state.
            [this] {
                std::lock_guard lock(mu);
                line_request_locked(serial::kLineDtr, 0);
            });
        if (!server_) {
            error = "cannot serve the line socket " + socket_path_;
            return false;
        }
        if (!serve_payments(error)) return false;
    }
    // The names are given out after the lines are served, so a program that finds the port can
    // already use them. What it writes before the thread starts waits in the pseudo-terminal.
    if (!name_port(in_process, error)) return false;
    // Made before the thread, which polls it from its first turn.
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { loop(); });
    return true;
}

// The line socket is named before the device: a program that finds the device finds its lines.
bool ModemSim::Impl::name_port(bool in_process, std::string& error) {
    const std::filesystem::path root = platform::site_root();
    const std::string device = sim_device_name(port_);
    const std::string lines_value = port_ + serial::kLinesValueSuffix;
    bool named = true;
    if (in_process)
        naming_.set_aside(lines_value);  // the port here keeps its lines itself
    else
        named = naming_.set(lines_value, sim_lines_name(port_));
    // The registry value for the port is written only after the link it points to exists. A failed
    // write of the lines' value is reported below, after the link, with the same message as a
    // failed write of the port's.
    if (!naming_.link(pty.slave_path(), root / device, error)) return false;
    if (!named || !naming_.set(port_, device)) {
        error = "cannot write the registry of " + root.string();
        return false;
    }
    return true;
}

// Another simulator of the site (another port) may serve the library already: then this one
// does not.
bool ModemSim::Impl::serve_payments(std::string& error) {
    // Not getting the instance counts as success: the port works as a modem and serves_payments
    // stays false.
    if (!payment_instance_.acquire("OnlyOnemodemsim-payment")) return true;
    payment_socket_path_ = (platform::site_root() / payment::kSocketName).string();
    PaymentServer::Handlers h;
    h.create = [this] { return create_processor(); };
    h.send = [this](const payment::Message& m) { return payment_send(m); };
    h.gave_up = [this](std::uint64_t ticket) { payment_given_up(ticket); };
    payment_server_ = PaymentServer::listen(payment_socket_path_, std::move(h), &error);
    if (!payment_server_) {
        // Clearing the path here keeps the later stop() from unlinking the socket and releasing
        // the instance a second time.
        payment_socket_path_.clear();
        payment_instance_.release();
        return false;
    }
    std::lock_guard lock(mu);
    serves_payments = true;
    return true;
}

// Answers whether the library may have its processor. The scenario is only looked at first, so one
// that does not refuse stays queued for the send that follows.
bool ModemSim::Impl::create_processor() {
    std::lock_guard lock(mu);
    if (!modem.next_scenario().no_processor) return true;
    modem.take_scenario();  // a queued refusal serves one library run
    ++processors_refused;
    return false;
}

// Takes one scenario, the same way a call would, and records the send before the answer goes out.
// A held send is recorded with neither answer nor error; otherwise code 0 fills the answer, and
// any other code fills the error code and text.
PaymentServer::SendOutcome ModemSim::Impl::payment_send(const payment::Message& m) {
    std::lock_guard lock(mu);
    const PaymentTurn turn =
        payment_turn(m.request, modem.take_scenario(), platform::local_now(), modem.references());
    PaymentRecord r;
    r.merchant = m.merchant;
    r.terminal = m.terminal;
    r.method = m.method;
    r.request = m.request;
    r.held = turn.hold;
    if (!turn.hold && turn.answer.code == 0) r.answer = turn.answer.bytes;
    if (!turn.hold && turn.answer.code != 0) {
        r.error_code = turn.answer.code;
        r.error_text = turn.answer.bytes;
    }
    payments.push_back(std::move(r));
    // The ticket counts from the first send ever: with first_payment 3 and two records after the
    // push, it is 3 + 2 - 1 = 4.
    return {turn.hold, turn.answer, first_payment + payments.size() - 1};
}

// Turns the ticket back into an index: ticket 4 with first_payment 3 is record 1. A ticket from
// before a clear() is below first_payment and is ignored; testing that first also keeps the
// unsigned subtraction from wrapping.
void ModemSim::Impl::payment_given_up(std::uint64_t ticket) {
    std::lock_guard lock(mu);
    if (ticket >= first_payment && ticket - first_payment < payments.size())
        payments[ticket - first_payment].library_gave_up = true;
}

// May be called again, or after a start that failed: each part is checked or emptied as it goes.
// mu is not held around the whole, because the loop and the handlers need it to finish.
void ModemSim::Impl::stop() {
    if (thread_.joinable()) {
        // Set before the write, so that the woken loop sees it and ends.
        stop_ = true;
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t r = ::write(wake_fd_, &one, sizeof one);
        thread_.join();
    }
    // Closed only after the join, as the loop polls this descriptor.
    if (wake_fd_ >= 0) ::close(wake_fd_);
    wake_fd_ = -1;
    server_.reset();
    if (!socket_path_.empty()) ::unlink(socket_path_.c_str());
    socket_path_.clear();
    payment_server_.reset();
    if (!payment_socket_path_.empty()) {
        ::unlink(payment_socket_path_.c_str());
        payment_instance_.release();
    }
    payment_socket_path_.clear();
    {
        std::lock_guard lock(mu);
        serves_payments = false;
    }
    if (lines_) {
        // The callback captures this object, so it is removed before the lines are let go; the
        // port may keep them longer.
        lines_->on_output_change(nullptr);
        platform::detach_simulated_lines(pty.slave_path());
        lines_.reset();
    }
    if (started_) {
        naming_.give_back();
        instance_.release();
        started_ = false;
    }
}

std::uint32_t ModemSim::Impl::inputs_locked() const {
    // A modem that is switched on holds DSR and CTS; carrier detect follows the call.
    return platform::kMsCts | platform::kMsDsr | (modem.carrier() ? platform::kMsRlsd : 0);
}

void ModemSim::Impl::flush_locked() {
    // Carrier first: a terminal that reads CONNECT finds the carrier up, and one that reads
    // NO CARRIER finds it down.
    if (lines_) lines_->set_inputs(inputs_locked());
    // New output goes behind what is still waiting, so the terminal reads it in order. Past the
    // limit the oldest bytes go: 65,600 waiting bytes lose their first 64.
    pending_out_ += modem.take_output();
    if (pending_out_.size() > kMostPendingOutput)
        pending_out_.erase(0, pending_out_.size() - kMostPendingOutput);
    while (!pending_out_.empty() && pty.master_fd() >= 0) {
        const ssize_t n = ::write(pty.master_fd(), pending_out_.data(), pending_out_.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the terminal reads it later
        // A write may take only part; the rest stays at the front for the next turn.
        pending_out_.erase(0, static_cast<std::size_t>(n));
    }
}

// One turn of the modem. Input goes in before the tick with the same time, so a command that has
// arrived is seen before timers act, and the results of both leave in one flush.
void ModemSim::Impl::service_locked() {
    std::string in;
    pty.take(&in);
    const std::int64_t now = platform::monotonic_ms();
    if (!in.empty()) modem.input(in, now);
    modem.tick(now);
    flush_locked();
}

// Both kinds of lines end up here. Any op other than DTR changes nothing and simply returns the
// present input lines.
std::uint8_t ModemSim::Impl::line_request_locked(std::uint8_t op, std::uint8_t value) {
    service_locked();
    if (op == serial::kLineDtr) {
        modem.dtr_changed(value != 0, platform::monotonic_ms());
        // Flushed before the reply is made, so that the port sees the carrier already down if the
        // DTR drop ended a call.
        flush_locked();
    }
    return static_cast<std::uint8_t>(inputs_locked());
}

// The wake descriptor is never read: it only becomes readable once stop_ is set, and the loop then
// ends. An interrupted poll just leads to an extra turn.
void ModemSim::Impl::loop() {
    while (!stop_) {
        pollfd p[2] = {{pty.master_fd(), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
        // Timers (a dial's result, the host's ENQ and keep-alives) need a look without input too.
        if (::poll(p, 2, kLoopWaitMs) < 0 && errno != EINTR) break;
        std::lock_guard lock(mu);
        service_locked();
    }
}

// ---- ModemSim ----

ModemSim::ModemSim(std::string port) : port_(std::move(port)), impl_(std::make_unique<Impl>(port_)) {}

ModemSim::~ModemSim() {
    stop();
}

// The error text is set before stop() runs and outlives it, so error() still tells why the start
// failed.
bool ModemSim::start_in_process() {
    if (impl_->start(true, error_)) return true;
    impl_->stop();
    return false;
}

bool ModemSim::start_for_site() {
    if (impl_->start(false, error_)) return true;
    impl_->stop();
    return false;
}

void ModemSim::stop() {
    impl_->stop();
}

const std::string& ModemSim::device_path() const {
    return impl_->pty.slave_path();
}

void ModemSim::set_present(bool present) {
    std::lock_guard lock(impl_->mu);
    impl_->modem.set_present(present);
}

// The setters do not take in waiting input first, so a dial already written but not yet read meets
// the new behaviour.
void ModemSim::set_number(const std::string& number, const NumberBehaviour& b) {
    std::lock_guard lock(impl_->mu);
    impl_->modem.set_number(number, b);
}

void ModemSim::set_default_number(const NumberBehaviour& b) {
    std::lock_guard lock(impl_->mu);
    impl_->modem.set_default_number(b);
}

void ModemSim::set_host(const std::string& number, HostKind kind) {
    std::lock_guard lock(impl_->mu);
    impl_->modem.set_host(number, kind);
}

void ModemSim::set_default_host(HostKind kind) {
    std::lock_guard lock(impl_->mu);
    impl_->modem.set_default_host(kind);
}

void ModemSim::fail_command(const std::string& prefix) {
    std::lock_guard lock(impl_->mu);
    impl_->modem.fail_command(prefix);
}

void ModemSim::set_scenario(const HostScenario& s) {
    std::lock_guard lock(impl_->mu);
    impl_->modem.set_scenario(s);
}

void ModemSim::queue_scenario(const HostScenario& s) {
    std::lock_guard lock(impl_->mu);
    impl_->modem.queue_scenario(s);
}

// The service afterwards lets a result whose delay has passed out at once, without waiting for the
// loop.
void ModemSim::hold_dial_results(bool held) {
    std::lock_guard lock(impl_->mu);
    impl_->modem.hold_dial_results(held);
    impl_->service_locked();
}

void ModemSim::drop_carrier() {
    std::lock_guard lock(impl_->mu);
    // What the terminal wrote before the loss still belongs to the call; the second service then
    // sends NO CARRIER and lowers the carrier line.
    impl_->service_locked();
    impl_->modem.lose_carrier();
    impl_->service_locked();
}

void ModemSim::clear() {
    std::lock_guard lock(impl_->mu);
    // Bytes already written are taken in first, so that they are forgotten too and do not turn up
    // as new commands after the clear.
    impl_->service_locked();
    impl_->modem.clear();
    // Moving the first ticket past the forgotten records keeps a late give-up from marking a newer
    // send.
    impl_->first_payment += impl_->payments.size();
    impl_->payments.clear();
    impl_->processors_refused = 0;
}

// Like the other queries that service first, this counts what the port wrote up to now and returns
// a copy, which later traffic does not change.
std::vector<std::string> ModemSim::commands() {
    std::lock_guard lock(impl_->mu);
    impl_->service_locked();
    return impl_->modem.commands();
}

std::vector<CallRecord> ModemSim::calls() {
    std::lock_guard lock(impl_->mu);
    impl_->service_locked();
    const auto& c = impl_->modem.calls();
    return {c.begin(), c.end()};
}

// No service is needed: the payment handlers add their records directly under mu.
std::vector<PaymentRecord> ModemSim::payment_requests() {
    std::lock_guard lock(impl_->mu);
    return {impl_->payments.begin(), impl_->payments.end()};
}

int ModemSim::processors_refused() {
    std::lock_guard lock(impl_->mu);
    return impl_->processors_refused;
}

bool ModemSim::serves_payment_library() {
    std::lock_guard lock(impl_->mu);
    return impl_->serves_payments;
}

bool ModemSim::carrier() {
    std::lock_guard lock(impl_->mu);
    impl_->service_locked();
    return impl_->modem.carrier();
}

std::size_t ModemSim::unread_by_terminal() {
    std::lock_guard lock(impl_->mu);
    impl_->service_locked();
    return impl_->unread_locked();
}

// DTR reaches the modem through the line callbacks and not through the bytes, so there is nothing
// to take in first.
bool ModemSim::dtr() {
    std::lock_guard lock(impl_->mu);
    return impl_->modem.dtr();
}

// `done` runs without mu, so it may call the locking methods of this class. It is asked once more
// at the deadline, so a condition met during the last sleep still counts; the wait may overrun by
// about one sleep.
bool ModemSim::wait_until(const std::function<bool()>& done, int timeout_ms) {
    const std::int64_t deadline = platform::monotonic_ms() + timeout_ms;
    for (;;) {
        if (done()) return true;
        if (platform::monotonic_ms() >= deadline) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace pos::modemsim
