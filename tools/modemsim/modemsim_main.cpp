// modemsim: the site's dial-up modems on pseudo-terminals, with a card processor's host behind
// each call, for the credit program to dial. See kUsage.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/serial_names.h"
#include "tools/modemsim/modem_console.h"
#include "tools/modemsim/modem_sim.h"
#include "tools/printersim/console_loop.h"

namespace {

// Printed alone on stderr after an argument that is not a port. --help prints it on stdout with
// the console's help right after it, which the blank line at its end sets apart.
constexpr char kUsage[] =
    "Usage: modemsim [--site ROOT] [-c COMMAND]... [PORT...]\n"
    "  PORT   the modem's port, COMn (default COM6); several ports, several modems\n"
    "  --site the site whose registry names the ports (default: $POS_ROOT, else ./site)\n"
    "  -c     a console command run at the start, e.g. -c \"number 5551234 busy\" -c \"next nak 4\"\n"
    "Each modem is the pseudo-terminal that ROOT/run/modemsim-COMn.tty links to, its lines kept\n"
    "through the socket ROOT/run/modemsim-COMn.lines; the registry key \"Ports\" of the site names\n"
    "them (\"COMn\" and \"COMn Lines\") while it runs and gets its own values back when it quits.\n"
    "One simulator runs for a port of a site at a time.\n"
    "\n"
    "The modem takes Hayes commands (AT, AT&F, E0/E1 echo, V0/V1 numeric or verbal results, Q,\n"
    "&C, &D, &M, &U, &N, ATDT<number>, ATH, ATO, the \"+++\" escape); a DTR drop hangs up. Carrier\n"
    "detect rises at CONNECT and falls at the hang-up or NO CARRIER. Every number answers\n"
    "\"CONNECT 2400\" unless told otherwise.\n"
    "\n"
    "Behind CONNECT a card processor's host, chosen by the number dialled (the console's\n"
    "\"host NUMBER KIND\", e.g. -c \"host 5552000 amex\"; every other number reaches the \"host *\"\n"
    "one, CES at first). Each greets with ENQ and takes a request framed STX .. ETX and its check\n"
    "byte (a wrong one is NAKed):\n"
    "  ces      ACK, the answer: the request's first two characters, \"AP\" and the approval, FS,\n"
    "           the date MMDD; after the terminal's ACK, EOT (\"E.\") or the next ENQ (\"T.\")\n"
    "  amex     no ACK, the answer \"APPROVAL 123456\"; after the terminal's ACK, EOT\n"
    "  ndc      as amex, the answer by FS fields (date, time and result \"000\", the approval);\n"
    "           the more-requests indicator \"1\" gets the next ENQ instead of EOT\n"
    "  nova     as amex, the answer \"AA\" ... with an RS; \"#\" first gets the next ENQ; may send a\n"
    "           second message after the ACK\n"
    "  visanet  ACK, the answer at fixed positions (result \"00\"); \"K2.\" gets the next ENQ; the\n"
    "           terminal may close with DLE EOT\n"
    "  paymentech  as amex, for credit (\"K.\"), check (\"M.\"), debit and gift (\"L.\") requests; the\n"
    "           answer at fixed positions from the STX at 0: \"A\" approved (\"E\" refused) at 1, the\n"
    "           approval at 3, MMDDYY at 9, a new reference \"R\" and seven digits at 15, HHMMSS at\n"
    "           23, the message (32) at 29, the card type at 61, the transaction number at 63; the\n"
    "           indicator \"2\" right after the head (text position 27) gets the next ENQ\n"
    "  visanet-deposit     the deposit program's VisaNet host: ENQ before every block, the blocks\n"
    "           (ETB) acknowledged with ACK and BEL in turn, the trailer (ETX) answered with the code\n"
    "           (\"GB\") at 35-36 and its text at 37-66 (STX at 0); EOT after the terminal's ACK\n"
    "  paymentech-deposit  the deposit program's Paymentech host: ENQ before every record, each\n"
    "           acknowledged with ACK but the header and the trailer, which are answered (\"A\" at 1,\n"
    "           the code at 3-5: header \"A 901\", trailer \"A 100\"; the text at 29-60, \"OK\" first\n"
    "           when accepted); EOT after the terminal's ACK of the trailer's answer\n"
    "  ces-deposit  ENQ before every message, each acknowledged with ACK, then answered \"A\", FS,\n"
    "           the status (\"OK\"), FS, the text; the trailer (\"B.99\" first) ends the batch: EOT\n"
    "           after the terminal's ACK of its answer\n"
    "  ndc-deposit  ENQ before every line, each answered: the header \"H\", FS, the code (\"000\")\n"
    "           padded to 15 and its text, FS, the batch number; a line \"D\", FS, the text, FS, the\n"
    "           code, FS, the identifier; EOT after the terminal's ACK of the final block's answer\n"
    "  nova-deposit  as visanet-deposit, the trailer answered \"A\", FS, the batch number, fields\n"
    "           2-13 empty, field 14 the code (\"GBOK\") and its text; EOT after the terminal's ACK\n"
    "\n"
    "The first modem of the site also plays the Paymentech host for the stand-in payment library\n"
    "(ptcoresim.so, which the site's \"Libraries\" value \"ptCoreSDK.dll\" names): it serves the\n"
    "socket ROOT/run/modemsim-payment.sock, answers each send as the host answers on the line, and\n"
    "takes the same scenarios (one queued scenario serves one call or one send).\n"
    "\n"
    "Every command line and every call's bytes are shown as they come (card numbers: the last\n"
    "four digits only).\n"
    "\n";

// A volatile sig_atomic_t is what the language lets a signal handler write while the main program
// reads it.
volatile std::sig_atomic_t g_stop = 0;
// Only the flag is set here. Taking down sockets, links and registry values needs locks and a
// thread join, which a signal handler must not do, so main does that once the console loop has
// returned.
void on_signal(int) {
    g_stop = 1;
}

}  // namespace

// Reads the arguments, starts one modem per port, applies the -c commands, then runs the console
// until it ends. Exit codes: 0 after a normal end or --help, 1 when a modem cannot start, 2 for a
// bad argument.
int main(int argc, char** argv) {
    std::string site;
    std::vector<std::string> ports, commands;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::fputs(pos::modemsim::kConsoleHelp, stdout);
            return 0;
        }
        // Either option as the last argument, with no value after it, fails this test, falls
        // through to the port check and is refused there. Only the chosen branch of the
        // conditional runs, so --site adds no empty command; a repeated --site keeps the last
        // value, while each -c adds one.
        if ((a == "--site" || a == "-c") && i + 1 < argc) {
            (a == "--site" ? site : commands.emplace_back()) = argv[++i];
            continue;
        }
        // The check works on the name serial_port_name returns, but the message below quotes the
        // argument as typed.
        const std::string port = pos::platform::serial_port_name(a);
        // Wants COM and then at least one digit, and nothing but digits: COM6 passes, COM alone is
        // too short at 3 characters, and COM1A fails at the A. An unknown option ends here too.
        if (port.size() <= 3 || port.compare(0, 3, "COM") != 0 ||
            port.find_first_not_of("0123456789", 3) != std::string::npos) {
            std::fprintf(stderr, "modemsim: not a port: %s\n%s", a.c_str(), kUsage);
            return 2;
        }
        ports.push_back(port);
    }
    // Filled in only after all the arguments are read, so naming any port replaces the default
    // instead of adding to it.
    if (ports.empty()) ports.push_back("COM6");
    // Must come before the first start, which builds the link, the sockets and the registry names
    // from the site root.
    pos::platform::use_site_root(site);
    // Installed before any modem puts its names in the site, so that a stop signal sets the flag
    // and the names can still be given back.
    pos::platform::on_stop_signals(on_signal);

    // Owns the modems. ModemSim cannot be copied or moved, so each sits behind a pointer and keeps
    // its address while the vector grows.
    std::vector<std::unique_ptr<pos::modemsim::ModemSim>> modems;
    // The same modems, not owned, for the console. They stay valid because `modems` is declared
    // before the console and is destroyed after it.
    std::vector<pos::modemsim::ModemSim*> raw;
    // Started in the order given, which decides who serves the payment library: the first to start
    // takes it if no other simulator of the site has it.
    for (const std::string& port : ports) {
        auto m = std::make_unique<pos::modemsim::ModemSim>(port);
        if (!m->start_for_site()) {
            std::cerr << "modemsim: " << port << ": " << m->error() << std::endl;
            // Leaving here destroys the modems already started, and their destructors stop them
            // and give their names back.
            return 1;
        }
        std::cout << port << ": modem, device " << m->device_path() << "\n";
        raw.push_back(m.get());
        modems.push_back(std::move(m));
    }
    pos::modemsim::ModemConsole console(raw);
    // Run after all the modems are up and before the ready line, so whoever waits for that line
    // finds the behaviour already set.
    for (const std::string& c : commands) console.command(c, std::cout);
    // The endl flushes, so a program reading this output through a pipe gets the line at once.
    std::cout << "modemsim: ready (site " << pos::platform::site_root().string() << ")" << std::endl;
    // The first function handles a typed line, and its false, for quit, asks for the end; the
    // second shows what the modems did since the last look.
    pos::tools::run_console(
        g_stop, [&](const std::string& line) { return console.command(line, std::cout); },
        [&] { console.look(std::cout); }, 100);
    // Shows what happened between the loop's last look and its end, while the modems are still
    // running.
    console.look(std::cout);
    // Gives the names back before main returns; the destructors stop them again, which then finds
    // nothing left to do.
    for (auto& m : modems) m->stop();
    return 0;
}
