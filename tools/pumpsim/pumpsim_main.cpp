// pumpsim: sets pumps' states and sale amounts in the pump status record. See kUsage.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "tools/pumpsim/pump_status.h"

namespace {

constexpr char kUsage[] =
    "Usage: pumpsim [--address N] [--wait MS] [PUMP:STATE[:A[:B]] ...]\n"
    "Sets pumps in the pump status record \"21088\" that the terminals' fuel pump panel shows, one\n"
    "pump at a time, each as told, the other pumps as the record held them. Without pumps on the\n"
    "command line it reads them from standard input, a line each: \"PUMP STATE [A [B]]\".\n"
    "  PUMP   1-18\n"
    "  STATE  0-9 or its name: idle, handleup, notapp, authorized, approved, fueling, halted,\n"
    "         timedout, amountdue, offline\n"
    "  A, B   the pump's two sale amounts in dollars (12.34, -0.50); 0 when left out\n"
    "The record goes through the file server's mailbox C:\\Pos\\FileSock.Dat below $POS_ROOT, which\n"
    "the file server makes when it starts; the requests carry address N (100-200, default 150),\n"
    "and each waits MS milliseconds (default 5000) for its reply.\n"
    "Examples: pumpsim 3:idle 5:fueling:12.34     echo \"5 amountdue 20.00\" | pumpsim\n";

}  // namespace

// Options and pumps may stand in any order: the loop only collects the pumps, so an option after a
// pump still counts for it. The exit code is 0 when each pump told was set, 1 when at least one
// was not, and 2 for a bad command line.
int main(int argc, char** argv) {
    int address = 150;
    int wait_ms = 5000;
    std::vector<std::string> told;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option given as the last word has no value to take, so it falls through to the branch
        // for words with a leading dash and ends in the usage text with exit code 2.
        if (a == "--address" && i + 1 < argc) {
            address = std::atoi(argv[++i]);
        } else if (a == "--wait" && i + 1 < argc) {
            wait_ms = std::atoi(argv[++i]);
        } else if (a == "--help" || a == "-h" || (!a.empty() && a[0] == '-')) {
            std::fputs(kUsage, a == "--help" || a == "-h" ? stdout : stderr);
            return a == "--help" || a == "-h" ? 0 : 2;
        } else {
            told.push_back(a);
        }
    }
    // atoi gives 0 for text that is not a number, so "--address abc" and "--wait abc" are refused
    // here along with values out of range.
    if (address < 100 || address > 200 || wait_ms <= 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    pos::tools::MailboxClient box(pos::platform::resolve_path("C:\\Pos\\FileSock.Dat"), address);
    const auto wait = std::chrono::milliseconds(wait_ms);
    int failed = 0;
    // Sets one pump from its text. A failure is reported and counted, but the pumps after it are
    // still tried.
    auto apply = [&](const std::string& text) {
        const auto change = pos::tools::parse_change(text);
        if (!change) {
            std::fprintf(stderr, "pumpsim: not a pump: \"%s\"\n", text.c_str());
            ++failed;
            return;
        }
        std::string why;
        if (!pos::tools::apply_change(box, *change, wait, why)) {
            std::fprintf(stderr, "pumpsim: pump %d not set: %s\n", change->pump, why.c_str());
            ++failed;
            return;
        }
        // The state name is a string_view, which need not end in a null, so it is copied into a
        // string for %s. Amounts are held in cents: 1234 prints as 12.34.
        std::printf("pump %d %s %.2f %.2f\n", change->pump,
                    std::string(pos::tools::pump_state_name(change->entry.state)).c_str(),
                    change->entry.amount_a / 100.0, change->entry.amount_b / 100.0);
        // Output to a pipe or file is buffered in blocks; the flush lets a reader see each pump as
        // soon as it is set.
        std::fflush(stdout);
    };
    if (!told.empty()) {
        for (const std::string& t : told) apply(t);
    } else {
        std::string line;
        while (std::getline(std::cin, line)) {
            // The blank test comes first, so line[0] is looked at only when the line has a
            // character. A '#' marks a comment only in the first column.
            if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#') continue;
            apply(line);
        }
    }
    return failed == 0 ? 0 : 1;
}
