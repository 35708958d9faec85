// The printer simulator wired for a test's site as the file server finds its kitchen printers:
// COM1 and COM2 multiplexers of four channels with a printer on each, their lines kept through
// line sockets in the site's folder, and the machine registry's "Ports" naming both.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/registry.h"
#include "tools/printersim/mux_simulator.h"

namespace pos::tools::testing {

// `printer`: the printer of every channel of a port, by the port's name. False at the first step
// that fails.
inline bool wire_site_ports(MuxSimulator& sim, const std::filesystem::path& site,
                            const std::function<SimPrinter(const std::string&)>& printer =
                                [](const std::string&) { return SimPrinter{}; }) {
    auto& reg = platform::Registry::machine();
    for (const char* name : {"COM1", "COM2"}) {
        auto& port = sim.add_port(name, 4);
        if (!port.ok()) return false;
        for (int ch = 1; ch <= 4; ++ch) port.set_printer(ch, printer(name));
        if (!port.serve_lines((site / (std::string(name) + ".lines")).string())) return false;
        if (!reg.write_string("Ports", name, port.device_path())) return false;
        if (!reg.write_string("Ports", std::string(name) + " Lines", std::string(name) + ".lines")) return false;
    }
    return true;
}

}  // namespace pos::tools::testing
