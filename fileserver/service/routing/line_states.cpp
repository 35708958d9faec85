/*
 * Turns the table of line states into the operator's one-line list of printers that are off, in a
 * single pass by port and then channel.
 */
#include "fileserver/service/routing/line_states.h"

#include <cstdio>

namespace pos::routing {

std::string printer_off_line(const LineStates& states, std::vector<std::string>* stages) {
    std::string line = kPrinterOffHead;
    bool any = false;
    for (int port = kFirstComPort; port <= kLastComPort; ++port) {
        for (int channel = 0; channel < kChannels; ++channel) {
            if (states[static_cast<std::size_t>(port)][static_cast<std::size_t>(channel)].kind !=
                LineState::kOff)
                continue;
            // The head has 10 characters and an entry 7, so nine entries give 10 + 63 = 73 and a
            // tenth is left out.
            if (line.size() >= kPrinterOffFull) continue;
            char entry[8];
            std::snprintf(entry, sizeof entry, "%d:%02d   ", port, channel);
            line += entry;
            any = true;
            if (stages) stages->push_back(line);
        }
    }
    return any ? line : std::string();
}

}  // namespace pos::routing
