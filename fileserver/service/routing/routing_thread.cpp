/*
 * Moves the printers' pending text from the spool to the serial ports, one character at a time.
 * Run waits and starts passes; a pass gives the printers their turns in SpoolToSinglePort, which
 * parks a character in the spool as held, lets send_held choose a location and send_on_port drive
 * the port. The Outcome handed back decides whether the turn goes on, the text waits, or the next
 * location is tried. The turns share the tables of line states and of location holders. The port
 * numbers must be configured before open_ports, which makes port objects from them.
 */
#include "fileserver/service/routing/routing_thread.h"

#include <cstdio>
#include <thread>

#include "platform/clock.h"

namespace pos::routing {
namespace {

constexpr char kRunPrefix[] = "[CRoutingThread::Run] ";
constexpr char kSendPrefix[] = "[CRoutingThread::SpoolToSinglePort] ";

// A format with one conversion may be called without b, since printf ignores surplus arguments.
// Text beyond 127 characters is cut.
std::string format(const char* fmt, int a, int b = 0) {
    char text[128];
    std::snprintf(text, sizeof text, fmt, a, b);
    return text;
}

}  // namespace

CRoutingThread::CRoutingThread(RemoteSpool& spool)
    : shared::CWorkerThread(shared::WorkerVariant::kFileServer), spool_(spool) {}

CRoutingThread::~CRoutingThread() {
    // A worker that did not stop in time still uses its ports.
    if (!IsRunning()) close_ports();
}

void CRoutingThread::set_outputs(RoutingOutputs outputs) {
    out_ = std::move(outputs);
}

// The count doubles as the highest printer number a forward may name in send_held: ports 1, 1, 2
// and then zeros give 3, so printers 1 to 3 can be named.
void CRoutingThread::configure(const std::array<int, kRemotePrinters>& printer_ports) {
    printer_ports_ = printer_ports;
    in_service_ = 0;
    for (int p : printer_ports_) in_service_ += p > 0;
}

// Deadlines and time stamps in this class are compared with each other, so they must come from
// this one clock; the platform's clock serves when no output clock is set.
std::int64_t CRoutingThread::now_ms() const {
    return out_.now_ms ? out_.now_ms() : platform::monotonic_ms();
}
bool CRoutingThread::stopping() const {
    return GetStopEvent().is_set();
}

void CRoutingThread::show(int kind, const std::string& text) {
    if (out_.show) out_.show(kind, text);
}

void CRoutingThread::log(const std::string& line) {
    if (out_.log) out_.log(line);
}

// The caller passes the stamp of its own kind of alert, so one kind does not silence another. A
// dropped alert leaves the stamp alone: after one shown at 1000, a call at 15999 is dropped and
// one at 16000 is shown.
void CRoutingThread::show_limited(std::int64_t* last, const std::string& text) {
    const std::int64_t now = now_ms();
    if (*last >= 0 && now - *last < kAlertEveryMs) return;
    *last = now;
    show(kStatusPane, text);
}

LineState CRoutingThread::line_state(int port, int channel) const {
    if (port < kFirstComPort || port > kLastComPort || channel < 0 || channel >= kChannels) return {};
    return states_[static_cast<std::size_t>(port)][static_cast<std::size_t>(channel)];
}

int CRoutingThread::holder(int port, int channel) const {
    if (port < kFirstComPort || port > kLastComPort || channel < 0 || channel >= kChannels) return 0;
    return holders_[static_cast<std::size_t>(port)][static_cast<std::size_t>(channel)];
}

// Null also stands for a port in range that has no object, which send_on_port takes to mean that
// no printer is configured there.
CMuxPrinterPort* CRoutingThread::port_object(int port) {
    return port >= kFirstComPort && port <= kLastComPort ? ports_[static_cast<std::size_t>(port)].get()
                                                         : nullptr;
}

void CRoutingThread::open_ports() {
    for (int p : printer_ports_) {
        // Printers can share a port through its channels, so the first one met makes the object
        // and the others skip it.
        if (p < kFirstComPort || p > kLastComPort || ports_[static_cast<std::size_t>(p)]) continue;
        auto port = std::make_unique<CMuxPrinterPort>();
        if (pause_) port->set_pause(pause_);
        port->Open(p);  // one that does not open now is opened when it is needed
        ports_[static_cast<std::size_t>(p)] = std::move(port);
    }
}

void CRoutingThread::close_ports() {
    for (auto& port : ports_) {
        if (port) port->ClosePort();
        // The slot has to be emptied, because open_ports passes over a filled one and a later Run
        // would get no fresh object.
        port.reset();
    }
}

// A timeout counts as work too, so passes go on without new text; waiting characters, ports to
// reopen and the status check depend on that.
int CRoutingThread::WaitForWork() {
    if (WaitForStopOrWork(kWakeMs) == 0) {
        stop_ = true;
        return 0;
    }
    // The reset comes before the pass, so text that arrives while the pass runs sets the event
    // again and is met by the next wait.
    work_event().reset();
    return 1;
}

int CRoutingThread::Run() {
    stop_ = false;
    open_ports();
    while (!stop_) {
        if (!spool_.prepare()) {
            // The spool could not be made (shown at most every 30 s): try again in a while.
            if (WaitForStopOrWork(kSpoolRetryMs) == 0) stop_ = true;
            continue;
        }
        if (!WaitForWork()) break;
        run_pass();
    }
    close_ports();
    return 0;
}

void CRoutingThread::run_pass() {
    const std::int64_t now = now_ms();
    // The stamp starts at -1, which makes the check due on the first pass.
    if (last_check_ms_ < 0 || now - last_check_ms_ > kStatusCheckMs) status_check();
    // Every printer is visited on every pass, from the one next in rotation.
    for (int k = 0; k < kRemotePrinters && !stopping(); ++k) {
        // With next_printer_ at 19 the visits run 19, 20, 1, 2 and so on: for k = 2, (18 + 2) % 20
        // + 1 is 1.
        const int n = (next_printer_ - 1 + k) % kRemotePrinters + 1;
        // Text bound for port 5 as its location 0 is left in the ring for get_port5_char.
        if (spool_.has_work(n) && spool_.next_location(n).port != kPortForward) SpoolToSinglePort(n);
    }
    // Moving the start by one each pass changes who gets the first chance to claim a location that
    // several printers want; after 20 it returns to 1.
    next_printer_ = next_printer_ % kRemotePrinters + 1;
}

void CRoutingThread::status_check() {
    std::vector<std::string> stages;
    const std::string line = printer_off_line(states_, &stages);
    for (const auto& stage : stages) log(kRunPrefix + stage);
    if (!line.empty()) {
        show(kStatusPane, line);
        off_line_shown_ = true;
    } else if (off_line_shown_) {
        // Blanks overwrite the old line once, when the last location has come back; the flag keeps
        // later checks from repeating it.
        show(kStatusPane, std::string(kStatusLineWidth, ' '));
        off_line_shown_ = false;
    }
    last_check_ms_ = now_ms();
    // A printer that has nothing left to print holds no location.
    for (int n = 1; n <= kRemotePrinters; ++n)
        if (!spool_.has_work(n)) free_claims(n);
}

// Claiming again by the holder succeeds, which send_held needs because it claims anew for every
// character.
bool CRoutingThread::claim(Location loc, int printer) {
    int& h = holders_[static_cast<std::size_t>(loc.port)][static_cast<std::size_t>(loc.channel)];
    if (h != 0 && h != printer) return false;
    h = printer;
    return true;
}

void CRoutingThread::release(Location loc, int printer) {
    int& h = holders_[static_cast<std::size_t>(loc.port)][static_cast<std::size_t>(loc.channel)];
    if (h == printer) h = 0;
}

void CRoutingThread::free_claims(int printer) {
    for (auto& port : holders_)
        for (int& h : port)
            if (h == printer) h = 0;
}

void CRoutingThread::mark_off(Location loc, bool with_port) {
    state(loc) = {LineState::kOff, 0};
    off_with_port_[static_cast<std::size_t>(loc.port)][static_cast<std::size_t>(loc.channel)] = with_port;
    // Dropping the holder lets another printer try the location while this text moves on.
    holders_[static_cast<std::size_t>(loc.port)][static_cast<std::size_t>(loc.channel)] = 0;
    log(kSendPrefix + format("Printer Off Port: %d, Channel: %d", loc.port, loc.channel));
    tell_console();
}

void CRoutingThread::mark_ready(Location loc) {
    // This runs after every character sent, so the off line is rebuilt only on a real change from
    // off to ready.
    const bool was_off = state(loc).kind == LineState::kOff;
    state(loc) = {LineState::kReady, 0};
    off_with_port_[static_cast<std::size_t>(loc.port)][static_cast<std::size_t>(loc.channel)] = false;
    if (was_off) tell_console();
}

void CRoutingThread::port_back(int port) {
    bool changed = false;
    for (int channel = 0; channel < kChannels; ++channel) {
        bool& with_port = off_with_port_[static_cast<std::size_t>(port)][static_cast<std::size_t>(channel)];
        // A location that went off by staying not ready is passed over: an open port says nothing
        // about that printer, and it becomes ready when it accepts a character.
        if (!with_port) continue;
        with_port = false;
        state({port, channel}) = {LineState::kReady, 0};
        changed = true;
    }
    if (changed) tell_console();
}

void CRoutingThread::tell_console() {
    const std::string line = printer_off_line(states_);
    // States change more often than the off line does, for instance from ready to not ready;
    // comparing with the last line told keeps the console to real changes.
    if (line == console_line_) return;
    console_line_ = line;
    if (out_.console) out_.console(line.empty() ? std::string(kPrintersReadyLine) : line);
}

bool CRoutingThread::open_port(CMuxPrinterPort* port, Location loc) {
    if (port->IsPortOpen()) return true;
    // The time is kept per port, not per channel. If an open fails at 5000, a text for another
    // channel at 5400 makes no new try, but its location is still marked off; the next try may
    // come at 6000.
    std::int64_t& next = next_open_ms_[static_cast<std::size_t>(loc.port)];
    const std::int64_t now = now_ms();
    if (now >= next) {
        if (port->Open(loc.port)) {
            port_back(loc.port);
            return true;
        }
        next = now + kReopenMs;
    }
    if (state(loc).kind != LineState::kOff) {
        log(kSendPrefix + format("Error Opening Serial Port: %d, Channel: %d", loc.port, loc.channel));
        mark_off(loc, true);
    }
    return false;
}

CRoutingThread::Outcome CRoutingThread::port_off(CMuxPrinterPort* port, Location loc) {
    log(kSendPrefix + format("Printer Port Closed Port: %d, Channel: %d", loc.port, loc.channel));
    port->ClosePort();
    // Without this delay the next printer on the same port would try to reopen it within the same
    // pass.
    next_open_ms_[static_cast<std::size_t>(loc.port)] = now_ms() + kReopenMs;
    mark_off(loc, true);
    return Outcome::kNext;
}

CRoutingThread::Outcome CRoutingThread::throw_away(int printer, const char* why) {
    // The count of characters already sent is logged first, so that the log keeps the order of
    // events and the count does not run into the next text.
    note_sent(printer);
    std::uint32_t thrown = spool_.discard(printer);
    free_claims(printer);
    send_index_[static_cast<std::size_t>(printer - 1)] = 0;
    if (thrown > 0) {
        char text[128];
        std::snprintf(text, sizeof text, "Remote Printer %d Off, %u Chars Discarded", printer, thrown);
        show(kStatusError, text);
        log(std::string(kSendPrefix) + text + " (" + why + ")");
    }
    return Outcome::kTextGone;
}

void CRoutingThread::note_sent(int printer) {
    auto i = static_cast<std::size_t>(printer - 1);
    if (sent_count_[i] == 0) return;
    char text[128];
    std::snprintf(text, sizeof text, "%sSent %u Chars to Port: %d, Channel: %d", kSendPrefix, sent_count_[i],
                  sent_to_[i].port, sent_to_[i].channel);
    log(text);
    sent_count_[i] = 0;
}

void CRoutingThread::SpoolToSinglePort(int printer) {
    const auto i = static_cast<std::size_t>(printer - 1);
    while (!stopping()) {
        std::uint8_t c = 0;
        // A character stays held in the spool until a port has accepted it. After a wait the next
        // turn finds it here and sends it again instead of reading past it.
        int held = spool_.held(printer);
        if (held >= 0) {
            c = static_cast<std::uint8_t>(held);
        } else {
            if (spool_.read_next(printer, &c) != SpoolRead::kChar) {
                // The end of the text: its locations are free again.
                free_claims(printer);
                send_index_[i] = 0;
                break;
            }
            spool_.set_held(printer, c);
        }
        std::array<Location, kPrefixLocations> locs;
        // The locations are fetched after the read, because read_next may just have taken a prefix
        // that changes them.
        for (int k = 0; k < kPrefixLocations; ++k)
            locs[static_cast<std::size_t>(k)] = spool_.location(printer, k);
        if (locs != text_locations_[i]) {
            // A new prefix starts a new text at its first location.
            free_claims(printer);
            send_index_[i] = 0;
            text_locations_[i] = locs;
        }
        if (send_held(printer, c) != Outcome::kSent) break;
    }
    note_sent(printer);
}

CRoutingThread::Outcome CRoutingThread::send_held(int printer, std::uint8_t c) {
    const auto pi = static_cast<std::size_t>(printer - 1);
    // The search starts at the location that took the last character, so a text stays on one
    // printer while that works. The index is stored only on a successful send: if location 0 is
    // off and location 1 makes the text wait, the next pass begins at 0 again.
    for (int index = send_index_[pi]; index < kPrefixLocations;) {
        const Location loc = spool_.location(printer, index);
        const bool last = index == kPrefixLocations - 1;
        if (loc.port == kPortDiscard) return throw_away(printer, "port 0");
        if (loc.port == kPortForward) {
            const int to = loc.channel;
            // The channel names one of the printers in service. Printers 16 to 20 cannot be
            // named (their location byte would end the prefix), nor the printer itself.
            if (to < 1 || to > in_service_ || to > 15 || to == printer) {
                show_limited(&last_bad_location_alert_, format("Bad Remote Printer Location %d", to));
                return Outcome::kWait;
            }
            if (!spool_.forward(printer, to)) {
                show_limited(&last_forward_alert_, format("Remote Printer %d Spool Full", to));
                return Outcome::kWait;
            }
            free_claims(printer);
            send_index_[pi] = 0;
            return Outcome::kTextGone;
        }
        // A location held by another printer makes this text wait; it does not move on to its next
        // location, since the holder's text will end.
        if (!claim(loc, printer)) return Outcome::kWait;
        const Outcome o = send_on_port(printer, c, index, loc, last);
        if (o != Outcome::kNext) return o;
        // mark_off may have cleared the holder already, but a location that was off before still
        // carries this printer's claim.
        release(loc, printer);
        ++index;
    }
    // Every location from the last one used on is off: the text waits, and the next pass tries
    // them all again from the first.
    send_index_[pi] = 0;
    return Outcome::kWait;
}

CRoutingThread::Outcome CRoutingThread::send_on_port(int printer, std::uint8_t c, int index, Location loc,
                                                     bool last) {
    const auto pi = static_cast<std::size_t>(printer - 1);
    CMuxPrinterPort* port = port_object(loc.port);
    if (!port) {
        // No printer of the routing tables is on this port: nothing would ever print the text.
        if (last) return throw_away(printer, "port not configured");
        return Outcome::kNext;
    }
    if (!open_port(port, loc)) return Outcome::kNext;
    if (loc.channel > 0 && !port->SelectChannel(loc.channel)) {
        // Lost lines mean the device is gone, so the text is kept and tries its next location. A
        // channel switch that fails with the lines present discards the text and closes the port,
        // to be opened afresh for later text.
        if (port->LinesLost()) return port_off(port, loc);
        log(kSendPrefix + format("Error Switching Mux Port: %d, Channel: %d", loc.port, loc.channel));
        show_limited(&last_mux_alert_,
                     format("Error switching MUX Port: %d, Channel: %d", loc.port, loc.channel));
        throw_away(printer, "multiplexer");
        port->ClosePort();
        return Outcome::kTextGone;
    }
    LineState& st = state(loc);
    // SendIfReady reads the lines and writes only while CTS is on: one read of the lines for
    // each character sent. The lines are read once more only when it sent nothing, to tell a
    // printer that is not ready from a write that failed.
    for (;;) {
        if (port->SendIfReady(c)) {
            mark_ready(loc);
            // Clearing the held character right after the send keeps it from being printed twice.
            spool_.set_held(printer, -1);
            send_index_[pi] = index;
            failed_writes_[pi] = 0;
            // This must come before sent_to_ changes, or the characters sent to the old location
            // would be logged under the new one.
            if (sent_to_[pi] != loc) note_sent(printer);
            sent_to_[pi] = loc;
            ++sent_count_[pi];
            return Outcome::kSent;
        }
        if (!port->IsReady()) break;  // not ready (or CTS dropped since the read)
        log(kSendPrefix + format("Error Sending Char to Port: %d, Channel: %d", loc.port, loc.channel));
        // Failures are counted per printer and last across passes; a sent character resets them.
        // Four failures lead to another try, the fifth closes the port.
        if (++failed_writes_[pi] >= kSendTries) {
            failed_writes_[pi] = 0;
            return port_off(port, loc);
        }
        // Before another try the multiplexer is sent home and the channel selected anew, so the
        // retry does not rely on the old selection.
        if (loc.channel > 0 && !port->ReturnHome()) {
            if (port->LinesLost()) return port_off(port, loc);
            throw_away(printer, "multiplexer");
            port->ClosePort();
            return Outcome::kTextGone;
        }
        if (pause_)
            pause_(1);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (loc.channel > 0 && !port->SelectChannel(loc.channel)) {
            if (port->LinesLost()) return port_off(port, loc);
            throw_away(printer, "multiplexer");
            port->ClosePort();
            return Outcome::kTextGone;
        }
    }
    // This is asked before the line state, so that a vanished device goes off at once instead of
    // after the 20 seconds a silent printer gets.
    if (port->LinesLost()) return port_off(port, loc);
    switch (st.kind) {
        case LineState::kReady:
            log(kSendPrefix +
                format("First Printer Status Check Error Port: %hd, Channel: %hd", loc.port, loc.channel));
            // The first refusal starts the clock. The wait keeps the claim, so no other text slips
            // onto the paper meanwhile.
            st = {LineState::kNotReady, now_ms()};
            return Outcome::kWait;
        case LineState::kOff:
            // Still off: the next location, and when this was the last, the text waits here.
            return Outcome::kNext;
        case LineState::kNotReady:
            // With the clock started at 1000, the text still waits at 20999 and the location goes
            // off at 21000.
            if (now_ms() - st.since_ms < kOffAfterMs) return Outcome::kWait;
            mark_off(loc);
            return Outcome::kNext;
    }
    return Outcome::kWait;
}

}  // namespace pos::routing
