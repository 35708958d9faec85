// The main link's request 100 on a connected document: requests that the file server never
// answers go out without a wait, every other one waits for its reply.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/shell/document/request_dispatcher.h"
#include "terminal/shell/document/tests/document_fixture.h"

namespace pos::shell {
namespace {

using testing::DocumentTest;
using testing::Host;

class HostTransactionTest : public DocumentTest {
  protected:
    KeyViewState key_view;
    BridgeState state;
    testing::FakeClockSetter clock;
    ServiceContext service;
};

TEST_F(HostTransactionTest, RequestsTheServerNeverAnswersAreDoneOnceSent) {
    Host server("127.0.0.1", port);
    auto doc = make_doc();
    ASSERT_TRUE(doc->OnNewDocument("127.0.0.1 4"));
    ASSERT_TRUE(server.accept());
    doc->main_link()->set_reply_wait_ms(300);
    RequestDispatcher dispatcher_of_doc{DispatchContext{*doc, window, key_view, state, clock, service, trace, [] {}}};
    struct Case {
        std::uint16_t function;
        std::vector<std::uint8_t> data;
        bool done;
    } cases[] = {
        {12, {98, 0, 3, 0}, true},   // a server service of command 98
        {25, {'x', 'y'}, true},      // an order file
        {12, {5, 0, 0, 0}, false},   // a report: its answer is awaited
    };
    for (const auto& c : cases) {
        PostedRequest r;
        r.code = REQ_HOST_TRANSACT;
        r.host.function = c.function;
        r.host.data = c.data;
        r.host.reply_data.assign(kHostReplyLimit, 0);
        const int paints = window.paints;
        dispatcher_of_doc.dispatch(r);
        EXPECT_EQ(r.host.ok, c.done) << c.function << "/" << int(c.data[0]);
        // What the views were told before is painted before the wait on the link.
        EXPECT_EQ(window.paints, paints + 1);
        // The frame went out either way: address 4, "::::", the function, the length.
        auto frame = testing::LinkPeerRead(server.last(), 4 + 8 + c.data.size());
        ASSERT_EQ(frame.size(), 4 + 8 + c.data.size());
        EXPECT_EQ(platform::get_u16(frame.data()), 4);
        EXPECT_EQ(platform::get_u16(frame.data() + 8), c.function);
    }
}

// The file server answers a terminal's service request (98) with two zero bytes: they are taken
// off the link with the request, so the next request reads its own answer.
TEST_F(HostTransactionTest, TheShortAnswerOfAServiceRequestIsNotTakenForTheNextAnswer) {
    Host server("127.0.0.1", port);
    auto doc = make_doc();
    ASSERT_TRUE(doc->OnNewDocument("127.0.0.1 4"));
    ASSERT_TRUE(server.accept());
    RequestDispatcher dispatcher_of_doc{DispatchContext{*doc, window, key_view, state, clock, service, trace, [] {}}};
    std::thread file_server([&] {
        platform::TcpSocket& s = server.last();
        testing::LinkPeerRead(s, 4 + 8 + 4);
        const std::vector<std::uint8_t> short_answer = {4, 0, 2, 0, 0, 0};
        s.send_all(short_answer.data(), short_answer.size());
        testing::LinkPeerRead(s, 4 + 8 + 4);
        const std::vector<std::uint8_t> answer = {4, 0, 8, 0, 3, 1, 0, 3, 0, 'A', 'B', 'C'};
        s.send_all(answer.data(), answer.size());
    });
    PostedRequest service;
    service.code = REQ_HOST_TRANSACT;
    service.host.function = 12;
    service.host.data = {98, 0, 7, 0};
    service.host.reply_data.assign(kHostReplyLimit, 0);
    dispatcher_of_doc.dispatch(service);
    EXPECT_TRUE(service.host.ok);

    PostedRequest report;
    report.code = REQ_HOST_TRANSACT;
    report.host.function = 12;
    report.host.data = {5, 0, 0, 0};
    report.host.reply_data.assign(kHostReplyLimit, 0);
    dispatcher_of_doc.dispatch(report);
    file_server.join();
    EXPECT_TRUE(report.host.ok);
    EXPECT_EQ(report.host.call_result, 3);
    EXPECT_EQ(report.host.reply_header[0], 3);
    EXPECT_EQ(std::string(report.host.reply_data.begin(), report.host.reply_data.begin() + 3), "ABC");
}

}  // namespace
}  // namespace pos::shell
