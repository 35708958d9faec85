// The poll: the token record, the pending terminals' records, the token-clearing writes, and what
// is queued for the worker (the issue's rules on a terminal's second record included).
#include <gtest/gtest.h>

#include "creditauth/service/tests/credit_program_fixture.h"

namespace pos::cr::testing {
namespace {

using PollTest = CreditProgramTest;

Bytes read_request_body(const char* five) {
    // "::::", function 2, length 32; mode word 1; the key blank-padded to 22.
    Bytes b = {':', ':', ':', ':', 2, 0, 32, 0, 1, 0};
    std::string key = std::string(five) + std::string(17, ' ');
    b.insert(b.end(), key.begin(), key.end());
    return b;
}

TEST_F(PollTest, ATokenOfOneQueuesTheRecordAndClearsTheTokenWithTheExactImage) {
    start_running();
    server.set_token(4, 1);
    server.put(4, request_record(4));
    EXPECT_EQ(view.OnTimer(), 250);

    const std::vector<Bytes> bodies = server.bodies();
    // Three frames in this order: token record, terminal record, clearing write. The count is
    // asserted first because the lines below index into the list.
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[0], read_request_body("21000"));
    EXPECT_EQ(bodies[1], read_request_body("21004"));
    // The token-clearing image: "21000", "004", "00", eleven blanks, then zero bytes to 258.
    Bytes clear = {':', ':', ':', ':', 9,   0,   0x0A, 0x01, '2', '1', '0', '0', '0', '0', '0',
                   '4', '0', '0', ' ', ' ', ' ', ' ',  ' ',  ' ', ' ', ' ', ' ', ' ', ' '};
    // The length bytes 0x0A, 0x01 are little-endian 266, the 8-byte head plus the 258-byte image.
    clear.resize(8 + 258, 0);
    EXPECT_EQ(bodies[2], clear);
    for (std::uint16_t a : server.addresses()) EXPECT_EQ(a, 2);
    // The file server keeps the two characters "00" as the token.
    EXPECT_EQ(server.token(4), 0x3030);

    ASSERT_EQ(queues().GetAuthRequestCount(), 1u);
    CAuthRequest* r = queues().GetNextAuthRequest();
    EXPECT_EQ(r->connection, &link());
    // The request keeps the whole reply, the 5-byte read head followed by the 258-byte record, and
    // its working copy starts out identical. Record offsets therefore lie 5 bytes further on in
    // either buffer.
    Bytes expected(CreditFileServer::kReadHead.begin(), CreditFileServer::kReadHead.end());
    const Image record = request_record(4);
    expected.insert(expected.end(), record.begin(), record.end());
    EXPECT_EQ(Bytes(r->received.begin(), r->received.end()), expected);
    EXPECT_EQ(r->working, r->received);
    EXPECT_GE(worker->signals.load(), 1);
}

TEST_F(PollTest, OnlyTheFirstThirtySixTerminalsAreLookedAt) {
    start_running();
    // 36 and 37 lie on either side of the limit. All four tokens are set, so the missing reads for
    // 37 and 70 come from the limit and not from an idle token.
    for (int t : {1, 36, 37, 70}) {
        server.set_token(t, 1);
        server.put(t, request_record(t));
    }
    view.OnTimer();
    // Each terminal's token is cleared right after its record is read, before the next terminal's
    // record is requested.
    EXPECT_EQ(server.requests(),
              (std::vector<std::string>{"R21000", "R21001", "W21000001", "R21036", "W21000036"}));
    EXPECT_EQ(queues().GetAuthRequestCount(), 2u);
}

TEST_F(PollTest, ARecordThatHoldsNoRequestLeavesItsTokenSetAndIsReadAgain) {
    struct Case {
        const char* what;
        std::uint16_t status;
        std::uint8_t type;
    };
    // Each case breaks one condition: the first has the status of an answered record, the others
    // have status 1 but a type that is not taken.
    const Case cases[] = {{"answered", 2, 13}, {"type 1", 1, 1}, {"type 5", 1, 5}};
    start_running();
    for (const Case& c : cases) {
        server.forget();
        server.set_token(9, 1);
        server.put(9, request_record(9, c.status, c.type));
        view.OnTimer();
        view.OnTimer();
        // Two ticks give two identical pairs of reads with no clearing write between them, because
        // the token stays 1.
        EXPECT_EQ(server.requests(), (std::vector<std::string>{"R21000", "R21009", "R21000", "R21009"}))
            << c.what;
        EXPECT_EQ(server.token(9), 1) << c.what;
        EXPECT_EQ(queues().GetAuthRequestCount(), 0u) << c.what;
    }
    // A type 4 (debit) request is taken.
    server.put(9, request_record(9, 1, 4));
    view.OnTimer();
    EXPECT_EQ(queues().GetAuthRequestCount(), 1u);
}

TEST_F(PollTest, ARecordThatComesBackWithAnotherKeyIsNotTakenAndEndsThisPollOfTheConnection) {
    start_running();
    server.set_token(4, 1);
    server.set_token(6, 1);
    server.put(4, request_record(4));
    server.put(5, request_record(5));
    server.put(6, request_record(6));
    // The read of 21004 now returns a record whose key says 21005. Terminal 6 also has token 1,
    // but no "R21006" follows, which shows that the poll stopped at the mismatch.
    server.answer_with(4, 5);
    view.OnTimer();
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"R21000", "R21004"}));
    EXPECT_EQ(server.token(4), 1);
    EXPECT_EQ(queues().GetAuthRequestCount(), 0u);
}

// One situation of a second record from a terminal whose first request is still held; the flags
// say how far the first one has got and whether the second differs from it.
struct SecondRecordCase {
    const char* what;
    bool changed;
    bool taken_by_worker;
    bool answered;             // answered, not yet written back
    const char* account_held;  // the account of the request held afterwards
};

class SecondRecordTest : public CreditProgramTest, public ::testing::WithParamInterface<SecondRecordCase> {};

TEST_P(SecondRecordTest, ATerminalsRecordReadWhileItsFirstRequestIsHeld) {
    const SecondRecordCase& c = GetParam();
    start_running();
    server.set_token(4, 1);
    server.put(4, request_record(4));
    view.OnTimer();
    ASSERT_EQ(queues().GetAuthRequestCount(), 1u);
    CAuthRequest* first = queues().GetNextAuthRequest();
    // An answered request goes through BeginWork too, so a case that sets only the answered flag
    // still passes through work before completion.
    if (c.taken_by_worker || c.answered) queues().BeginWork(first);
    if (c.answered) queues().MoveToCompleted(first);
    // Keep the answer from being written back in the next tick.
    if (c.answered) {
        // Only writes keyed 21004 go unanswered. The token-clearing image is keyed 21000 with
        // "004" after it, so it is still acknowledged and the token can be cleared.
        server.set_writes_unanswered(4);
        link().set_reply_wait_ms(50);
    }

    server.forget();
    // The first poll left the characters "00" in the token, so it has to be set to 1 again for the
    // second record to be read.
    server.set_token(4, 1);
    server.put(4, request_record(4, 1, 3, c.changed ? "5500000000000004" : "4111111111111111"));
    view.OnTimer();
    // The token is cleared either way.
    std::vector<std::string> expected = {"R21000", "R21004", "W21000004"};
    // A tick writes answers back before it polls, so the failed write-back comes first.
    if (c.answered) expected.insert(expected.begin(), "W21004   ");
    EXPECT_EQ(server.requests(), expected);
    // A request in work is still found in the request queue; only an answered one has moved to the
    // completed queue. Either way exactly one request may be held.
    const CAuthRequest* held = c.answered ? queues().GetNextCompleted() : queues().GetNextAuthRequest();
    EXPECT_EQ(queues().GetAuthRequestCount() + queues().GetCompletedCount(), 1u);
    ASSERT_NE(held, nullptr);
    // The account can be compared as a C string because its 16 digits at offset 30 are followed by
    // zero bytes up to the expiry at offset 51.
    EXPECT_STREQ(reinterpret_cast<const char*>(held->record() + 30), c.account_held);
}

INSTANTIATE_TEST_SUITE_P(
    IssueRules, SecondRecordTest,
    ::testing::Values(SecondRecordCase{"same record again while queued: one request", false, false, false,
                                       "4111111111111111"},
                      SecondRecordCase{"changed while the first waits untaken: it takes its place", true,
                                       false, false, "5500000000000004"},
                      SecondRecordCase{"changed while the first is in work: not queued", true, true, false,
                                       "4111111111111111"},
                      SecondRecordCase{"changed while the answer waits to be written: not queued", true,
                                       false, true, "4111111111111111"}));

}  // namespace
}  // namespace pos::cr::testing
