// How TKV_CR spends its calls: several requests on one multi-transaction call, a host that ends
// the call itself, a record posted again or changed while it waits behind another terminal's
// call, and the modem given up to another program of the site and taken back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "creditauth/program/tests_e2e/credit_answer_checks.h"
#include "creditauth/program/tests_e2e/credit_site.h"
#include "platform/clock.h"
#include "platform/named_event.h"
#include "platform/testsupport/poll.h"
#include "tools/modemsim/modem_sim.h"

namespace pos::cr::e2e {
namespace {

using modemsim::HostScenario;

CardRequest keyed_for_calls(const std::string& account, const std::string& amount) {
    CardRequest r = CardRequest::keyed(account, "1227", amount);
    r.address = "12345";
    r.tail = "ORD";
    return r;
}

const std::string kVisaNumber = "4012888888881881";
const std::string kMasterCardNumber = "5454545454545454";

// The amounts of the request frames, in the order the host took them, as "2500" for 25.00; "?"
// for a frame that asks for none of `known`.
std::vector<std::string> amounts_asked(const std::vector<modemsim::CallRecord>& calls,
                                       const std::vector<std::string>& known) {
    std::vector<std::string> out;
    for (const std::string& frame : request_frames(calls)) {
        std::string found = "?";
        for (const std::string& cents : known) {
            if (asks_for_cents(frame, cents)) found = cents;
        }
        out.push_back(found);
    }
    return out;
}

class CreditCalls : public ::testing::Test {
  protected:
    void SetUp() override {
        began_ = platform::monotonic_ms();
        ASSERT_TRUE(site.prepare());
    }

    CreditSite site;
    std::int64_t began_ = 0;
};

TEST_F(CreditCalls, MultiTransactionHostAnswersTwoTerminalsOnOneCallClosedWithEot) {
    site.set_ces("Multi-Trans Capable", "YES");
    ASSERT_TRUE(site.start());

    // The call is held until both requests wait, so that both go on it.
    std::vector<Record> posted;
    ASSERT_TRUE(post_all_before_the_call(site,
                                         {{4, keyed_for_calls(kVisaNumber, "    25.00")},
                                          {5, keyed_for_calls(kMasterCardNumber, "    18.40")}},
                                         posted));
    const Record& visa = posted[0];
    const Record& master_card = posted[1];
    const Record visa_answer = site.answer(4);
    const Record master_card_answer = site.answer(5);
    EXPECT_TRUE(answered_as(visa_answer, visa, approval_of("VI"), ms_since(began_))) << site.diagnostics();
    EXPECT_TRUE(answered_as(master_card_answer, master_card, approval_of("MC"), ms_since(began_)));

    // After the second answer the host asks for more with ENQ; nothing waits, so TKV_CR ends the
    // call with EOT.
    EXPECT_TRUE(site.modem().wait_until(
        [&] {
            const auto calls = site.modem().calls();
            return !calls.empty() && calls.back().terminal_sent_eot;
        },
        60000))
        << site.diagnostics();
    const auto calls = site.modem().calls();
    ASSERT_EQ(calls.size(), 1u) << site.diagnostics();
    ASSERT_EQ(calls[0].requests.size(), 2u);
    for (const std::string& frame : calls[0].requests) EXPECT_EQ(frame.substr(0, 3), "\x02T.");
    EXPECT_EQ(amounts_asked(calls, {"2500", "1840"}), (std::vector<std::string>{"2500", "1840"}));
    EXPECT_EQ(calls[0].answers_acknowledged, 2);
    EXPECT_TRUE(site.ts_log_shows("Sending EOT")) << site.diagnostics();
}

TEST_F(CreditCalls, HostThatEndsTheCallAfterItsAnswerIsDialledOnceAndAnsweredOnce) {
    site.set_ces("Multi-Trans Capable", "YES");
    site.modem().set_scenario(HostScenario::closes_after_answer());
    ASSERT_TRUE(site.start());

    const Record posted = site.post(4, keyed_for_calls(kVisaNumber, "    25.00"));
    ASSERT_FALSE(posted.empty());
    EXPECT_TRUE(answered_as(site.answer(4), posted, approval_of(), ms_since(began_))) << site.diagnostics();
    // A later request of another terminal: had the host's EOT counted as a failure, the first
    // request would have been dialled again before it.
    const Record later = site.post(6, keyed_for_calls(kVisaNumber, "    33.00"));
    EXPECT_TRUE(answered_as(site.answer(6), later, approval_of(), ms_since(began_))) << site.diagnostics();

    const auto calls = site.modem().calls();
    ASSERT_EQ(calls.size(), 2u) << site.diagnostics();
    EXPECT_EQ(amounts_asked(calls, {"2500", "3300"}), (std::vector<std::string>{"2500", "3300"}));
    EXPECT_EQ(calls[0].answers_acknowledged, 1);
}

// Terminal 5's call keeps the worker busy (the modem holds its dial's result) while terminal 4
// posts twice; a later request of terminal 6 shows what was queued behind it.
class CreditQueuedTwice : public CreditCalls {
  protected:
    // Posts `first` and then `second` for terminal 4 while terminal 5's call is under way; true
    // when both were taken by TKV_CR before that call went on.
    ::testing::AssertionResult post_twice_behind_another_call(const CardRequest& first,
                                                              const CardRequest& second) {
        if (!site.start()) return ::testing::AssertionFailure() << "the site did not start";
        site.modem().hold_dial_results(true);
        const ::testing::AssertionResult posted = post_twice_while_held(first, second);
        site.modem().hold_dial_results(false);
        return posted;
    }

    ::testing::AssertionResult post_twice_while_held(const CardRequest& first, const CardRequest& second) {
        busy_ = site.post(5, keyed_for_calls(kVisaNumber, "    11.00"));
        if (!site.modem().wait_until([&] { return site.modem().calls().size() == 1; }, 60000)) {
            return ::testing::AssertionFailure() << "terminal 5's call was never dialled\n"
                                                 << site.diagnostics();
        }
        first_ = site.post(4, first);
        if (first_.empty() || !request_taken(site, 4))
            return ::testing::AssertionFailure() << "first post not taken";
        second_ = site.post(4, second);
        if (second_.empty() || !request_taken(site, 4))
            return ::testing::AssertionFailure() << "second post not taken";
        if (word_at(site.read(5), 22) != 1) {
            return ::testing::AssertionFailure()
                   << "terminal 5's call ended before terminal 4's second post was taken";
        }
        return ::testing::AssertionSuccess();
    }

    // Answers of terminals 5, 4 and then 6, posted last.
    void expect_three_answers() {
        EXPECT_TRUE(answered_as(site.answer(5), busy_, approval_of(), ms_since(began_)))
            << site.diagnostics();
        EXPECT_TRUE(answered_as(site.answer(4), second_, approval_of(), ms_since(began_)))
            << site.diagnostics();
        const Record last = site.post(6, keyed_for_calls(kVisaNumber, "    33.00"));
        EXPECT_TRUE(answered_as(site.answer(6), last, approval_of(), ms_since(began_))) << site.diagnostics();
    }

    Record busy_, first_, second_;
};

TEST_F(CreditQueuedTwice, SameRecordPostedAgainWhileQueuedIsSentOnce) {
    const CardRequest request = keyed_for_calls(kVisaNumber, "    25.00");
    ASSERT_TRUE(post_twice_behind_another_call(request, request));
    ASSERT_EQ(first_, second_);
    expect_three_answers();
    const auto calls = site.modem().calls();
    EXPECT_EQ(calls.size(), 3u) << site.diagnostics();
    EXPECT_EQ(amounts_asked(calls, {"1100", "2500", "3300"}),
              (std::vector<std::string>{"1100", "2500", "3300"}));
}

TEST_F(CreditQueuedTwice, ChangedRecordWhileQueuedTakesThePlaceOfTheFirst) {
    ASSERT_TRUE(post_twice_behind_another_call(keyed_for_calls(kVisaNumber, "    25.00"),
                                               keyed_for_calls(kVisaNumber, "    30.00")));
    expect_three_answers();
    const auto calls = site.modem().calls();
    EXPECT_EQ(calls.size(), 3u) << site.diagnostics();
    EXPECT_EQ(amounts_asked(calls, {"1100", "2500", "3000", "3300"}),
              (std::vector<std::string>{"1100", "3000", "3300"}));
}

TEST_F(CreditCalls, ReleaseRequestFreesTheModemAndTheNextRequestTakesItAgain) {
    ASSERT_TRUE(site.start());
    const Record first = site.post(4, keyed_for_calls(kVisaNumber, "    25.00"));
    EXPECT_TRUE(answered_as(site.answer(4), first, approval_of(), ms_since(began_))) << site.diagnostics();
    // Between requests the port stays open and TKV_CR owns the modem.
    EXPECT_TRUE(modem_owned_elsewhere("COM6"));

    platform::NamedEvent release;
    bool existed = false;
    ASSERT_TRUE(release.create("TKV_RELEASE_MODEM", true, false, &existed)) << release.error();
    EXPECT_TRUE(existed) << "TKV_CR makes the release event when it first takes the modem";
    ASSERT_TRUE(release.set());
    EXPECT_TRUE(testsupport::poll_for([&] { return !release.is_set(); }, 60000))
        << "TKV_CR never reset \"TKV_RELEASE_MODEM\"\n"
        << site.diagnostics();
    {
        platform::NamedEvent taken;
        EXPECT_TRUE(take_modem_ownership(taken, "COM6", 60000)) << "TKV_CR kept \"TKV_ACQUIRE_MODEM_COM6\"";
    }

    const Record second = site.post(4, keyed_for_calls(kVisaNumber, "    18.40"));
    EXPECT_TRUE(answered_as(site.answer(4), second, approval_of(), ms_since(began_))) << site.diagnostics();
    EXPECT_EQ(amounts_asked(site.modem().calls(), {"2500", "1840"}),
              (std::vector<std::string>{"2500", "1840"}));
    EXPECT_TRUE(modem_owned_elsewhere("COM6"));
}

TEST_F(CreditCalls, ModemOwnedByAnotherProgramRefusesTheRequestUntilItIsGivenBack) {
    ASSERT_TRUE(site.start());
    auto owner = std::make_unique<platform::NamedEvent>();
    // TKV_CR takes the modem only for a request: until then it is free.
    ASSERT_TRUE(take_modem_ownership(*owner, "COM6", 60000));

    const Record refused = site.post(4, keyed_for_calls(kVisaNumber, "    25.00"));
    EXPECT_TRUE(
        answered_as(site.answer(4), refused, refusal_of("Posting Using Modem: COM6"), ms_since(began_)))
        << site.diagnostics();
    EXPECT_EQ(site.modem().commands(), std::vector<std::string>{});

    owner.reset();
    const Record approved = site.post(4, keyed_for_calls(kVisaNumber, "    18.40"));
    EXPECT_TRUE(answered_as(site.answer(4), approved, approval_of(), ms_since(began_))) << site.diagnostics();
    EXPECT_EQ(amounts_asked(site.modem().calls(), {"2500", "1840"}), (std::vector<std::string>{"1840"}));
}

}  // namespace
}  // namespace pos::cr::e2e
