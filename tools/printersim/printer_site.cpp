/*
 * Runs one site's simulated printers from start to stop. start takes the site's single-instance
 * lock, makes and names each port, then starts the simulator; look is to be called again and again
 * to pass on what has come since; stop shows the rest and undoes the names. paper_ holds, for each
 * port and channel, how far the text and the bytes have been passed on, and look and stop both
 * move these offsets, so nothing is shown or stored twice. started_ tells stop whether there is
 * anything to undo.
 */
#include "tools/printersim/printer_site.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "common/serial/serial_line_bridge.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/serial_names.h"

namespace pos::tools {

namespace {

// A receipt port's printer type: its receipt type.
int receipt_port_type(const PortWiring& w) {
    // Looked up with find because 0 is itself a receipt type, so a missing entry must not read as
    // 0.
    const auto t = w.types.find(0);
    return t == w.types.end() ? kDefaultPrinterType : t->second;
}

}  // namespace

std::string sim_device_name(const std::string& port) {
    return "run/printersim-" + port + ".tty";
}

std::string sim_lines_name(const std::string& port) {
    return "run/printersim-" + port + ".lines";
}

PrinterSite::PrinterSite(std::vector<PortWiring> ports, std::filesystem::path out_dir)
    : wiring_(std::move(ports)), out_dir_(std::move(out_dir)) {}

PrinterSite::~PrinterSite() {
    // After an explicit stop this does nothing. Otherwise the remaining paper still goes to the
    // files, only not to a stream.
    std::ostringstream ignored;
    stop(ignored);
}

bool PrinterSite::fail(const std::string& why) {
    error_ = why;
    return false;
}

bool PrinterSite::start(std::ostream& out) {
    const std::filesystem::path root = platform::site_root();
    std::error_code ec;
    std::filesystem::create_directories(root / "run", ec);
    // Taken before any name is touched. When it fails, started_ stays false and stop leaves the
    // links and registry values of the running simulator alone.
    if (!instance_.acquire(kPrinterSimInstance)) {
        return fail(instance_.error().empty() ? "printersim is already running for the site " + root.string()
                                              : instance_.error());
    }
    // Set before the ports are made, so that after a failure halfway stop still gives back the
    // names already set and releases the lock.
    started_ = true;
    for (const PortWiring& w : wiring_) {
        SimulatedPort& port = sim_.add_port(w.name, w.channels);
        if (!port.ok()) return fail("cannot make a pseudo-terminal for " + w.name);
        // A port without a multiplexer has the single channel 0; one with 4 channels has 1 to 4
        // and no 0. A type wired to any other channel is never looked up.
        for (int ch = w.channels ? 1 : 0; ch <= w.channels; ++ch) {
            SimPrinter p;
            auto t = w.types.find(ch);
            p.type = t == w.types.end() ? kDefaultPrinterType : t->second;
            p.receipt = w.receipt;
            port.set_printer(ch, p);
        }
        if (!name_port(port)) return false;
        out << w.name << ": "
            << (w.receipt     ? "receipt printer with cash drawer (receipt type " + std::to_string(receipt_port_type(w)) + ")"
                : w.channels ? "multiplexer of " + std::to_string(w.channels) + " channels"
                              : std::string("one printer"))
            << ", device " << port.device_path() << "\n";
    }
    sim_.start();
    if (!out_dir_.empty()) std::filesystem::create_directories(out_dir_, ec);
    return true;
}

// The line socket first, the device's link after it: a file server that finds the device finds
// the socket that keeps its lines too.
bool PrinterSite::name_port(SimulatedPort& port) {
    const std::filesystem::path root = platform::site_root();
    const std::string device = sim_device_name(port.name()), lines = sim_lines_name(port.name());
    if (!port.serve_lines((root / lines).string()))
        return fail("cannot serve the line socket " + (root / lines).string());
    std::string error;
    if (!naming_.link(port.device_path(), root / device, error)) return fail(error);
    // The registry gets the names relative to the site root, while the link and the socket are
    // made at the full paths.
    if (!naming_.set(port.name(), device) || !naming_.set(port.name() + serial::kLinesValueSuffix, lines))
        return fail("cannot write the registry of " + root.string());
    return true;
}

void PrinterSite::stop(std::ostream& out) {
    if (!started_) return;
    started_ = false;
    // Whatever reached a printer and was not cut yet is on its paper too.
    for (SimulatedPort* port : sim_.ports())
        for (int ch = port->channels() ? 1 : 0; ch <= port->channels(); ++ch) {
            show_text(*port, ch, false, out);
            store_bytes(*port, ch);
        }
    // The order matters: the paper is read while the simulator still runs, the names go before the
    // pseudo-terminals they lead to, and the lock goes last, so that a new simulator cannot set
    // names that this one would then remove.
    naming_.give_back();
    sim_.stop();
    instance_.release();
}

std::string PrinterSite::base_name(const std::string& port, int channel) const {
    char base[64];
    // COM1 and channel 3 give "COM1-03".
    std::snprintf(base, sizeof base, "%s-%02d", port.c_str(), channel);
    return base;
}

void PrinterSite::append(const std::string& file, const std::string& bytes) {
    // Nothing to write also means that no empty file is made for a printer that received nothing.
    if (out_dir_.empty() || bytes.empty()) return;
    std::ofstream(out_dir_ / file, std::ios::binary | std::ios::app) << bytes;
}

// The text from what was shown last up to the last cut (or all of it), on `out` and in the file.
void PrinterSite::show_text(SimulatedPort& port, int channel, bool upto_cut, std::ostream& out) {
    const std::string text = port.text(channel);
    // The first use creates the entry with both offsets at 0.
    Paper& paper = paper_[port.name()][channel];
    std::size_t end = text.size();
    if (upto_cut) {
        // The last cut, not the next one: several tickets cut since the last call come out
        // together under one heading.
        const std::size_t cut = text.rfind(kCutLine);
        if (cut == std::string::npos) return;
        // The 1 takes in the newline after the cut line, which is 21 characters long: a cut line
        // at offset 40 ends the part at 62.
        end = cut + std::string(kCutLine).size() + 1;
    }
    // Also guards substr, which throws when its start lies past the end of the text. The offset is
    // only right as long as text() keeps what it gave before.
    if (end <= paper.shown) return;
    const std::string part = text.substr(paper.shown, end - paper.shown);
    paper.shown = end;
    out << "==== " << port.name() << " channel " << channel << (upto_cut ? "" : " (not cut)") << " ====\n"
        << part;
    out.flush();
    append(base_name(port.name(), channel) + ".txt", part);
}

void PrinterSite::store_bytes(SimulatedPort& port, int channel) {
    const std::string bytes = port.received(channel);
    Paper& paper = paper_[port.name()][channel];
    // Bytes do not wait for a cut, so the .bin file can be ahead of the .txt file.
    if (bytes.size() <= paper.stored) return;
    append(base_name(port.name(), channel) + ".bin", bytes.substr(paper.stored));
    paper.stored = bytes.size();
}

void PrinterSite::look(std::ostream& out) {
    for (SimulatedPort* port : sim_.ports())
        for (int ch = port->channels() ? 1 : 0; ch <= port->channels(); ++ch) {
            store_bytes(*port, ch);
            show_text(*port, ch, true, out);
        }
}

bool PrinterSite::command(const std::string& line, std::ostream& out) {
    std::istringstream in(line);
    std::string verb, name;
    // Stays 0 when the line names no channel, which is the channel of a port without a
    // multiplexer: "off COM3" is enough there.
    int ch = 0;
    in >> verb >> name >> ch;
    if (verb == "show") {
        // Prints the whole paper and leaves the offsets alone, so the next look still shows its
        // new tickets.
        for (SimulatedPort* port : sim_.ports())
            for (int c = port->channels() ? 1 : 0; c <= port->channels(); ++c)
                out << "==== " << port->name() << " channel " << c << " ====\n" << port->text(c);
    } else if (verb == "on" || verb == "off") {
        SimulatedPort* port = sim_.port(platform::serial_port_name(name));
        if (port) {
            port->set_ready(ch, verb == "on");
            out << verb << " " << port->name() << " channel " << ch << "\n";
        } else {
            out << "no port " << name << "\n";
        }
    } else if (verb == "close") {
        SimulatedPort* port = sim_.port(platform::serial_port_name(name));
        if (port) {
            port->set_drawer_open(0, false);
            out << port->name() << ": drawer closed\n";
        } else {
            out << "no port " << name << "\n";
        }
    } else if (verb == "quit") {
        // The only way to return false; unknown words print the help line and an empty line does
        // nothing.
        return false;
    } else if (!verb.empty()) {
        out << "commands: off COMn CHANNEL, on COMn CHANNEL, close PORT, show, quit\n";
    }
    out.flush();
    return true;
}

}  // namespace pos::tools
