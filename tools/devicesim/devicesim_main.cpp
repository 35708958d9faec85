// devicesim: a terminal's own devices on pseudo-terminals that its ports open as they open real
// ones. See kUsage.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/paths.h"
#include "tools/printersim/console_loop.h"
#include "tools/devicesim/device_site.h"

namespace {

constexpr char kUsage[] =
    "Usage: devicesim [--site ROOT] [--scale COMn] [--pad COMn] [--pole COMn] [--reply COMn]\n"
    "  --scale   a scale: \"W\" CR is answered with \"  1.25 LB\" CR ETX\n"
    "  --pad     a customer PIN pad (framed texts, ACK/NAK; shows its display text)\n"
    "  --pole    a pole display (shows its two lines of 20 characters)\n"
    "  --reply   a reply-line device (a scanner, a card terminal): sends typed lines\n"
    "  --site    the site whose registry names the ports (default: $POS_ROOT, else ./site)\n"
    "Each device is the pseudo-terminal that ROOT/run/devicesim-COMn.tty links to, which the\n"
    "registry key \"Ports\" names while it runs (given back when it quits). Commands on standard\n"
    "input: \"weight 1.25\", \"settle 1.20 1.22 1.22\" (weights in turn, the last stays),\n"
    "\"silence\", \"pin 1234\" (the pad sends \"81.\" and a PIN block), \"eot\" and \"badcheck\"\n"
    "(the pad's next reply), \"line TEXT\", \"show\", \"quit\".\n";

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv) {
    pos::tools::DeviceWiring w;
    std::string site;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (i + 1 >= argc) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        const std::string v = argv[++i];
        if (a == "--site")
            site = v;
        else if (a == "--scale")
            w.scale = v;
        else if (a == "--pad")
            w.pad = v;
        else if (a == "--pole")
            w.pole = v;
        else if (a == "--reply")
            w.reply = v;
        else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (w.scale.empty() && w.pad.empty() && w.pole.empty() && w.reply.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!site.empty())
        setenv("POS_ROOT", std::filesystem::absolute(site).c_str(), 1);
    else if (!std::getenv("POS_ROOT"))
        setenv("POS_ROOT", std::filesystem::absolute("site").c_str(), 1);
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    pos::tools::DeviceSite devices(w);
    if (!devices.start(std::cout)) {
        std::cerr << "devicesim: " << devices.error() << std::endl;
        return 1;
    }
    std::cout << "devicesim: ready (site " << pos::platform::site_root().string() << ")" << std::endl;
    pos::tools::run_console(
        g_stop, [&](const std::string& line) { return devices.command(line, std::cout); },
        [&] { devices.look(std::cout); }, 100);
    devices.look(std::cout);
    devices.stop();
    return 0;
}
