// What a running tick sends: status lines, journal records, answers written back, and which of
// them a tick takes before it polls.
#include <gtest/gtest.h>

#include "creditauth/service/file_server_requests.h"
#include "creditauth/service/tests/credit_program_fixture.h"

namespace pos::cr::testing {
namespace {

using OutputTest = CreditProgramTest;

// A journal body: four zero bytes, then a queue record of kind '5' whose bytes are 'j'.
std::array<std::uint8_t, 132> journal_body() {
    std::array<std::uint8_t, 132> b{};
    // Starting at 4 leaves the four leading bytes zero from the initializer; byte 4 is then
    // overwritten with the kind.
    for (std::size_t i = 4; i < b.size(); ++i) b[i] = 'j';
    b[4] = '5';
    return b;
}

// Queues a request of terminal 4 through a poll and answers it as a link would.
CAuthRequest* answered_request(CreditProgramTest& t, CreditFileServer& server, AuthQueues& q) {
    // Token 1 makes the poll read terminal 4's record, and the record's status 1 and type 3 make
    // it queue the request. The same poll clears the token, so later ticks don't read the record
    // again.
    server.set_token(4, 1);
    server.put(4, request_record(4));
    t.view_tick();
    CAuthRequest* r = q.GetNextAuthRequest();
    // The answer is filled in before the request moves to the completed queue, because the next
    // running tick writes back what it finds there. Status 2 at offset 22 is also what the file
    // server copies into the terminal's token.
    platform::put_u16(r->answer() + 22, 2);
    r->answer()[24] = 13;
    std::memcpy(r->answer() + 25, "AP", 2);
    q.BeginWork(r);
    q.MoveToCompleted(r);
    return r;
}

TEST_F(OutputTest, TheFirstRunningTickSendsCreditAuthInitializedAsTheStatusBlock) {
    // Uses start() and not start_running(), which would send this very frame and then make the
    // server forget it. The first two ticks start the worker and connect; the third sends.
    start();
    view.OnTimer();
    view.OnTimer();
    EXPECT_EQ(view.OnTimer(), 100);
    ASSERT_EQ(server.bodies().size(), 1u);
    // "::::", function 17, length 99; the block: 91, 4, 0, 0, 0, the text, NULs to 91 bytes.
    Bytes expected = {':', ':', ':', ':', 17, 0, 99, 0, 91, 0, 4, 0, 0, 0, 0, 0, 0, 0};
    const std::string text = "Credit Auth Initialized";
    expected.insert(expected.end(), text.begin(), text.end());
    // The length 99 counts the 8-byte head and the 91-byte block. The text begins at frame byte
    // 18, after the head and the block's first 10 bytes.
    expected.resize(8 + 91, 0);
    EXPECT_EQ(server.bodies()[0], expected);
    EXPECT_EQ(server.addresses()[0], 2);
    EXPECT_EQ(queues().GetDisplayMsgCount(), 0u);
}

TEST(StatusBlockTest, TheTextIsCutToEightyCharactersAndEndsInNul) {
    const std::string long_text(100, 'x');
    const StatusBlock block = MakeStatusBlock(long_text);
    EXPECT_EQ(block[0], 91);
    // Ten leading bytes plus 80 characters fill offsets 0 to 89, which leaves offset 90, the last
    // of the 91, for the NUL.
    EXPECT_EQ(std::string(block.begin() + 10, block.begin() + 90), std::string(80, 'x'));
    EXPECT_EQ(block[90], 0);
}

TEST_F(OutputTest, AStatusLineWithoutTextIsDroppedUnsent) {
    start_running();
    queues().AddDisplayMsg(&link(), "");
    // Dropping the line still uses up the tick: nothing is polled and the period is the short one.
    EXPECT_EQ(view.OnTimer(), 100);
    EXPECT_TRUE(server.bodies().empty());
    EXPECT_EQ(queues().GetDisplayMsgCount(), 0u);
}

TEST_F(OutputTest, AJournalRecordGoesAsTypeTwoFunction25WithTheOwnAddressInIt) {
    start_running();
    queues().AddOrderQueueRecord(&link(), journal_body().data());
    view.OnTimer();
    // At least one frame, not exactly one: once the last journal record is out, the same tick goes
    // on to poll, so a token read follows it.
    ASSERT_GE(server.bodies().size(), 1u);
    // dest 0, source 2, fun 25, subfun 20, flag 0, rec_no 0, msg_length 132; the body with "02"
    // at its offsets 20-21.
    Bytes expected = {0, 2, 25, 20, 0, 0, 0, 132};
    auto body = journal_body();
    body[20] = '0';
    body[21] = '2';
    expected.insert(expected.end(), body.begin(), body.end());
    EXPECT_EQ(server.bodies()[0], expected);
    EXPECT_EQ(queues().GetOrderQueueRecordCount(), 0u);
}

TEST_F(OutputTest, AJournalRecordWithoutReplyStaysAtTheHeadAndHoldsUpTheRest) {
    start_running();
    // A short reply wait keeps the two unanswered ticks from holding up the test.
    link().set_reply_wait_ms(50);
    server.set_silent(true);
    queues().AddOrderQueueRecord(&link(), journal_body().data());
    EXPECT_EQ(view.OnTimer(), 100);
    EXPECT_EQ(view.OnTimer(), 100);
    // A silent server still keeps the frames it receives, so both attempts show. No "R21000"
    // stands among them: a tick whose journal record fails does not get as far as the poll.
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"J", "J"}));
    EXPECT_EQ(queues().GetOrderQueueRecordCount(), 1u);
    server.set_silent(false);
    view.OnTimer();
    EXPECT_EQ(queues().GetOrderQueueRecordCount(), 0u);
}

TEST_F(OutputTest, AnAnswerIsWrittenBackAsTheWorkingCopyAndTheTokenBecomesTwo) {
    start_running();
    answered_request(*this, server, queues());
    server.forget();
    view.OnTimer();
    // The write's label shows the first eight key characters, hence the three blanks after
    // "21004"; a token-clearing write would show "W21000004". The poll that follows finds token 2,
    // not 1, and so reads no record.
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"W21004   ", "R21000"}));
    Image expected = request_record(4);
    platform::put_u16(expected.data() + 22, 2);
    expected[24] = 13;
    std::memcpy(expected.data() + 25, "AP", 2);
    EXPECT_EQ(server.get(4), expected);
    EXPECT_EQ(server.token(4), 2);
    EXPECT_EQ(queues().GetCompletedCount(), 0u);
}

TEST_F(OutputTest, AnAnswerThatIsNotAcknowledgedIsWrittenAgainNextTickWhilePollingGoesOn) {
    start_running();
    answered_request(*this, server, queues());
    server.forget();
    server.set_writes_unanswered(4);
    link().set_reply_wait_ms(50);
    // The unanswered write keeps the request in the completed queue and the period at 100, yet the
    // token read still goes out. Once the write is acknowledged, the period returns to 250.
    EXPECT_EQ(view.OnTimer(), 100);
    EXPECT_EQ(queues().GetCompletedCount(), 1u);
    server.set_writes_unanswered(0);
    EXPECT_EQ(view.OnTimer(), 250);
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"W21004   ", "R21000", "W21004   ", "R21000"}));
    EXPECT_EQ(queues().GetCompletedCount(), 0u);
    EXPECT_EQ(server.token(4), 2);
}

TEST_F(OutputTest, EachTickTakesOneStepInOrderAndChoosesItsPeriod) {
    start_running();
    answered_request(*this, server, queues());
    queues().AddOrderQueueRecord(&link(), journal_body().data());
    queues().AddOrderQueueRecord(&link(), journal_body().data());
    queues().AddDisplayMsg(&link(), "Authorization Error");
    server.forget();
    struct Step {
        std::vector<std::string> sent;
        int period;
    };
    const Step steps[] = {
        {{"S"}, 100},                         // the status line alone
        {{"J"}, 100},                         // one journal record; one is left
        {{"J", "W21004   ", "R21000"}, 250},  // the last journal record, then write-back and poll
        {{"R21000"}, 250},                    // idle: the poll
    };
    for (const Step& s : steps) {
        // Forgetting before each tick makes the comparison cover that tick's frames alone.
        server.forget();
        EXPECT_EQ(view.OnTimer(), s.period);
        EXPECT_EQ(server.requests(), s.sent);
    }
}

TEST_F(OutputTest, PendingRequestsDoNotShortenTheIdlePeriod) {
    start_running();
    server.set_token(4, 1);
    server.put(4, request_record(4));
    // The recording worker never takes the request, so it is still queued at the second tick,
    // which must keep the idle period of 250 as well.
    EXPECT_EQ(view.OnTimer(), 250);
    EXPECT_EQ(queues().GetAuthRequestCount(), 1u);
    EXPECT_EQ(view.OnTimer(), 250);
}

}  // namespace
}  // namespace pos::cr::testing
