// devicesim: a terminal's own devices on pseudo-terminals that its ports open as they open real
// ones. See kUsage.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/process.h"
#include "tools/devicesim/device_site.h"
#include "tools/printersim/console_loop.h"

namespace {

// Printed to standard output with status 0 for help, and to standard error with status 2 for a
// wrong command line. The options are matched in main and the console verbs in DeviceSite and the
// library host, so a change to either has to be carried into this text by hand.
constexpr char kUsage[] =
    "Usage: devicesim [--site ROOT] [--scale COMn] [--pad COMn] [--pole COMn] [--reply COMn]\n"
    "                 [--card COMn] [--posdevices LIST]\n"
    "  --scale   a scale: \"W\" CR is answered with \"  1.25 LB\" CR ETX\n"
    "  --pad     a customer PIN pad (framed texts, ACK/NAK; shows its display text)\n"
    "  --pole    a pole display (shows its two lines of 20 characters)\n"
    "  --reply   a reply-line device (a scanner): sends typed lines\n"
    "  --card    a card terminal: answers each STX ... ETX message from a table by the message's\n"
    "            second character (\"V\" the state query answers \"OK\", every other kind \"A0\")\n"
    "  --posdevices  the simulated device libraries' link (the POS device library and the USB\n"
    "            drawer library of tools/devicesim/libraries), with the POS devices of LIST on\n"
    "            line as soon as a library connects: TYPE[:NUMBER:PORT:SLOT:SUBTYPE],... (the\n"
    "            fields left out 0; \"5,13\": a card reader and a touch screen), or \"none\"\n"
    "  --site    the site whose registry names the ports (default: $POS_ROOT, else ./site)\n"
    "Each device is the pseudo-terminal that ROOT/run/devicesim-COMn.tty links to, which the\n"
    "registry key \"Ports\" names while it runs (given back when it quits). Commands on standard\n"
    "input: \"weight 1.25\", \"settle 1.20 1.22 1.22\" (weights in turn, the last stays),\n"
    "\"silence\", \"pin 1234\" (the pad sends \"81.\" and a PIN block; after a debit request \"70\",\n"
    "\"71\" with its key serial number and the block), \"eot\" and \"badcheck\"\n"
    "(the pad's next reply), \"line TEXT\", \"show\", \"quit\".\n"
    "The card terminal's table: \"card KIND ANSWER\" (KIND a message's second character, * any\n"
    "other), ANSWER one of: \"reply BODY\" (STX BODY ETX; _ a blank), \"silent\", \"long\" (120\n"
    "characters without ETX), \"offline\" (second character O), \"busy\" (SW), \"decline TEXT\",\n"
    "\"id RESULT ACCOUNT\" (I, the result from the 8th character, the account), \"balance CENTS\n"
    "[PREFIX]\" (a frequent-shopper balance reply, negative below 0), \"shopperdecline PREFIX\" (a\n"
    "frequent-shopper decline; 5509 offers a new card), \"notpart\" (not participating).\n"
    "The library link is ROOT/run/devicesim-libraries.sock, which the value \"Device Simulator\" of\n"
    "the registry key \"Libraries\" names while it runs. Its commands: \"online TYPE [NUMBER PORT\n"
    "SLOT SUBTYPE]\" and \"offline TYPE\" (a POS device; 5 is the card reader, 13 the touch\n"
    "screen), \"swipe TRACK1|TRACK2|TRACK3\" (a track left empty is not on the card: \"swipe\n"
    "|;4111111111111111=2512?\"; never shown again), \"failopen\" and \"failcontrol\" (the next\n"
    "open or control call is refused, error 106 or 107), \"usbopen N\" and \"usbclose N\" (USB\n"
    "drawer 0 or 1; the library's OpenDrawer opens it too), and \"show\" lists the devices on\n"
    "line, the drawers and the libraries' calls.\n";

// The handler does no more than set this flag, of the type the language lets a signal handler
// write. Giving back names and joining the thread happen in main, outside signal context.
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

}  // namespace

// Exit status is 0 after a normal run or help, 1 when the devices cannot start, and 2 for a wrong
// command line.
int main(int argc, char** argv) {
    pos::tools::DeviceWiring w;
    std::optional<std::vector<pos::tools::PosDeviceSpec>> pos_devices;
    std::string site;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Tested before the check for a value, since help is the one option that takes none.
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (i + 1 >= argc) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        // The extra step consumes the value, so options are read in pairs. When an option is
        // repeated, the last value wins.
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
        else if (a == "--card")
            w.card = v;
        else if (a == "--posdevices") {
            // Engages the optional before parsing, so a list that parses to no devices still asks
            // for the library link. A repeated option starts again from an empty list.
            pos_devices.emplace();
            if (!pos::tools::parse_pos_devices(v, *pos_devices)) {
                std::fputs(kUsage, stderr);
                return 2;
            }
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // At least one device or the library link must be asked for; "--site ROOT" alone gets the
    // usage text.
    if (w.scale.empty() && w.pad.empty() && w.pole.empty() && w.reply.empty() && w.card.empty() &&
        !pos_devices) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Must come before start(), which reads the site root for the links, the registry and its
    // messages.
    pos::platform::use_site_root(site);
    // Installed before start(), so that a stop signal arriving while names are being registered
    // sets the flag instead of ending the process with them left behind.
    pos::platform::on_stop_signals(on_signal);

    pos::tools::DeviceSite devices(w);
    // start() looks at the list once, so it has to be handed over first.
    if (pos_devices) devices.serve_libraries(*pos_devices);
    // On failure the destructor of devices undoes the steps already taken.
    if (!devices.start(std::cout)) {
        std::cerr << "devicesim: " << devices.error() << std::endl;
        return 1;
    }
    // Printed only once the names exist and the thread runs; endl flushes it, so a program reading
    // through a pipe sees it without delay.
    std::cout << "devicesim: ready (site " << pos::platform::site_root().string() << ")" << std::endl;
    pos::tools::run_console(
        g_stop, [&](const std::string& line) { return devices.command(line, std::cout); },
        [&] { devices.look(std::cout); }, 100);
    // Prints notices that the device thread added after the console loop last looked.
    devices.look(std::cout);
    // Gives the names back before main returns; the destructor's own call then finds nothing to
    // do.
    devices.stop();
    return 0;
}
