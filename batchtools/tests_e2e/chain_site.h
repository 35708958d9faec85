// A day's card sales on the demo site, settled as a site does it while its servers run: the real
// TKV_TS starts TKV_FS and TKV_CR (CreditSite), TKV_CR authorizes a keyed sale through the modem
// simulator on COM6 and journals its request and the host's answer into CHARGE.QUE; terminal 5
// then sends the order whose card tender lines settle the day. Bqfix cleans a copy of CHARGE.QUE
// in a folder of its own, Zelkant writes the deposit from Bqfix's output and Dovrin posts it to
// the simulator's deposit host on the same COM6. A test chooses the service with its processor
// settings and the host's answers, and checks the bytes of its own journal and deposit file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batchtools/dovrin/tests/dovrin_test_settings.h"
#include "creditauth/program/tests_e2e/credit_site.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "common/frames/little_endian.h"
#include "common/frames/testsupport/frame_peer.h"
#include "tools/modemsim/modem_sim.h"

namespace pos::batch::e2e {

inline constexpr int kCreditTerminal = 6;
inline constexpr int kOrderTerminal = 5;
inline constexpr int kProgramLimitMs = 60000;

inline std::vector<std::uint8_t> type1(std::uint16_t lcode, const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> b(8 + payload.size(), ':');
    frames::put_u16(b.data() + 4, lcode);
    frames::put_u16(b.data() + 6, static_cast<std::uint16_t>(b.size()));
    std::copy(payload.begin(), payload.end(), b.begin() + 8);
    return b;
}

inline void put(std::string& record, std::size_t at, const std::string& text) {
    record.replace(at, text.size(), text);
}

// A card tender line of the order, as the terminal's card tender writes it: a Visa sale at 10:31
// on 03-14-24, authorized ("6") with `approval`, keyed (entry mark "1" at 107), the journal to be
// searched (byte 106 blank).
inline std::string card_line(const std::string& order, const std::string& card, const std::string& tip,
                             const std::string& amount, const std::string& approval) {
    std::string r(126, ' ');
    r += "\r\n";
    put(r, 4, "1031");
    put(r, 8, "1");
    put(r, 9, "031424");
    put(r, 16, "05");
    put(r, 20, order);
    put(r, 28, "1");
    put(r, 30, "92100");
    put(r, 36, "VISA    ");
    put(r, 45, card);
    put(r, 61, tip);
    put(r, 69, amount);
    put(r, 79, "6");
    put(r, 82, approval);
    put(r, 90, "0101");
    put(r, 102, "1227");
    put(r, 107, "1");
    return r;
}

// The order's card lines, given the order number the server handed out.
using DayLines = std::function<std::vector<std::string>(const std::string& order)>;

// Terminal 5 speaking raw frames.
class OrderTerminal : public frames::FramePeer {
  public:
    bool reply(std::uint16_t data_length, frames::CTermMsg* out) {
        return testsupport::poll_for(
            [&] {
                return receive(*out, 200) && out->m_length >= 5 && out->m_mesg[0] == 3 &&
                       frames::get_u16(out->m_mesg + 3) == data_length;
            },
            30000);
    }
    // Takes an order number, opens the order for table 0042 and sends `lines_of` it: the order
    // number, empty when the server did not answer.
    std::string send_order(const DayLines& lines_of) {
        frames::CTermMsg m;
        send(kOrderTerminal, type1(8, {}));
        if (!reply(6, &m)) return "";
        const std::string order(reinterpret_cast<char*>(m.m_mesg + 5), 6);
        std::vector<std::uint8_t> open(order.begin(), order.end());
        for (char c : std::string("0042")) open.push_back(static_cast<std::uint8_t>(c));
        send(kOrderTerminal, type1(3, open));
        if (!reply(132, &m)) return "";
        const std::vector<std::string> lines = lines_of(order);
        std::vector<std::uint8_t> header(m.m_mesg + 9, m.m_mesg + 137);
        char counts[10];
        std::snprintf(counts, sizeof counts, "%03zu000%03zu", lines.size(), lines.size());
        std::memcpy(header.data() + 99, counts, 9);
        send(kOrderTerminal, type1(4, header));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Marker 1 on the last line ends the send; length 134: the line and a reserved byte.
            std::vector<std::uint8_t> t(134, ' ');
            t[0] = i + 1 == lines.size() ? 1 : 2;
            frames::put_u16(t.data() + 1, static_cast<std::uint16_t>(i + 1));
            frames::put_u16(t.data() + 3, 134);
            std::memcpy(t.data() + 5, lines[i].data(), 128);
            send(kOrderTerminal, t);
        }
        return order;
    }
};

// The 128-byte records of a queue file.
inline std::vector<std::string> records_of(const std::string& bytes) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at + 128 <= bytes.size(); at += 128) out.push_back(bytes.substr(at, 128));
    return out;
}

// Whether the queue holds the card line of `card` and its header's count (bytes 5-9, the number
// of the last record written) has caught up with that line: the servers go on running, and the
// count is written after the line.
inline bool holds_card_line(const std::string& queue, const std::string& card) {
    const std::vector<std::string> records = records_of(queue);
    for (std::size_t n = records.size(); n-- > 1;) {
        const std::string& r = records[n];
        if (r[8] == '1' && r.compare(45, 16, card) == 0) {
            char count[24];
            std::snprintf(count, sizeof count, "%05zu", n + 1);
            return records[0].substr(5, 5) == count;
        }
    }
    return false;
}

// The site pins this process's clock for the programs it starts; the tests run after this one in
// the same process start programs with clocks of their own, which an inherited pin would override.
class FakeTimeRestored {
  public:
    FakeTimeRestored() {
        if (const char* value = std::getenv(kPinVariable)) saved_ = value;
    }
    ~FakeTimeRestored() {
        if (saved_)
            ::setenv(kPinVariable, saved_->c_str(), 1);
        else
            ::unsetenv(kPinVariable);
    }
    FakeTimeRestored(const FakeTimeRestored&) = delete;
    FakeTimeRestored& operator=(const FakeTimeRestored&) = delete;

  private:
    static constexpr const char* kPinVariable = "POS_FAKE_TIME";
    std::optional<std::string> saved_;
};

inline bool write_bytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

inline int run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& cwd, const std::filesystem::path& output) {
    testsupport::SpawnedProgram p(5000);
    testsupport::SpawnOptions o;
    o.args = args;
    o.cwd = cwd;
    o.output = output;
    o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
    if (!p.start(testsupport::built_path(program), o)) return -1;
    return p.wait_exit(kProgramLimitMs);
}

// The steps take gtest's checks as the test body would; a test runs each under
// ASSERT_NO_FATAL_FAILURE so that a step's failed assertion ends the test there.
class ChainSite : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(site.prepare()); }

    // The deposit side of the demo site, after the service's own settings: batch 7, the modem on
    // COM6 that TKV_CR authorizes through, and the two deposit numbers, which the simulator
    // answers with `deposit_host`.
    void deposit_settings(modemsim::HostKind deposit_host) {
        site.set_credit("Next Batch Nbr", "7");
        site.set_credit("Deposit Device", "COM6");
        site.set_credit("Deposit Phone Nbr #1", dovrin_test::kNumber1);
        site.set_credit("Deposit Phone Nbr #2", dovrin_test::kNumber2);
        for (const auto& [name, value] : dovrin_test::kSimulatorModem)
            site.set_value(dovrin_test::kDepositModemKey, name, value);
        for (const char* number : {dovrin_test::kNumber1, dovrin_test::kNumber2})
            site.modem().set_host(number, deposit_host);
    }

    // Terminal 6 asks for a keyed sale of `card` (expiry 1227) and TKV_CR approves it.
    void authorize(const std::string& card, const std::string& amount, const std::string& approval) {
        ASSERT_FALSE(site.post(kCreditTerminal, cr::e2e::CardRequest::keyed(card, "1227", amount)).empty())
            << site.diagnostics();
        const cr::e2e::Record answered = site.answer(kCreditTerminal);
        ASSERT_FALSE(answered.empty()) << site.diagnostics() << "\nDovrin.Log:\n" << dovrin_log();
        EXPECT_EQ(answered.substr(25, 2), "AP");
        EXPECT_EQ(answered.substr(57, 6), approval);
    }

    // Once the authorization's request and answer, each a record of its own, are in CHARGE.QUE,
    // terminal 5 sends the order of `lines_of`; `queue_bytes` takes CHARGE.QUE as read once it
    // holds the line of `card`.
    void send_day(const DayLines& lines_of, const std::string& card, std::string* queue_bytes) {
        ASSERT_TRUE(testsupport::poll_for([&] { return site.charge_que_journal().size() >= 2; }, 30000))
            << site.diagnostics();
        OrderTerminal terminal;
        ASSERT_TRUE(testsupport::poll_for([&] { return terminal.connect(site.port()); }, 30000));
        ASSERT_EQ(terminal.send_order(lines_of).size(), 6u) << site.diagnostics();
        const std::filesystem::path queue = site.pos_file("CHARGE.QUE");
        ASSERT_TRUE(testsupport::poll_for(
            [&] {
                *queue_bytes = testsupport::read_file(queue);
                return holds_card_line(*queue_bytes, card);
            },
            30000))
            << site.diagnostics();
        terminal.close();
    }

    // The settlement's own folder: the copy of CHARGE.QUE, the programs' output and Credit.Dat.
    std::filesystem::path work() const { return site.root() / "settle"; }

    void run_bqfix(const std::string& queue_bytes) {
        std::filesystem::create_directories(work());
        ASSERT_TRUE(write_bytes(work() / "charge.que", queue_bytes));
        ASSERT_EQ(run_program("consoletools/bqfix/Bqfix", {"charge.que", "clean.que", "edit.rpt"}, work(),
                              work() / "bqfix.out"),
                  0)
            << testsupport::read_file(work() / "bqfix.out");
    }

    void run_zelkant() {
        ASSERT_EQ(run_program("batchtools/zelkant/Zelkant", {"clean.que"}, work(), work() / "zelkant.out"), 0)
            << testsupport::read_file(work() / "zelkant.out");
    }

    void run_dovrin() {
        ASSERT_EQ(run_program("batchtools/dovrin/Dovrin", {"Credit.Dat"}, work(), work() / "dovrin.out"), 0)
            << testsupport::read_file(work() / "dovrin.out") << "\nDovrin.Log:\n"
            << dovrin_log() << site.diagnostics();
    }

    std::string dovrin_log() const { return testsupport::read_file(site.pos_dir() / "Dovrin.Log"); }

    // Cmn.Log holds the one result line, its stamp of the pinned date; `after_stamp` from column 17.
    void expect_result_line(const std::string& after_stamp) {
        const std::string log = testsupport::read_file(site.pos_dir() / "Cmn.Log");
        const std::vector<std::string> results = dovrin_test::CrLfLines(log);
        ASSERT_EQ(results.size(), 1u) << log;
        EXPECT_EQ(results[0].substr(0, 9), "03-14-24 ") << results[0];
        EXPECT_EQ(results[0].substr(17), after_stamp);
    }

    // The simulator's two calls: TKV_CR's authorization on `auth_host`, then Dovrin's on the first
    // deposit number; `calls` takes them.
    void expect_two_calls(modemsim::HostKind auth_host, modemsim::HostKind deposit_host,
                          std::vector<modemsim::CallRecord>* calls) {
        *calls = site.modem().calls();
        ASSERT_EQ(calls->size(), 2u) << site.diagnostics();
        EXPECT_EQ((*calls)[0].host, auth_host);
        EXPECT_EQ((*calls)[1].host, deposit_host);
        EXPECT_EQ((*calls)[1].number, dovrin_test::kNumber1);
    }

    // Dovrin's copy of the posted deposit.
    std::filesystem::path archive() const { return site.pos_dir() / "Deposits" / "C240314.001"; }

    const FakeTimeRestored clock_pin;
    cr::e2e::CreditSite site;
};

}  // namespace pos::batch::e2e
