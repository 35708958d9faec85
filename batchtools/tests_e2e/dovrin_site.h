// Dovrin run as the operator's script runs it, against the modem simulator's deposit hosts: a site
// of its own, the date pinned with POS_FAKE_TIME (14 March 2025 unless a test pins its own), the
// simulator serving "COM6" of the site to the program's port. The fixture gives the program's exit
// code, the frames the host received, the result log's lines after their stamps and "Next Batch
// Nbr".
#pragma once

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "batchtools/dovrin/tests/dovrin_test_settings.h"
#include "platform/registry.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "tools/modemsim/modem_sim.h"

namespace pos::batch::e2e {

using dovrin_test::kCreditKey;
using dovrin_test::kNumber1;
using dovrin_test::kNumber2;
inline constexpr char kFakeTime[] = "2025-03-14 10:17:00";
inline constexpr char kStampDate[] = "03-14-25 ";  // the stamp's date, then its time
inline constexpr char kArchive[] = "C/Pos/Deposits/C250314.001";
// The program's own second of pause, a dial, the batch and the hang-up, on a loaded machine.
inline constexpr int kExitLimitMs = 60000;
inline constexpr char kEtb = 0x17, kEtx = 0x03;

// A CES batch's lines as the credit program writes them, fields parted by FS: the header ("E." at
// 0-1, "@@@@" at 21-24, "98" at 26-27) and a charge of 12.50 on a Visa card, its sequence letter
// `n` last.
inline const std::string kCesFs = "\x1c";
inline const std::string kCesHeader = "E.123456789012654321" + kCesFs + "@@@@" + kCesFs + "98";
inline std::string ces_charge_1250(char n) {
    return "B.95" + kCesFs + "n@F@" + kCesFs + "21" + kCesFs + "1250" + kCesFs + "4111111111111111" + kCesFs +
           "1228" + kCesFs + "1215" + kCesFs + "654321" + kCesFs + n;
}

// The check byte as a cashier's calculator gives it: the low seven bits of every byte after STX
// through the end byte, XORed.
inline std::string framed(const std::string& line, char end) {
    std::uint8_t check = 0;
    for (char c : line + end) check ^= static_cast<std::uint8_t>(c) & 0x7F;
    return "\x02" + line + end + static_cast<char>(check);
}

// The file's first `count` lines framed (all of them by default). `blocks`: the hosts whose
// lines but the file's last end with ETB (VisaNet, NOVA); the others end every line with ETX.
inline std::vector<std::string> frames_of(const std::vector<std::string>& lines, bool blocks,
                                          std::size_t count = std::string::npos) {
    std::vector<std::string> f;
    for (std::size_t i = 0; i < lines.size() && i < count; ++i)
        f.push_back(framed(lines[i], blocks && i + 1 < lines.size() ? kEtb : kEtx));
    return f;
}

// A second ACK where the host should ask for the next block: a sync error at the second message.
inline modemsim::HostScenario ack_after_ack() {
    modemsim::HostScenario s;
    s.repeat_ack = true;
    s.fault_message = 2;
    return s;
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
    void settings(const std::string& service, modemsim::HostKind kind, const std::vector<std::string>& lines,
                  const std::string& next_batch = "123") {
        settings_with_file(service, kind, file_of(lines), next_batch);
    }

    // The same with the deposit file's bytes as they stand.
    void settings_with_file(const std::string& service, modemsim::HostKind kind, const std::string& file,
                            const std::string& next_batch) {
        platform::Registry reg = registry();
        ASSERT_TRUE(reg.replace_values(kCreditKey, {{"Service", service},
                                                    {"Deposit Device", "COM6"},
                                                    {"Deposit Phone Nbr #1", kNumber1},
                                                    {"Deposit Phone Nbr #2", kNumber2},
                                                    {"Next Batch Nbr", next_batch}}));
        ASSERT_TRUE(reg.replace_values(dovrin_test::kDepositModemKey, dovrin_test::kSimulatorModem));
        sim.set_host(kNumber1, kind);
        sim.set_host(kNumber2, kind);
        deposit = file;
        site.write("C/Pos/Credit.Dat", deposit);
    }

    // The lines as a deposit file holds them, each ended with CR LF.
    static std::string file_of(const std::vector<std::string>& lines) {
        std::string file;
        for (const std::string& l : lines) file += l + "\r\n";
        return file;
    }

    // The program started as the operator's script starts it, with the clock pinned at `fake_time`.
    testsupport::SpawnOptions dovrin_options(const std::string& fake_time = kFakeTime) const {
        testsupport::SpawnOptions o;
        o.args = {"C:\\Pos\\Credit.Dat"};
        o.env_extra = {"POS_ROOT=" + site.path().string(), "POS_FAKE_TIME=" + fake_time};
        o.cwd = site.path() / "C/Pos";
        return o;
    }

    // `extra_args` after the deposit file's name, `extra_env` beside the site's variables.
    int run_dovrin(const std::vector<std::string>& extra_args = {},
                   const std::vector<std::string>& extra_env = {}) {
        testsupport::SpawnedProgram program;
        testsupport::SpawnOptions o = dovrin_options();
        o.args.insert(o.args.end(), extra_args.begin(), extra_args.end());
        o.env_extra.insert(o.env_extra.end(), extra_env.begin(), extra_env.end());
        o.output = site.path() / "dovrin.out";
        o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
        if (!program.start(testsupport::built_path("batchtools/dovrin/Dovrin"), o)) return -1;
        return program.wait_exit(kExitLimitMs);
    }

    // The program started as run_dovrin() starts it and killed (SIGKILL) once `reached` holds:
    // 128 + SIGKILL, or its own exit code when it ended before the signal came; -1 when `reached`
    // never held or the program did not end.
    int run_dovrin_killed_when(const std::function<bool()>& reached) {
        testsupport::SpawnedProgram program;
        testsupport::SpawnOptions o = dovrin_options();
        o.output = site.path() / "dovrin-killed.out";
        o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
        if (!program.start(testsupport::built_path("batchtools/dovrin/Dovrin"), o)) return -1;
        if (!sim.wait_until(reached, kExitLimitMs)) return -1;
        program.signal(SIGKILL);
        return program.wait_exit(kExitLimitMs);
    }

    // How many times the host received `frame`, over all calls.
    int times_received(const std::string& frame) {
        int n = 0;
        for (const std::string& f : frames_received()) n += f == frame ? 1 : 0;
        return n;
    }

    // Whether a call has seen the program acknowledge `answers` of the host's answers.
    bool answers_acknowledged(int answers) {
        for (const auto& call : sim.calls())
            if (call.answers_acknowledged >= answers) return true;
        return false;
    }

    std::string dovrin_output() const { return testsupport::read_file(site.path() / "dovrin.out"); }

    // Cmn.Log's lines without their stamps; each stamp must carry `stamp_date`, the pinned date.
    std::vector<std::string> log_lines(const std::string& stamp_date = kStampDate) {
        std::vector<std::string> lines;
        for (const std::string& line :
             dovrin_test::CrLfLines(testsupport::read_file(site.path() / "C/Pos/Cmn.Log"))) {
            EXPECT_EQ(line.substr(0, 9), stamp_date) << line;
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
