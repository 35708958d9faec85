// The main link's request 100 on a connected document: requests that the file server never
// answers go out without a wait, every other one waits for its reply.
#include <gtest/gtest.h>

#include <vector>

#include "platform/byte_order.h"
#include "terminal/shell/request_dispatcher.h"
#include "terminal/shell/tests/document_fixture.h"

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
        dispatcher_of_doc.dispatch(r);
        EXPECT_EQ(r.host.ok, c.done) << c.function << "/" << int(c.data[0]);
        // The frame went out either way: address 4, "::::", the function, the length.
        auto frame = testing::LinkPeerRead(server.last(), 4 + 8 + c.data.size());
        ASSERT_EQ(frame.size(), 4 + 8 + c.data.size());
        EXPECT_EQ(platform::get_u16(frame.data()), 4);
        EXPECT_EQ(platform::get_u16(frame.data() + 8), c.function);
    }
}

}  // namespace
}  // namespace pos::shell
