// The order host's feed lines as the engine follows them, the active orders it lists and the
// replay of an order's items into the key reader. The feed lines are written by hand from the
// feed line layout (column 0 '0', 1 the event, 5-7 the order, 19-20 quantity, 21-25 item).
#include "terminal/engine/core/order_feed.h"

#include <cstring>
#include <string>
#include <vector>

#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/testsupport/engine_fixture.h"

namespace pos::engine {
namespace {

std::string feed_line(const char* order, char event = ' ', const char* quantity = "01",
                      const char* item = "10011", char kind = '0') {
    std::string t(80, ' ');
    t[0] = kind;
    t[1] = event;
    t.replace(5, 3, order);
    t.replace(19, 2, quantity);
    t.replace(21, 5, item);
    return t;
}

// The window side's feed ring of 1000 lines: line n is the newest line stored at entry n - 1;
// request 17 answers the entry the next line goes to.
class OrderFeedTest : public EngineTest {
  protected:
    OrderFeedTest() {
        engine.state.facility.order_stream_option = 1;
        engine.state.facility.feed_prefix = 1230;  // orders beginning 1, 2 or 3 (0 starts none)
        engine.state.terminal.number = 5;
        std::memset(engine.state.order.header, ' ', sizeof engine.state.order.header);
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (c.code == shell::REQ_GET_FEED_INDEX)
                b.answer_always(c.code, static_cast<std::uint16_t>(stored % 1000));
            if (c.code == shell::REQ_READ_FEED_LINE) {
                if (fail_reads > 0) {
                    --fail_reads;  // no answer: the request's own number stays in the buffer
                    return;
                }
                const int n = std::stoi(c.text.substr(0, 4));
                const std::string& line = ring[static_cast<std::size_t>(n - 1)];
                b.put_bridge_text(line.data(), line.size());
            }
            if (c.code == shell::REQ_LIST_READ_LINE) {
                const auto n = static_cast<std::size_t>(std::stoi(c.text.substr(0, 3)));
                const std::string listed = n < list.size() ? list[n] : std::string();
                b.put_bridge_text(listed.data(), listed.size());
            }
        };
    }

    void arrive(const std::string& line) {
        ring[static_cast<std::size_t>(stored % 1000)] = line;
        ++stored;
    }
    // The key reader's idle polls; every 100th takes a line.
    void polls(int n) {
        for (int i = 0; i < n; ++i) poll_order_feed(engine, 0, static_cast<std::int16_t>(i));
    }
    void take_all() { polls(100 * (stored - taken_before())); }
    int taken_before() const { return engine.state.orders.feed.last_line; }

    std::int16_t active(int n) const { return engine.state.orders.feed.active[n - 1]; }
    int entries_of(std::int16_t order) const {
        int count = 0;
        for (std::int16_t a : engine.state.orders.feed.active) count += a == order;
        return count;
    }
    void open(const char* number) { std::memcpy(engine.state.orders.entered, number, 6); }
    // The replay as the key reader reads it: every byte until the routine says the end.
    std::vector<std::int16_t> replayed() {
        std::vector<std::int16_t> bytes;
        for (;;) {
            std::int16_t key = 0;
            std::int16_t status = 0;
            next_replay_key(engine, key, status);
            if (status != 1) return bytes;
            EXPECT_EQ(engine.state.order.header[44], 'K');
            bytes.push_back(key);
        }
    }

    std::vector<std::string> ring = std::vector<std::string>(1000);
    int stored = 0;
    int fail_reads = 0;
    std::vector<std::string> list;
};

TEST_F(OrderFeedTest, EachLineMakesItsOrderActiveOnlyWhenTheTerminalTakesIt) {
    struct Case {
        std::string line;
        std::int16_t entry;
    } cases[] = {
        {feed_line("123"), 123},
        {feed_line("399"), 399},
        {feed_line("950"), -950},                           // above 899
        {feed_line("100"), -100},                           // below 101
        {feed_line("523"), -523},                           // 5 is none of the prefix digits
        {feed_line("123", ' ', "01", "10011", '1'), -123},  // not an order line
        {feed_line("124", 'F'), -124},                      // finished
        {feed_line("000"), -1},                             // zero: empty
    };
    int n = 0;
    for (const Case& c : cases) {
        arrive(c.line);
        polls(100);
        ++n;
        SCOPED_TRACE(c.line);
        EXPECT_EQ(engine.state.orders.feed.cursor, n);
        EXPECT_EQ(active(n), c.entry);
    }
    // One line per 100 polls: nothing more came, nothing more is read.
    const int reads = bridge.count(shell::REQ_READ_FEED_LINE);
    polls(300);
    EXPECT_EQ(bridge.count(shell::REQ_READ_FEED_LINE), reads);
    EXPECT_EQ(bridge.calls_of(shell::REQ_READ_FEED_LINE)[0].text, "0001");
    EXPECT_EQ(bridge.calls_of(shell::REQ_READ_FEED_LINE)[7].text, "0008");
}

TEST_F(OrderFeedTest, TheFirstPollWithTheStreamOnSendsTheFillerAndStreamOffResetsTheCursor) {
    engine.state.facility.order_stream_option = 0;
    polls(200);
    EXPECT_EQ(bridge.count(shell::REQ_SEND_FEED_TEXT), 0);
    EXPECT_EQ(bridge.count(shell::REQ_GET_FEED_INDEX), 0);

    engine.state.facility.order_stream_option = 1;
    arrive(feed_line("123"));
    polls(100);
    ASSERT_EQ(bridge.count(shell::REQ_SEND_FEED_TEXT), 1);
    const std::string filler = bridge.calls_of(shell::REQ_SEND_FEED_TEXT)[0].text;
    ASSERT_EQ(filler.size(), 66u);
    EXPECT_EQ(filler.substr(0, 10), "9111111111");  // the first record after the start
    EXPECT_EQ(filler.substr(17, 2), "05");
    EXPECT_EQ(filler[65], '<');
    EXPECT_EQ(engine.state.orders.feed.cursor, 1);

    engine.state.facility.order_stream_option = 0;
    polls(1);
    EXPECT_EQ(engine.state.orders.feed.cursor, 0);
    engine.state.facility.order_stream_option = 1;
    polls(100);
    EXPECT_EQ(bridge.count(shell::REQ_SEND_FEED_TEXT), 1);
}

TEST_F(OrderFeedTest, AFailedReadIsTriedAgainAtTheNextPoll) {
    arrive(feed_line("123"));
    fail_reads = 1;
    polls(100);
    EXPECT_EQ(engine.state.orders.feed.last_line, 0);
    EXPECT_EQ(engine.state.orders.feed.cursor, 0);
    polls(100);
    EXPECT_EQ(engine.state.orders.feed.last_line, 1);
    EXPECT_EQ(active(1), 123);
    const auto reads = bridge.calls_of(shell::REQ_READ_FEED_LINE);
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].text, "0001");
    EXPECT_EQ(reads[1].text, "0001");
}

TEST_F(OrderFeedTest, Line1001WrapsTheCursorToTheFirstEntry) {
    bridge.set_recording(false);
    for (int n = 1; n <= 1000; ++n) {
        arrive(feed_line("201"));
        polls(100);
    }
    EXPECT_EQ(engine.state.orders.feed.cursor, 1000);
    EXPECT_EQ(entries_of(201), 1000);
    arrive(feed_line("302", ' ', "01", "10011"));
    polls(100);
    EXPECT_EQ(engine.state.orders.feed.last_line, 1);
    EXPECT_EQ(engine.state.orders.feed.cursor, 1);
    EXPECT_EQ(active(1), 302);  // over the oldest entry
    EXPECT_EQ(entries_of(201), 999);
}

TEST_F(OrderFeedTest, AClosedOrderNegatesEveryEntryOfIt) {
    for (const char* order : {"123", "124", "123", "123"}) arrive(feed_line(order));
    arrive(feed_line("123", 'C'));
    take_all();
    EXPECT_EQ(entries_of(123), 0);
    EXPECT_EQ(entries_of(-123), 4);
    EXPECT_EQ(entries_of(124), 1);
}

TEST_F(OrderFeedTest, TheShownListTakesAHundredOrdersAndFindsAndRemovesThem) {
    std::int16_t at = 0;
    for (std::int16_t order = 101; order <= 201; ++order) track_shown_order(engine, 2, order, at);
    track_shown_order(engine, 2, 150, at);  // already there
    EXPECT_EQ(engine.state.orders.feed.shown_count, 100);
    track_shown_order(engine, 3, 201, at);  // the 101st, while the list was full
    EXPECT_EQ(at, 0);
    track_shown_order(engine, 3, 150, at);
    EXPECT_EQ(at, 50);
    track_shown_order(engine, 1, 101, at);
    track_shown_order(engine, 3, 150, at);
    EXPECT_EQ(at, 49);
    track_shown_order(engine, 2, 201, at);
    track_shown_order(engine, 3, 201, at);
    EXPECT_EQ(at, 100);
}

TEST_F(OrderFeedTest, TheActiveOrdersAreListedOnceWithTheirCountsAndMarks) {
    for (const char* order : {"123", "124", "123", "950"}) arrive(feed_line(order));
    arrive(feed_line("124", 'F'));
    take_all();
    const std::string a123 = std::string("a Active 123  # 002").append(51, ' ') + "V" + std::string(9, ' ');
    const std::string a124 = std::string("a Active 124  # 001").append(51, ' ') + "^" + std::string(9, ' ');
    show_active_orders(engine);
    auto added = bridge.calls_of(shell::REQ_LIST_ADD_LINE);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].text, a123);
    EXPECT_EQ(added[1].text, a124);
    EXPECT_EQ(bridge.calls_of(shell::REQ_LIST_READ_LINE)[0].text, "000");
    EXPECT_EQ(bridge.calls_of(shell::REQ_LIST_READ_LINE)[1].text, "001");

    // The list shows them (the window side keeps 75 characters): nothing is added again; a
    // place marked 'V' stays whatever it shows.
    bridge.clear_calls();
    list = {a123.substr(0, 75), std::string("a Active 777  # 009").append(51, ' ') + "V"};
    show_active_orders(engine);
    EXPECT_EQ(bridge.count(shell::REQ_LIST_ADD_LINE), 0);
    list = {a123.substr(0, 75), "1 CLASSIC BURGER"};
    show_active_orders(engine);
    ASSERT_EQ(bridge.count(shell::REQ_LIST_ADD_LINE), 1);
    EXPECT_EQ(bridge.calls_of(shell::REQ_LIST_ADD_LINE)[0].text, a124);

    // Nothing active: nothing is asked.
    bridge.clear_calls();
    arrive(feed_line("123", 'C'));
    arrive(feed_line("124", 'C'));
    take_all();
    show_active_orders(engine);
    EXPECT_EQ(bridge.count(shell::REQ_LIST_READ_LINE), 0);
}

TEST_F(OrderFeedTest, AnOpenedActiveOrderIsReplayedAsItsItemsAndClosedAfterTheSend) {
    arrive(feed_line("123", ' ', "02", "10011"));
    arrive(feed_line("124", ' ', "01", "30031"));
    arrive(feed_line("123", ' ', "00", "20021"));  // no quantity: 1
    arrive(feed_line("123", ' ', "25", "40041"));  // above 20: 1
    take_all();
    engine.state.order.header[44] = '1';
    open("000123");
    build_replay_keys(engine);
    EXPECT_EQ(engine.state.order.order_source, 'K');
    const std::int16_t no = -1;
    const std::vector<std::int16_t> expected = {'0', '2', '1', '0', '0', '1', '1', 'P', no,  //
                                                '0', '1', '2', '0', '0', '2', '1', 'P', no,  //
                                                '0', '1', '4', '0', '0', '4', '1', 'P', no,  //
                                                no,  no};
    EXPECT_EQ(replayed(), expected);
    EXPECT_EQ(engine.state.order.order_source, ' ');
    EXPECT_EQ(engine.state.orders.feed.replay_length, 0);

    // The send closes the order's entries; the other order stays active.
    close_active_order(engine);
    EXPECT_EQ(entries_of(123), 0);
    EXPECT_EQ(entries_of(-123), 3);
    EXPECT_EQ(entries_of(124), 1);

    // An order not replayed keeps its entries at its send; 950 is never active, so not replayed.
    engine.state.order.header[44] = '1';
    open("000124");
    close_active_order(engine);
    EXPECT_EQ(entries_of(124), 1);
    arrive(feed_line("950"));
    take_all();
    open("000950");
    build_replay_keys(engine);
    EXPECT_EQ(engine.state.order.order_source, ' ');
    EXPECT_EQ(engine.state.orders.feed.replay_length, 0);
}

TEST_F(OrderFeedTest, TheKeyReaderTakesTheReplayedItemAsACodeEntry) {
    arrive(feed_line("123", ' ', "03", "10011"));
    take_all();
    open("000123");
    build_replay_keys(engine);
    // What the operator typed to open the order is no part of the replayed item.
    std::memcpy(engine.state.keys.current_entry, "123", 3);
    engine.state.keys.current_entry_length = 3;
    std::memcpy(engine.state.keys.long_entry, "99999", 5);
    EXPECT_EQ(read_key(engine), 'P');
    EXPECT_EQ(std::string(engine.state.keys.long_entry, 5), "03   ");
    EXPECT_EQ(std::string(engine.state.keys.long_entry, 2), "03");
    EXPECT_EQ(std::string(engine.state.keys.current_entry, 5), "10011");
    EXPECT_EQ(engine.state.keys.current_entry_length, 5);
    EXPECT_EQ(engine.state.order.header[44], 'K');
}

TEST_F(OrderFeedTest, TwoHundredLinesOfOneOrderKeepTheReplayInItsBuffer) {
    for (int n = 0; n < 200; ++n) arrive(feed_line("123", ' ', "01", n % 2 ? "10011" : "20021"));
    take_all();
    EXPECT_EQ(entries_of(123), 200);
    open("000123");
    build_replay_keys(engine);
    // 110 items of 9 places and the 2 that end the replay fit in 1000; the 111th would not.
    EXPECT_EQ(engine.state.orders.feed.replay_length, 992);
    const std::vector<std::int16_t> bytes = replayed();
    EXPECT_EQ(bytes.size(), 992u);
    int items = 0;
    for (std::int16_t b : bytes) items += b == 'P';
    EXPECT_EQ(items, 110);
}

}  // namespace
}  // namespace pos::engine
