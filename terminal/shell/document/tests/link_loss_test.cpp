/*
 * Connects a document to loopback hosts, cuts its links and checks what the engine is told, which
 * host is tried next and which settings the new link uses. Reconnection runs inside the window
 * loop, so a test drops the link and then pumps the loop with run_until. The waits between tries
 * go through the fixture's `pause`, which records them and lets a test act in the middle of a
 * round. A host must have accepted the connection before it is dropped, because the drop closes
 * the socket accepted last.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "terminal/shell/document/request_dispatcher.h"
#include "terminal/shell/document/tests/document_fixture.h"

namespace pos::shell {
namespace {

using testing::DocumentTest;
using testing::Host;

class LinkLossTest : public DocumentTest {
  protected:
    // Runs the window loop until `done` holds (a generous limit only keeps a broken build from
    // hanging).
    bool run_until(const std::function<bool()>& done) {
        const auto give_up = platform::monotonic_ms() + 60000;
        // The condition is tested before the loop runs, so one that already holds returns true
        // without handling any event.
        while (!done()) {
            if (platform::monotonic_ms() > give_up) return false;
            loop.run_once(50);
        }
        return true;
    }
    // Copies the queue by index and takes nothing out, so it can be used in the middle of a
    // reconnection and the engine's requests still find the same bytes.
    std::vector<int> queued(CPelmoraDoc& doc) {
        std::vector<int> q;
        for (std::size_t i = 0; i < doc.input().size(); ++i) q.push_back(doc.input().at(i));
        return q;
    }
    // The server drops the link and stops listening.
    void drop(Host& server) {
        // Closing the socket is what the document notices. Without the stop after it, the first
        // try would simply reach the same server again.
        server.last().close();
        server.stop_listening();
    }
};

TEST_F(LinkLossTest, TheEngineHearsOfTheLossAtOnceAndTheFirstHostThatListensIsTaken) {
    Host server("127.0.0.1", port);
    Host third("127.0.0.3", port);
    host_list_on_share("127.0.0.1", "127.0.0.2\r\n127.0.0.3\r\n");
    auto doc = make_doc();
    ASSERT_TRUE(doc->OnNewDocument("127.0.0.1 4"));
    ASSERT_TRUE(server.accept());
    std::vector<std::vector<int>> queue_at_pause;
    // Runs at each wait between tries, so the first entry shows the queue before the first wait is
    // over.
    pause.on_pause = [&](int) { queue_at_pause.push_back(queued(*doc)); };
    drop(server);
    ASSERT_TRUE(run_until([&] { return doc->server_name() == "127.0.0.3"; }));
    // The server (slot 0), then the host list in order, a second apart: two tries failed.
    EXPECT_EQ(pause.pauses, (std::vector<int>{1000, 1000}));
    ASSERT_FALSE(queue_at_pause.empty());
    EXPECT_EQ(queue_at_pause[0], std::vector<int>{96});
    EXPECT_TRUE(third.accept());
    ASSERT_NE(doc->main_link(), nullptr);
    EXPECT_EQ(doc->main_link()->address(), 4);
    EXPECT_TRUE(doc->remote_server());
    // The share path follows the server: after the switch, files are looked for on the host that
    // was taken.
    EXPECT_EQ(doc->share_path(), "\\\\127.0.0.3\\C\\");
    EXPECT_NE(window.last("stop_fuel_panel_if_present"), nullptr);
}

TEST_F(LinkLossTest, ExitProgramQueuesTheExitKeyAndNothingUsesTheMissingLink) {
    Host server("127.0.0.1", port);
    auto doc = make_doc();
    ASSERT_TRUE(doc->OnNewDocument("127.0.0.1 4"));
    ASSERT_TRUE(server.accept());
    drop(server);
    ASSERT_TRUE(run_until([&] { return doc->exit_chosen(); }));
    EXPECT_EQ(queued(*doc), (std::vector<int>{96, 'x'}));
    EXPECT_EQ(doc->main_link(), nullptr);
    // One pause for each try of a single round: choosing to exit starts no second one.
    EXPECT_EQ(pause.pauses.size(), static_cast<std::size_t>(CPelmoraDoc::kConnectTries));
    // The engine's requests after it: the host transactions are not done, and nothing breaks.
    KeyViewState key_view;
    BridgeState state;
    testing::FakeClockSetter clock;
    ServiceContext service;
    RequestDispatcher d(DispatchContext{*doc, window, key_view, state, clock, service, trace, [] {}});
    // With main_link() null, each of these must come back with ok false instead of reaching for
    // the link.
    for (RequestCode code : {REQ_HOST_TRANSACT, REQ_HOST_SEND_RAW, REQ_HOST_TRANSACT8, REQ_HOST_RECEIVE8}) {
        PostedRequest r;
        r.code = code;
        r.host.reply_data.assign(1032, 0);
        d.dispatch(r);
        EXPECT_FALSE(r.host.ok) << code;
    }
    // The queue still works without a link. The engine reads the loss key 96 first and the exit
    // key after it, in the order they were queued.
    PostedRequest key;
    key.code = REQ_GET_INPUT_BYTE;
    d.dispatch(key);
    EXPECT_EQ(key.result, 96);
    d.dispatch(key);
    EXPECT_EQ(key.result, 'x');
}

TEST_F(LinkLossTest, RetryAndEscapeRunAnotherRoundOfTries) {
    // Each run appends one line, so the log's length counts the runs. The relative name lands in
    // C/Pos, which shows the folder the program is started in.
    site.write("C/Pos/PgmCntrl", "#!/bin/sh\necho ran >> pgm.log\n");
    ::chmod((site.path() / "C/Pos/PgmCntrl").c_str(), 0755);
    for (int answer : {CPelmoraDoc::kRetry, 2}) {
        // The log, the window calls and the pauses are cleared for each answer, since the counts
        // below are for one pass only.
        std::filesystem::remove(site.path() / "C/Pos/pgm.log");
        window.calls.clear();
        pause.pauses.clear();
        window.answer("run_reconnect_dialog", answer);
        std::unique_ptr<Host> server = std::make_unique<Host>("127.0.0.1", port);
        auto doc = make_doc();
        ASSERT_TRUE(doc->OnNewDocument("127.0.0.1 4"));
        ASSERT_TRUE(server->accept());
        drop(*server);
        // The server comes back in the second round, after its program-control step.
        pause.on_pause = [&](int n) {
            // The new host is built before the old one is destroyed. Both use the same port, which
            // works because drop() has already stopped the old one listening.
            if (n == 75) server = std::make_unique<Host>("127.0.0.1", port);
        };
        // Both parts are needed: before the loss is noticed the document is not connecting either,
        // and only the queued key shows that the loss was handled.
        ASSERT_TRUE(run_until([&] { return !doc->input().empty() && !doc->connecting(); })) << answer;
        ASSERT_NE(doc->main_link(), nullptr);
        EXPECT_TRUE(doc->main_link()->connected());
        // The server is back during pause 75 and the next try succeeds, so no pause 76 follows.
        EXPECT_EQ(pause.pauses.size(), 75u) << answer;
        const auto names = window.names();
        EXPECT_EQ(std::count(names.begin(), names.end(), std::string("run_reconnect_dialog")), 1) << answer;
        EXPECT_FALSE(doc->exit_chosen());
        // One loss gives one key, however many rounds of tries it takes.
        EXPECT_EQ(queued(*doc), std::vector<int>{96});
        // Once in each round, when 30 tries are left.
        EXPECT_EQ(testsupport::read_file(site.path() / "C/Pos/pgm.log"), "ran\nran\n") << answer;
        // The callback refers to this pass's `server`, which is gone when the pass ends.
        pause.on_pause = nullptr;
    }
}

TEST_F(LinkLossTest, TheSettingsPagesServerAndTerminalNumberTakeEffectAtTheNextConnection) {
    Host server("127.0.0.1", port);
    Host second("127.0.0.2", port);
    auto doc = make_doc();
    ASSERT_TRUE(doc->OnNewDocument("127.0.0.1 4"));
    ASSERT_TRUE(server.accept());
    // Only stores the values: the live link keeps address 4 until a new connection is made.
    doc->SetConnectionSettings(ConnectionSettings{"127.0.0.2", 7});
    // Until then the terminal goes on as it was connected; the page shows the new values.
    EXPECT_EQ(doc->server_name(), "127.0.0.1");
    EXPECT_EQ(doc->terminal_number(), 4);
    EXPECT_EQ(doc->main_link()->address(), 4);
    EXPECT_EQ(doc->connection_settings(), (ConnectionSettings{"127.0.0.2", 7}));
    drop(server);
    ASSERT_TRUE(run_until([&] { return doc->server_name() == "127.0.0.2" && !doc->connecting(); }));
    EXPECT_TRUE(second.accept());
    ASSERT_NE(doc->main_link(), nullptr);
    EXPECT_EQ(doc->main_link()->address(), 7);
    EXPECT_EQ(doc->terminal_number(), 7);
    EXPECT_EQ(doc->GetTerminalNumberByte(), 7);
    EXPECT_EQ(doc->share_path(), "\\\\127.0.0.2\\C\\");
    EXPECT_EQ(doc->connection_settings(), (ConnectionSettings{"127.0.0.2", 7}));
}

TEST_F(LinkLossTest, TheTextLinksFeedTheirHostsTextAndComeBackWhenDropped) {
    const std::uint16_t feed_port = testsupport::free_loopback_port();
    const std::uint16_t exchange_port = testsupport::free_loopback_port();
    Host server("127.0.0.1", port);
    Host feed("127.0.0.1", feed_port);
    Host exchange("127.0.0.1", exchange_port);
    auto doc = make_doc("TERM04", feed_port, exchange_port);
    ASSERT_TRUE(doc->OnNewDocument("127.0.0.1 4 127.0.0.1 127.0.0.1"));
    ASSERT_TRUE(feed.accept());
    ASSERT_TRUE(exchange.accept());

    // Two line ends bring the feed index to 2. The second line is read back without its first four
    // characters: "xxxxLINE TWO" gives "LINE TWO".
    const std::string chunk = "HEADLINE ONE\nxxxxLINE TWO\n";
    feed.last().send_all(chunk.data(), chunk.size());
    ASSERT_TRUE(run_until([&] { return doc->feed_index() == 2; }));
    std::string line;
    doc->ReadFeedLine(2, 80, &line);
    EXPECT_EQ(line, "LINE TWO");

    // The exchange: the text out, a reply of 200 bytes kept to 199 in the bridge's buffer.
    std::string asked;
    // The exchange waits for its reply on this thread, so the host has to read the eight bytes of
    // "ACCOUNT?" and answer from another one.
    std::thread host([&] {
        auto got = testing::LinkPeerRead(exchange.last(), 8);
        asked.assign(got.begin(), got.end());
        std::string reply(200, 'r');
        exchange.last().send_all(reply.data(), reply.size());
    });
    BridgeText reply;
    EXPECT_EQ(doc->ExchangeSocket3Text("ACCOUNT?", reply), 199);
    // `asked` is written by the host's thread and may be read only after the join.
    host.join();
    EXPECT_EQ(asked, "ACCOUNT?");
    EXPECT_EQ(reply.text_length(), 199u);

    // Only the connections are closed. Both hosts go on listening, so each link can come back to
    // the host it had.
    feed.last().close();
    exchange.last().close();
    ASSERT_TRUE(run_until([&] { return feed.accept(); }));
    ASSERT_TRUE(run_until([&] { return exchange.accept(); }));
    EXPECT_NE(doc->feed_link(), nullptr);
    EXPECT_EQ(doc->feed_link()->address(), 4);
    EXPECT_EQ(doc->exchange_link()->address(), 4);
}

}  // namespace
}  // namespace pos::shell
