// A Hayes modem on a pseudo-terminal, with a card processor's host behind CONNECT (an
// authorization host, or a deposit host for the deposit program: the number dialled chooses). The
// credit program opens the pseudo-terminal as its modem port; the simulator answers its commands,
// raises carrier detect on CONNECT, drops it on a hang-up (ATH, a DTR drop) or when the host lets
// the call go, and keeps every command line and every byte of every call.
//
// The port's lines are kept one of two ways, as the printer simulator keeps them: in this process
// (the platform's simulated lines of the pseudo-terminal, for a test whose port is opened in this
// process too), or behind a line socket for a port opened by another program
// (serial_line_bridge.h). Run for a site, the simulator names its port in the registry key
// "Ports" ("COM6" → $POS_ROOT/run/modemsim-COM6.tty, "COM6 Lines" → the line socket) while it
// runs and gives the site's values back when it stops.
//
// Run for a site, the simulator also plays the Paymentech host for the stand-in payment library
// (tools/ptcoresim): it serves the socket ROOT/run/modemsim-payment.sock (payment_wire.h), where
// each send gets the host's answer under the same scenarios as the calls (set_scenario,
// queue_scenario: a queued one serves one call or one send). One simulator of a site serves it:
// with several ports, the first one started.
//
// Every method is safe to call from any thread while the simulator runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/modemsim/payment_road.h"
#include "tools/modemsim/sim_behaviour.h"

namespace pos::modemsim {

// The site's names of a simulated modem port, relative to the site root.
std::string sim_device_name(const std::string& port);  // "run/modemsim-COM6.tty"
std::string sim_lines_name(const std::string& port);   // "run/modemsim-COM6.lines"
inline std::string payment_socket_name() {             // "run/modemsim-payment.sock"
    return payment::kSocketName;
}

class ModemSim {
  public:
    // `port`: the Windows name the site's settings give ("COM6").
    explicit ModemSim(std::string port = "COM6");
    ~ModemSim();
    ModemSim(const ModemSim&) = delete;
    ModemSim& operator=(const ModemSim&) = delete;

    // Keeps the lines in this process and names the port in "Ports" (the device only: a port
    // opened in this process finds its lines by the device). False with error() set.
    bool start_in_process();
    // Serves the lines on the socket and names both in "Ports", for a port opened by another
    // program (the credit program under the terminal server), and serves the payment library's
    // socket unless another simulator of the site does. False with error() set.
    bool start_for_site();
    // Hangs up, takes the site's names away and gives "Ports" back. Also done by the destructor.
    void stop();
    const std::string& error() const { return error_; }

    const std::string& port() const { return port_; }
    // The pseudo-terminal the port opens (/dev/pts/N).
    const std::string& device_path() const;

    // ---- behaviour ----
    // A modem that is switched off: it never answers, not even "AT".
    void set_present(bool present);
    // What a dial of `number` gives (digits compared; "555-1234" is "5551234").
    void set_number(const std::string& number, const NumberBehaviour& b);
    // What a dial of any number not set gives (answer with "CONNECT 2400" at first).
    void set_default_number(const NumberBehaviour& b);
    // Which host answers a call to `number` (digits compared), and to any number not set (CES at
    // first).
    void set_host(const std::string& number, HostKind kind);
    void set_default_host(HostKind kind);
    // Command lines beginning with `prefix` (without regard to case) are answered ERROR.
    void fail_command(const std::string& prefix);
    // The host's conduct on calls and payment library sends that find no queued scenario
    // (approve at first).
    void set_scenario(const HostScenario& s);
    // The host's conduct on the next call to connect or the payment library's next send (or
    // processor: one refused uses up a queued no_processor); queued ones are taken in order.
    void queue_scenario(const HostScenario& s);
    // While held, a dial's result (CONNECT, BUSY...) is kept back until hold_dial_results(false),
    // so that a test may have several requests waiting for one call whatever the pace of the
    // programs; let go, a result whose delay has passed comes at once.
    void hold_dial_results(bool held);
    // The carrier drops now (the line is lost); the modem says NO CARRIER.
    void drop_carrier();
    // Forgets the command lines, the calls and the payment library's sends kept so far.
    void clear();

    // ---- what happened ----
    // Every command line received, without its CR ("AT&F", "ATE0Q0V0&C1&D2&M0&U2&N", "ATDT5551234").
    std::vector<std::string> commands();
    std::vector<CallRecord> calls();
    // Each send of the payment library, in order.
    std::vector<PaymentRecord> payment_requests();
    // Processors refused to the payment library (no_processor).
    int processors_refused();
    // Whether this simulator serves the payment library's socket.
    bool serves_payment_library();
    bool carrier();
    bool dtr();
    // What the modem has said that the terminal has not read yet, in bytes. The terminal reads
    // a result byte by byte: none left after a CONNECT means it has taken the whole line.
    std::size_t unread_by_terminal();
    // Polls `done` (every 5 ms) until it holds or `timeout_ms` has passed; its last answer.
    bool wait_until(const std::function<bool()>& done, int timeout_ms = 60000);

  private:
    class Impl;
    std::string port_;
    std::string error_;
    std::unique_ptr<Impl> impl_;
};

// A card number shown by the simulator: every digit run of 12 or more digits keeps its last four
// digits only, and what follows a track's '=' separator up to the next control byte is hidden.
// Control bytes are shown as <hh>.
std::string shown_bytes(const std::string& bytes);

}  // namespace pos::modemsim
