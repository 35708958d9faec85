// printersim: a site's kitchen printers on pseudo-terminals, with or without channel multiplexers,
// that the file server prints to as it prints to real ones. See kUsage.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/serial_names.h"
#include "tools/printersim/console_loop.h"
#include "tools/printersim/printer_site.h"

namespace {

// Goes to standard output for --help and to standard error when parse refuses the arguments, so a
// change to the options in parse belongs here too.
constexpr char kUsage[] =
    "Usage: printersim [--site ROOT] [--out DIR] [--type COMn:CHANNEL=TYPE]... [--receipt PORT]... PORT...\n"
    "  PORT      COMn: one printer on the port; COMn/CHANNELS: a multiplexer with that many\n"
    "            channels (1 to 15), a printer on each.\n"
    "  --site    the site whose registry names the ports (default: $POS_ROOT, else ./site)\n"
    "  --out     where each printer's tickets (COMn-CC.txt, as text) and bytes (COMn-CC.bin)\n"
    "            are kept, appended to as they come\n"
    "  --type    the printer type (1 to 23) that decides how a printer's bytes are read;\n"
    "            13 by default; for a --receipt port (channel 0) the terminal's receipt\n"
    "            printer type, 0 to 16\n"
    "  --receipt a terminal's receipt printer on PORT (COMn or LPTn): ESC p opens its cash\n"
    "            drawer (a line on its tape), DLE EOT 1 is answered with its status byte (bit 2\n"
    "            clear while the drawer stands open); \"close PORT\" pushes the drawer shut and\n"
    "            \"off PORT 0\" takes its paper away (CTS off)\n"
    "Each port is the pseudo-terminal that ROOT/run/printersim-COMn.tty links to, its lines kept\n"
    "through the socket ROOT/run/printersim-COMn.lines; the registry key \"Ports\" of the site\n"
    "names them (\"COMn\" and \"COMn Lines\"; set while it runs when the site names other\n"
    "devices, and given back when it quits). One simulator runs for a site at a time. Every\n"
    "ticket is printed here when its printer cuts it. Commands on standard input:\n"
    "\"off COMn CHANNEL\" (the printer is not ready: paper out), \"on COMn CHANNEL\", \"show\"\n"
    "(everything each printer received), \"quit\".\n";

// The handler does no more than set this flag, as little else is allowed in a signal handler; the
// links and registry values are given back in main after the console loop.
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) {
    g_stop = 1;
}

struct Options {
    std::string site;
    std::string out;
    // Kept apart from the ports so that --type may come before or after the port it is about; the
    // two are joined in main.
    std::map<std::string, std::map<int, int>> types;  // port -> channel -> type
    std::vector<std::pair<std::string, int>> ports;   // name, channels
    std::vector<std::string> receipts;
};

bool parse_port(const std::string& arg, std::string* name, int* channels) {
    // "COM2/4" gives the name COM2 and 4 channels. Without a slash the count is 0, which
    // PortWiring reads as one printer and no multiplexer.
    std::string up = pos::platform::serial_port_name(arg);
    auto slash = up.find('/');
    *name = up.substr(0, slash);
    *channels = slash == std::string::npos ? 0 : std::atoi(up.c_str() + slash + 1);
    return name->size() > 3 && name->compare(0, 3, "COM") == 0 && *channels >= 0 && *channels <= 15;
}

bool parse(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that comes last without its value skips both option branches and is judged as
        // a port name by parse_port.
        if (a == "--receipt" && i + 1 < argc) {
            std::string name = pos::platform::serial_port_name(argv[++i]);
            const bool com = name.size() > 3 && name.compare(0, 3, "COM") == 0;
            // Only a receipt printer may sit on an LPT port; parse_port takes COM names alone.
            const bool lpt = name.size() > 3 && name.compare(0, 3, "LPT") == 0;
            if (!com && !lpt) return false;
            o->receipts.push_back(name);
            continue;
        }
        if ((a == "--site" || a == "--out" || a == "--type") && i + 1 < argc) {
            std::string v = argv[++i];
            if (a == "--site") o->site = v;
            if (a == "--out") o->out = v;
            if (a == "--type") {
                auto colon = v.find(':'), eq = v.find('=');
                if (colon == std::string::npos || eq == std::string::npos) return false;
                // "COM2:3=12" stores type 12 for channel 3 of COM2: atoi stops at the "=" when it
                // reads the channel. A repeated channel keeps the last type given.
                o->types[pos::platform::serial_port_name(v.substr(0, colon))]
                        [std::atoi(v.c_str() + colon + 1)] = std::atoi(v.c_str() + eq + 1);
            }
            continue;
        }
        std::string name;
        int channels = 0;
        if (!parse_port(a, &name, &channels)) return false;
        o->ports.push_back({name, channels});
    }
    // Options alone are not enough: without a port or a receipt printer there is nothing to
    // simulate.
    return !o->ports.empty() || !o->receipts.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // Looked for only as the first argument; anywhere else it goes to parse like any other word.
    if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!parse(argc, argv, &o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Must come before site.start, which builds the run directory, the links and the sockets under
    // site_root().
    pos::platform::use_site_root(o.site);
    // Set up before any name is changed, so that a stop signal during start sets the flag instead
    // of ending the process with the site's names still changed.
    pos::platform::on_stop_signals(on_signal);

    std::vector<pos::tools::PortWiring> wiring;
    // Indexing gives an empty map for a port without --type, and its printers then get the default
    // type. Types for a port that is not listed are dropped.
    for (auto& [name, channels] : o.ports) wiring.push_back({name, channels, o.types[name]});
    // Channel count 0 puts the receipt printer on channel 0, so its type is given as PORT:0=TYPE.
    for (auto& name : o.receipts) wiring.push_back({name, 0, o.types[name], true});
    // An empty path has to stay empty, as it means that no files are kept, so absolute() is called
    // only on a given directory.
    pos::tools::PrinterSite site(std::move(wiring),
                                 o.out.empty() ? std::filesystem::path() : std::filesystem::absolute(o.out));
    if (!site.start(std::cout)) {
        std::cerr << "printersim: " << site.error() << std::endl;
        // start may have failed after some ports were named; this takes those names back, and does
        // nothing when the lock was not obtained.
        site.stop(std::cout);
        return 1;
    }
    std::cout << "printersim: ready (site " << pos::platform::site_root().string() << ")" << std::endl;
    pos::tools::run_console(
        g_stop, [&](const std::string& line) { return site.command(line, std::cout); },
        [&] { site.look(std::cout); }, 200);
    // Shows tickets cut since the last pass as finished ones, before stop prints what is left as
    // "(not cut)".
    site.look(std::cout);
    site.stop(std::cout);
    return 0;
}
