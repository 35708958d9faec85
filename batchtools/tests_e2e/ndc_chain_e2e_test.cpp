// A day's NDC card sales on the demo site, settled while the servers run: the real TKV_TS starts
// TKV_FS and TKV_CR; TKV_CR authorizes a keyed Visa sale through the NDC host of the modem
// simulator on COM6 and journals its request and the host's answer into CHARGE.QUE; terminal 5
// then sends the order whose card tender line is that sale. Bqfix cleans a copy of CHARGE.QUE,
// Zelkant writes the NDC deposit from it, the sale's transaction carrying what the host answered,
// and Dovrin posts it to the simulator's NDC deposit host. Every byte of Credit.Dat and of the
// result line is written out here by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "creditauth/program/tests_e2e/credit_site.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "termserver/frames/little_endian.h"
#include "termserver/frames/testsupport/frame_peer.h"
#include "tools/modemsim/sim_behaviour.h"

// Named apart from the other tests of this program, which compile into the same unit.
namespace pos::batch::ndc_chain {
namespace {

namespace fsys = std::filesystem;
using cr::e2e::CardRequest;
using cr::e2e::CreditSite;
using testsupport::read_file;

constexpr int kCreditTerminal = 6;
constexpr int kOrderTerminal = 5;
constexpr const char* kCard = "4005550000000019";
constexpr const char* kApproval = "654321";
constexpr int kProgramLimitMs = 60000;
constexpr const char* kDepositNumber1 = "5550160";
constexpr const char* kDepositNumber2 = "5550161";
const std::string kFs = "\x1c";

std::vector<std::uint8_t> type1(std::uint16_t lcode, const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> b(8 + payload.size(), ':');
    frames::put_u16(b.data() + 4, lcode);
    frames::put_u16(b.data() + 6, static_cast<std::uint16_t>(b.size()));
    std::copy(payload.begin(), payload.end(), b.begin() + 8);
    return b;
}

void put(std::string& record, std::size_t at, const std::string& text) {
    record.replace(at, text.size(), text);
}

// The card tender line of the order, as the terminal's card tender writes it: the sale of 40.00
// with 5.00 tip at 10:31 on 03-14-24, authorized ("6") with the host's approval, keyed (entry
// mark "1" at 107), the journal to be searched (byte 106 blank).
std::string card_line(const std::string& order) {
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
    put(r, 45, kCard);
    put(r, 61, "    5.00");
    put(r, 69, "   40.00");
    put(r, 79, "6");
    put(r, 82, kApproval);
    put(r, 90, "0101");
    put(r, 102, "1227");
    put(r, 107, "1");
    return r;
}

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
    // Takes an order number, opens the order for table 0042 and sends its one card line: the
    // order number, empty when the server did not answer.
    std::string send_order() {
        frames::CTermMsg m;
        send(kOrderTerminal, type1(8, {}));
        if (!reply(6, &m)) return "";
        const std::string order(reinterpret_cast<char*>(m.m_mesg + 5), 6);
        std::vector<std::uint8_t> open(order.begin(), order.end());
        for (char c : std::string("0042")) open.push_back(static_cast<std::uint8_t>(c));
        send(kOrderTerminal, type1(3, open));
        if (!reply(132, &m)) return "";
        std::vector<std::uint8_t> header(m.m_mesg + 9, m.m_mesg + 137);
        std::memcpy(header.data() + 99, "001000001", 9);
        send(kOrderTerminal, type1(4, header));
        // Marker 1: the last line of the send; length 134, the line and a reserved byte.
        const std::string line = card_line(order);
        std::vector<std::uint8_t> t(134, ' ');
        t[0] = 1;
        frames::put_u16(t.data() + 1, 1);
        frames::put_u16(t.data() + 3, 134);
        std::memcpy(t.data() + 5, line.data(), 128);
        send(kOrderTerminal, t);
        return order;
    }
};

std::vector<std::string> records_of(const std::string& bytes) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at + 128 <= bytes.size(); at += 128) out.push_back(bytes.substr(at, 128));
    return out;
}

// Whether the queue holds the card line and its header's count (bytes 5-9, the number of the last
// record written) has caught up with it: the count is written after the line.
bool holds_card_line(const std::string& queue) {
    const std::vector<std::string> records = records_of(queue);
    for (std::size_t n = records.size(); n-- > 1;) {
        const std::string& r = records[n];
        if (r[8] == '1' && r.compare(45, 16, kCard) == 0) {
            char count[24];
            std::snprintf(count, sizeof count, "%05zu", n + 1);
            return records[0].substr(5, 5) == count;
        }
    }
    return false;
}

std::string trimmed_right(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        from = end + 1;
    }
    return lines;
}

// The site pins this process's clock for the programs it starts; tests run after this one in the
// same process start programs with clocks of their own, which an inherited pin would override.
class FakeTimeRestored {
  public:
    FakeTimeRestored() {
        if (const char* value = std::getenv(kFakeTime)) saved_ = value;
    }
    ~FakeTimeRestored() {
        if (saved_)
            ::setenv(kFakeTime, saved_->c_str(), 1);
        else
            ::unsetenv(kFakeTime);
    }
    FakeTimeRestored(const FakeTimeRestored&) = delete;
    FakeTimeRestored& operator=(const FakeTimeRestored&) = delete;

  private:
    static constexpr const char* kFakeTime = "POS_FAKE_TIME";
    std::optional<std::string> saved_;
};

bool write_bytes(const fsys::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

int run_program(const std::string& program, const std::vector<std::string>& args, const fsys::path& cwd,
                const fsys::path& output) {
    testsupport::SpawnedProgram p(5000);
    testsupport::SpawnOptions o;
    o.args = args;
    o.cwd = cwd;
    o.output = output;
    o.capture = testsupport::SpawnOptions::Capture::kStdoutAndStderr;
    if (!p.start(testsupport::built_path(program), o)) return -1;
    return p.wait_exit(kProgramLimitMs);
}

TEST(NdcChain, AuthorizedSaleSettledWithTheApprovalTheCreditProgramJournaled) {
    const FakeTimeRestored clock_pin;
    CreditSite site;
    ASSERT_TRUE(site.prepare());
    // "Service" "NDC": merchant 4445556667, bank 095000, terminal type "SN2", industry
    // "Restaurant", duplicates allowed.
    site.use_ndc();
    site.set_credit("Next Batch Nbr", "7");
    site.set_credit("Deposit Device", "COM6");
    site.set_credit("Deposit Phone Nbr #1", kDepositNumber1);
    site.set_credit("Deposit Phone Nbr #2", kDepositNumber2);
    const std::pair<const char*, const char*> deposit_modem[] = {
        {"Modem Type", "NONE"},
        {"Port Speed", "1200"},
        {"Data Length", "7"},
        {"Parity", "EVEN"},
        {"Stop Bits", "1"},
        {"Modem Init 1", "AT&F"},
        {"Modem Init 2", "ATE0Q0V0&C1&D2&M0&U2&N2"},
    };
    for (const auto& [name, value] : deposit_modem)
        site.set_value(std::string(cr::e2e::kCreditKey) + "\\Deposit Modem Settings", name, value);
    for (const char* number : {kDepositNumber1, kDepositNumber2})
        site.modem().set_host(number, modemsim::HostKind::kNdcDeposit);
    site.modem().set_scenario(modemsim::HostScenario::approve(kApproval));
    ASSERT_TRUE(site.start()) << site.diagnostics();

    ASSERT_FALSE(site.post(kCreditTerminal, CardRequest::keyed(kCard, "1227", "    40.00")).empty())
        << site.diagnostics();
    const cr::e2e::Record answered = site.answer(kCreditTerminal);
    ASSERT_FALSE(answered.empty()) << site.diagnostics();
    EXPECT_EQ(answered.substr(25, 2), "AP");
    EXPECT_EQ(answered.substr(57, 6), kApproval);
    ASSERT_TRUE(testsupport::poll_for([&] { return site.charge_que_journal().size() >= 2; }, 30000))
        << site.diagnostics();

    OrderTerminal terminal;
    ASSERT_TRUE(testsupport::poll_for([&] { return terminal.connect(site.port()); }, 30000));
    ASSERT_EQ(terminal.send_order().size(), 6u) << site.diagnostics();
    std::string queue_bytes;
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            queue_bytes = read_file(site.pos_file("CHARGE.QUE"));
            return holds_card_line(queue_bytes);
        },
        30000))
        << site.diagnostics();
    terminal.close();

    // The journal: the keyed Visa purchase (bank and merchant, terminal type, entry "00", "30",
    // duplicates "5", one request; keyed entry; the card, its expiry as YYMM, 4000 cents, "aY",
    // "aR"; FS stored as "\"), and the host's approval: the date and time it answered (the
    // site's day, 10:3x), "00", result "000", the approval and the request's amount.
    std::vector<std::string> requests, answers;
    for (const std::string& r : records_of(queue_bytes)) {
        if (r[8] != '5') continue;
        if (r[18] == '1') requests.push_back(trimmed_right(r.substr(21, 105)));
        if (r[18] == '2') answers.push_back(trimmed_right(r.substr(21, 105)));
    }
    ASSERT_EQ(requests.size(), 1u) << site.diagnostics();
    EXPECT_EQ(
        requests[0],
        "*02PURCHASE REQ\\0950004445556667\\SN2003050\\200100700000\\4005550000000019\\2712\\4000\\\\aY\\\\aR"
        "\\\\\\\\\\");
    ASSERT_EQ(answers.size(), 1u) << site.diagnostics();
    const std::string& answer = answers[0];
    ASSERT_EQ(answer.size(), 50u) << answer;
    const std::string hhmm = answer.substr(28, 4);
    EXPECT_EQ(hhmm.substr(0, 3), "103") << answer;
    EXPECT_EQ(answer, "02\\APPROVAL 654321\\\\\\\\031424" + hhmm + "00000\\\\654321\\4000");

    const fsys::path work = site.root() / "settle";
    fsys::create_directories(work);
    ASSERT_TRUE(write_bytes(work / "charge.que", queue_bytes));
    ASSERT_EQ(run_program("consoletools/bqfix/Bqfix", {"charge.que", "clean.que", "edit.rpt"}, work,
                          work / "bqfix.out"),
              0)
        << read_file(work / "bqfix.out");
    ASSERT_EQ(run_program("batchtools/zelkant/Zelkant", {"clean.que"}, work, work / "zelkant.out"), 0)
        << read_file(work / "zelkant.out");

    // Header: bank and merchant, "SN2A70001", industry "6R******", one sale of 4000 cents, no
    // credits, one transaction, batch 0007.
    const std::string head = "*02" + kFs + "0950004445556667" + kFs;
    const std::string header = head + "SN2A70001" + kFs + kFs + kFs + "6R******" + kFs + "TKV_CR" + kFs +
                               "1" + kFs + "4000" + kFs + kFs + kFs + kFs + kFs + kFs + kFs + "1" + kFs +
                               "0007";
    // The sale, from the journal: V1 the request's "003050", V2 its entry "200100700000", card,
    // expiry 1227, 4000, tip 500, V7 the request's 4000, V8 and V9 the answer's empty fields 4
    // and 3, V10 its result "000", V11 its approval, V12 and V13 its date and time, V14 the
    // sale's day as YYMMDD, V15 empty, V16 the request's "aR", V18 empty, V19 the answer's
    // "02", V20-V23 empty.
    const std::string sale = std::string("003050,200100700000,") + kCard + ",1227,4000,500,4000,,,000," +
                             kApproval + ",031424" + hhmm + "00,240314,,aR,,02,,,,";
    // The one block, last of the batch: sequence 1, the sale and two empty slots.
    const std::string block = head + "SN2A80000" + kFs + "1" + kFs + sale + kFs + kFs;
    const std::string deposit = header + "\r\n" + block + "\r\n";
    ASSERT_EQ(read_file(work / "Credit.Dat"), deposit);

    // Dovrin borrows COM6 from TKV_CR, dials the first deposit number and posts the two lines;
    // the host opens the batch as 0042 and accepts the final block.
    modemsim::HostScenario deposit_host;
    deposit_host.deposit_batch = "0042";
    site.modem().queue_scenario(deposit_host);
    ASSERT_EQ(run_program("batchtools/dovrin/Dovrin", {"Credit.Dat"}, work, work / "dovrin.out"), 0)
        << read_file(work / "dovrin.out") << "\nDovrin.Log:\n"
        << read_file(site.pos_dir() / "Dovrin.Log") << site.diagnostics();

    // The host's batch 0042, one transaction, 40.00, the final block's identifier and text.
    const std::vector<std::string> results = lines_of(read_file(site.pos_dir() / "Cmn.Log"));
    ASSERT_EQ(results.size(), 1u) << read_file(site.pos_dir() / "Cmn.Log");
    EXPECT_EQ(results[0].substr(0, 9), "03-14-24 ") << results[0];
    EXPECT_EQ(results[0].substr(17), " DEPOSIT OK     0042     1      40.00       ID0001 BATCH ACCEPTED");
    const std::vector<modemsim::CallRecord> calls = site.modem().calls();
    ASSERT_EQ(calls.size(), 2u) << site.diagnostics();
    EXPECT_EQ(calls[0].host, modemsim::HostKind::kNdc);
    EXPECT_EQ(calls[1].host, modemsim::HostKind::kNdcDeposit);
    EXPECT_EQ(calls[1].number, kDepositNumber1);
    EXPECT_EQ(calls[1].requests.size(), 2u);
    EXPECT_EQ(read_file(site.pos_dir() / "Deposits" / "C240314.001"), deposit);

    ASSERT_EQ(site.stop_terminal_server(), 0) << site.diagnostics();
}

}  // namespace
}  // namespace pos::batch::ndc_chain
