/*
 * Checks that links which cannot reach a host refuse with -1 and a fixed message, and leave the
 * line and the queue untouched. The fixture queues keyed cards through the real request queue and
 * hands each link the same context over a scripted line. Four seam links are driven down both
 * roads, dial-up and then payment exchange, and their call records are compared with the queued
 * requests. A separate test covers a link that refuses on the payment exchange road alone.
 */
#include "creditauth/processors/seam_links.h"

#include <gtest/gtest.h>

#include <memory>

#include "creditauth/exchange/auth_queues.h"
#include "creditauth/exchange/tests/scripted_line.h"
#include "creditauth/exchange/tests/test_request.h"
#include "creditauth/processors/ces_authorization.h"
#include "creditauth/settings/credit_auth_config.h"
#include "platform/testsupport/temp_site.h"
#include "termserver/frames/card_type_table.h"

namespace pos::cr {
namespace {

class SeamLinks : public ::testing::Test {
  protected:
    // Queues a keyed card and returns the request of its terminal.
    CAuthRequest* QueueCard(const char* account) {
        testing::TestRequest t;
        // Counts up before use, so the first card comes from terminal 4, the next from 5, and two
        // queued cards never share a terminal.
        t.terminal = ++terminal;
        t.account = account;
        t.expiry = "1227";
        const auto reply = testing::MakeReply(t);
        queues.AddAuthRequest(nullptr, reply.data());
        std::string type;
        queues.GetCardType(reply.data() + 5, type);
        return queues.FindAuthRequest(type);
    }

    // Waiting requests go to the completed list first, so the second loop removes them too. Each
    // loop ends only when its getter returns null.
    void Clear() {
        while (CAuthRequest* r = queues.GetNextAuthRequest()) queues.MoveToCompleted(r);
        while (CAuthRequest* r = queues.GetNextCompleted()) queues.RemoveCompleted(r);
    }

    // Declaration order matters: queues is built from table, and ctx from queues, config and line,
    // so those must come first.
    testsupport::TempSiteRoot site;
    frames::CValidateCreditCard table{frames::CardTableMode::kCreditProgram};
    AuthQueues queues{table};
    CCreditAuthConfig config;
    testing::ScriptedLine line;
    LinkContext ctx{queues, config, line};
    int terminal = 3;
};

TEST_F(SeamLinks, RefuseEveryExchangeByNameAndRecordIt) {
    struct Case {
        std::unique_ptr<SeamLink> link;
        const char* message;
    };
    Case cases[] = {
        {std::make_unique<CPaymentechAuthorization>(ctx), "Paymentech Link Not Available"},
        {std::make_unique<CPMTCheckVerify>(ctx), "PMT Check Link Not Available"},
        {std::make_unique<CPMTDebit>(ctx), "PMT Debit Link Not Available"},
        {std::make_unique<CPMTStoredValue>(ctx), "PMT Gift Link Not Available"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The links leave their requests queued, so without this the count of 2 below would fail
        // from the second case on.
        Clear();
        // The longest of the four, "Paymentech Link Not Available", has 29 characters.
        EXPECT_LE(std::string(c.message).size(), 30u) << "it becomes the 30-character answer text";
        CAuthRequest* visa = QueueCard("4111111111111111");
        CAuthRequest* amex = QueueCard("378282246310005");
        const std::uint64_t visa_serial = visa->serial, amex_serial = amex->serial;
        std::string message = "stale";
        EXPECT_EQ(c.link->Authorize(*visa, message), -1);
        EXPECT_EQ(message, c.message);
        message = "stale";
        EXPECT_EQ(c.link->IntAuthorize(*amex, message), -1);
        EXPECT_EQ(message, c.message);

        const auto calls = c.link->calls();
        // Stops the test here on a wrong count, since calls[0] and calls[1] are indexed next.
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].road, SeamCall::Road::kDialUp);
        EXPECT_EQ(calls[0].serial, visa_serial);
        EXPECT_EQ(calls[0].card_type, "VI");
        EXPECT_EQ(calls[1].road, SeamCall::Road::kPaymentExchange);
        EXPECT_EQ(calls[1].serial, amex_serial);
        EXPECT_EQ(calls[1].card_type, "AX");
        EXPECT_TRUE(line.writes().empty()) << "nothing goes to the line";
        EXPECT_EQ(queues.GetAuthRequestCount(), 2u) << "the requests stay the worker's";
    }
}

TEST_F(SeamLinks, CesHasNoPaymentExchangeRoad) {
    CCesAuthorization ces(ctx);
    CAuthRequest* request = QueueCard("4111111111111111");
    std::string message;
    EXPECT_EQ(ces.IntAuthorize(*request, message), -1);
    EXPECT_EQ(message, "Authorization Error");
    EXPECT_TRUE(line.writes().empty());
}

}  // namespace
}  // namespace pos::cr
