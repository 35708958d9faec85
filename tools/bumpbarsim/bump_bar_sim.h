// A kitchen bump bar on a pseudo-terminal, in place of the real keyboard that the order display
// reads on a serial port: each key sends a short word ("recall", "down", "up", "bump", "1".."5")
// with no line end. The simulator is found under names of the site that stay the same from run
// to run ($POS_ROOT/run/bumpbarsim-COMn.tty, a link to the pseudo-terminal, and
// $POS_ROOT/run/bumpbarsim-COMn.lines, the line socket that keeps the port's modem lines), which
// the registry key "Ports" names while it runs and gives back as it found them when it stops.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/single_instance.h"
#include "tools/printersim/port_naming.h"

namespace pos::tools {

class LineSocketServer;
class SimPty;

inline constexpr char kBumpBarDefaultPort[] = "COM7";

// The port's own name ("\\.\com7" -> "COM7"); nullopt when it is no COMn that a port opened by
// number could reach, since the name becomes part of the site's file names.
std::optional<std::string> bump_bar_port_name(std::string_view name);

// The site's names of the simulator's port, relative to the site root (as the registry holds them).
std::string bumpbarsim_device_name(const std::string& port);  // "run/bumpbarsim-COM7.tty"
std::string bumpbarsim_lines_name(const std::string& port);   // "run/bumpbarsim-COM7.lines"

// The modem lines as the port last set them, and how often the port raised each.
struct BumpBarLines {
    bool dtr = false;
    bool rts = false;
    bool brk = false;
    long dtr_raised = 0;
    long rts_raised = 0;
    long brk_raised = 0;
};

class BumpBarSim {
  public:
    explicit BumpBarSim(std::string_view port = kBumpBarDefaultPort);
    ~BumpBarSim();
    BumpBarSim(const BumpBarSim&) = delete;
    BumpBarSim& operator=(const BumpBarSim&) = delete;

    // Makes the port and names it for the site (POS_ROOT); false with error() when the port name
    // is bad, another simulator runs for this port of the site, or the port cannot be made or named.
    bool start(std::ostream& out);
    // Takes the site's names away and gives the registry back what it held.
    void stop();
    const std::string& error() const { return error_; }
    // "COM7"; empty when the name given was no port.
    const std::string& port() const { return port_; }
    // The pseudo-terminal the port opens; empty before start.
    std::string device_path() const;

    // The word's bytes as they are, no line end; an empty word sends nothing. False with error()
    // when the port does not take them.
    bool send(std::string_view word);
    BumpBarLines lines() const;
    // What a person watching is told since the last look: DTR and RTS going on or off, words sent.
    void look(std::ostream& out);

  private:
    bool fail(const std::string& why);
    std::uint8_t answer(std::uint8_t op, std::uint8_t value);
    void notice(std::string line);

    std::string port_;
    std::unique_ptr<SimPty> pty_;
    std::unique_ptr<LineSocketServer> server_;
    std::string socket_path_;
    platform::SingleInstance instance_;
    PortNaming naming_;  // the link and "Ports" values while it runs
    bool started_ = false;
    std::string error_;

    mutable std::mutex mu_;  // the line server's thread sets the lines
    BumpBarLines lines_;
    std::vector<std::string> notices_;
};

}  // namespace pos::tools
