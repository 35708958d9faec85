// What the VisaNet tables leave out: the transaction counter across requests, short answers, the
// journaled answer and the host's first ENQ.
#include "creditauth/processors/visanet_message.h"

#include <gtest/gtest.h>

#include <functional>

#include "creditauth/exchange/auth_queues.h"
#include "common/hostline/tests/scripted_line.h"
#include "creditauth/exchange/tests/test_request.h"
#include "creditauth/processors/visanet_authorization.h"
#include "creditauth/processors/visanet_enq_wait.h"
#include "common/cardsettings/credit_auth_config.h"
#include "common/frames/card_type_table.h"

// A namespace of its own: the test sources are compiled in batches with the other links' tests.
namespace pos::cr::visanet_message_test {
namespace {

using namespace std::string_literals;
using testing::Bytes;
using testing::ScriptedLine;

TEST(VisaNetMessage, TransactionNumbersRunFrom999BackTo1) {
    // The link is built from the queues, the config and the line, and the queues from the table,
    // so they are declared first and outlive it.
    frames::CValidateCreditCard table{frames::CardTableMode::kCreditProgram};
    AuthQueues queues{table};
    CCreditAuthConfig config;
    ScriptedLine line;
    CVisaNetAuthorization link{LinkContext{queues, config, line}};
    // From 998 the three requests take 999, 1 and 2; zero is never handed out.
    config.transaction_counter = 998;
    testing::TestRequest t;
    t.account = "4111111111111111";
    t.expiry = "1227";
    const auto record = testing::MakeRequestRecord(t);

    std::vector<std::string> numbers;
    for (int i = 0; i < 3; ++i) {
        std::string framed, message;
        // Fatal, because a failed build leaves nothing for the substr below to cut from.
        ASSERT_EQ(link.FormatAuthRequestMsg(record.data(), framed, 0, false, message), 1);
        // "K0.", 6 + 12 + 4 + 4 + 1 + 1 + 3 + 3 + 9 + 2 + 3 + 4 + 1 = 53 characters of settings.
        numbers.push_back(framed.substr(1 + 3 + 53, 4));
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"0999", "0001", "0002"}));
}

TEST(VisaNetMessage, ShortAnswersGiveBlanksWhereTheTextEnds) {
    struct Case {
        const char* name;
        std::string response;
        // 2 + 30 + 6 + 6 + 4 = 48 characters, in the order of the record, where the message comes
        // before the approval although the host sends it last.
        std::string expected_25_to_72;  // code, message, approval, date, time
    };
    // Counted from STX, the code is at 18, the approval at 20, the date at 26, the time at 32 and
    // the message at 38. The first answer ends at 30, so "0306" gets two blanks and time and
    // message are blank, yet its "00" still gives "AP". An answer with "05" or with no code at all
    // gives "ER".
    const Case cases[] = {
        {"ends within the date",
         "\x02"
         "K0.00010002099954"
         "00"
         "654321"
         "0306"
         "\x03\x5f"s,
         "AP" + std::string(30, ' ') + "654321" + "0306  " + "    "},
        // The check byte after ETX is no part of the message.
        {"ends within the message",
         "\x02"
         "K0.00010002099954"
         "05"
         "000000"
         "030625"
         "235959"
         "CALL"
         "\x03\x59"s,
         "ER" + "CALL"s + std::string(26, ' ') + "000000" + "030625" + "2359"},
        {"nothing but the frame", "\x02\x03\x03"s, "ER" + std::string(30 + 6 + 6 + 4, ' ')},
    };
    testing::TestRequest t;
    t.account = "4111111111111111";
    const auto request = testing::MakeRequestRecord(t);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that text stored by the case before cannot pass for this
        // one's.
        auto answer = request;
        visanet::StoreVisaNetAnswer(request.data(), answer.data(), c.response, "VI");
        EXPECT_EQ(Bytes(answer.data() + 25, 48), c.expected_25_to_72);
    }
}

TEST(VisaNetMessage, JournaledAnswerEndsWithEtxAndItsCheckByteWritten) {
    // The literals are split because a hex escape takes in all hex digits that follow: "\x1cC"
    // would be read as a single character. The FS stays as it is in this function's result.
    EXPECT_EQ(visanet::VisaNetJournalText("\x02"
                                          "AB\x1c"
                                          "C\x03\x5a"s),
              "AB\x1c"
              "C<03><5a>");
    // The check byte is always two hex digits, so 0f keeps its leading zero.
    EXPECT_EQ(visanet::VisaNetJournalText("\x02"
                                          "AB\x03\x0f"s),
              "AB<03><0f>");
    // Without a check byte only the ETX is written out.
    EXPECT_EQ(visanet::VisaNetJournalText("\x02"
                                          "AB\x03"s),
              "AB<03>");

    // Stands for 7 March 2025, 09:05, with years counted from 1900 and months from 0.
    std::tm now{};
    now.tm_year = 125;
    now.tm_mon = 2;
    now.tm_mday = 7;
    now.tm_hour = 9;
    now.tm_min = 5;
    const auto records = visanet::VisaNetJournalRecords("\x02K0.\x1c\x03\x4a"s,
                                                        "\x02"
                                                        "AB\x1c"
                                                        "C\x03\x5a"s,
                                                        now);
    ASSERT_EQ(records.size(), 2u);
    // Takes a fixed number of characters instead of reading up to a terminating zero. Eleven show
    // the request's 4 followed by blanks, and the answer's 12 without the final bracket.
    const auto text = [](const ExchangeJournalRecord& r) { return std::string(r.text, 11); };
    EXPECT_EQ(records[0].direction, '1');
    // In the records an FS becomes a backslash. The request loses its ETX and check byte, while
    // the answer below keeps both in written form.
    EXPECT_EQ(text(records[0]), "K0.\\       ");
    EXPECT_EQ(records[1].direction, '2');
    EXPECT_EQ(text(records[1]), "AB\\C<03><5a");
}

TEST(VisaNetMessage, FirstEnqWait) {
    struct Case {
        const char* name;
        std::function<void(ScriptedLine&)> host;
        bool ok;
        // The last byte read, or 0 if none came; the link uses it to tell an EOT from a timeout.
        std::uint8_t last;
        std::int64_t seconds;  // virtual seconds the wait took
    };
    // A silent read lasts 10 s, and an ENQ at exactly 10 s still counts while one at 11 s is
    // missed. Noise is limited to 2 s, but that limit ends the wait only when another byte
    // arrives: 'a' at 1 s followed by silence takes the full 10 s more and ends at 11.
    const Case cases[] = {
        {"ENQ", [](ScriptedLine& h) { h.Send("\x05"); }, true, 0x05, 0},
        {"NAK", [](ScriptedLine& h) { h.Send("\x15"); }, true, 0x15, 0},
        {"EOT", [](ScriptedLine& h) { h.Send("\x04", 1); }, false, 0x04, 1},
        {"silence: one read of 10 s", [](ScriptedLine&) {}, false, 0, 10},
        {"ENQ after 10 s", [](ScriptedLine& h) { h.Send("\x05", 10); }, true, 0x05, 10},
        {"ENQ after 11 s", [](ScriptedLine& h) { h.Send("\x05", 11); }, false, 0, 10},
        {"noise, ENQ at 2 s", [](ScriptedLine& h) { h.Send("ab").Send("\x05", 2); }, true, 0x05, 2},
        {"noise past 2 s", [](ScriptedLine& h) { h.Send("a").Send("b", 3).Send("\x05"); }, false, 'b', 3},
        {"noise, then silence", [](ScriptedLine& h) { h.Send("a", 1); }, false, 'a', 11},
        {"carrier lost", [](ScriptedLine& h) { h.DropCarrier(4); }, false, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLine line;
        c.host(line);
        // A value no case expects, so a wait that fails to set the byte is noticed.
        std::uint8_t last = 0xFF;
        EXPECT_EQ(visanet::WaitEnq(line, last), c.ok);
        EXPECT_EQ(last, c.last);
        // The scripted clock starts at 1000.
        EXPECT_EQ(line.now() - 1000, c.seconds);
    }
}

}  // namespace
}  // namespace pos::cr::visanet_message_test
