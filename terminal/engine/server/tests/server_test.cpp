/*
 * Runs the record and request routines against scripted hosts and checks the out flags, the number
 * of attempts and the bytes sent. ServerTest puts a ScriptHost on the bridge; a test then sets its
 * type1 handler, or swaps in a RecordServer that keeps records and counts requests by function.
 * FileRequestTest adds a type2 handler that echoes the request header, with a shifted record
 * number where a test wants a wrong echo. The engine's state carries over between the calls of one
 * test, and some cases depend on that.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/byte_order.h"
#include "common/records/host_reply_rule.h"
#include "terminal/engine/server/server_records.h"
#include "terminal/engine/server/server_requests.h"
#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
namespace {

using testing::RecordServer;
using testing::ScriptHost;

// A read copies 22 bytes from the key pointer, so a short key such as "001601" has to be padded
// before it is passed on.
std::string key22(const std::string& k) { return RecordServer::padded(k); }

// A record reply as the file server sends it: head 2, status, length; the 258-byte record.
std::uint16_t record_reply(std::uint8_t* head, std::uint8_t* reply, const std::string& key, std::uint16_t status,
                           std::uint16_t length, std::uint16_t record_number) {
    head[0] = 2;
    platform::put_u16(head + 1, status);
    platform::put_u16(head + 3, length);
    // Apart from the key and the record number the record is blank, so its first byte is the key's
    // first character and not the ':' that marks an empty answer.
    std::memset(reply, ' ', server_record::kSize);
    std::memcpy(reply, key22(key).data(), server_record::kKeySize);
    platform::put_u16(reply + server_record::kRecordNumber, record_number);
    return shell::kHostDone;
}

class ServerTest : public EngineTest {
  protected:
    ServerTest() { bridge.set_host(&host); }

    std::int16_t read(const std::string& key, std::uint16_t mode = 1) {
        // The read itself gives only 0 or 1, so -1 would show that the flag was never set.
        std::int16_t out = -1;
        read_server_record(engine, key22(key).c_str(), mode, out);
        return out;
    }

    ScriptHost host;
};

TEST_F(ServerTest, FoundRecordsAreTakenWithStatusZeroOrThree) {
    RecordServer server;
    // From here on the RecordServer answers in place of the fixture's ScriptHost, whose request
    // count no longer moves.
    bridge.set_host(&server);
    server.put("001601", "Main Street Diner", 12);
    server.put("190042", "Employee 42", 30);
    server.held_employees.insert("0042");
    EXPECT_EQ(read("001601"), 0);
    // The name starts at offset 22, right after the key, and is 17 characters long.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(engine.state.server.record) + 22, 17), "Main Street Diner");
    EXPECT_EQ(read("190042"), 0);  // status 3: another terminal holds the employee
    EXPECT_EQ(platform::get_u16(engine.state.server.result + result_block::kStatus), 3);
    EXPECT_EQ(read("001601", 5), 0);  // with the date and time: 279 bytes
    // Function 2 is the record read. Three reads made three requests, so each was settled by its
    // first answer.
    EXPECT_EQ(server.requests_by_function[2], 3);
}

TEST_F(ServerTest, NoSuchRecordEndsTheReadAtOnce) {
    RecordServer server;
    bridge.set_host(&server);
    EXPECT_EQ(read("001699"), 1);
    // One request in all: the not-found answer must not lead to any of the other 19 attempts.
    EXPECT_EQ(server.requests_by_function[2], 1);
}

TEST_F(ServerTest, ARecordWithAnotherKeyIsAskedForTwentyTimes) {
    // This reply is good in all but its key: length 263 lies within 256 to 300 and the record
    // number is 9. So only the key comparison can cause the repeats.
    host.type1 = [](std::uint16_t, const std::uint8_t*, std::uint16_t, std::uint8_t* head, std::uint8_t* reply) {
        return record_reply(head, reply, "001602", 0, 263, 9);
    };
    EXPECT_EQ(read("001601"), 1);
    EXPECT_EQ(host.requests, kReadAttempts);
}

TEST_F(ServerTest, BadRepliesAreAskedAgain) {
    struct Case {
        const char* what;
        std::uint16_t result;
        std::uint16_t length;
        std::uint16_t record_number;
    } cases[] = {
        {"record number 0", shell::kHostDone, 263, 0},
        {"too long", shell::kHostDone, 301, 5},
        {"too short", shell::kHostDone, 255, 5},
        {"not done, read as signed", shell::kHostNotDone, 263, 5},
    };
    // Each case spoils one thing. Lengths 255 and 301 lie just outside the accepted range, and the
    // last case brings a proper record with a bridge result that means failure.
    for (const auto& c : cases) {
        int calls = 0;
        host.type1 = [&](std::uint16_t, const std::uint8_t*, std::uint16_t, std::uint8_t* head, std::uint8_t* reply) {
            // Two bad replies, then the record.
            if (++calls <= 2) {
                record_reply(head, reply, "001601", 0, c.length, c.record_number);
                return c.result;
            }
            return record_reply(head, reply, "001601", 0, 263, 5);
        };
        EXPECT_EQ(read("001601"), 0) << c.what;
        EXPECT_EQ(calls, 3) << c.what;
    }
}

TEST_F(ServerTest, EmptyAnswersAndAMissingLinkEndTheRead) {
    // The handler writes nothing, so the ':' marks stay in the reply and the read gives up after
    // one request.
    host.type1 = [](std::uint16_t, const std::uint8_t*, std::uint16_t, std::uint8_t*, std::uint8_t*) {
        return shell::kHostTimedOut;
    };
    EXPECT_EQ(read("001601"), 1);
    EXPECT_EQ(host.requests, 1);
    bridge.set_host(nullptr);  // no main link: 0xFFFE, nothing copied
    EXPECT_EQ(read("001601"), 1);
    // The bridge also counts a request made without a host: one from the timed-out read and one
    // from this one.
    EXPECT_EQ(bridge.host_requests(), 2);
}

TEST_F(ServerTest, TheReadRequestCarriesModeAndKey) {
    std::string sent;
    host.type1 = [&](std::uint16_t function, const std::uint8_t* data, std::uint16_t length, std::uint8_t* head,
                     std::uint8_t* reply) {
        sent = std::to_string(function) + "|" + std::to_string(length) + "|" + std::string(reinterpret_cast<const char*>(data), length);
        return record_reply(head, reply, "001601", 0, 263, 5);
    };
    read("001601", 11);
    // The length 7 keeps the zero byte of the literal: five characters of "2|24|" and the two mode
    // bytes. Mode 11 arrives as the word 1, low byte first, and 24 is those two bytes plus the
    // 22-character key.
    EXPECT_EQ(sent, std::string("2|24|\x01\x00", 7) + key22("001601"));
}

TEST_F(ServerTest, AWriteToADeadHostIsTriedFortyNineTimes) {
    bridge.set_host(nullptr);
    std::int16_t out = -1;
    write_server_record(engine, out);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(bridge.host_requests(), kWriteAttempts);
    // The code of the last failed attempt stays readable after the write has given up.
    EXPECT_EQ(engine.state.server.last_write_result, shell::kHostNotDone);

    RecordServer server;
    bridge.set_host(&server);
    // Only the key bytes are set; the write sends the whole image with whatever else it holds.
    std::memcpy(engine.state.server.record, key22("210004").data(), 22);
    write_server_record(engine, out);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(server.writes, 1);
    EXPECT_TRUE(server.has("210004"));
}

TEST_F(ServerTest, ARefusedRequestIsTriedTenTimes) {
    host.type1 = [](std::uint16_t, const std::uint8_t*, std::uint16_t, std::uint8_t*, std::uint8_t*) {
        return shell::kHostNotDone;
    };
    std::int16_t out = -1;
    char header[128] = {};
    EXPECT_EQ(send_server_request(engine, kFunctionStartOrder, header, sizeof header, out), 0);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(host.requests, kRequestAttempts);

    host.type1 = [](std::uint16_t, const std::uint8_t*, std::uint16_t, std::uint8_t*, std::uint8_t*) {
        return shell::kHostDone;
    };
    // Set back so that the second half counts only its own request and shows that a success is not
    // repeated.
    host.requests = 0;
    EXPECT_EQ(send_server_request(engine, kFunctionStartOrder, header, sizeof header, out), 1);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(host.requests, 1);
}

TEST_F(ServerTest, OpeningAnOrderChecksTheReply) {
    struct Reply {
        std::uint16_t length;
        std::uint16_t status;
        const char* order;
    };
    auto answer_with = [&](Reply r) {
        host.requests = 0;
        // The reply is captured by value because the handler runs after answer_with has returned
        // and its parameter is gone.
        host.type1 = [r](std::uint16_t, const std::uint8_t*, std::uint16_t, std::uint8_t* head, std::uint8_t* reply) {
            head[0] = 3;
            platform::put_u16(head + 1, 1);
            platform::put_u16(head + 3, r.length);
            platform::put_u16(reply, 77);
            platform::put_u16(reply + 2, r.status);
            std::memset(reply + 4, ' ', 128);
            // The header starts at byte 4 of the reply and the order number at offset 20 within
            // it, so the number sits at byte 24.
            std::memcpy(reply + 4 + 20, r.order, 6);
            return shell::kHostDone;
        };
    };
    // The first six characters, 001234, are what the order number in the reply is compared with.
    const char request[10] = {'0', '0', '1', '2', '3', '4', '0', '0', '4', '2'};
    struct Case {
        const char* what;
        Reply reply;
        std::int16_t transfer;
        std::int16_t out;
        int attempts;
    } cases[] = {
        {"the order asked for", {132, 1, "001234"}, 0, 0, 1},
        {"held elsewhere", {132, 2, "001234"}, 0, 1, 10},
        {"another order", {132, 0, "009999"}, 0, 1, 10},
        {"a short reply", {6, 0, "001234"}, 0, 1, 10},
        {"held elsewhere while transferring", {132, 2, "009999"}, 1, 0, 1},
        {"a short reply while transferring", {6, 0, "001234"}, 1, 1, 10},
    };
    for (const auto& c : cases) {
        answer_with(c.reply);
        // With 0 the status and the order number are tested too; with 1 only the length is. So
        // status 2 for order 009999 passes at once in the fifth case, while a length of 6 fails
        // with either setting.
        engine.state.order.order_transfer = c.transfer;
        std::int16_t out = -1;
        send_server_request(engine, kFunctionOpenOrder, request, sizeof request, out);
        EXPECT_EQ(out, c.out) << c.what;
        EXPECT_EQ(host.requests, c.attempts) << c.what;
        // The header is taken whatever the outcome.
        EXPECT_EQ(std::string(engine.state.order.header + 20, 6), c.reply.order) << c.what;
        EXPECT_EQ(engine.state.order.lead_words[0], 77) << c.what;
        EXPECT_EQ(engine.state.order.lead_words[1], c.reply.status) << c.what;
    }
}

TEST_F(ServerTest, ACheckedRequestWaitsForItsEcho) {
    int calls = 0;
    host.type1 = [&](std::uint16_t, const std::uint8_t*, std::uint16_t, std::uint8_t* head, std::uint8_t*) {
        // The first answer is a successful exchange with status 6. The request's first word is 7,
        // so it has to be asked again, and the second answer ends the loop.
        platform::put_u16(head + 1, ++calls == 1 ? 6 : 7);
        return shell::kHostDone;
    };
    std::uint8_t block[2];
    platform::put_u16(block, 7);
    std::int16_t out = -1;
    send_server_request_checked(engine, 1, block, sizeof block, out);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(calls, 2);
}

TEST_F(ServerTest, OneShotRequests) {
    host.type1 = [](std::uint16_t, const std::uint8_t*, std::uint16_t, std::uint8_t*, std::uint8_t*) {
        return shell::kHostTimedOut;
    };
    std::int16_t out = -1;
    send_server_data(engine, 14, "x", 1, out);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(send_server_message(engine, 14, 1, "x"), shell::kHostTimedOut);
    // One request from each of the two calls: neither repeats after a timeout.
    EXPECT_EQ(host.requests, 2);
}

TEST_F(ServerTest, HandingAnOrderBackTakesItOffItsServersList) {
    host.type1 = [](std::uint16_t, const std::uint8_t*, std::uint16_t, std::uint8_t*, std::uint8_t*) {
        return shell::kHostDone;
    };
    std::memcpy(engine.state.order.employee_number, "0042", 4);
    // The operator's open-order list holds table 1234 opened at 09:30 (the header's time).
    std::uint8_t* image = engine.state.orders.employee;
    platform::put_i16(image + 152, 1234);
    platform::put_i16(image + 202, 930);
    platform::put_i16(image + 88, 1);
    char header[128];
    std::memset(header, ' ', sizeof header);
    std::memcpy(header + 4, "0930", 4);
    std::memcpy(header + 20, "001234", 6);
    std::memcpy(header + 90, "0042", 4);
    send_server_message(engine, kFunctionReturnOrder, 128, header);
    EXPECT_EQ(platform::get_i16(image + 152), 1234);  // neither pending nor a table: stays open
    // Sets one of the two fields that send an order back to the list. The send before, with both
    // blank, left the list as it was.
    header[41] = '1';
    std::memcpy(engine.state.order.header, header, sizeof header);
    send_server_message(engine, kFunctionReturnOrder, 128, header);
    // A closed entry keeps its table number with the sign turned, 1234 becoming -1234, and loses
    // its time; the word at 88 falls from 1 to 0.
    EXPECT_EQ(platform::get_i16(image + 152), -1234);
    EXPECT_EQ(platform::get_i16(image + 202), 0);
    EXPECT_EQ(platform::get_i16(image + 88), 0);
    EXPECT_EQ(platform::get_i16(image + 86), 1);
    // Another operator's order is not taken off this operator's list.
    platform::put_i16(image + 152, 1234);
    std::memcpy(header + 90, "0043", 4);
    send_server_message(engine, kFunctionReturnOrder, 128, header);
    EXPECT_EQ(platform::get_i16(image + 152), 1234);
    // All three messages went out, so the list handling never holds back the request itself.
    EXPECT_EQ(host.requests, 3);
}

TEST_F(ServerTest, ServerServicesAreSentWithoutAwaitingAReply) {
    RecordServer server;
    bridge.set_host(&server);
    std::uint8_t command[4];
    platform::put_u16(command, 98);
    platform::put_u16(command + 2, 7);
    std::int16_t out = -1;
    EXPECT_EQ(send_server_request(engine, kFunctionCommand, command, sizeof command, out), 1);
    EXPECT_EQ(server.requests_by_function[kFunctionCommand], 1);
    EXPECT_FALSE(shell::awaits_reply(kFunctionCommand, command, 4));
    EXPECT_FALSE(shell::awaits_reply(kFunctionSendOrderFile25, nullptr, 0));
    // For this function the answer depends on the first word of the data: 98 is not waited for, 25
    // is.
    platform::put_u16(command, 25);
    EXPECT_TRUE(shell::awaits_reply(kFunctionCommand, command, 4));
    EXPECT_TRUE(shell::awaits_reply(kFunctionReadRecord, command, 4));
}

// Keeps the header and the data of each Type 2 request. The lists grow until a test clears them,
// and reply_with can be called again to change the answer midway.
class FileRequestTest : public ServerTest {
  protected:
    // Replies with the given flag, echoing rec_no + `shift`; records each request header.
    void reply_with(std::uint8_t flag, int shift, std::uint16_t length, std::uint16_t result = shell::kHostDone) {
        // The settings are captured by value because the handler runs after reply_with has
        // returned.
        host.type2 = [=, this](const std::uint8_t* header, const std::uint8_t* data, std::uint16_t n,
                               std::uint8_t* reply_header, std::uint8_t*) {
            headers.emplace_back(reinterpret_cast<const char*>(header), 8);
            names.emplace_back(reinterpret_cast<const char*>(data), n);
            // A failing result returns before the reply header is written, so the header keeps the
            // earlier reply's bytes. AFailedExchangeIsNotReadAsTheLastRefusal needs this.
            if (result != shell::kHostDone) return result;
            std::memcpy(reply_header, header, 8);
            platform::put_u16(reply_header, length);
            reply_header[4] = flag;
            platform::put_u16(reply_header + 5, static_cast<std::uint16_t>(platform::get_u16(header + 5) + shift));
            return result;
        };
    }

    std::vector<std::string> headers;
    std::vector<std::string> names;
};

TEST_F(FileRequestTest, ABlockOfANamedFile) {
    engine.state.terminal.number = 5;
    reply_with(1, 0, 520);
    std::int16_t out = -1;
    server_file_request(engine, 12, 3, "TITLE1.DOC ", out);
    EXPECT_EQ(out, 0);
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0], std::string("\x00\x05\x0c\x00\x00\x03\x00\x00", 8));
    EXPECT_EQ(names[0], std::string("TITLE1.DOC \0", 12));
    EXPECT_EQ(engine.state.server.last_reply_length, 520);
}

TEST_F(FileRequestTest, RefusedAfterOneAttempt) {
    reply_with(2, 0, 8);
    std::int16_t out = -1;
    server_file_request(engine, 12, 1, "MESAGE1.DOC", out);
    EXPECT_EQ(out, 2);
    EXPECT_EQ(headers.size(), 1u);
}

TEST_F(FileRequestTest, AnotherBlockIsAskedAgain) {
    // A request for block 4 is answered as block 5. That number is positive, so the failure is
    // repeated until the attempts run out.
    reply_with(1, 1, 520);
    std::int16_t out = -1;
    server_file_request(engine, 12, 4, "TRAILER.DOC", out);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(headers.size(), static_cast<std::size_t>(kRequestAttempts));
}

TEST_F(FileRequestTest, AFailedExchangeIsNotReadAsTheLastRefusal) {
    reply_with(2, 0, 8);
    std::int16_t out = -1;
    server_file_request(engine, 12, 1, "MESAGE1.DOC", out);
    ASSERT_EQ(out, 2);
    reply_with(2, 0, 8, shell::kHost8NotDone);  // the reply header keeps the last reply's
    server_file_request(engine, 12, 1, "MESAGE1.DOC", out);
    EXPECT_EQ(out, 1);
}

TEST_F(FileRequestTest, ReviewAndTimeQueueEmployeeFillTheSubfunction) {
    reply_with(1, 0, 20);
    engine.state.order.review_flag = 1;
    engine.state.order.reviewed_terminal = 9;
    std::int16_t out = -1;
    server_file_request(engine, 20, 1, "ORDER.QUE  ", out);
    // The review flag stays at 1, so the second request shows that employee digit 4 replaces
    // terminal 9 in the subfunction byte.
    engine.state.order.time_queue_employee[0] = 4;
    engine.state.order.time_queue_employee[1] = 6;
    server_file_request(engine, 23, 1, "ORDER.QUE  ", out);
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0][3], 9);
    EXPECT_EQ(headers[1][3], 4);
    EXPECT_EQ(headers[1][4], 6);
}

TEST_F(FileRequestTest, ATimeQueueReadIsAnsweredWithThePositionFound) {
    // The same shift of 6 is used twice: function 23 accepts the answer for record 7, while
    // function 12 takes it as a reply for another record.
    reply_with(1, 6, 136);  // record 7 found from record 1 on
    std::int16_t out = -1;
    server_file_request(engine, 23, 1, "TIME.QUE   ", out);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(headers.size(), 1u);
    EXPECT_EQ(platform::get_u16(engine.state.server.reply_header + 5), 7);
    reply_with(1, 6, 136);
    server_file_request(engine, 12, 1, "TITLE1.DOC ", out);  // any other file: asked again
    EXPECT_EQ(out, 1);
}

TEST_F(FileRequestTest, AMessageOfItsOwnLengthForARecord) {
    engine.state.terminal.number = 4;
    // An 11-character name, 9 zero bytes and 128 data bytes make 148. They are sent exactly as
    // given, whereas server_file_request builds its own 12 bytes.
    const std::string data = std::string("TIME.QUE   ") + std::string(9, '\0') + std::string(128, 'R');
    struct Case {
        std::uint8_t flag;
        std::uint16_t result;
        std::int16_t out;
        std::size_t attempts;
    };
    // A refusal ends after one request, while a failed exchange uses up all ten.
    const Case cases[] = {
        {1, shell::kHostDone, 0, 1},
        {2, shell::kHostDone, 2, 1},
        {1, shell::kHost8NotDone, 1, static_cast<std::size_t>(kRequestAttempts)},
    };
    for (const Case& c : cases) {
        headers.clear();
        names.clear();
        reply_with(c.flag, 0, 8, c.result);
        std::int16_t out = -1;
        send_server_file_message(engine, 24, 9, data.data(), static_cast<std::uint16_t>(data.size()), out);
        EXPECT_EQ(out, c.out) << int(c.flag);
        ASSERT_EQ(headers.size(), c.attempts);
        EXPECT_EQ(headers[0], std::string("\x00\x04\x18\x00\x00\x09\x00\x00", 8));
        EXPECT_EQ(names[0], data);
    }
}

TEST_F(FileRequestTest, ExchangingAJournalRecord) {
    char record[132];
    std::memset(record, 'J', sizeof record);
    struct Case {
        std::uint8_t flag;
        int shift;
        // The last case has both faults: a refusal flag and kind 7 echoed as 8. It must give 1 and
        // not 2, because the echo is tested before the flag.
        std::int16_t out;
    } cases[] = {{0, 0, 0}, {2, 0, 2}, {0, 1, 1}, {2, 1, 1}};
    for (const auto& c : cases) {
        reply_with(c.flag, c.shift, 140);
        std::int16_t out = -1;
        exchange_server_record(engine, 25, 7, record, out);
        EXPECT_EQ(out, c.out) << int{c.flag} << " " << c.shift;
        EXPECT_EQ(engine.state.server.last_reply_length, 140);
    }
    EXPECT_EQ(names.back().size(), 132u);
    EXPECT_EQ(headers.back()[2], 25);
}

}  // namespace
}  // namespace pos::engine
