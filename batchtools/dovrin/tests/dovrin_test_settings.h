// What a Dovrin test gives its site's registry and deposit file, and how it reads the result log
// back. Shared by the job's tests, the program's own end-to-end tests and the batch tools' chain
// tests, so that a site the modem simulator answers is set up the same way everywhere.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/modemsim/modem_sim.h"

namespace pos::batch::dovrin_test {

using Values = std::vector<std::pair<std::string, std::string>>;

inline const std::string kCreditKey = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";
inline const std::string kDepositModemKey = kCreditKey + "\\Deposit Modem Settings";

// True once the first call is connected and the program has read the modem's CONNECT line whole:
// nothing of it left unread at two looks in a row (the kernel hands a write over to the port a
// moment after it). It counts its looks: one for each run.
class ConnectLineTaken {
  public:
    bool operator()(modemsim::ModemSim& sim) {
        const auto calls = sim.calls();
        const bool taken = !calls.empty() && calls[0].connected && sim.unread_by_terminal() == 0;
        looks_ = taken ? looks_ + 1 : 0;
        return looks_ >= 2;
    }

  private:
    int looks_ = 0;
};

// The deposit numbers that the modem simulator's deposit hosts answer.
inline constexpr char kNumber1[] = "5550160";
inline constexpr char kNumber2[] = "5550161";

// The modem simulator on the deposit port: no modem type (the built-in dial), 1200 7E1.
inline const Values kSimulatorModem = {
    {"Modem Type", "NONE"},
    {"Port Speed", "1200"},
    {"Data Length", "7"},
    {"Parity", "EVEN"},
    {"Stop Bits", "1"},
    {"Modem Init 1", "AT&F"},
    {"Modem Init 2", "ATE0Q0V0&C1&D2&M0&U2&N2"},
};

// A VisaNet site for the runs that end before anything is dialled: one number, a Hayes modem.
inline const Values kVisaNetSite = {
    {"Service", "VISA Net"},
    {"Deposit Device", "COM6"},
    {"Deposit Phone Nbr #1", "5550101"},
};
inline const Values kHayesModem = {
    {"Modem Type", "HAYES"}, {"Port Speed", "2400"},   {"Data Length", "7"},       {"Parity", "EVEN"},
    {"Stop Bits", "1"},      {"Modem Init 1", "AT&F"}, {"Modem Init 2", "ATE0V0"},
};

// `values` with `name` set to `data` (moved to the end).
inline Values With(Values values, const std::string& name, const std::string& data) {
    std::erase_if(values, [&](const auto& v) { return v.first == name; });
    values.emplace_back(name, data);
    return values;
}

// A VisaNet deposit file of four records: "H@@@@" and "T@@@@" at 4-8; the trailer's batch 042 at
// 13-15, count 4 at 16-24, 12.34 in cents at 57-72.
inline const std::string kVisaNetBatch42 =
    "K1.ZH@@@@DEMO DINER\r\n"
    "K1.ZD@@@@DETAIL 0001\r\n"
    "K1.ZD@@@@DETAIL 0002\r\n"
    "K1.ZT@@@@    042000000004" +
    std::string(32, ' ') + "0000000000001234\r\n";

// The lines of a result log or trace, stamps and all; every line must end with CR LF.
inline std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
}

}  // namespace pos::batch::dovrin_test
