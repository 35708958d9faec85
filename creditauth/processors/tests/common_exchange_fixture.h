// What the tests of the common-exchange links share: the queues a link answers into, the
// settings, a pinned local time (7 March 2025, 09:05) and readers of what the link left behind.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creditauth/exchange/auth_queues.h"
#include "common/hostline/tests/scripted_line.h"
#include "creditauth/exchange/tests/test_request.h"
#include "common/cardsettings/credit_auth_config.h"
#include "platform/testsupport/pinned_clock.h"
#include "platform/testsupport/temp_site.h"
#include "common/frames/card_type_table.h"

namespace pos::cr::testing {

using namespace std::string_literals;

inline const std::string ENQ = "\x05", ACK = "\x06", NAK = "\x15", EOT = "\x04", DC2 = "\x12", SYN = "\x16";
inline const std::string STX = "\x02", ETX = "\x03", FS = "\x1c", RS = "\x1e";

class LinkFixture : public ::testing::Test {
  protected:
    LinkFixture() {
        config.amx.merchant_nbr = "1234567890";
        config.nova.bank_id = "401205";
        config.nova.terminal_nbr = "99977776";
        config.nova.vendor_id = "NB";
        config.nova.market_segment = "R";
    }

    CAuthRequest* Queue(const TestRequest& t) {
        const auto reply = MakeReply(t);
        queues.AddAuthRequest(connection, reply.data());
        return queues.GetNextAuthRequest();
    }

    std::vector<std::string> StatusLines() {
        std::vector<std::string> lines;
        while (auto m = queues.GetNextDisplayMsg()) {
            EXPECT_EQ(m->connection, connection);
            lines.push_back(m->text);
            queues.RemoveDisplayMsg();
        }
        return lines;
    }

    // Bytes 22-96 of the request answered first, which is taken off the completed queue.
    std::string TakeAnswer() {
        CAuthRequest* done = queues.GetNextCompleted();
        if (!done) return "(none)";
        std::string a = Bytes(done->working.data() + 5 + 22, 75);
        queues.RemoveCompleted(done);
        return a;
    }

    // The journal records handed over, each as direction, piece and text (trailing blanks off).
    std::vector<std::string> JournalTexts() {
        std::vector<std::string> texts;
        while (auto r = queues.GetNextOrderQueueRecord()) {
            EXPECT_EQ(r->connection, connection);
            std::string text = Bytes(r->body.data() + 4 + 21, 105);
            text.erase(text.find_last_not_of(' ') + 1);
            texts.push_back(std::string(1, static_cast<char>(r->body[4 + 18])) +
                            static_cast<char>(r->body[4 + 19]) + ":" + text);
            queues.RemoveOrderQueueRecord();
        }
        return texts;
    }

    // Empties every queue for the next case.
    void Clear() {
        while (CAuthRequest* r = queues.GetNextAuthRequest()) queues.MoveToCompleted(r);
        while (CAuthRequest* r = queues.GetNextCompleted()) queues.RemoveCompleted(r);
        StatusLines();
        JournalTexts();
    }

    testsupport::TempSiteRoot site;
    testsupport::PinnedClock clock{2025, 3, 7, 9, 5, 0};
    frames::CValidateCreditCard table{frames::CardTableMode::kCreditProgram};
    AuthQueues queues{table};
    CCreditAuthConfig config;
    int connection_tag = 0;
    Connection* connection = reinterpret_cast<Connection*>(&connection_tag);
};

// The answer bytes 22-96 a host's answer leaves: status 2, type 3 + 10, the code, the message
// (30), the approval (6), date, time, input type 2 (keyed) or 1, card type, "000", 18 blanks.
inline std::string AnswerBytes(const std::string& code, const std::string& message,
                               const std::string& approval, const std::string& date, const std::string& time,
                               char input, const std::string& card_type) {
    auto pad = [](std::string s, std::size_t n) {
        s.resize(n, ' ');
        return s;
    };
    return "\x02\x00\x0d"s + code + pad(message, 30) + pad(approval, 6) + pad(date, 6) + pad(time, 4) +
           input + card_type + "000" + std::string(18, ' ');
}

}  // namespace pos::cr::testing
