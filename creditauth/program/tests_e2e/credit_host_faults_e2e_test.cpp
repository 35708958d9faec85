// When a host of the common exchange (American Express, NOVA) or VisaNet misbehaves: the answer
// the terminal reads back, the calls, the sends and what the credit program sent besides its
// requests. A failed exchange is tried once more on a new call before it becomes a refusal, so
// each failing row costs two calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "creditauth/program/tests_e2e/credit_answer_checks.h"
#include "creditauth/program/tests_e2e/credit_site.h"
#include "creditauth/program/tests_e2e/host_rows.h"
#include "platform/clock.h"

namespace pos::cr::e2e::host_fault_tests {
namespace {

using modemsim::HostKind;
using modemsim::HostScenario;

const std::string FS = "\x1c";
const std::string RS = "\x1e";

// A host of the common machine and how a site reaches it.
struct CommonHost {
    const char* name;
    HostKind kind;
    void (CreditSite::*use)();
    CardRequest request;
    std::string card_type;
    std::string number;         // dialled for the card
    std::string approval_text;  // the host's approving answer, 15 characters for American Express
    ExpectedAnswer approved;
};

void PrintTo(const CommonHost& h, std::ostream* os) {
    *os << h.name;
}

std::string nova_approval(const std::string& approval) {
    return "AAXYZ" + approval +
           "031324"
           "101700" +
           FS + "A1" + FS + "APPROVED" + FS + "B2" + RS + "R";
}

std::vector<CommonHost> common_hosts() {
    return {
        {"Amex",
         HostKind::kAmex,
         &CreditSite::use_amex_split_dial,
         CardRequest::keyed("378282246310005", "1227", "    18.40"),
         "AX",
         kAmexPhone1,
         "APPROVAL 493817",
         {"AP", "APPROVAL 493817", "493817", 2, "AX"}},
        {"Nova",
         HostKind::kNova,
         &CreditSite::use_nova,
         CardRequest::keyed("4012888888881881", "1227", "    18.40"),
         "VI",
         kPhone1,
         nova_approval("493817"),
         {"AP", "APPROVED", "493817", 2, "VI", "031324", "1017"}},
    };
}

// Rows of the common machine for one host: each row's scenario holds for every call of it.
std::vector<HostRow> common_rows(const CommonHost& h) {
    auto row = [&](const char* name, int terminal, HostScenario s, ExpectedAnswer answer) {
        HostRow r{.name = name, .terminal = terminal, .request = h.request, .scenario = s, .answer = answer};
        r.frames_compared = false;
        r.dials = {h.number};
        r.host = h.kind;
        return r;
    };
    auto refused = [&](const char* text) { return refusal_of(text, h.card_type, 2); };
    auto with_answer = [&](HostScenario s, const std::string& text) {
        s.raw_answer = text;
        return s;
    };

    std::vector<HostRow> rows;
    // EOT for ENQ: nothing sent.
    rows.push_back(row("EotForEnq", 4, HostScenario::eot_instead_of_enq(), refused("Host Disconnect")));
    rows.back().dials = {h.number, h.number};
    rows.back().status_lines = {"Waiting ENQ"};
    // NAK for every request: three sends on each call.
    rows.push_back(row("NakThreeTimes", 5, HostScenario::nak(3), refused("Auth Resp Timeout")));
    rows.back().dials = {h.number, h.number};
    rows.back().status_lines = {"Re-snd Auth Request"};
    // Two wrong check bytes, then the good one: two NAKs, the answer taken.
    rows.push_back(
        row("TwoBadLrcsThenGood", 6, with_answer(HostScenario::bad_lrc(2), h.approval_text), h.approved));
    rows.back().naks_per_call = 2;
    rows.back().status_lines = {"Re-Rcv Auth Response"};
    // 150 bytes after STX, ETX included, are taken; 151 fail the read three times.
    const std::string long_text = h.approval_text + std::string(149 - h.approval_text.size(), 'L');
    ExpectedAnswer long_answer = h.approved;
    if (h.kind == HostKind::kAmex) long_answer = {"ER", long_text.substr(0, 30), "      ", 2, "AX"};
    rows.push_back(row("Answer150Bytes", 7, HostScenario::raw(long_text), long_answer));
    rows.push_back(
        row("Answer151Bytes", 8, HostScenario::raw(long_text + "L"), refused("Auth Resp Timeout")));
    rows.back().dials = {h.number, h.number};
    rows.back().naks_per_call = 2;
    return rows;
}

class CommonMachine : public ::testing::TestWithParam<CommonHost> {};

TEST_P(CommonMachine, EachFaultGivesItsAnswerAndItsCalls) {
    const CommonHost& h = GetParam();
    CreditSite site;
    ASSERT_TRUE(site.prepare());
    (site.*h.use)();
    const std::int64_t began = platform::monotonic_ms();
    ASSERT_TRUE(site.start());
    const std::vector<HostRow> rows = common_rows(h);
    const auto calls = work_rows(site, rows, began);
    ASSERT_EQ(calls.size(), rows.size());
    // The sends of each call: none after EOT for ENQ, three NAKed, one for the others.
    const std::vector<std::size_t> sends = {0, 3, 1, 1, 1};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        for (const auto& call : calls[i]) EXPECT_EQ(call.requests.size(), sends[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, CommonMachine, ::testing::ValuesIn(common_hosts()),
                         [](const ::testing::TestParamInfo<CommonHost>& info) { return info.param.name; });

// The wait for the answer goes on past its 15 s while the host sends DC2 every 5 s (20 s of them).
TEST(CommonMachineKeepAlive, AmexAnswerAfterTwentySecondsOfDc2) {
    CreditSite site;
    ASSERT_TRUE(site.prepare());
    site.use_amex_split_dial();
    const std::int64_t began = platform::monotonic_ms();
    ASSERT_TRUE(site.start());
    HostScenario s = HostScenario::keep_alive(5000, 20000);
    s.raw_answer = "APPROVAL 493817";
    work_rows(site,
              {{.name = "Dc2Past15Seconds",
                .terminal = 4,
                .request = CardRequest::keyed("378282246310005", "1227", "    18.40"),
                .scenario = s,
                .answer = {"AP", "APPROVAL 493817", "493817", 2, "AX"},
                .frames_compared = false,
                .dials = {kAmexPhone1},
                .host = HostKind::kAmex,
                .keepalives = 3}},
              began);
}

// A stop asked for while the link waits for the answer ends the exchange and the program.
TEST(CommonMachineStop, CreditAuthEventDuringTheWaitForTheAnswer) {
    CreditSite site;
    ASSERT_TRUE(site.prepare());
    site.use_nova();
    site.modem().set_scenario(HostScenario::no_answer());
    ASSERT_TRUE(site.start());
    const pid_t credit = site.credit_pid();
    ASSERT_GT(credit, 0);
    ASSERT_EQ(site.post(4, CardRequest::keyed("4012888888881881", "1227", "    18.40")).size(), 258u);
    ASSERT_TRUE(
        site.modem().wait_until([&] { return request_frames(site.modem().calls()).size() == 1; }, 60000))
        << site.diagnostics();

    std::string failure;
    const std::optional<int> code = end_credit_program_by_event(site, credit, &failure);
    EXPECT_TRUE(failure.empty()) << failure << "\n" << site.diagnostics();
    EXPECT_EQ(code, std::optional<int>(0)) << site.diagnostics();
    // The link's "Credit Auth Exiting" is a status line the view no longer relays once it has seen
    // the event; what shows is the end itself: the request stays unanswered (a terminal gets no
    // answer when the program stops first), the call was hung up from our side and not tried
    // again.
    EXPECT_EQ(word_at(site.read(4), 22), 1) << site.diagnostics();
    const auto calls = calls_since(site.modem(), 0);
    ASSERT_EQ(calls.size(), 1u) << site.diagnostics();
    EXPECT_TRUE(calls[0].ended);
    EXPECT_NE(calls[0].ended_by, "host");
    // No second try: one call, one send.
    EXPECT_EQ(dialled_numbers(site.modem().calls()), std::vector<std::string>{kPhone1});
    EXPECT_EQ(request_frames(site.modem().calls()).size(), 1u);
}

// ---- NOVA after the ACK ----

TEST(NovaAfterTheAck, SecondMessageReplacesTheAnswerSilenceIsCommError) {
    CreditSite site;
    ASSERT_TRUE(site.prepare());
    site.use_nova();
    const std::int64_t began = platform::monotonic_ms();
    ASSERT_TRUE(site.start());

    const std::string first = nova_approval("111111");
    const std::string second = nova_approval("222222");
    HostScenario twice = HostScenario::raw(first);
    twice.second_message = true;
    twice.second_answer = second;
    HostScenario silent = HostScenario::raw(nova_approval("333333"));
    silent.silent_after_ack = true;
    const CardRequest card = CardRequest::keyed("4012888888881881", "1227", "    18.40");
    const auto calls = work_rows(site,
                                 {
                                     // Both answers journaled, the second written back; one call.
                                     {.name = "SecondMessageThenEot",
                                      .terminal = 4,
                                      .request = card,
                                      .scenario = twice,
                                      .answer = {"AP", "APPROVED", "222222", 2, "VI", "031324", "1017"},
                                      .frames_compared = false,
                                      .host = HostKind::kNova},
                                     // Neither EOT nor a message within 15 s: "COMM Error", but the request
                                     // was answered and is not tried again.
                                     {.name = "SilenceAfterTheAck",
                                      .terminal = 5,
                                      .request = card,
                                      .scenario = silent,
                                      .answer = {"AP", "APPROVED", "333333", 2, "VI", "031324", "1017"},
                                      .frames_compared = false,
                                      .host = HostKind::kNova},
                                 },
                                 began);
    ASSERT_EQ(calls.size(), 2u);
    ASSERT_EQ(calls[0].size(), 1u);
    EXPECT_EQ(calls[0][0].requests.size(), 1u);
    EXPECT_EQ(calls[0][0].answers_acknowledged, 2);
    ASSERT_EQ(calls[1].size(), 1u);
    EXPECT_EQ(calls[1][0].answers_acknowledged, 1);
    // Nothing more was dialled once the silence ended.
    EXPECT_EQ(site.modem().calls().size(), 2u);

    const auto messages = journal_messages(journal_records_once(site, 6));
    std::vector<char> directions;
    for (const auto& m : messages) directions.push_back(m.direction);
    EXPECT_EQ(directions, (std::vector<char>{'1', '2', '1', '2', '1', '2'}));
    ASSERT_EQ(messages.size(), 6u);
    auto journaled = [](std::string t) {
        for (char& c : t) c = c == '\x1c' ? '\\' : c == '\x1e' ? '~' : c;
        return t;
    };
    EXPECT_EQ(messages[1].text, journaled(first));
    EXPECT_EQ(messages[3].text, journaled(second));
    EXPECT_EQ(messages[0].text, messages[2].text);
}

// ---- VisaNet ----

TEST(VisaNetFaults, EotAfterTheRequestAndThreeNaks) {
    CreditSite site;
    ASSERT_TRUE(site.prepare());
    site.use_visanet();
    const std::int64_t began = platform::monotonic_ms();
    ASSERT_TRUE(site.start());
    HostScenario eot;
    eot.eot_for_request = true;
    const CardRequest card = CardRequest::keyed("4012888888881881", "1227", "    18.40");
    const auto calls = work_rows(site,
                                 {
                                     // The host hangs up: the exchange ends without DLE EOT.
                                     {.name = "EotAfterTheRequest",
                                      .terminal = 4,
                                      .request = card,
                                      .scenario = eot,
                                      .answer = refusal_of("Auth Host Disconnect"),
                                      .frames_compared = false,
                                      .dials = {kPhone1, kPhone1},
                                      .host = HostKind::kVisaNet},
                                     // Three sends NAKed: "Excessive Retries", closed with DLE EOT.
                                     {.name = "ThreeNaks",
                                      .terminal = 5,
                                      .request = card,
                                      .scenario = HostScenario::nak(3),
                                      .answer = refusal_of("Excessive Retries"),
                                      .frames_compared = false,
                                      .dials = {kPhone1, kPhone1},
                                      .host = HostKind::kVisaNet,
                                      .terminal_sends_dle_eot = true},
                                 },
                                 began);
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls[0]) EXPECT_EQ(call.requests.size(), 1u);
    for (const auto& call : calls[1]) {
        EXPECT_EQ(call.requests.size(), 3u);
        const std::string controls = terminal_controls(call);
        EXPECT_EQ(controls.substr(controls.size() - std::min<std::size_t>(2, controls.size())), "\x10\x04")
            << modemsim::shown_bytes(controls) << "\n"
            << site.diagnostics();
    }
}

}  // namespace
}  // namespace pos::cr::e2e::host_fault_tests
