// The credit program killed in the middle of a card request: the terminal server starts it again,
// and the request it had taken is answered then, never sent to the host a second time. Killed
// once the host had answered, the host's own answer reaches the terminal and the journal; killed
// before, the terminal gets "Auth Interrupted" (the host may have approved, so nothing is asked
// again). Each kill falls at a point the test has seen reached, whatever the machine's speed; the
// one between the host's answer and its writing back is the program's own stop point, where it
// ends itself as a crash would.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include "creditauth/program/tests_e2e/credit_site.h"
#include "platform/testsupport/poll.h"

namespace pos::cr::e2e::restart_tests {
namespace {

using modemsim::HostScenario;

int requests_at_host(CreditSite& site) {
    int n = 0;
    for (const auto& call : site.modem().calls()) n += static_cast<int>(call.requests.size());
    return n;
}

bool dialled(CreditSite& site) {
    for (const std::string& c : site.modem().commands()) {
        if (c.rfind("ATDT", 0) == 0) return true;
    }
    return false;
}

struct KillPoint {
    const char* name;
    HostScenario scenario;
    // Reached with the request taken: the moment to kill the credit program.
    std::function<bool(CreditSite&)> reached;
    // Or the program's stop point at which it ends itself (SIGKILL), when `reached` is empty.
    const char* kill_at;
    // The answer the terminal's record shows after the new start.
    std::string code, message_or_approval;
    std::string status_line;
    int requests_at_host;
};

TEST(CreditRestart, ARequestTakenByAKilledCreditProgramIsAnsweredAfterItsNewStart) {
    HostScenario silent = HostScenario::approve("777001");
    silent.answer = false;
    const KillPoint points[] = {
        {"dialling: the host has seen nothing", HostScenario::approve("777001"),
         [](CreditSite& s) { return dialled(s); }, nullptr, "ER", padded("Auth Interrupted", 30),
         "Trm 5 Request Interrupted, Host Answer Unknown: ER Auth Interrupted", 0},
        {"the request at the host, no answer yet", silent,
         [](CreditSite& s) { return requests_at_host(s) >= 1; }, nullptr, "ER", padded("Auth Interrupted", 30),
         "Trm 5 Request Interrupted, Host Answer Unknown: ER Auth Interrupted", 1},
        {"the host has approved, the answer not written back", HostScenario::approve("777001"), {},
         "credit_answer_kept", "AP", "777001", "Trm 5 Answer Of Earlier Run Written: AP 777001", 1},
    };
    for (const KillPoint& p : points) {
        SCOPED_TRACE(p.name);
        CreditSite site;
        ASSERT_TRUE(site.prepare());
        site.modem().set_scenario(p.scenario);
        if (p.kill_at) site.extra_env = {std::string("POS_TEST_KILL_AT=") + p.kill_at};
        ASSERT_TRUE(site.start());
        const pid_t first = site.credit_pid();
        ASSERT_GT(first, 0);

        site.modem().hold_dial_results(true);
        ASSERT_EQ(site.post(5, CardRequest::keyed("4012888888881881", "1227", "    25.00")).size(), 258u);
        ASSERT_TRUE(testsupport::poll_for([&] { return dialled(site); }, 60000)) << site.diagnostics();
        // The credit program marks the request taken in the terminal's record beside its dialling:
        // the mark may land after the dial reached the modem.
        ASSERT_TRUE(testsupport::poll_for([&] { return site.token(5) != 1; }, 60000))
            << "the request was not taken\n" << site.diagnostics();
        site.modem().hold_dial_results(false);
        if (p.reached) {
            const bool reached = testsupport::poll_for([&] { return p.reached(site); }, 60000);
            ::kill(first, SIGKILL);
            ASSERT_TRUE(reached) << site.diagnostics();
        } else {
            // Ended by itself at its stop point, the host's answer in hand and kept.
            ASSERT_TRUE(testsupport::poll_for([&] { return site.credit_pid() != first; }, 60000))
                << site.diagnostics();
        }

        const Record answered = site.answer(5);
        ASSERT_FALSE(answered.empty()) << "no answer after the kill\n" << site.diagnostics();
        EXPECT_EQ(answered.substr(25, 2), p.code);
        if (p.code == "AP") {
            EXPECT_EQ(answered.substr(57, 6), p.message_or_approval);
        } else {
            EXPECT_EQ(answered.substr(27, 30), p.message_or_approval);
        }
        const pid_t second = site.credit_pid();
        EXPECT_GT(second, 0);
        EXPECT_NE(second, first);
        const std::string out = site.ts_output();
        EXPECT_NE(out.find("TKV_CR ended unexpectedly by signal 9; starting it again in 1000 ms"), std::string::npos)
            << out;
        EXPECT_NE(out.find("TKV_CR started again, process "), std::string::npos) << out;
        EXPECT_TRUE(site.ts_log_shows(p.status_line)) << p.status_line << "\n" << site.diagnostics();
        // Never asked again.
        EXPECT_EQ(requests_at_host(site), p.requests_at_host);
        if (p.code == "AP") {
            // The exchange is journaled once: the host's answer among the received texts.
            int answers = 0;
            ASSERT_TRUE(testsupport::poll_for(
                [&] {
                    answers = 0;
                    for (const QueueRecord& r : site.order_que_journal()) {
                        if (r[18] == '2' && r.find("777001") != std::string::npos) ++answers;
                    }
                    return answers > 0;
                },
                60000))
                << site.diagnostics();
            EXPECT_EQ(answers, 1);
        }
        // The killed program's call is hung up with its port: the new one's next request dials
        // and is approved.
        site.modem().set_scenario(HostScenario::approve("777002"));
        ASSERT_EQ(site.post(5, CardRequest::keyed("4012888888881881", "1227", "    12.00")).size(), 258u);
        const Record next = site.answer(5);
        ASSERT_FALSE(next.empty()) << "no answer to the request after the new start\n" << site.diagnostics();
        EXPECT_EQ(next.substr(25, 2), "AP") << next.substr(25, 40) << "\n" << site.diagnostics();
        EXPECT_EQ(next.substr(57, 6), "777002");
        EXPECT_EQ(requests_at_host(site), p.requests_at_host + 1);
    }
}

}  // namespace
}  // namespace pos::cr::e2e::restart_tests
