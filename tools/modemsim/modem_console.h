// The modem simulator's console: the commands a person types (or gives with -c) to set what the
// modem and the host do, and the running account of what they did. See kConsoleHelp.
#pragma once

#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tools/modemsim/modem_sim.h"

namespace pos::modemsim {

extern const char kConsoleHelp[];

// "approve [CODE]", "decline TEXT", "nak N", ...: false with `error` set when not a scenario.
bool parse_scenario(const std::vector<std::string>& words, HostScenario* s, std::string* error);
// "ces", "amex", "ndc", "nova", "visanet", "paymentech": false when none of them.
bool parse_host_kind(const std::string& word, HostKind* kind);
// "answer [SPEED]", "busy", ...: false when not an outcome.
bool parse_outcome(const std::vector<std::string>& words, NumberBehaviour* b);

class ModemConsole {
  public:
    explicit ModemConsole(std::vector<ModemSim*> modems) : modems_(std::move(modems)) {}

    // Runs one command line; false for "quit".
    bool command(const std::string& line, std::ostream& out);
    // Shows the command lines and the call events since the last look.
    void look(std::ostream& out);

  private:
    struct Shown {
        std::size_t commands = 0;
        std::size_t calls = 0;  // calls whose start was shown
        std::size_t call_bytes_in = 0;
        std::size_t call_bytes_out = 0;
        bool call_end_shown = false;
        bool result_shown = false;
        std::size_t payments = 0;  // payment library sends shown
    };
    bool run(ModemSim& m, const std::vector<std::string>& words, std::ostream& out);
    void show(ModemSim& m, std::ostream& out);
    static void show_payment(const std::string& port, std::size_t n, const PaymentRecord& p,
                             std::ostream& out);

    std::vector<ModemSim*> modems_;
    std::map<std::string, Shown> shown_;
};

}  // namespace pos::modemsim
