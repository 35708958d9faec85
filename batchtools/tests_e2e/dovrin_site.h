// Dovrin run as the operator's script runs it, against the modem simulator's deposit hosts: a site
// of its own, the date pinned with POS_FAKE_TIME (14 March 2025), the simulator serving "COM6" of
// the site to the program's port. The fixture gives the program's exit code, the frames the host
// received, the result log's lines after their stamps and "Next Batch Nbr".
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "tools/modemsim/modem_sim.h"

namespace pos::batch::e2e {

inline const std::string kCreditKey = "Software\\Tolvan Kestrane Corporation\\Credit Authorization";
inline constexpr char kFakeTime[] = "2025-03-14 10:17:00";
inline constexpr char kStampDate[] = "03-14-25 ";  // the stamp's date, then its time
inline constexpr char kArchive[] = "C/Pos/Deposits/C250314.001";
inline constexpr char kNumber1[] = "5550160";
inline constexpr char kNumber2[] = "5550161";
// The program's own second of pause, a dial, the batch and the hang-up, on a loaded machine.
inline constexpr int kExitLimitMs = 60000;

// The check byte as a cashier's calculator gives it: the low seven bits of every byte after STX
// through the end byte, XORed.
inline std::string framed(const std::string& line, char end) {
    std::uint8_t check = 0;
    for (char c : line + end) check ^= static_cast<std::uint8_t>(c) & 0x7F;
    return "\x02" + line + end + static_cast<char>(check);
}

class DovrinSite : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(site.path() / "C/Pos/Deposits");
        ASSERT_TRUE(sim.start_for_site()) << sim.error();
    }

    void TearDown() override { sim.stop(); }

    platform::Registry registry() const { return platform::Registry(site.path() / "registry"); }

    // The site of `service`, whose deposit numbers reach the simulator's deposit host of `kind`.
    void settings(const std::string& service, modemsim::HostKind kind,
                  const std::vector<std::string>& lines) {
        platform::Registry reg = registry();
        ASSERT_TRUE(reg.replace_values(kCreditKey, {{"Service", service},
                                                    {"Deposit Device", "COM6"},
                                                    {"Deposit Phone Nbr #1", kNumber1},
                                                    {"Deposit Phone Nbr #2", kNumber2},
                                                    {"Next Batch Nbr", "123"}}));
        ASSERT_TRUE(reg.replace_values(kCreditKey + "\\Deposit Modem Settings",
                                       {{"Modem Type", "NONE"},
                                        {"Port Speed", "1200"},
                                        {"Data Length", "7"},
                                        {"Parity", "EVEN"},
                                        {"Stop Bits", "1"},
                                        {"Modem Init 1", "AT&F"},
                                        {"Modem Init 2", "ATE0Q0V0&C1&D2&M0&U2&N2"}}));
        sim.set_host(kNumber1, kind);
        sim.set_host(kNumber2, kind);
        deposit = file_of(lines);
        site.write("C/Pos/Credit.Dat", deposit);
    }

    // The lines as a deposit file holds them, each ended with CR LF.
    static std::string file_of(const std::vector<std::string>& lines) {
        std::string file;
        for (const std::string& l : lines) file += l + "\r\n";
        return file;
    }

    int run_dovrin() {
        testsupport::SpawnedProgram program;
        testsupport::SpawnOptions o;
        o.args = {"C:\\Pos\\Credit.Dat"};
        o.env_extra = {"POS_ROOT=" + site.path().string(), std::string("POS_FAKE_TIME=") + kFakeTime};
        o.cwd = site.path() / "C/Pos";
        o.output = site.path() / "dovrin.out";
        o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
        if (!program.start(testsupport::built_path("batchtools/dovrin/Dovrin"), o)) return -1;
        return program.wait_exit(kExitLimitMs);
    }

    std::string dovrin_output() const { return testsupport::read_file(site.path() / "dovrin.out"); }

    // Cmn.Log's lines without their stamps; each stamp must carry the pinned date.
    std::vector<std::string> log_lines() {
        std::vector<std::string> lines;
        const std::string text = testsupport::read_file(site.path() / "C/Pos/Cmn.Log");
        std::size_t from = 0;
        while (from < text.size()) {
            std::size_t end = text.find('\n', from);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(from, end - from);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            from = end + 1;
            EXPECT_EQ(line.substr(0, 9), kStampDate) << line;
            lines.push_back(line.size() > 18 ? line.substr(18) : line);  // "MM-DD-YY HH:MM:SS "
        }
        return lines;
    }

    std::string next_batch() { return registry().read_string(kCreditKey, "Next Batch Nbr").value_or(""); }

    std::vector<std::string> frames_received() {
        std::vector<std::string> all;
        for (const auto& call : sim.calls())
            if (call.connected) all.insert(all.end(), call.requests.begin(), call.requests.end());
        return all;
    }

    testsupport::TempSiteRoot site;
    modemsim::ModemSim sim{"COM6"};
    std::string deposit;
};

}  // namespace pos::batch::e2e
