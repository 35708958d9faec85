// The card forms' exchange with the credit program through the terminal's request record: what
// is read and written, when a request counts as answered, and that no request goes out twice or
// stays stored after its answer was taken.
#include "terminal/dialogs/card_request_exchange.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace pos::shell {
namespace {

using Record = RequestRecord;

std::string key_text(const Record& r) {
    return std::string(reinterpret_cast<const char*>(r.data()), 22);
}
int status_of(const Record& r) {
    return r[22] | (r[23] << 8);
}

// The terminal's record on a file server, and a credit program that answers after some reads.
struct RecordHost {
    Record stored{};
    bool has_record = true;
    std::vector<Record> writes;
    int reads = 0;
    int waits_ms = 0;
    std::vector<int> wait_list;
    bool ack_writes = true;
    bool store_unacked = true;
    int short_reads = 0;          // the next reads answer with a short reply
    // The host's clock: each wait and each read of the record moves it on (a slow file server
    // takes the link's reply wait to answer a read, or fails it after that wait).
    std::int64_t clock_ms = 0;
    int read_ms = 0;
    bool reads_fail = false;
    std::int64_t written_at = -1;  // the clock when the request was written
    int answer_after_reads = -1;  // the credit program answers once this many reads were made
    char answer_code = 'A';

    RecordHost() {
        const char key[] = "21007                 ";
        std::memcpy(stored.data(), key, 22);
        stored[256] = 0x34;
        stored[257] = 0x12;
    }

    void maybe_answer() {
        if (answer_after_reads < 0 || reads < answer_after_reads) return;
        if (status_of(stored) != 1 || stored[24] != 3) return;
        stored[22] = 2;
        stored[23] = 0;
        stored[24] = 13;
        stored[25] = static_cast<std::uint8_t>(answer_code);
        stored[26] = 'P';
        std::memcpy(stored.data() + 57, "654321", 6);
        answer_after_reads = -1;
    }

    CardHost host() {
        CardHost h;
        h.terminal = 7;
        h.request = [this](std::uint16_t function, const void* data, std::uint16_t length, void* reply,
                           int limit) {
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            if (function == 2) {
                EXPECT_EQ(length, 24);
                EXPECT_EQ(bytes[0] | (bytes[1] << 8), 1);
                ++reads;
                clock_ms += read_ms;
                if (reads_fail && written_at >= 0) return -1;
                if (short_reads > 0) {
                    --short_reads;
                    return 6;
                }
                maybe_answer();
                if (!has_record || std::memcmp(bytes + 2, stored.data(), 22) != 0) return 1;
                EXPECT_GE(limit, 258);
                std::memcpy(reply, stored.data(), 258);
                return 258;
            }
            EXPECT_EQ(function, 9);
            EXPECT_EQ(length, 258);
            Record r;
            std::memcpy(r.data(), bytes, 258);
            if (writes.empty()) written_at = clock_ms;
            writes.push_back(r);
            if (ack_writes || store_unacked) stored = r;
            return ack_writes ? 0 : -1;
        };
        h.wait = [this](int ms) {
            waits_ms += ms;
            clock_ms += ms;
            wait_list.push_back(ms);
        };
        h.now = [this] { return clock_ms; };
        return h;
    }
};

std::vector<std::uint8_t> request_data(std::size_t n, std::uint8_t fill) {
    return std::vector<std::uint8_t>(n, fill);
}

TEST(CardRequestExchange, WritesTheRequestIntoTheRecordAsReadAndTakesTheAnswer) {
    RecordHost server;
    server.answer_after_reads = 4;  // the first read, then the third poll finds it
    CardHost host = server.host();
    CardRequestExchange exchange(host);
    std::vector<int> steps;
    const auto data = request_data(150, 'x');
    ASSERT_EQ(exchange.post(data, [&](int attempt) { steps.push_back(attempt); }),
              CardRequestExchange::Result::kAnswered);

    ASSERT_EQ(server.writes.size(), 2u);
    const Record& request = server.writes[0];
    EXPECT_EQ(key_text(request), "21007                 ");
    EXPECT_EQ(status_of(request), 1);
    EXPECT_EQ(request[24], 3);
    for (std::size_t i = 25; i < 175; ++i) ASSERT_EQ(request[i], 'x') << i;
    for (std::size_t i = 175; i < 256; ++i) ASSERT_EQ(request[i], 0) << i;
    EXPECT_EQ(request[256], 0x34);
    EXPECT_EQ(request[257], 0x12);

    // 2000 ms after the write, then 1000 ms after each unanswered poll; the bar steps once every
    // three reads.
    EXPECT_EQ(server.wait_list, (std::vector<int>{2000, 1000, 1000}));
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 1, 1}));
    EXPECT_TRUE(card_answer::approved(exchange.answer()));
    EXPECT_EQ(card_answer::approval_code(exchange.answer()), "654321");

    // The answer taken, the record is cleared: status 0, blank from 25, its number kept.
    const Record& cleared = server.writes[1];
    EXPECT_EQ(key_text(cleared), "21007                 ");
    EXPECT_EQ(status_of(cleared), 0);
    for (std::size_t i = 25; i < 256; ++i) ASSERT_EQ(cleared[i], ' ') << i;
    EXPECT_EQ(cleared[256], 0x34);
    EXPECT_EQ(cleared[257], 0x12);
}

TEST(CardRequestExchange, NothingIsWrittenWithoutTheTerminalsWholeRecord) {
    for (int how = 0; how < 2; ++how) {
        RecordHost server;
        if (how == 0) server.has_record = false;
        if (how == 1) server.short_reads = 1;
        CardHost host = server.host();
        CardRequestExchange exchange(host);
        EXPECT_EQ(exchange.post(request_data(150, 'x'), [](int) {}),
                  CardRequestExchange::Result::kNoResponse);
        EXPECT_TRUE(server.writes.empty()) << how;
    }
}

// The polls outlast the credit program's slowest answer (about 62 s): 75 reads 1000 ms apart
// after the first 2000 ms, the bar's 25 steps three reads each.
TEST(CardRequestExchange, ASilentCreditProgramEndsAfterTheWholeWaitAndTheNextPostDoesNotWriteAgain) {
    RecordHost server;
    CardHost host = server.host();
    CardRequestExchange exchange(host);
    int last = -1;
    EXPECT_EQ(exchange.post(request_data(150, 'x'), [&](int a) { last = a; }),
              CardRequestExchange::Result::kNoResponse);
    EXPECT_EQ(last, 25);
    EXPECT_EQ(server.reads, 76);
    EXPECT_EQ(server.writes.size(), 1u);
    EXPECT_EQ(server.waits_ms, 2000 + 75 * 1000);
    EXPECT_GT(server.waits_ms, 62000);

    // Posted again while the request still waits: polled again, never raised a second time.
    server.answer_after_reads = server.reads + 3;
    EXPECT_EQ(exchange.post(request_data(150, 'x'), [](int) {}), CardRequestExchange::Result::kAnswered);
    ASSERT_EQ(server.writes.size(), 2u);  // only the clearing
    EXPECT_EQ(status_of(server.writes[1]), 0);

    // A different request afterwards is written.
    EXPECT_EQ(exchange.post(request_data(150, 'y'), [](int) {}), CardRequestExchange::Result::kNoResponse);
    ASSERT_EQ(server.writes.size(), 3u);
    EXPECT_EQ(server.writes[2][25], 'y');
}

TEST(CardRequestExchange, AWriteWithoutAcknowledgementPollsOnlyWhenTheRequestIsStored) {
    {
        RecordHost server;
        server.ack_writes = false;
        server.answer_after_reads = 4;
        CardHost host = server.host();
        CardRequestExchange exchange(host);
        EXPECT_EQ(exchange.post(request_data(150, 'x'), [](int) {}), CardRequestExchange::Result::kAnswered);
    }
    {
        RecordHost server;
        server.ack_writes = false;
        server.store_unacked = false;  // the write never arrived
        CardHost host = server.host();
        CardRequestExchange exchange(host);
        EXPECT_EQ(exchange.post(request_data(150, 'x'), [](int) {}),
                  CardRequestExchange::Result::kNoResponse);
        EXPECT_EQ(server.reads, 2);  // the record, then one read to look for the request
        EXPECT_EQ(server.waits_ms, 0);
        EXPECT_EQ(server.writes.size(), 1u);
    }
}

TEST(CardRequestExchange, ShortRepliesArePolledAgainAtOnceAndARefusalIsClearedToo) {
    RecordHost server;
    server.answer_after_reads = 4;
    server.answer_code = 'E';
    CardHost host = server.host();
    CardRequestExchange exchange(host);
    // Two polls come back short: read again without a wait.
    server.short_reads = 0;
    std::vector<int> steps;
    auto data = request_data(120, 'g');
    const auto result = exchange.post(data, [&](int a) {
        steps.push_back(a);
        if (a == 1) server.short_reads = 2;
    });
    ASSERT_EQ(result, CardRequestExchange::Result::kAnswered);
    EXPECT_FALSE(card_answer::approved(exchange.answer()));
    EXPECT_EQ(server.wait_list, (std::vector<int>{2000}));
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 1, 1, 2, 2}));
    ASSERT_EQ(server.writes.size(), 2u);
    EXPECT_EQ(status_of(server.writes[1]), 0);
}

// A file server slow to answer the polls (a busy server takes the link's whole reply wait of
// 4.95 s for each read) must not hold the form past its wait for the answer: the form ends on the
// answer when a read brings it, or with its time-out once the 77 s of its wait (2 s, then 75
// polls 1 s apart) have gone by, not after 75 reads of 5 s each.
TEST(CardRequestExchange, SlowReadsEndTheWaitOnTheAnswerOrWithinTheFormsWaitTime) {
    struct Case {
        const char* what;
        int read_ms;
        bool reads_fail;
        int answer_after_reads;
        CardRequestExchange::Result result;
    };
    constexpr int kFormWaitMs = 2000 + 75 * 1000;
    constexpr int kLinkReplyWaitMs = 4950;
    const Case cases[] = {
        {"reads that fail after the reply wait", kLinkReplyWaitMs, true, -1,
         CardRequestExchange::Result::kNoResponse},
        {"slow reads, no answer", kLinkReplyWaitMs, false, -1, CardRequestExchange::Result::kNoResponse},
        {"slow reads, the answer within the wait", kLinkReplyWaitMs, false, 12,
         CardRequestExchange::Result::kAnswered},
        {"quick reads, no answer", 0, false, -1, CardRequestExchange::Result::kNoResponse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordHost server;
        server.read_ms = c.read_ms;
        server.reads_fail = c.reads_fail;
        server.answer_after_reads = c.answer_after_reads;
        CardHost host = server.host();
        CardRequestExchange exchange(host);
        const auto data = request_data(150, 'x');
        EXPECT_EQ(exchange.post(data, [](int) {}), c.result);
        ASSERT_GE(server.written_at, 0);
        // The wait ends with the first read after its time: at most one read late.
        EXPECT_LE(server.clock_ms - server.written_at, kFormWaitMs + kLinkReplyWaitMs);
        if (c.result == CardRequestExchange::Result::kAnswered) {
            EXPECT_EQ(server.writes.size(), 2u);
        }
        // Quick reads keep their whole count: 75 polls after the first wait.
        if (c.read_ms == 0) {
            EXPECT_EQ(server.clock_ms - server.written_at, kFormWaitMs);
        }
    }
}

TEST(CardRequestExchange, TheKeyCarriesTheTerminalInThreeDigits) {
    for (const auto& [terminal, key] :
         std::vector<std::pair<std::uint16_t, std::string>>{{7, "21007                 "},
                                                            {36, "21036                 "},
                                                            {123, "21123                 "}}) {
        const auto k = CardRequestExchange::key_of(terminal);
        EXPECT_EQ(std::string(k.data(), k.size()), key);
    }
}

TEST(CardRequestExchange, AnswerFields) {
    Record r{};
    std::memcpy(r.data() + 25, "ERDECLINED BY HOST", 18);
    std::memcpy(r.data() + 57, "000000", 6);
    std::memcpy(r.data() + 90, "CK 00123456", 11);
    EXPECT_FALSE(card_answer::approved(r));
    EXPECT_EQ(card_answer::refusal_text(r), "ERDECLINED BY HOST");
    EXPECT_EQ(card_answer::approval_code(r), "000000");
    EXPECT_EQ(card_answer::answer_text(r).size(), 100u);
    EXPECT_EQ(card_answer::answer_text(r).substr(0, 11), "CK 00123456");
    r[25] = 'a';
    EXPECT_TRUE(card_answer::approved(r));
    std::memset(r.data() + 25, 'Z', 40);
    EXPECT_EQ(card_answer::refusal_text(r), std::string(25, 'Z'));
}

}  // namespace
}  // namespace pos::shell
