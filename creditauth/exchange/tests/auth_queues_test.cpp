#include "creditauth/exchange/auth_queues.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/testsupport/temp_site.h"
#include "common/frames/card_type_table.h"
#include "creditauth/exchange/exchange_journal.h"

namespace pos::cr {
namespace {

using Reply = std::array<std::uint8_t, kReplySize>;

// A reply of the file server to a credit record read: 4-byte status, flag, then the record.
// Offsets here are the record's (Part of the terminal/credit program protocol), plus the 5-byte
// head of the reply.
struct RecordBuilder {
    Reply reply{};
    explicit RecordBuilder(int terminal) {
        char key[23];
        std::snprintf(key, sizeof key, "21%03d                 ", terminal);
        std::memcpy(reply.data() + 5, key, 22);
        at(22) = 1;  // status 1
        at(24) = 3;  // type 3
    }
    std::uint8_t& at(std::size_t offset) { return reply[5 + offset]; }
    RecordBuilder& keyed(const char* account) {
        at(25) = 0;
        std::memcpy(&at(30), account, std::strlen(account));
        return *this;
    }
    RecordBuilder& swiped(const char* track) {
        at(25) = 1;
        std::memcpy(&at(56), track, std::strlen(track));
        return *this;
    }
    RecordBuilder& amount(const char* text) {
        std::memcpy(&at(97), text, std::strlen(text));
        return *this;
    }
    RecordBuilder& tender(char kind) {
        at(127) = static_cast<std::uint8_t>(kind);
        return *this;
    }
    const std::uint8_t* data() const { return reply.data(); }
};

class AuthQueuesTest : public ::testing::Test {
  protected:
    testsupport::TempSiteRoot site;  // no CardType.Dat: the built-in table
    frames::CValidateCreditCard table{frames::CardTableMode::kCreditProgram};
    AuthQueues queues{table};
    int signals = 0;
    Connection* const link_a = reinterpret_cast<Connection*>(0x10);
    Connection* const link_b = reinterpret_cast<Connection*>(0x20);

    void SetUp() override {
        queues.set_work_signal([this] { ++signals; });
    }
};

TEST_F(AuthQueuesTest, AKeyAndTheTokenClearingImageAreAsTheServerExpectsThem) {
    EXPECT_EQ(credit_record_key(7), "21007                 ");
    const RecordImage image = token_clearing_image(4);
    const std::string head(reinterpret_cast<const char*>(image.data()), 21);
    EXPECT_EQ(head,
              "21000"
              "004"
              "00"
              "           ");
    for (std::size_t i = 21; i < 258; ++i) ASSERT_EQ(image[i], 0) << "byte " << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(token_clearing_image(17).data()), 10), "2100001700");
}

TEST_F(AuthQueuesTest, ARequestOfATerminalIsHeldOnceUntilItsAnswerIsWrittenBack) {
    RecordBuilder first(4);
    first.keyed("4111111111111111").amount("    25.00");
    EXPECT_EQ(queues.AddAuthRequest(link_a, first.data()), AuthQueues::AddResult::kQueued);
    // Read again on the next poll: the same request, not a second authorization.
    EXPECT_EQ(queues.AddAuthRequest(link_a, first.data()), AuthQueues::AddResult::kHeld);
    EXPECT_EQ(queues.GetAuthRequestCount(), 1u);

    // Posted anew before the worker took it: the new record takes its place.
    RecordBuilder changed(4);
    changed.keyed("4111111111111111").amount("    30.00");
    EXPECT_EQ(queues.AddAuthRequest(link_a, changed.data()), AuthQueues::AddResult::kReplaced);
    ASSERT_EQ(queues.GetAuthRequestCount(), 1u);
    CAuthRequest* held = queues.GetNextAuthRequest();
    EXPECT_EQ(std::memcmp(held->record() + 97, "    30.00", 9), 0);
    EXPECT_EQ(std::memcmp(held->answer() + 97, "    30.00", 9), 0);
    EXPECT_EQ(signals, 2);

    // Once the worker has it, nothing replaces it.
    queues.BeginWork(held);
    EXPECT_EQ(queues.AddAuthRequest(link_a, first.data()), AuthQueues::AddResult::kHeld);
    EXPECT_EQ(std::memcmp(held->record() + 97, "    30.00", 9), 0);

    // Answered but not yet written back: still held.
    const std::uint64_t serial = held->serial;
    EXPECT_EQ(queues.MoveToCompleted(held), 1);
    EXPECT_FALSE(queues.IsQueued(serial));
    EXPECT_EQ(queues.AddAuthRequest(link_a, first.data()), AuthQueues::AddResult::kHeld);
    EXPECT_EQ(queues.GetAuthRequestCount(), 0u);

    // Written back: the terminal's next request is a new one.
    queues.RemoveCompleted(queues.GetNextCompleted());
    EXPECT_EQ(queues.AddAuthRequest(link_a, first.data()), AuthQueues::AddResult::kQueued);
    EXPECT_NE(queues.GetNextAuthRequest()->serial, serial);
    EXPECT_EQ(signals, 3);
}

TEST_F(AuthQueuesTest, OtherTerminalsAndOtherHostsQueueTheirOwn) {
    RecordBuilder t4(4), t5(5);
    t4.keyed("4111111111111111").amount("    25.00");
    t5.keyed("4111111111111111").amount("    25.00");
    EXPECT_EQ(queues.AddAuthRequest(link_a, t4.data()), AuthQueues::AddResult::kQueued);
    EXPECT_EQ(queues.AddAuthRequest(link_a, t5.data()), AuthQueues::AddResult::kQueued);
    EXPECT_EQ(queues.AddAuthRequest(link_b, t4.data()), AuthQueues::AddResult::kQueued);
    EXPECT_EQ(queues.GetAuthRequestCount(), 3u);
    EXPECT_EQ(queues.GetNextAuthRequest()->terminal(), 4);
    EXPECT_EQ(queues.GetNextAuthRequest()->connection, link_a);
}

TEST_F(AuthQueuesTest, TheCardTypeComesFromTheCheckCodeTheTenderKindOrTheNumbersRange) {
    struct Case {
        const char* name;
        RecordBuilder record;
        bool found;
        const char* code;
    };
    Case cases[] = {
        {"check code at the track", RecordBuilder(4).swiped("C1123456789"), true, "C1"},
        {"gift card", RecordBuilder(4).keyed("4111111111111111").tender('G'), true, "SV"},
        {"debit", RecordBuilder(4).swiped("4111111111111111=2512").tender('D'), true, "DB"},
        {"check by tender kind", RecordBuilder(4).tender('C'), true, "C0"},
        {"swiped Visa", RecordBuilder(4).swiped("4111111111111111=25121010000"), true, "VI"},
        {"track without '=' names no card",
         RecordBuilder(4).keyed("5500000000000004").swiped("4111111111111111"), false, ""},
        {"keyed Master Card", RecordBuilder(4).keyed("5500000000000004"), true, "MC"},
        {"keyed American Express", RecordBuilder(4).keyed("378282246310005"), true, "AX"},
        {"shorter than the prefixes", RecordBuilder(4).keyed("41111"), false, ""},
        {"no number", RecordBuilder(4), false, ""},
    };
    for (Case& c : cases) {
        std::string code = "??";
        EXPECT_EQ(queues.GetCardType(c.record.data() + 5, code), c.found) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
    }
}

TEST_F(AuthQueuesTest, AmericanExpressRequestsAreFoundApartFromTheRest) {
    RecordBuilder visa(4), amex(5), unknown(6), amex2(7);
    visa.keyed("4111111111111111");
    amex.keyed("378282246310005");
    unknown.keyed("9999999999999999");
    amex2.keyed("371449635398431");
    for (auto* r : {&visa, &amex, &unknown, &amex2}) queues.AddAuthRequest(link_a, r->data());
    EXPECT_EQ(queues.FindAuthRequest("ax")->terminal(), 5);
    EXPECT_EQ(queues.FindAuthRequest("VI")->terminal(), 4);
    EXPECT_EQ(queues.CountAuthRequests("AX"), 2u);
    // A request without a card type counts with the rest.
    EXPECT_EQ(queues.CountAuthRequests("MC"), 2u);
    EXPECT_EQ(queues.CountAuthRequests(""), 2u);
    queues.MoveToCompleted(queues.FindAuthRequest("VI"));
    EXPECT_EQ(queues.FindAuthRequest("VI")->terminal(), 6);
}

TEST_F(AuthQueuesTest, StatusLinesAndJournalRecordsLeaveInTheOrderTheyCame) {
    queues.AddDisplayMsg(link_a, "Credit Auth Initialized");
    queues.AddDisplayMsg(link_b, "Dial: ATDT5551212 (Nbr1), Modem: 1");
    std::array<std::uint8_t, kJournalBodySize> body{};
    body[12] = '5';
    queues.AddOrderQueueRecord(link_b, body.data());
    ASSERT_EQ(queues.GetDisplayMsgCount(), 2u);
    EXPECT_EQ(queues.GetNextDisplayMsg()->text, "Credit Auth Initialized");
    queues.RemoveDisplayMsg();
    EXPECT_EQ(queues.GetNextDisplayMsg()->connection, link_b);
    const auto journal = queues.GetNextOrderQueueRecord();
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->body[12], '5');
    queues.RemoveOrderQueueRecord();
    EXPECT_EQ(queues.GetOrderQueueRecordCount(), 0u);
    EXPECT_FALSE(queues.GetNextOrderQueueRecord());
}

}  // namespace
}  // namespace pos::cr

namespace pos::cr {
namespace {

// A request's texts that went to a host are kept with it once each, however often each went,
// and every new one is handed on to be kept on disk; the mark of a request taken is made before
// the worker can take it, for a new request and for one that takes a waiting one's place, and
// never over the one being worked.
TEST(AuthQueuesSent, EachTextSentIsNotedOnceAndTakenMarksComeBeforeTheWorker) {
    testsupport::TempSiteRoot site;
    frames::CValidateCreditCard table{frames::CardTableMode::kCreditProgram};
    AuthQueues queues{table};
    Connection* const link = reinterpret_cast<Connection*>(0x10);
    std::vector<std::string> marked;  // the amounts of the records marked taken
    queues.set_taken_keeper([&](Connection*, const std::uint8_t* record) {
        marked.emplace_back(reinterpret_cast<const char*>(record) + 97, 9);
    });
    std::vector<std::size_t> kept_records;
    queues.set_sent_keeper([&](const CAuthRequest& r) { kept_records.push_back(r.sent_journal.size()); });

    RecordBuilder first(5);
    first.keyed("4012888888881881").amount("    25.00");
    ASSERT_EQ(queues.AddAuthRequest(link, first.data()), AuthQueues::AddResult::kQueued);
    RecordBuilder second(5);
    second.keyed("4012888888881881").amount("    26.00");
    ASSERT_EQ(queues.AddAuthRequest(link, second.data()), AuthQueues::AddResult::kReplaced);
    EXPECT_EQ(marked, (std::vector<std::string>{"    25.00", "    26.00"}));

    CAuthRequest* r = queues.GetNextAuthRequest();
    ASSERT_NE(r, nullptr);
    queues.BeginWork(r);
    // Once in work, the terminal's record again is held: no new mark over the one being worked.
    ASSERT_EQ(queues.AddAuthRequest(link, second.data()), AuthQueues::AddResult::kHeld);
    EXPECT_EQ(marked.size(), 2u);

    const std::tm now{};
    auto bodies = [&](const std::string& text) {
        std::vector<std::array<std::uint8_t, kJournalBodySize>> out;
        for (const auto& rec : MakeJournalRecords(text, kJournalSent, now)) out.push_back(JournalBody(rec));
        return out;
    };
    const std::string long_text(230, 'x');  // three records
    queues.NoteRequestSent(*r, "\x02" + long_text + "\x03", bodies(long_text));
    queues.NoteRequestSent(*r, "\x02" + long_text + "\x03", bodies(long_text));  // sent again
    queues.NoteRequestSent(*r, "\x02yz\x03", bodies("yz"));                       // another text
    EXPECT_EQ(r->sent_texts.size(), 2u);
    EXPECT_EQ(r->sent_journal.size(), 4u);
    EXPECT_EQ(kept_records, (std::vector<std::size_t>{3, 4}));
}

}  // namespace
}  // namespace pos::cr
