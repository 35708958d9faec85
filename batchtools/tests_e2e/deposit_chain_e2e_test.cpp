// A day's card sales on the demo site, settled as a site does it while its servers run: the real
// TKV_TS starts TKV_FS and TKV_CR; TKV_CR authorizes a Visa sale through the VisaNet host of the
// modem simulator, logs its request and answer into ORDER.QUE and CHARGE.QUE and keeps COM6;
// terminal 5 then sends an order whose card tender lines are that sale, a sale of 25.00 with its
// void and nothing else. Bqfix cleans a copy of CHARGE.QUE (the pair goes), Zelkant builds the
// VisaNet deposit from Bqfix's output and Dovrin posts it to the simulator's deposit host,
// borrowing COM6 from TKV_CR; TKV_CR then authorizes again. Every byte of Credit.Dat, of the
// frames the deposit host receives and of the result line is written out here by hand.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

#include "creditauth/program/tests_e2e/credit_site.h"
#include "platform/named_event.h"
#include "platform/testsupport/poll.h"
#include "platform/testsupport/spawned_program.h"
#include "platform/testsupport/temp_site.h"
#include "termserver/frames/little_endian.h"
#include "termserver/frames/testsupport/frame_peer.h"
#include "tools/modemsim/sim_behaviour.h"

// Named apart from the other tests of this program, which compile into the same unit.
namespace pos::batch::deposit_chain {
namespace {

namespace fsys = std::filesystem;
using cr::e2e::CardRequest;
using cr::e2e::CreditSite;
using testsupport::read_file;

constexpr int kCreditTerminal = 6;
constexpr int kOrderTerminal = 5;
constexpr const char* kKeptCard = "4005550000000019";
constexpr const char* kVoidedCard = "4012888888881881";
constexpr const char* kApproval = "654321";
constexpr int kProgramLimitMs = 60000;
// The deposit numbers, which the simulator answers with its VisaNet deposit host.
constexpr const char* kDepositNumber1 = "5550160";
constexpr const char* kDepositNumber2 = "5550161";

// The VisaNet host's approval as the credit program reads it: header, result "00", approval code,
// date, time and a 16-character message.
const std::string kHostAnswer =
    std::string("VISANETRESP000001") + "00" + kApproval + "031324" + "101700" + "APPROVED        ";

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

// A card tender line of the order, as the terminal's card tender writes it.
std::string card_line(const std::string& order, const std::string& card, const std::string& tip,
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
    // Takes an order number, opens the order for table 0042 and sends `lines`: the order number,
    // empty when the server did not answer.
    std::string send_order(const std::function<std::vector<std::string>(const std::string&)>& lines_of) {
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

// The day's card lines: a sale of 25.00 and its void, and the authorized sale of 40.00 with 5.00 tip.
std::vector<std::string> day_lines(const std::string& order) {
    return {
        card_line(order, kVoidedCard, "    0.00", "   25.00", "111111"),
        card_line(order, kVoidedCard, "    0.00", "  -25.00", "111111"),
        card_line(order, kKeptCard, "    5.00", "   40.00", kApproval),
    };
}

// The 128-byte records of a queue file.
std::vector<std::string> records_of(const std::string& bytes) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at + 128 <= bytes.size(); at += 128) out.push_back(bytes.substr(at, 128));
    return out;
}

std::string padded_number(std::size_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "%05zu", n);
    return text;
}

// Whether the queue holds the card line of `card` and its header's count (bytes 5-9, the number
// of the last record written) has caught up with that line: the servers go on running, and the
// count is written after the line.
bool holds_card_line(const std::string& queue, const std::string& card) {
    const std::vector<std::string> records = records_of(queue);
    for (std::size_t n = records.size(); n-- > 1;) {
        const std::string& r = records[n];
        if (r[8] == '1' && r.compare(45, 16, card) == 0)
            return records[0].substr(5, 5) == padded_number(n + 1);
    }
    return false;
}

// A deposit line as the host receives it: STX, the line, the end byte, and the check byte as a
// cashier's calculator gives it (the low seven bits of every byte after STX through the end byte,
// XORed).
std::string framed(const std::string& line, char end) {
    std::uint8_t check = 0;
    for (char c : line + end) check ^= static_cast<std::uint8_t>(c) & 0x7F;
    return "\x02" + line + end + static_cast<char>(check);
}

// Whether some program holds COM6 through the modem's ownership event; opening never creates it.
bool modem_held() {
    platform::NamedEvent owner;
    return owner.open("TKV_ACQUIRE_MODEM_COM6");
}

// Cmn.Log's lines, each without its CR LF.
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

// The site pins this process's clock for the programs it starts; the tests run after this one in
// the same process start programs with clocks of their own, which an inherited pin would override.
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

TEST(DepositChain, DaySettledAndPostedWhileTheServersRunAndTheCreditProgramAuthorizesAgain) {
    const FakeTimeRestored clock_pin;
    CreditSite site;
    ASSERT_TRUE(site.prepare());
    site.use_visanet();
    // What the deposit's header and parameter records carry, each at its full width.
    const std::pair<const char*, const char*> visanet[] = {
        {"Agent Nbr", "000111"},
        {"Chain Nbr", "000222"},
        {"Merchant ZIP", "441130001"},
        {"Merchant Name", "DEMO DINER"},
        {"Merchant City", "CLEVELAND"},
        {"Merchant State", "OH"},
        {"Merchant Location Nbr", "00007"},
        {"Terminal ID Nbr", "00000042"},
    };
    for (const auto& [name, value] : visanet) site.set_visanet(name, value);
    site.set_credit("Next Batch Nbr", "7");
    // The deposit side of the demo site: the modem on COM6 that TKV_CR authorizes through.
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
        site.modem().set_host(number, modemsim::HostKind::kVisaNetDeposit);
    site.modem().set_scenario(modemsim::HostScenario::raw(kHostAnswer));
    ASSERT_TRUE(site.start()) << site.diagnostics();

    ASSERT_FALSE(site.post(kCreditTerminal, CardRequest::keyed(kKeptCard, "1227", "    40.00")).empty())
        << site.diagnostics();
    const cr::e2e::Record answered = site.answer(kCreditTerminal);
    ASSERT_FALSE(answered.empty()) << site.diagnostics();
    EXPECT_EQ(answered.substr(25, 2), "AP");
    EXPECT_EQ(answered.substr(57, 6), kApproval);
    // The request and the answer, each a record of its own, are in CHARGE.QUE before the sale.
    ASSERT_TRUE(testsupport::poll_for([&] { return site.charge_que_journal().size() >= 2; }, 30000))
        << site.diagnostics();

    OrderTerminal terminal;
    ASSERT_TRUE(testsupport::poll_for([&] { return terminal.connect(site.port()); }, 30000));
    ASSERT_EQ(terminal.send_order(day_lines).size(), 6u) << site.diagnostics();
    const fsys::path queue = site.pos_file("CHARGE.QUE");
    std::string queue_bytes;
    ASSERT_TRUE(testsupport::poll_for(
        [&] {
            queue_bytes = read_file(queue);
            return holds_card_line(queue_bytes, kKeptCard);
        },
        30000))
        << site.diagnostics();
    terminal.close();

    // What TKV_FS wrote after its header record: the journal's request (a long one goes on in a
    // record of its own) and the host's answer, then the three card lines in the order sent, and
    // the fill of the records never written. Bqfix cleans a copy of the bytes read, taken while
    // the servers run.
    const std::vector<std::string> written = records_of(queue_bytes);
    std::vector<std::string> requests, answers, card_lines;
    std::size_t data_end = 1;
    while (data_end < written.size() && static_cast<unsigned char>(written[data_end][0]) != 0x1A) {
        const std::string& r = written[data_end++];
        if (r[8] == '5' && r[18] == '1' && r[19] == '0') requests.push_back(r);
        if (r[8] == '5' && r[18] == '2' && r[19] == '0') answers.push_back(r);
        if (r[8] == '1') card_lines.push_back(r.substr(45, 16) + r.substr(69, 8));
    }
    ASSERT_EQ(requests.size(), 1u) << site.diagnostics();
    EXPECT_EQ(requests[0].substr(85, 16), kKeptCard);
    ASSERT_EQ(answers.size(), 1u) << site.diagnostics();
    EXPECT_EQ(answers[0].substr(21, 57), kHostAnswer + "<03>") << answers[0];
    EXPECT_EQ(card_lines, (std::vector<std::string>{std::string(kVoidedCard) + "   25.00",
                                                    std::string(kVoidedCard) + "  -25.00",
                                                    std::string(kKeptCard) + "   40.00"}));
    ASSERT_LT(data_end, written.size());

    const fsys::path work = site.root() / "settle";
    fsys::create_directories(work);
    ASSERT_TRUE(write_bytes(work / "charge.que", queue_bytes));
    ASSERT_EQ(run_program("consoletools/bqfix/Bqfix", {"charge.que", "clean.que", "edit.rpt"}, work,
                          work / "bqfix.out"),
              0)
        << read_file(work / "bqfix.out");
    const std::string console = read_file(work / "bqfix.out");
    EXPECT_NE(console.find("Records deleted = 2"), std::string::npos) << console;
    // Bqfix keeps every record but the pair, in order, the fill records included.
    std::vector<std::string> expected_clean;
    for (std::size_t n = 0; n < written.size(); ++n)
        if (n == 0 || written[n][8] != '1' || written[n].compare(45, 16, kVoidedCard) != 0)
            expected_clean.push_back(written[n]);
    EXPECT_EQ(expected_clean.size(), written.size() - 2);
    EXPECT_EQ(records_of(read_file(work / "clean.que")), expected_clean);

    ASSERT_EQ(run_program("batchtools/zelkant/Zelkant", {"clean.que"}, work, work / "zelkant.out"), 0)
        << read_file(work / "zelkant.out");

    // Header: BIN, agent, chain, merchant, store, terminal, device "Q", industry "R", currency,
    // "00", time zone, today 03-14 (the site's pinned clock), batch 007, "0".
    const std::string header = std::string("K1.Z") + "H@@@@" + "123456" + "000111" + "000222" +
                               "987654321098" + "0001" + "0042" + "Q" + "R" + "840" + "00" + "705" + "0314" +
                               "007" + "0";
    // Parameter: country, ZIP, category, name and city padded with blanks, state, location,
    // terminal ID.
    const std::string parameter = std::string("K1.Z") + "P@@@@" + "124" + "441130001" + "5812" +
                                  "DEMO DINER               " + "CLEVELAND    " + "OH" + "00007" + "00000042";
    // The 40.00 sale with 5.00 tip, matched with the host's answer: its authorization source "A"
    // (answer byte 24), "0" (byte 33), sequence 1, result "00", approval, the answer's date 0313
    // and time 1017, "00", "<" (byte 74); no text fields past byte 88: fifteen "0" and four
    // blanks; 4000 cents, and 3500 less the tip.
    const std::string detail = std::string("K1.ZD@@@@54@T") + kKeptCard + "      " + "YA0" + "   1" + "00" +
                               kApproval + "0313" + "1017" + "00" + "<" + "000000000000000" + "    " + " " +
                               "00" + "0" + "000000004000" + "000000003500";
    // Trailer: date, batch, 1 detail + 3 records, sales plus credits 4000, sixteen "0", the net.
    const std::string trailer = std::string("K1.Z") + "T@@@@" + "0314" + "007" + "        4" +
                                "0000000000004000" + "0000000000000000" + "0000000000004000";
    ASSERT_EQ(header.size(), 65u);
    ASSERT_EQ(parameter.size(), 78u);
    ASSERT_EQ(detail.size(), 108u);
    ASSERT_EQ(trailer.size(), 73u);
    const std::string deposit = header + "\r\n" + parameter + "\r\n" + detail + "\r\n" + trailer + "\r\n";
    ASSERT_EQ(read_file(work / "Credit.Dat"), deposit);

    // Dovrin posts the deposit on COM6, which TKV_CR has kept since its authorization: it asks
    // TKV_CR for the modem, dials the first deposit number and sends the file; the host accepts
    // the batch ("GB", its own scenario for this call only).
    ASSERT_TRUE(modem_held()) << "TKV_CR gave COM6 up after its authorization\n" << site.diagnostics();
    site.modem().queue_scenario(modemsim::HostScenario{});
    const auto dovrin_log = [&] { return read_file(site.pos_dir() / "Dovrin.Log"); };
    ASSERT_EQ(run_program("batchtools/dovrin/Dovrin", {"Credit.Dat"}, work, work / "dovrin.out"), 0)
        << read_file(work / "dovrin.out") << "\nDovrin.Log:\n"
        << dovrin_log() << site.diagnostics();

    // The result line after its stamp (the pinned date, then the time): kind, batch 0007, four
    // records, 40.00, the answer's code right-aligned in twelve columns and its text.
    const std::vector<std::string> results = lines_of(read_file(site.pos_dir() / "Cmn.Log"));
    ASSERT_EQ(results.size(), 1u) << read_file(site.pos_dir() / "Cmn.Log");
    EXPECT_EQ(results[0].substr(0, 9), "03-14-24 ") << results[0];
    EXPECT_EQ(results[0].substr(17), " DEPOSIT OK     0007     4      40.00           GB GOOD BATCH");
    // The host got the four lines as they stand in the file, the trailer ended by ETX.
    const std::vector<modemsim::CallRecord> calls = site.modem().calls();
    ASSERT_EQ(calls.size(), 2u) << site.diagnostics();
    EXPECT_EQ(calls[0].host, modemsim::HostKind::kVisaNet);
    EXPECT_EQ(calls[1].host, modemsim::HostKind::kVisaNetDeposit);
    EXPECT_EQ(calls[1].number, kDepositNumber1);
    EXPECT_EQ(calls[1].requests, (std::vector<std::string>{framed(header, 0x17), framed(parameter, 0x17),
                                                           framed(detail, 0x17), framed(trailer, 0x03)}));
    const fsys::path archive = site.pos_dir() / "Deposits" / "C240314.001";
    EXPECT_EQ(read_file(archive), deposit);
    struct stat st {};
    ASSERT_EQ(::stat(archive.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(site.value_of(cr::e2e::kCreditKey, "Next Batch Nbr"), "8");
    {
        platform::NamedEvent release;
        ASSERT_TRUE(release.create("TKV_RELEASE_MODEM", true, false));
        EXPECT_FALSE(release.is_set()) << "the release request outlived the posting";
    }

    // TKV_CR takes COM6 back for the next sale and keeps it again.
    ASSERT_FALSE(site.post(kCreditTerminal, CardRequest::keyed(kKeptCard, "1227", "    12.50")).empty())
        << site.diagnostics();
    const cr::e2e::Record again = site.answer(kCreditTerminal);
    ASSERT_FALSE(again.empty()) << site.diagnostics() << "\nDovrin.Log:\n" << dovrin_log();
    EXPECT_EQ(again.substr(25, 2), "AP");
    EXPECT_EQ(again.substr(57, 6), kApproval);
    const std::vector<modemsim::CallRecord> after = site.modem().calls();
    ASSERT_EQ(after.size(), 3u) << site.diagnostics();
    EXPECT_EQ(after[2].host, modemsim::HostKind::kVisaNet);
    EXPECT_EQ(after[2].number, cr::e2e::kPhone1);
    EXPECT_EQ(after[2].requests.size(), 1u);
    EXPECT_TRUE(modem_held());

    ASSERT_EQ(site.stop_terminal_server(), 0) << site.diagnostics();
}

}  // namespace
}  // namespace pos::batch::deposit_chain
