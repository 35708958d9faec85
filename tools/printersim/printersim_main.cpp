// printersim: a site's kitchen printers on pseudo-terminals, with or without channel multiplexers,
// that the file server prints to as it prints to real ones. See kUsage.
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fileserver/service/serial/serial_line_bridge.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/serial_names.h"
#include "tools/printersim/mux_simulator.h"

namespace {

constexpr char kUsage[] =
    "Usage: printersim [--site ROOT] [--out DIR] [--type COMn:CHANNEL=TYPE]... PORT...\n"
    "  PORT      COMn: one printer on the port; COMn/CHANNELS: a multiplexer with that many\n"
    "            channels (1 to 15), a printer on each.\n"
    "  --site    the site whose registry names the ports (default: $POS_ROOT, else ./site)\n"
    "  --out     where each printer's text (COMn-CC.txt) and bytes (COMn-CC.bin) are kept\n"
    "  --type    the printer type (1 to 23) that decides how a printer's bytes are read;\n"
    "            13 by default\n"
    "It sets the registry key \"Ports\" of the site (\"COMn\" the device, \"COMn Lines\" the line\n"
    "socket) while it runs, and prints every ticket when the printer cuts it. Commands on\n"
    "standard input: \"off COMn CHANNEL\" (the printer is not ready: paper out), \"on COMn\n"
    "CHANNEL\", \"show\" (everything each printer received), \"quit\".\n";

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) {
    g_stop = 1;
}

struct Options {
    std::string site;
    std::string out;
    std::map<std::string, std::map<int, int>> types;  // port -> channel -> type
    std::vector<std::pair<std::string, int>> ports;   // name, channels
};

bool parse_port(const std::string& arg, std::string* name, int* channels) {
    std::string up = pos::platform::serial_port_name(arg);
    auto slash = up.find('/');
    *name = up.substr(0, slash);
    *channels = slash == std::string::npos ? 0 : std::atoi(up.c_str() + slash + 1);
    return name->size() > 3 && name->compare(0, 3, "COM") == 0 && *channels >= 0 && *channels <= 15;
}

bool parse(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--site" || a == "--out" || a == "--type") && i + 1 < argc) {
            std::string v = argv[++i];
            if (a == "--site") o->site = v;
            if (a == "--out") o->out = v;
            if (a == "--type") {
                auto colon = v.find(':'), eq = v.find('=');
                if (colon == std::string::npos || eq == std::string::npos) return false;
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
    return !o->ports.empty();
}

class Site {
  public:
    explicit Site(const Options& o) : options_(o) {}

    bool start() {
        auto& reg = pos::platform::Registry::machine();
        std::filesystem::create_directories(pos::platform::site_root() / "run");
        for (auto& [name, channels] : options_.ports) {
            auto& port = sim_.add_port(name, channels);
            if (!port.ok()) return fail("cannot make a pseudo-terminal for " + name);
            int first = channels ? 1 : 0, last = channels;
            for (int ch = first; ch <= last; ++ch) {
                pos::tools::SimPrinter p;
                auto t = options_.types.find(name);
                if (t != options_.types.end() && t->second.count(ch)) p.type = t->second.at(ch);
                port.set_printer(ch, p);
            }
            const std::string socket =
                (pos::platform::site_root() / "run" / ("printersim-" + name + ".lines")).string();
            if (!port.serve_lines(socket)) return fail("cannot serve the line socket " + socket);
            if (!reg.write_string(pos::platform::kPortsKey, name, port.device_path()) ||
                !reg.write_string(pos::platform::kPortsKey, name + pos::serial::kLinesValueSuffix, socket))
                return fail("cannot write the registry of " + pos::platform::site_root().string());
            std::printf("%s: %s%s, device %s\n", name.c_str(), channels ? "multiplexer of " : "one printer",
                        channels ? (std::to_string(channels) + " channels").c_str() : "",
                        port.device_path().c_str());
        }
        sim_.start();
        return true;
    }

    void stop() {
        auto& reg = pos::platform::Registry::machine();
        for (auto* port : sim_.ports()) {
            reg.delete_value(pos::platform::kPortsKey, port->name());
            reg.delete_value(pos::platform::kPortsKey, port->name() + pos::serial::kLinesValueSuffix);
        }
        save();
        sim_.stop();
    }

    // Prints the tickets cut since the last look.
    void print_new_tickets() {
        for (auto* port : sim_.ports()) {
            for (int ch = port->channels() ? 1 : 0; ch <= port->channels(); ++ch) {
                std::string text = port->text(ch);
                std::size_t& shown = shown_[port->name()][ch];
                std::size_t end = text.rfind(pos::tools::kCutLine);
                if (end == std::string::npos || end + 1 <= shown) continue;
                end += std::string(pos::tools::kCutLine).size() + 1;
                std::printf("==== %s channel %d ====\n%s", port->name().c_str(), ch,
                            text.substr(shown, end - shown).c_str());
                std::fflush(stdout);
                shown = end;
            }
        }
    }

    void command(const std::string& line) {
        std::istringstream in(line);
        std::string verb, name;
        int ch = 0;
        in >> verb >> name >> ch;
        if (verb == "show") {
            for (auto* port : sim_.ports())
                for (int c = port->channels() ? 1 : 0; c <= port->channels(); ++c)
                    std::printf("==== %s channel %d ====\n%s", port->name().c_str(), c,
                                port->text(c).c_str());
        } else if (verb == "on" || verb == "off") {
            auto* port = sim_.port(pos::platform::serial_port_name(name));
            if (port) {
                port->set_ready(ch, verb == "on");
                std::printf("%s %s channel %d\n", verb.c_str(), port->name().c_str(), ch);
            } else {
                std::printf("no port %s\n", name.c_str());
            }
        } else if (verb == "quit") {
            g_stop = 1;
        } else if (!verb.empty()) {
            std::printf("commands: off COMn CHANNEL, on COMn CHANNEL, show, quit\n");
        }
        std::fflush(stdout);
    }

  private:
    bool fail(const std::string& why) {
        std::fprintf(stderr, "printersim: %s\n", why.c_str());
        return false;
    }
    void save() {
        if (options_.out.empty()) return;
        std::filesystem::create_directories(options_.out);
        for (auto* port : sim_.ports()) {
            for (int ch = port->channels() ? 1 : 0; ch <= port->channels(); ++ch) {
                char base[64];
                std::snprintf(base, sizeof base, "%s-%02d", port->name().c_str(), ch);
                std::ofstream(std::filesystem::path(options_.out) / (std::string(base) + ".txt"),
                              std::ios::binary)
                    << port->text(ch);
                std::ofstream(std::filesystem::path(options_.out) / (std::string(base) + ".bin"),
                              std::ios::binary)
                    << port->received(ch);
            }
        }
    }

    const Options& options_;
    pos::tools::MuxSimulator sim_;
    std::map<std::string, std::map<int, std::size_t>> shown_;
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!parse(argc, argv, &o)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!o.site.empty())
        setenv("POS_ROOT", std::filesystem::absolute(o.site).c_str(), 1);
    else if (!std::getenv("POS_ROOT"))
        setenv("POS_ROOT", std::filesystem::absolute("site").c_str(), 1);
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    Site site(o);
    if (!site.start()) {
        site.stop();
        return 1;
    }
    std::printf("printersim: ready (site %s)\n", pos::platform::site_root().c_str());
    std::fflush(stdout);
    std::string pending;
    bool input_open = true;
    while (!g_stop) {
        pollfd p{input_open ? 0 : -1, POLLIN, 0};
        if (::poll(&p, 1, 200) > 0 && (p.revents & (POLLIN | POLLHUP))) {
            char buf[256];
            ssize_t r = ::read(0, buf, sizeof buf);
            if (r <= 0)
                input_open = false;  // run on without commands
            else
                pending.append(buf, static_cast<std::size_t>(r));
            for (auto nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n')) {
                site.command(pending.substr(0, nl));
                pending.erase(0, nl + 1);
            }
        }
        site.print_new_tickets();
    }
    site.stop();
    return 0;
}
