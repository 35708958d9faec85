// Paymentech without a modem ("Terminal Nbr" held "002"): TKV_CR writes the payment request file,
// runs the real Txlink, which loads the stand-in payment library that the site's "Libraries"
// names and hands the request to the simulator's Paymentech host; the answer comes back through
// the response file. What the library received is compared byte for byte with the request written
// out here; the runs, the files and the ends of Txlink are looked at from outside.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "creditauth/program/tests_e2e/credit_answer_checks.h"
#include "creditauth/program/tests_e2e/credit_site.h"
#include "creditauth/program/tests_e2e/paymentech_frames.h"
#include "platform/clock.h"
#include "platform/testsupport/poll.h"

namespace pos::cr::e2e::payment_file_tests {
namespace {

using modemsim::HostScenario;
using modemsim::PaymentRecord;

const std::string kVisa = "4012888888881881";
const std::string kVisaTrack = "4012888888881881=27121015432198765";
const std::string kGiftTrack = "6035710000123456=4912";
// The numbers as held with "Terminal Nbr" "002" (also "0021", held as its first three).
const std::string kNumbers002 =
    "0702"
    "700000123456"
    "002";

std::string credit_middle(const std::string& further = "") {
    return kFs + "00000000" + kFs + kFs + kFs + "0020000000200000.000000" + further + kFs + kFs + kFs + kFs;
}

std::string journal_form(std::string text) {
    for (char& c : text) {
        if (c == '\x1c') c = '\\';
    }
    return text;
}

// Polls until the library has sent `count` requests in all; they.
std::vector<PaymentRecord> sends_once(CreditSite& site, std::size_t count) {
    std::vector<PaymentRecord> sends;
    site.modem().wait_until(
        [&] {
            sends = site.modem().payment_requests();
            return sends.size() >= count;
        },
        60000);
    return sends;
}

bool no_exchange_files(const CreditSite& site) {
    return site.pos_file("pmtrequest.dat").empty() && site.pos_file("pmtresponse.dat").empty();
}

// A program's arguments as it was started (argv[1] on).
std::vector<std::string> arguments_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
    if (!args.empty()) args.erase(args.begin());
    return args;
}

TEST(CreditPaymentFiles, AnswersThroughTxlinkAndThePaymentLibrary) {
    CreditSite site;
    ASSERT_TRUE(site.prepare());
    ASSERT_TRUE(site.use_paymentech("002"));
    site.set_credit("Next Transaction Nbr", "60");
    const std::int64_t began = platform::monotonic_ms();
    ASSERT_TRUE(site.start());

    // A keyed card with its address and verification value: the library receives the framed
    // request as it would go on the line; Txlink gives it the merchant and terminal as held and
    // the library's default method.
    const std::string answer_text = pmt_answer('A', "246801", "R0000001", "APPROVAL 246801", "VI");
    site.modem().set_scenario(HostScenario::raw(answer_text));
    CardRequest keyed = CardRequest::keyed(kVisa, "1227", "    25.00");
    keyed.address = "12345";
    keyed.cvv = "987";
    const Record posted = site.post(4, keyed);
    EXPECT_TRUE(
        answered_as(site.answer(4), posted, {"AP", "APPROVAL 246801", "246801", 2, "VI"}, ms_since(began)))
        << site.diagnostics();
    const std::string keyed_text = pmt_head("K.", kNumbers002, '1', "061") + "02" + "1" + "02" + kVisa + kFs +
                                   "1227" + kFs + "25.00" + credit_middle() + "12345" + kFs + kFs +
                                   "CVPI1VF3987" + kFs;
    auto sends = sends_once(site, 1);
    ASSERT_EQ(sends.size(), 1u) << site.diagnostics();
    EXPECT_EQ(sends[0].request, framed(keyed_text)) << modemsim::shown_bytes(sends[0].request);
    EXPECT_EQ(sends[0].merchant, "700000123456");
    EXPECT_EQ(sends[0].terminal, "002");
    EXPECT_EQ(sends[0].method, 99);
    EXPECT_TRUE(no_exchange_files(site));

    // A request whose check byte is 0 reaches the library without it: Txlink sends up to the
    // first NUL. (The further data "000B" makes the XOR of this text and ETX come to 0.)
    CardRequest swiped = CardRequest::swiped_card(kVisaTrack, "    25.00");
    swiped.tail = pmt_tail({.further_data = "000B"});
    const std::string zero_text = pmt_head("K.", kNumbers002, '1', "062") + "02" + "1" + "03" + kVisaTrack +
                                  kFs + "25.00" + credit_middle("000B") + kFs + kFs;
    ASSERT_EQ(framed(zero_text).back(), '\0');
    const std::string approved = pmt_answer('A', "135790", "R0000002", "APPROVED", "VI");
    site.modem().set_scenario(HostScenario::raw(approved));
    const Record zero_posted = site.post(5, swiped);
    EXPECT_TRUE(
        answered_as(site.answer(5), zero_posted, {"AP", "APPROVED", "135790", 1, "VI"}, ms_since(began)))
        << site.diagnostics();
    sends = sends_once(site, 2);
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends[1].request, "\x02" + zero_text + "\x03") << modemsim::shown_bytes(sends[1].request);

    // A gift card through its own link: 79-198 hold the answer from its STX through its ETX, as
    // on the modem (the check byte the library gives behind it is not part of the answer),
    // blank-padded.
    const std::string gift_answer = pmt_answer('A', "SV0070", "R0000070", "ACTIVATED", "SV");
    site.modem().set_scenario(HostScenario::raw(gift_answer));
    CardRequest gift = CardRequest::swiped_card(kGiftTrack, "    20.00");
    gift.transaction_code = "70";
    gift.tail = pmt_tail({.order_number = "0004711", .further_data = "12", .tender = 'G'});
    const Record gift_posted = site.post(6, gift);
    ExpectedAnswer gift_expected{"AP", "ACTIVATED", "SV0070", 1, "SV"};
    gift_expected.from_79 = answer_at_79(gift_answer);
    EXPECT_TRUE(answered_as(site.answer(6), gift_posted, gift_expected, ms_since(began)))
        << site.diagnostics();
    const std::string gift_text = pmt_head("L.", kNumbers002, '1', "063") + "70" + "2" + "03" + kGiftTrack +
                                  kFs + "20.00" + kFs + "00000000" + kFs + kFs + kFs + "014" +
                                  "000471100000000" + "  12000000" + "N" + "0101" + kFs + kFs + kFs + kFs +
                                  kFs + kFs + kFs;
    sends = sends_once(site, 3);
    ASSERT_EQ(sends.size(), 3u);
    EXPECT_EQ(sends[2].request, framed(gift_text)) << modemsim::shown_bytes(sends[2].request);

    // Journaled as on the modem: the verification value as "*"; no modem was used; no file is left.
    const std::string masked = keyed_text.substr(0, keyed_text.find("CVPI1VF3987")) + "CVPI1VF3***" + kFs;
    const std::vector<JournalMessage> expected = {
        {'1', journal_form(masked)},    {'2', answer_text}, {'1', journal_form(zero_text)}, {'2', approved},
        {'1', journal_form(gift_text)}, {'2', gift_answer},
    };
    EXPECT_EQ(journal_messages(journal_records_once(site, journal_record_count(expected))), expected);
    EXPECT_TRUE(site.modem().calls().empty());
    EXPECT_TRUE(no_exchange_files(site));
}

std::string file_road_request_text(const std::string& number, const std::string& amount) {
    return pmt_head("K.", kNumbers002, '1', number) + "02" + "1" + "02" + kVisa + kFs + "1227" + kFs +
           amount + credit_middle() + kFs + kFs;
}

// A site on the file road ("0021" is held as "002") whose Txlink may run `wait_seconds`.
::testing::AssertionResult file_road_site(CreditSite& site, const std::string& wait_seconds) {
    if (auto prepared = site.prepare(); !prepared) return prepared;
    if (auto paymentech = site.use_paymentech("0021"); !paymentech) return paymentech;
    site.set_paymentech("Txlink Wait Seconds", wait_seconds);
    site.set_credit("Next Transaction Nbr", "70");
    return ::testing::AssertionSuccess();
}

// Txlink's limit is far beyond any run here: only a failing send, an answer or the stop ends one,
// however slow Txlink and the library are to start.
TEST(CreditPaymentFiles, FailedAndHeldSendsTheBoundedWaitAndTheStop) {
    CreditSite site;
    ASSERT_TRUE(file_road_site(site, "600"));
    const std::int64_t began = platform::monotonic_ms();
    ASSERT_TRUE(site.start());

    // A response file left holding an approval, and a send that fails: two runs, each refused by
    // the library, and the error answer; the old approval is never taken.
    {
        const std::string stale = framed(pmt_answer('A', "999999", "R0000099", "STALE APPROVAL", "VI"));
        std::ofstream(site.pos_dir() / "pmtresponse.dat", std::ios::binary) << stale;
        HostScenario failing;
        failing.send_error_code = 12;
        failing.send_error_text = "HOST DOWN";
        site.modem().set_scenario(failing);
        const Record posted = site.post(4, CardRequest::keyed(kVisa, "1227", "    18.40"));
        EXPECT_TRUE(answered_as(site.answer(4), posted, refusal_of("Auth Error - Retry"), ms_since(began)))
            << site.diagnostics();
        const auto sends = sends_once(site, 2);
        ASSERT_EQ(sends.size(), 2u) << site.diagnostics();
        for (const PaymentRecord& send : sends) {
            EXPECT_EQ(send.request, framed(file_road_request_text("071", "18.40")));
            EXPECT_EQ(send.error_code, 12);
        }
        EXPECT_TRUE(no_exchange_files(site));
    }

    // The next request is worked as usual.
    {
        const std::string answer_text = pmt_answer('A', "555001", "R0000005", "APPROVED", "VI");
        site.modem().set_scenario(HostScenario::raw(answer_text));
        const Record posted = site.post(6, CardRequest::keyed(kVisa, "1227", "     9.95"));
        EXPECT_TRUE(
            answered_as(site.answer(6), posted, {"AP", "APPROVED", "555001", 2, "VI"}, ms_since(began)))
            << site.diagnostics();
        const auto sends = sends_once(site, 3);
        ASSERT_EQ(sends.size(), 3u);
        EXPECT_EQ(sends[2].request, framed(file_road_request_text("072", "9.95")));
    }

    // "CreditAuthEvent" while a send is held: TKV_CR ends in the first run (no second), its
    // Txlink ended with it; the request stays unanswered. While Txlink runs: its arguments, and
    // the request file for the owner only.
    {
        HostScenario held;
        held.hold_send = true;
        site.modem().set_scenario(held);
        const pid_t credit = site.credit_pid();
        ASSERT_GT(credit, 0);
        ASSERT_EQ(site.post(8, CardRequest::keyed(kVisa, "1227", "    14.00")).size(), 258u);
        pid_t txlink = -1;
        ASSERT_TRUE(testsupport::poll_for(
            [&] {
                txlink = site.txlink_pid();
                return txlink > 0 && site.modem().payment_requests().size() == 4;
            },
            60000))
            << site.diagnostics();
        // The exchange files by their Windows paths through the resolver: the site's C:\Pos.
        EXPECT_EQ(
            arguments_of(txlink),
            (std::vector<std::string>{(site.pos_dir() / "pmtrequest.dat").string(),
                                      (site.pos_dir() / "pmtresponse.dat").string(), "700000123456", "002"}));
        const std::filesystem::path request_file = site.pos_file("pmtrequest.dat");
        ASSERT_FALSE(request_file.empty());
        struct stat st {};
        ASSERT_EQ(::stat(request_file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(testsupport::read_file(request_file), framed(file_road_request_text("073", "14.00")));

        std::string failure;
        const std::optional<int> code = end_credit_program_by_event(site, credit, &failure);
        EXPECT_TRUE(failure.empty()) << failure << "\n" << site.diagnostics();
        EXPECT_EQ(code, std::optional<int>(0)) << site.diagnostics();
        EXPECT_TRUE(site.modem().wait_until(
            [&] { return site.modem().payment_requests().back().library_gave_up; }, 60000));
        EXPECT_EQ(site.modem().payment_requests().size(), 4u);
        EXPECT_EQ(find_child(::getpid(), "Txlink"), -1);
        EXPECT_EQ(find_child(credit, "Txlink"), -1);
        EXPECT_EQ(word_at(site.read(8), 22), 1) << site.diagnostics();
        EXPECT_TRUE(no_exchange_files(site));
    }
}

// A send held past "Txlink Wait Seconds": the library holds it for ever, so only the limit ends
// each run. The limit leaves Txlink time to start and reach the library on a busy machine.
TEST(CreditPaymentFiles, AHeldSendIsEndedAtTheLimitTwiceAndARequestThatCannotBeBuiltMakesNoRun) {
    CreditSite site;
    ASSERT_TRUE(file_road_site(site, "15"));
    const std::int64_t began = platform::monotonic_ms();
    ASSERT_TRUE(site.start());

    // Txlink is ended at the limit, twice, and the error answer given.
    {
        HostScenario held;
        held.hold_send = true;
        site.modem().set_scenario(held);
        const Record posted = site.post(5, CardRequest::keyed(kVisa, "1227", "    22.00"));
        EXPECT_TRUE(answered_as(site.answer(5), posted, refusal_of("Auth Error - Retry"), ms_since(began)))
            << site.diagnostics();
        const auto sends = sends_once(site, 2);
        ASSERT_EQ(sends.size(), 2u) << site.diagnostics();
        for (const PaymentRecord& send : sends) {
            EXPECT_TRUE(send.held);
            EXPECT_EQ(send.request, framed(file_road_request_text("071", "22.00")));
        }
        // Each Txlink was ended: the library's end of each held send closed, none runs.
        EXPECT_TRUE(site.modem().wait_until(
            [&] {
                const auto now = site.modem().payment_requests();
                return now[0].library_gave_up && now[1].library_gave_up;
            },
            60000));
        EXPECT_EQ(site.txlink_pid(), -1);
        EXPECT_TRUE(no_exchange_files(site));
        EXPECT_NE(site.cr_log().find("No answer from Txlink within 15 s"), std::string::npos)
            << site.cr_log();
        // The host may hold the request though no answer came: the day's journal shows it, once
        // for both runs (journaled before the answer is written back).
        std::string start = file_road_request_text("071", "22.00").substr(0, 20);
        for (char& c : start) {
            if (c == kFs[0]) c = '\\';
        }
        int sent = 0, received = 0;
        for (const QueueRecord& r : site.order_que_journal()) {
            if (r[18] == '1' && r[19] == '0' && r.compare(21, start.size(), start) == 0) ++sent;
            if (r[18] == '2') ++received;
        }
        EXPECT_EQ(sent, 1) << site.diagnostics();
        EXPECT_EQ(received, 0);
    }

    // An amount without a point cannot be built: "Format Auth Msg Error" at once, no run.
    {
        const Record posted = site.post(7, CardRequest::keyed(kVisa, "1227", "     2500"));
        EXPECT_TRUE(answered_as(site.answer(7), posted, refusal_of("Format Auth Msg Error"), ms_since(began)))
            << site.diagnostics();
        EXPECT_EQ(site.modem().payment_requests().size(), 2u);
    }
}

}  // namespace
}  // namespace pos::cr::e2e::payment_file_tests
