// The printer simulator as it runs for a site: its ports on pseudo-terminals, each found under a
// name of the site that stays the same from run to run ($POS_ROOT/run/printersim-COMn.tty, a link
// to the pseudo-terminal, and $POS_ROOT/run/printersim-COMn.lines, the line socket), so that a
// site whose registry key "Ports" names them (the demo site does) needs no change of its registry
// and finds no device at all while no simulator runs. A site that names other devices gets the
// simulator's names while it runs and its own back when it quits.
//
// Each ticket is shown when its printer cuts it, and each printer's paper is kept in files as it
// comes: COMn-CC.txt (the tickets as text, a ticket appended when it is cut) and COMn-CC.bin (the
// bytes, appended as they arrive). Files are appended to across runs, as a paper roll is.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/single_instance.h"
#include "tools/printersim/mux_simulator.h"
#include "tools/printersim/port_naming.h"

namespace pos::tools {

struct PortWiring {
    std::string name;          // "COM1"
    int channels = 0;          // 0: one printer, no multiplexer
    std::map<int, int> types;  // channel -> printer type (13 when not named)
    bool receipt = false;      // a terminal's receipt printer with its cash drawer (one printer)
};

inline constexpr int kDefaultPrinterType = 13;
inline constexpr char kPrinterSimInstance[] = "OnlyOneprintersim";

// The site's names of a simulated port, relative to the site root (as the registry holds them).
std::string sim_device_name(const std::string& port);  // "run/printersim-COM1.tty"
std::string sim_lines_name(const std::string& port);   // "run/printersim-COM1.lines"

class PrinterSite {
  public:
    // `out_dir` empty: no files.
    PrinterSite(std::vector<PortWiring> ports, std::filesystem::path out_dir);
    ~PrinterSite();
    PrinterSite(const PrinterSite&) = delete;
    PrinterSite& operator=(const PrinterSite&) = delete;

    // Makes the ports and names them for the site (POS_ROOT); false with error() when another
    // simulator runs for the site or a port cannot be made or named.
    bool start(std::ostream& out);
    // Shows the rest of each printer's paper (a ticket not yet cut), takes the site's names away
    // and gives the registry back what it held.
    void stop(std::ostream& out);
    const std::string& error() const { return error_; }

    // Shows on `out` the tickets cut since the last look and adds what came to the files.
    void look(std::ostream& out);
    // "off COMn CHANNEL", "on COMn CHANNEL", "close PORT" (a receipt printer's drawer pushed
    // shut), "show"; false for "quit".
    bool command(const std::string& line, std::ostream& out);

    MuxSimulator& simulator() { return sim_; }

  private:
    struct Paper {
        std::size_t shown = 0;   // text shown and written to the .txt file
        std::size_t stored = 0;  // bytes written to the .bin file
    };
    bool fail(const std::string& why);
    bool name_port(SimulatedPort& port);
    void show_text(SimulatedPort& port, int channel, bool upto_cut, std::ostream& out);
    void store_bytes(SimulatedPort& port, int channel);
    void append(const std::string& file, const std::string& bytes);
    std::string base_name(const std::string& port, int channel) const;

    std::vector<PortWiring> wiring_;
    std::filesystem::path out_dir_;
    MuxSimulator sim_;
    platform::SingleInstance instance_;
    std::map<std::string, std::map<int, Paper>> paper_;
    PortNaming naming_;  // the links and "Ports" values while it runs
    bool started_ = false;
    std::string error_;
};

}  // namespace pos::tools
