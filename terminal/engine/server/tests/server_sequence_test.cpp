// The server's answer as a sequence of transaction messages: the report request, each good message
// stored as its line, bad ones received again (the reply after the third examined all the same), the server's end
// answer and a record without data.
#include "terminal/engine/server/server_order_lines.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/fake_host.h"

namespace pos::engine {
namespace {

struct Message {
    std::uint8_t irc;
    std::uint16_t ntrn;
    std::uint16_t leng;
    std::string text;  // the record's first characters, blank padded to 128
};

class ServerSequenceTest : public EngineTest {
  protected:
    ServerSequenceTest() {
        bridge.set_host(&host);
        host.type1 = [this](std::uint16_t function, const std::uint8_t* data, std::uint16_t length,
                            std::uint8_t* head, std::uint8_t* reply) -> std::uint16_t {
            requests.emplace_back(function, std::vector<std::uint8_t>(data, data + length));
            return next(head, reply);
        };
        host.receive = [this](std::uint8_t* head, std::uint8_t* reply) { return next(head, reply); };
    }

    std::uint16_t next(std::uint8_t* head, std::uint8_t* reply) {
        if (messages.empty()) return 0;
        const Message m = messages.front();
        messages.pop_front();
        head[0] = m.irc;
        platform::put_u16(head + 1, m.ntrn);
        platform::put_u16(head + 3, m.leng);
        std::string text = m.text;
        text.resize(128, ' ');
        std::memcpy(reply, text.data(), 128);
        return 1;
    }

    std::string line(int n) {
        char l[128];
        engine.state.tables.read(Role::kDocumentLines, n, l);
        return std::string(l, 40);
    }

    testing::ScriptHost host;
    std::deque<Message> messages;
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> requests;
};

TEST_F(ServerSequenceTest, EachGoodMessageIsItsLineUntilTheServerAnswersTheEnd) {
    const std::string a = "03-01-24 10:00 000012 1001      04 00002";
    const std::string b = "03-01-24 10:05 000013 1002      04 00009";
    struct Case {
        const char* name;
        std::vector<Message> sent;
        std::int16_t out;
        std::vector<std::string> lines;
        bool error_box;
    } cases[] = {
        {"two lines", {{0, 1, 134, a}, {0, 2, 134, b}, {3, 0, 134, ""}}, 2, {a, b}, false},
        {"no line", {{3, 0, 134, ""}}, 2, {}, false},
        // A bad message is received again, three times in a row at most; the reply after the
        // third is taken as it is.
        {"bad then good", {{0, 1, 90, b}, {0, 1, 134, a}, {3, 0, 134, ""}}, 2, {a}, false},
        {"four bad", {{0, 1, 90, b}, {0, 1, 90, b}, {0, 1, 90, b}, {0, 1, 90, a}, {3, 0, 134, ""}}, 2, {a}, false},
        // A record without data ends the transfer with the box.
        {"blank record", {{0, 1, 134, a}, {0, 2, 134, ""}}, 3, {a}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.assign(c.sent.begin(), c.sent.end());
        requests.clear();
        bridge.clear_calls();
        engine.state.check.line_count = 0;
        engine.state.reports.line_count = 0;
        engine.state.reports.number = 50;
        engine.state.reports.sub_code = 3;
        std::int16_t out = -1;
        read_server_sequence(engine, 1, out);
        EXPECT_EQ(out, c.out);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].first, 12);
        ASSERT_EQ(requests[0].second.size(), 4u);
        EXPECT_EQ(platform::get_u16(requests[0].second.data()), 50);
        EXPECT_EQ(platform::get_u16(requests[0].second.data() + 2), 3);
        // Report lines go to the report line table, never into the check.
        EXPECT_EQ(engine.state.check.line_count, 0);
        ASSERT_EQ(engine.state.reports.line_count, static_cast<std::int16_t>(c.lines.size()));
        for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(line(static_cast<int>(i + 1)), c.lines[i]);
        const auto boxes = bridge.calls_of(shell::REQ_MESSAGE_BOX);
        EXPECT_EQ(!boxes.empty() && boxes.back().text.substr(0, 20) == "ERROR---finding Data", c.error_box);
        EXPECT_TRUE(messages.empty());
    }
}

}  // namespace
}  // namespace pos::engine
