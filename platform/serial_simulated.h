// The modem lines of a port whose device has none: a pseudo-terminal carries bytes only. The
// far side (a test, a device simulator in this process) sets CTS, DSR, ring and carrier detect
// and sees DTR, RTS and break as the port set them. With the software carrier on, carrier detect
// follows the modem's result texts in the received stream, as a Hayes modem raises and drops its
// carrier line around them: it rises on "CONNECT" and falls on "NO CARRIER" and when the port
// drops DTR (a modem hangs up on a DTR drop). Safe to use from several threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace pos::platform {

class SimulatedLines {
public:
    // CTS and DSR on: a device is there and ready.
    SimulatedLines();

    // Lines the far side drives (kMsCts, kMsDsr, kMsRing, kMsRlsd).
    void set_inputs(std::uint32_t bits);
    void set_input(std::uint32_t bit, bool on);
    std::uint32_t inputs() const;

    // Lines as the port drives them.
    bool dtr() const;
    bool rts() const;
    bool break_on() const;

    void set_software_carrier(bool on);
    bool software_carrier() const;

    // Called after the port changes DTR, RTS or break, on the port's thread and without any lock
    // held, so that a simulated device may answer by setting inputs (a channel selector that
    // raises carrier detect after some RTS pulses).
    void on_output_change(std::function<void()> fn);

    // Used by the port.
    void port_set_dtr(bool on);
    void port_set_rts(bool on);
    void port_set_break(bool on);
    void port_received(const void* bytes, std::size_t n);

private:
    void notify();

    mutable std::mutex mu_;
    std::uint32_t inputs_;
    bool dtr_ = false;
    bool rts_ = false;
    bool break_ = false;
    bool software_carrier_ = false;
    std::string tail_;  // end of the received stream, upper-cased, for texts cut between reads
    std::function<void()> on_change_;
};

}  // namespace pos::platform
