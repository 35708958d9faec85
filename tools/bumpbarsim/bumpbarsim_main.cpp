// bumpbarsim: a kitchen bump bar on a pseudo-terminal that the order display's port opens as it
// opens the real one. See kUsage.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/paths.h"
#include "platform/process.h"
#include "tools/bumpbarsim/bump_bar_sim.h"
#include "tools/printersim/console_loop.h"

namespace {

constexpr char kUsage[] =
    "Usage: bumpbarsim [--site ROOT] [--port COMn]\n"
    "A kitchen bump bar for the order display: each key sends a short word (\"recall\", \"down\",\n"
    "\"up\", \"bump\", \"1\" to \"5\") with no line end.\n"
    "  --port    the bar's serial port (default: COM7)\n"
    "  --site    the site whose registry names the port (default: $POS_ROOT, else ./site)\n"
    "The device is the pseudo-terminal that ROOT/run/bumpbarsim-COMn.tty links to, and its modem\n"
    "lines are kept through the socket ROOT/run/bumpbarsim-COMn.lines; the registry key \"Ports\"\n"
    "names both (\"COMn\" and \"COMn Lines\") while it runs.\n"
    "Each line typed on standard input is sent as one word, without its line end: \"2\" then\n"
    "\"bump\" presses the keys 2 and BUMP. Changes of DTR and RTS are shown as the port makes them.\n"
    "Ctrl-C ends it and gives the site's \"Ports\" back as they were.\n";

// The handler does no more than set this flag, which is of a type a signal handler may write. The
// cleanup runs in main once the console loop has returned.
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) {
    g_stop = 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string site, port = pos::tools::kBumpBarDefaultPort;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Both options need a value, so a trailing "--port" is refused just like an unknown
        // option.
        if (i + 1 >= argc || (a != "--site" && a != "--port")) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        (a == "--site" ? site : port) = argv[++i];
    }
    // Checked ahead of start() so that a bad port name ends with the usage and 2, while a port
    // that cannot be started ends with 1.
    if (!pos::tools::bump_bar_port_name(port)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // start() takes its paths from site_root(), so the site has to be set before it.
    pos::platform::use_site_root(site);
    // Installed before start() changes the registry, so that an early signal sets the flag rather
    // than ending the program with its names left behind.
    pos::platform::on_stop_signals(on_signal);

    pos::tools::BumpBarSim bar(port);
    if (!bar.start(std::cout)) {
        std::cerr << "bumpbarsim: " << bar.error() << std::endl;
        return 1;
    }
    std::cout << "bumpbarsim: " << bar.port() << " ready (site " << pos::platform::site_root().string() << ")"
              << std::endl;
    pos::tools::run_console(
        g_stop,
        [&](std::string word) {
            // A line ending in "\r\n" still carries its "\r" here: "2\r" becomes "2", and a lone
            // "\r" becomes the empty word, which sends nothing.
            if (!word.empty() && word.back() == '\r') word.pop_back();
            if (!bar.send(word)) std::cerr << "bumpbarsim: " << bar.error() << std::endl;
            return true;  // every line is a key; only a signal ends the bar
        },
        [&] { bar.look(std::cout); }, 100);
    // Shows the notices that came after the loop's last look.
    bar.look(std::cout);
    bar.stop();
    return 0;
}
