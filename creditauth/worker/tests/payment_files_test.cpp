// A Paymentech site with terminal number "002": every request goes through the payment exchange
// files to a stand-in Txlink, without card checks and without the modem (whose port does not
// exist here, so a request that took the modem road would be refused for it).
#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include "creditauth/processors/tests/fake_txlink.h"
#include "creditauth/worker/tests/worker_fixture.h"
#include "common/services/trace_log.h"
#include "platform/paths.h"

namespace pos::cr::test {
namespace {

using pos::cr::testing::FakeTxlink;
namespace fs = std::filesystem;

// The host's answer as the library hands it over (positions from the STX at 0): "A" at 1,
// approval number at 3, message at 29, card type at 61; then ETX and the check byte.
std::string PaymentechApproval(const std::string& card_type) {
    std::string text = "A ";
    text += "654321";
    text += std::string(20, ' ');
    text += "APPROVED";
    text += std::string(24, ' ');
    text += card_type;
    text += '\x03';
    std::uint8_t lrc = 0;
    for (char c : text) lrc ^= static_cast<std::uint8_t>(c) & 0x7F;
    return "\x02" + text + static_cast<char>(lrc);
}

class PaymentFiles : public WorkerFixture {
  protected:
    PaymentFiles() {
        config_.service = "Paymentech";
        config_.paymentech.client_nbr = "  12";
        config_.paymentech.merchant_nbr = "   700000123";
        config_.paymentech.terminal_nbr = "002";
        // Far beyond any run of the stand-in that ends on its own: the cases about the limit set
        // it short, with a tool that never ends.
        config_.paymentech.txlink_wait_seconds = 600;
        config_.visa_accepted = false;  // the file road makes no card checks
        fake_.SetAnswer(PaymentechApproval("MC"));
    }

    // An approval of the answer above, stored over the request: bytes 22-78.
    void ExpectApproval(const std::array<std::uint8_t, 258>& a, int type, int input_type) {
        EXPECT_EQ(a[22], 2);
        EXPECT_EQ(a[24], type + 10);
        EXPECT_EQ(text(a, 25, 48), "APAPPROVED                      6543210615241405");
        EXPECT_EQ(a[73], input_type);
        EXPECT_EQ(text(a, 74, 5), "MC000") << "the card type is the answer's";
    }
    // Posts `r` and reads back the refusal that sends the terminal to try again.
    void ExpectRefusedForARetry(const Request& r) {
        const Reply written = r.reply();
        post(r);
        ASSERT_TRUE(wait_completed(1));
        EXPECT_EQ(text(take_answer(), 0, 258),
                  text(error_answer(written, "Auth Error - Retry", "VI"), 0, 258));
    }
    void ExpectNoFilesLeft() const {
        EXPECT_FALSE(fs::exists(fake_.RequestFile()));
        EXPECT_FALSE(fs::exists(fake_.ResponseFile()));
    }

    FakeTxlink fake_{site_};
};

TEST_F(PaymentFiles, CardIsAnsweredFromTheToolWithoutTheModem) {
    fake_.Install(FakeTxlink::kAnswers);
    start_worker();
    post(Request{});
    ASSERT_TRUE(wait_completed(1));
    ExpectApproval(take_answer(), 3, 2);
    EXPECT_EQ(fake_.Runs(), 1);
    EXPECT_EQ(fake_.Args(), "[" + fake_.RequestFile().string() + "]\n[" + fake_.ResponseFile().string() +
                                "]\n[   700000123]\n[002]\n");
    // The request as it would go on the line: the numbers as held, ETX and its check byte last.
    const std::string request = fake_.RequestSeen();
    const std::string head = "\x02K.A02000  12   7000001230021000";
    ASSERT_GT(request.size(), head.size() + 2);
    EXPECT_EQ(request.substr(0, head.size()), head);
    std::uint8_t lrc = 0;
    for (std::size_t i = 1; i + 1 < request.size(); ++i) lrc ^= static_cast<std::uint8_t>(request[i]) & 0x7F;
    EXPECT_EQ(request[request.size() - 2], '\x03');
    EXPECT_EQ(static_cast<std::uint8_t>(request.back()), lrc);
    ExpectNoFilesLeft();
}

// No card check comes first on this road: what the modem road refuses goes to the processor.
TEST_F(PaymentFiles, CardsTheModemRoadRefusesAreSentToTheProcessor) {
    Request expired;
    expired.expiry = "0524";
    Request check;
    check.swiped = true;
    check.track = "C1 123456789T 0001234567U";
    Reply expired_reply = expired.reply();
    Reply check_reply = check.reply();
    // The check's own amount (record offset 129), which the check request sends.
    std::memcpy(check_reply.data() + kAt + 129, "25.00\0", 6);
    struct Case {
        const char* what;
        const Reply& reply;
    };
    const Case cases[] = {{"Visa not accepted, expired last month", expired_reply},
                          {"check kind C1", check_reply}};
    fake_.Install(FakeTxlink::kAnswers);
    start_worker();
    int runs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        queues_.AddAuthRequest(connection(), c.reply.data());
        ASSERT_TRUE(wait_completed(1));
        const auto a = take_answer();
        EXPECT_EQ(text(a, 25, 10), "APAPPROVED");
        EXPECT_EQ(fake_.Runs(), ++runs);
    }
}

// Two runs without an answer refuse the request, so that no terminal waits behind it; the tool
// that hangs is ended each time, and the next request works.
TEST_F(PaymentFiles, NoAnswerAfterTwoRunsIsRefusedAndTheNextRequestWorks) {
    // Runs that end on their own: the library fails its first two sends and answers from then on.
    fake_.Install(FakeTxlink::kAnswersFromThirdRun);
    start_worker();
    ASSERT_NO_FATAL_FAILURE(ExpectRefusedForARetry(Request{}));
    EXPECT_EQ(fake_.Runs(), 2);
    EXPECT_FALSE(platform::is_process_running(fake_.pid()));
    EXPECT_TRUE(wait_status("Authorization Error"));

    Request next;
    next.terminal = 5;
    post(next);
    ASSERT_TRUE(wait_completed(1));
    const auto answered = take_answer();
    EXPECT_EQ(text(answered, 0, 5), "21005");
    ExpectApproval(answered, 3, 2);
    EXPECT_EQ(fake_.Runs(), 3);
    ExpectNoFilesLeft();
}

TEST_F(PaymentFiles, ToolThatHoldsItsSendsIsEndedAtTheLimitTwiceThenTheNextRequestWorks) {
    shared::TraceLog log{shared::TraceProgram::kCredit};
    log.set_logging(true);
    shared::set_program_trace_log(&log);
    struct Unset {
        ~Unset() { shared::set_program_trace_log(nullptr); }
    } unset;
    // The library holds every send while the test holds it: only the limit ends those runs. A
    // run may be ended before it noted anything, so the runs are counted by what the credit
    // program traced.
    const fs::path hold = site_.write("txlink-notes/hold", "");
    fake_.Install("if [ -e \"$notes/hold\" ]; then exec sleep 600; fi\n" + std::string(FakeTxlink::kAnswers));
    config_.paymentech.txlink_wait_seconds = 1;
    start_worker();
    ASSERT_NO_FATAL_FAILURE(ExpectRefusedForARetry(Request{}));
    const std::string limit_reached = "No answer from Txlink within 1 s: Txlink ended";
    auto times_limit_reached = [&] {
        const std::string traced = testsupport::read_file(platform::resolve_path("C:\\Pos\\TKV_CR.Log"));
        int n = 0;
        for (std::size_t at = traced.find(limit_reached); at != std::string::npos;
             at = traced.find(limit_reached, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(times_limit_reached(), 2);
    EXPECT_FALSE(FakeTxlink::AnyChildLeft()) << "each held run ended and reaped";
    EXPECT_TRUE(wait_status("Authorization Error"));

    // The library answers again; the limit goes back to one that a run ending on its own never
    // reaches, however slow it is to start. The worker reads it only for the next request.
    fs::remove(hold);
    config_.paymentech.txlink_wait_seconds = 600;
    Request next;
    next.terminal = 5;
    post(next);
    ASSERT_TRUE(wait_completed(1));
    const auto answered = take_answer();
    EXPECT_EQ(text(answered, 0, 5), "21005");
    ExpectApproval(answered, 3, 2);
    EXPECT_EQ(times_limit_reached(), 2);
    ExpectNoFilesLeft();
}

TEST_F(PaymentFiles, RequestThatCannotBeBuiltIsRefusedWithoutARun) {
    fake_.Install(FakeTxlink::kAnswers);
    Request r;
    r.amount = "     2500";  // no decimal point
    const Reply written = r.reply();
    start_worker();
    post(r);
    ASSERT_TRUE(wait_completed(1));
    EXPECT_EQ(text(take_answer(), 0, 258),
              text(error_answer(written, "Format Auth Msg Error", "VI"), 0, 258));
    EXPECT_EQ(fake_.Runs(), 0);
    ExpectNoFilesLeft();
}

TEST_F(PaymentFiles, StopDuringTheWaitEndsTheWorkerAtOnceAndTheTool) {
    config_.paymentech.txlink_wait_seconds = 3600;  // only the stop can end this wait
    fake_.Install(FakeTxlink::kHangs);
    start_worker();
    post(Request{});
    ASSERT_TRUE(fake_.WaitStarted());
    auto stopping = std::async(std::launch::async, [this] { worker_->Stop(); });
    const bool ended = testsupport::poll_for(
        [&] { return stopping.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000);
    if (!ended && fake_.IsOurRunningChild()) platform::kill_process(fake_.pid());  // lets the worker end
    ASSERT_TRUE(ended);
    stopping.get();
    EXPECT_FALSE(platform::is_process_running(fake_.pid()));
    EXPECT_EQ(queues_.GetCompletedCount(), 0u) << "a stop answers nothing";
    ExpectNoFilesLeft();
}

}  // namespace
}  // namespace pos::cr::test
