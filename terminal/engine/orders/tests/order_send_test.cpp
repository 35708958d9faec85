// Sending an order: what a send carries (the counts, position flags and sequence numbers of one
// list), a send done only when the server's queue shows it, a repeated attempt that never posts
// twice, and failures that stay failures.
#include <cstring>
#include <string>
#include <vector>

#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/labor/checkout_slip.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/orders/order_send_attempt.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/order_peer.h"

namespace pos::engine {
namespace {

struct Line {
    char sent = '0';     // offset 80
    char to_send = '1';  // offset 81
    char mark = '1';     // line-status byte of table 1
    char kind = '1';     // offset 8: '4' a message line
    char void_mark = ' ';
    char status = ' ';   // offset 27
    std::string amount = "    4.95";
};

class OrderSendTest : public EngineTest {
  protected:
    OrderSendTest() {
        bridge.set_host(&peer);
        std::string h(128, ' ');
        h.replace(0, 4, "0002");
        h[15] = '0';
        h[8] = '0';
        h.replace(18, 2, "00");
        h.replace(20, 6, "000777");
        h[41] = '1';
        h[44] = '1';
        h.replace(99, 9, "000000000");
        std::memcpy(engine.state.order.header, h.data(), 128);
        peer.queue[2] = h;
        std::memcpy(engine.state.order.employee_number, "1001", 4);
        std::string employee(234, '\0');  // binary fields zero, as the data base holds them
        employee.replace(46 - 22, 10, "SMITH     ");
        employee[84 - 22] = 1;  // clocked in
        peer.put("191001            0002", employee, 7);
        const auto& rec = peer.record("191001            0002");
        std::memcpy(engine.state.orders.employee, rec.data(), rec.size());
        set_message(35, "Entry not acceptable");
    }

    void add_line(const Line& l) {
        std::string t(128, ' ');
        t.replace(4, 4, "1000");
        t[8] = l.kind;
        t[27] = l.status;
        t[29] = l.void_mark;
        t.replace(30, 5, "10001");
        t.replace(69, 8, l.amount);
        t[80] = l.sent;
        t[81] = l.to_send;
        t.replace(126, 2, "\r\n");
        std::int16_t n = ++engine.state.check.line_count;
        engine.state.tables.write(Role::kCheckLines, n, t.data());
        engine.state.tables.write(Role::kLineMarks, n, &l.mark);
    }

    std::string header_field(int at, int n) const { return std::string(engine.state.order.header + at, n); }
    int frames_with_position(std::size_t i) const { return static_cast<std::uint8_t>(peer.frames[i][0]); }
    int sequence(std::size_t i) const { return platform::get_u16(reinterpret_cast<const std::uint8_t*>(peer.frames[i].data()) + 1); }

    int count(std::uint16_t function) const {
        int n = 0;
        for (auto f : peer.functions) n += f == function ? 1 : 0;
        return n;
    }

    testing::OrderPeer peer;
};

TEST_F(OrderSendTest, TheHeaderCountsExactlyTheFramesThatFollow) {
    struct Case {
        const char* name;
        std::vector<Line> lines;
        bool resend_voids;
        int frames;
        int first_time;
    };
    Line sent_before{'1', '1', ' '};
    Line void_never_sent{'0', '1', '1', '1', 'V'};
    Line message{'0', '0', '3', '4'};
    Line held{'0', '1', '1', '1', ' ', 'h'};
    const std::vector<Case> cases = {
        {"three new items", {Line{}, Line{}, Line{}}, false, 3, 3},
        {"one new line after sent ones", {sent_before, sent_before, Line{}}, false, 1, 1},
        {"a never-sent void is not sent", {Line{}, void_never_sent}, false, 1, 1},
        {"a never-sent void goes with resend-voids", {Line{}, void_never_sent}, true, 2, 2},
        {"a message line is counted and sent", {Line{}, message}, false, 2, 2},
        {"a held line keeps its mark", {held, Line{}}, false, 2, 2},
        {"a sent line unchanged since", {Line{'1', '0', '1'}, Line{}}, false, 1, 1},
        {"a new line without the changed mark", {Line{'0', ' ', '1'}}, false, 1, 1},
        {"a sent line changed since", {Line{'1', '1', '1'}, Line{}}, false, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.check.line_count = 0;
        peer.frames.clear();
        peer.posted_sets = 0;
        peer.queue[2].replace(18, 2, "00");
        engine.state.order.header[18] = '0';
        engine.state.order.header[19] = '0';
        engine.state.orders.settings.resend_voids = c.resend_voids ? 1 : 0;
        for (const Line& l : c.lines) add_line(l);
        std::uint16_t result = 9;
        send_order_to_server(engine, 'S', result);
        EXPECT_EQ(result, 0);
        ASSERT_EQ(static_cast<int>(peer.frames.size()), c.frames);
        EXPECT_EQ(peer.last_header.substr(99, 3) + peer.last_header.substr(105, 3), std::to_string(1000 + c.frames).substr(1) + std::to_string(1000 + c.first_time).substr(1));
        for (int i = 0; i < c.frames; ++i) {
            int expected = c.frames == 1 ? 1 : (i == 0 ? 2 : (i == c.frames - 1 ? 1 : 0));
            EXPECT_EQ(frames_with_position(static_cast<std::size_t>(i)), expected);
            EXPECT_EQ(sequence(static_cast<std::size_t>(i)), i + 1);
            EXPECT_EQ(platform::get_u16(reinterpret_cast<const std::uint8_t*>(peer.frames[i].data()) + 3), 134);
            EXPECT_EQ(peer.frames[i].substr(5 + 20, 6), "000777");  // every line names its order
        }
        EXPECT_EQ(peer.last_header.substr(18, 2), "01");
        EXPECT_EQ(peer.last_header[121], ' ');
        EXPECT_EQ(peer.posted_sets, 1);
    }
}

TEST_F(OrderSendTest, ANeverSentVoidIsStampedAndAHeldLineKeepsItsStatus) {
    engine.state.orders.settings.resend_voids = 1;
    add_line(Line{'0', '1', '1', '1', 'V'});
    add_line(Line{'0', '1', '1', '1', ' ', 'h'});
    std::uint16_t result = 9;
    send_order_to_server(engine, 'S', result);
    ASSERT_EQ(peer.frames.size(), 2u);
    const std::string void_line = peer.frames[0].substr(5, 128);
    EXPECT_EQ(void_line.substr(94, 4), "1001");   // the operator who voided it
    EXPECT_EQ(void_line.substr(122, 4), "1001");  // marked to send: the signed-on operator
    EXPECT_EQ(void_line.substr(18, 2), "01");     // first sent with send 01
    EXPECT_EQ(void_line[27], 's');
    EXPECT_EQ(peer.frames[1][5 + 27], 'h');
}

TEST_F(OrderSendTest, NothingChangedSendsOnlyTheHeaderWithFunction11) {
    add_line(Line{'1', '1', ' '});
    std::uint16_t result = 9;
    send_order_to_server(engine, 'S', result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(peer.frames.empty());
    EXPECT_EQ(count(4), 0);
    EXPECT_EQ(count(11), 1);
    EXPECT_EQ(count(14), 0);
    // Counts 0: the order is closed as it goes back.
    EXPECT_EQ(peer.last_header[39], '1');
    EXPECT_EQ(peer.last_header[43], '1');
}

// With table service a send gives the order's table (order number characters 4-6) its colour on
// the map: green while open, yellow above an hour, red above two (the clock says 10:00), white once
// the order is closed, by this send or by the tender before it (the paid order goes with its
// tender lines). Without table service the map is not asked.
TEST_F(OrderSendTest, WithTableServiceTheSentOrdersTableTakesItsColour) {
    namespace pr = parameter_record;
    struct Case {
        const char* what;
        bool tables;
        const char* opened;  // header bytes 4-7
        bool new_line;       // else nothing to send: the order closes
        int status;          // -1: no request
        char closed = ' ';   // header byte 39 before the send: '1' paid at the tender
    } cases[] = {
        {"opened half an hour ago", true, "0930", true, 1},
        {"opened exactly an hour ago", true, "0900", true, 1},
        {"opened 61 minutes ago", true, "0859", true, 2},
        {"opened two hours ago", true, "0800", true, 2},
        {"opened 121 minutes ago", true, "0759", true, 3},
        {"paid and closed", true, "0800", false, 0},
        {"paid at the tender, its lines sent", true, "0930", true, 0, '1'},
        {"no table service", false, "0930", true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.state.facility.loaded.option_words[(pr::kOptionTableService - pr::kOptionWords) / 2] =
            c.tables ? 1 : 0;
        engine.state.check.line_count = 0;
        peer.queue[2].replace(18, 2, "00");
        std::memcpy(engine.state.order.header + 18, "00", 2);
        std::memcpy(engine.state.order.header + 20, "000012", 6);
        std::memcpy(engine.state.order.header + 4, c.opened, 4);
        std::memcpy(engine.state.order.header + 99, "000000000", 9);
        engine.state.order.header[39] = c.closed;
        add_line(c.new_line ? Line{} : Line{'1', '1', ' '});
        bridge.clear_calls();
        std::uint16_t result = 9;
        send_order_to_server(engine, 'S', result);
        EXPECT_EQ(result, 0);
        const auto calls = bridge.calls_of(shell::REQ_TABLE_SET_STATUS);
        if (c.status < 0) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_FALSE(calls.empty());
        for (const auto& call : calls) {
            EXPECT_EQ(call.count, 12);
            EXPECT_EQ(call.value, c.status);
        }
    }
}

// Every tenth order sent, the next open marks the out-of-stock items again.
TEST_F(OrderSendTest, TheTenthOrderSentAsksForTheOutOfStockRefresh) {
    struct Case {
        std::int16_t before;
        std::int16_t after;
        std::int16_t refresh;
    } cases[] = {{0, 1, 0}, {8, 9, 0}, {9, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        engine.state.orders.order_counter = c.before;
        engine.state.orders.refresh_stock = 0;
        add_line(Line{'1', '1', ' '});
        std::uint16_t result = 9;
        send_order_to_server(engine, 'S', result);
        ASSERT_EQ(result, 0);
        EXPECT_EQ(engine.state.orders.order_counter, c.after);
        EXPECT_EQ(engine.state.orders.refresh_stock, c.refresh);
    }
}

// The set is posted, the status reply lost; the read of the stored header shows this send.
TEST_F(OrderSendTest, APostedSendWhoseAnswerWasLostIsDoneWithoutASecondSet) {
    add_line(Line{});
    add_line(Line{});
    peer.lost_status_replies = 1;
    std::uint16_t result = 9;
    send_order_to_server(engine, 'S', result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(peer.posted_sets, 1);
    EXPECT_EQ(count(4), 1);
    EXPECT_EQ(peer.frames.size(), 2u);
    EXPECT_EQ(bridge.count(shell::REQ_MESSAGE_BOX), 0);
}

// The lines arrived but were not posted: the stored header still shows the previous send
// number, so the order goes again, and once.
TEST_F(OrderSendTest, ASendNotInTheQueueIsSentAgainOnce) {
    add_line(Line{});
    add_line(Line{});
    peer.lost_status_replies = 1;
    peer.dropped_postings = 1;
    std::uint16_t result = 9;
    send_order_to_server(engine, 'S', result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(count(4), 2);
    EXPECT_EQ(peer.frames.size(), 4u);
    EXPECT_EQ(peer.posted_sets, 1);
    EXPECT_EQ(peer.queue[2].substr(18, 2), "01");  // both attempts carried the same send number
}

// Posted, then the day closed before the terminal had its answer: ORDER.QUE's record holds
// another order now, and the day's queue (ORDER1.QUE) still has this send's header there.
TEST_F(OrderSendTest, ASendPostedJustBeforeAClosingIsConfirmedFromThePreviousDaysQueue) {
    add_line(Line{});
    add_line(Line{});
    peer.closing_after_posting = true;
    peer.lost_status_replies = 1;
    std::uint16_t result = 9;
    send_order_to_server(engine, 'S', result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(peer.posted_sets, 1);
    EXPECT_EQ(count(4), 1);
    EXPECT_EQ(peer.frames.size(), 2u);
    EXPECT_GE(peer.previous_day_reads, 1);
    EXPECT_EQ(bridge.count(shell::REQ_MESSAGE_BOX), 0);
}

TEST_F(OrderSendTest, AnUnreadableQueueNeverLeadsToABlindSecondSend) {
    add_line(Line{});
    peer.lost_status_replies = 1;
    peer.dropped_postings = 1000;
    peer.failing_reads = 1000;
    std::uint16_t result = 9;
    send_order_to_server(engine, 'S', result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(count(4), 1);  // one set only: every later attempt found the check inconclusive
    EXPECT_EQ(peer.frames.size(), 1u);
    EXPECT_EQ(texts_of(shell::REQ_MESSAGE_BOX), "[Comm error---Re-SEND]");
    EXPECT_EQ(engine.state.check.line_count, 1);  // kept for a re-send
}

// After "Comm error---Re-SEND" the set turned out to have arrived: sending again finds it in the
// queue, sends nothing twice, and finishes the send with the lines that set carried.
TEST_F(OrderSendTest, ASendRepeatedAfterTheCommErrorFindsThePostingFirst) {
    engine.state.facility.order_stream_option = 1;
    engine.state.orders.stream_started = true;
    engine.state.order.header[39] = '1';  // table service
    add_line(Line{});                     // 4.95, never sent
    peer.lost_status_replies = 1000;
    peer.failing_reads = 1000;
    std::uint16_t result = 9;
    send_order_to_server(engine, 'S', result);
    ASSERT_EQ(result, 1);
    ASSERT_EQ(peer.posted_sets, 1);
    ASSERT_EQ(platform::get_i32(engine.state.orders.employee + 146), 0);
    ASSERT_EQ(bridge.count(shell::REQ_WRITE_ORDER_FILE), 0);
    peer.lost_status_replies = 0;
    peer.failing_reads = 0;
    bridge.clear_calls();
    send_order_to_server(engine, 'S', result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(count(4), 1);
    EXPECT_EQ(peer.posted_sets, 1);
    EXPECT_EQ(std::string(engine.state.order.header + 18, 2), "01");
    // The operator's amount, in the image and on the server.
    EXPECT_EQ(platform::get_i32(engine.state.orders.employee + 146), 495);
    EXPECT_EQ(platform::get_i32(peer.record("191001            0002").data() + 146), 495);
    // The order stream's type-4 record of the closed order.
    int sent_records = 0;
    for (const auto& c : bridge.calls_of(shell::REQ_SEND_FEED_TEXT))
        sent_records += c.text.rfind("1C000777", 0) == 0;
    EXPECT_EQ(sent_records, 1);
    // The header saved after the lines and the table's order file.
    const auto files = bridge.calls_of(shell::REQ_WRITE_ORDER_FILE);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].count, 1);
    char saved[128];
    engine.state.tables.read(Role::kCheckLines, 2, saved);
    EXPECT_EQ(std::string(saved, 128), peer.last_header);
}

// Every attempt failed: the message, then the short pause, whether sending or fetching.
TEST_F(OrderSendTest, TheCommErrorIsFollowedByTheShortPause) {
    struct Case {
        const char* name;
        char mode;
    };
    for (const Case c : {Case{"send", 'S'}, Case{"fetch", 'R'}}) {
        SCOPED_TRACE(c.name);
        bridge.set_host(nullptr);  // no main link: every request fails
        engine.state.check.line_count = 0;
        add_line(Line{});
        int sleeps_at_box = -1;
        std::int64_t slept_at_box = -1;
        bridge.on_request = [&](testing::ScriptedBridge&, const testing::BridgeCall& call) {
            if (call.code != shell::REQ_MESSAGE_BOX) return;
            sleeps_at_box = clock.sleeps();
            slept_at_box = clock.slept_ms();
        };
        bridge.clear_calls();
        std::uint16_t result = 9;
        send_order_to_server(engine, c.mode, result);
        EXPECT_EQ(result, 1);
        ASSERT_EQ(texts_of(shell::REQ_MESSAGE_BOX), "[Comm error---Re-SEND]");
        EXPECT_EQ(clock.sleeps(), sleeps_at_box + 1);
        EXPECT_EQ(clock.slept_ms() - slept_at_box, 1);
    }
}

TEST_F(OrderSendTest, FailuresAreNeverReportedAsADoneAttempt) {
    struct Case {
        const char* name;
        void (*fault)(testing::OrderPeer&);
        bool with_lines;
    };
    const std::vector<Case> cases = {
        {"the first poll fails", [](testing::OrderPeer& p) { p.lost_status_replies = 1000; p.dropped_postings = 1000; }, true},
        {"fifty other replies", [](testing::OrderPeer& p) { p.answer_letter = 'Q'; p.dropped_postings = 1000; }, true},
        {"function 11 unanswered", [](testing::OrderPeer& p) { p.silent_return = true; }, false},
        {"function 4 times out", [](testing::OrderPeer& p) { p.start_times_out = true; }, true},
        {"'G' without the order in the queue", [](testing::OrderPeer& p) { p.dropped_postings = 1000; p.answer_letter = 'G'; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::OrderPeer fresh;
        fresh.queue = peer.queue;
        bridge.set_host(&fresh);
        engine.state.check.line_count = 0;
        engine.state.orders.status_reply_seen = false;
        add_line(c.with_lines ? Line{} : Line{'1', '1', ' '});
        c.fault(fresh);
        std::uint16_t one = 9;
        send_order_records(engine, one);
        EXPECT_EQ(one, 1);
        // Eleven attempts end in the message, within the attempts' deadlines.
        bridge.clear_calls();
        const std::int64_t start = clock.monotonic_ms();
        std::uint16_t result = 9;
        send_order_to_server(engine, 'S', result);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(texts_of(shell::REQ_MESSAGE_BOX), "[Comm error---Re-SEND]");
        EXPECT_LE(clock.monotonic_ms() - start, 11 * (kAttemptDeadlineMs + 1000));
        EXPECT_EQ(fresh.posted_sets, 0);
    }
}

// A server whose order queue is full answers the status poll with 'F': the terminal says so at
// once instead of trying ten times more and reporting a communication error, and keeps the
// order's lines for a send after the day is closed.
TEST_F(OrderSendTest, AFullOrderQueueIsSaidOnceAndTheLinesStay) {
    add_line(Line{});
    add_line(Line{});
    peer.answer_letter = 'F';
    peer.dropped_postings = 1000;
    std::uint16_t result = 9;
    send_order_to_server(engine, 'S', result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(count(4), 1);
    EXPECT_EQ(texts_of(shell::REQ_MESSAGE_BOX), "[order queue full: close the day]");
    EXPECT_EQ(engine.state.check.line_count, 2);
    EXPECT_EQ(peer.posted_sets, 0);
}

TEST_F(OrderSendTest, ARetryRestoresTheEmployeeImageSoTheAmountIsAddedOnce) {
    add_line(Line{});  // 4.95 never sent
    peer.lost_status_replies = 1;  // first attempt fails after posting; the check finds it posted
    std::uint16_t result = 9;
    send_order_to_server(engine, 'S', result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(platform::get_i32(engine.state.orders.employee + 146), 495);
    const auto& stored = peer.record("191001            0002");
    EXPECT_EQ(platform::get_i32(stored.data() + 146), 495);
}

// A line of an order as the item road and the tender screen write it: the code, the line type,
// the amount, and on a card or check line the tip verified at 61 (with its point at 66).
struct OrderLine {
    const char* code;
    std::string amount;
    char type = ' ';
    const char* tip = nullptr;
    char void_mark = ' ';
};

OrderLine item(const char* code, const char* amount) { return {code, amount}; }
OrderLine cash(const char* amount) { return {"91101", amount}; }
OrderLine card(const char* code, char type, const char* amount, const char* tip) { return {code, amount, type, tip}; }

// The operator's day amounts of the sales record, in cents.
struct Day {
    std::int32_t sales = 0;
    std::int32_t cash = 0;
    std::int32_t outside = 0;
    std::int32_t inside = 0;
    std::int32_t gift = 0;
    std::int32_t misc = 0;
    std::int32_t banking = 0;
    std::int32_t room = 0;
    std::int32_t coupons = 0;
    std::int32_t tips = 0;
    std::int32_t change = 0;
};

class OperatorDayTest : public OrderSendTest {
  protected:
    // One order sent: its lines new; paid, its header closed with the change it gave (a change
    // of blanks: an open order).
    void send_closed_order(const std::vector<OrderLine>& lines, const char* change) {
        engine.state.check.line_count = 0;
        peer.frames.clear();
        peer.posted_sets = 0;
        peer.queue[2].replace(18, 2, "00");
        engine.state.order.header[18] = '0';
        engine.state.order.header[19] = '0';
        engine.state.order.header[39] = change[7] == ' ' ? ' ' : '1';
        std::memcpy(engine.state.order.header + 69, change, 8);
        for (const OrderLine& l : lines) {
            std::string t(128, ' ');
            t.replace(4, 4, "1000");
            t[8] = '1';
            t[29] = l.void_mark;
            t.replace(30, 5, l.code);
            if (l.tip) t.replace(61, 8, l.tip);
            t.replace(69, 8, l.amount);
            t[79] = l.type;
            t[80] = '0';
            t[81] = '1';
            t.replace(126, 2, "\r\n");
            const std::int16_t n = ++engine.state.check.line_count;
            engine.state.tables.write(Role::kCheckLines, n, t.data());
            engine.state.tables.write(Role::kLineMarks, n, "1");
        }
        std::uint16_t result = 9;
        send_order_to_server(engine, 'S', result);
        ASSERT_EQ(result, 0);
        ASSERT_EQ(static_cast<int>(peer.frames.size()), static_cast<int>(lines.size()));
    }

    static Day day_of(const std::uint8_t* r) {
        auto at = [r](std::size_t n) { return platform::get_i32(r + n); };
        return {at(146), at(102), at(106), at(110), at(118), at(122), at(126), at(130), at(134), at(138), at(142)};
    }

    void expect_day(const Day& want, const char* what) {
        const std::uint8_t* stored = reinterpret_cast<const std::uint8_t*>(peer.record("191001            0002").data());
        for (const std::uint8_t* r : {static_cast<const std::uint8_t*>(engine.state.orders.employee), stored}) {
            const Day got = day_of(r);
            EXPECT_EQ(got.sales, want.sales) << what << ": sales";
            EXPECT_EQ(got.cash, want.cash) << what << ": cash tendered";
            EXPECT_EQ(got.outside, want.outside) << what << ": outside charges";
            EXPECT_EQ(got.inside, want.inside) << what << ": inside charges";
            EXPECT_EQ(got.gift, want.gift) << what << ": gift certificates";
            EXPECT_EQ(got.misc, want.misc) << what << ": miscellaneous";
            EXPECT_EQ(got.banking, want.banking) << what << ": banking";
            EXPECT_EQ(got.room, want.room) << what << ": room charges";
            EXPECT_EQ(got.coupons, want.coupons) << what << ": coupons";
            EXPECT_EQ(got.tips, want.tips) << what << ": charge tips";
            EXPECT_EQ(got.change, want.change) << what << ": change given";
        }
    }
};

// A server's day of four orders, each sent closed after its payment. The sales are the items
// sold, before tax; the money each order took goes to the cash tendered (less the change handed
// back, money out of the drawer) and to the outside charges (card and check, the card's amount
// with its tip), the tip charged on the card to the charged tips.
TEST_F(OperatorDayTest, ADaysSalesAreTheItemsAndItsTendersTheMoneyTaken) {
    struct Order {
        const char* what;
        std::vector<OrderLine> lines;
        const char* change;
        Day after;
    };
    const std::vector<Order> orders = {
        // 8.95 + 9.50 + 10.50 = 28.95, tax 2.39, due 31.34; 50.00 cash, 18.66 change.
        {"CLASSIC, CHEESE, BACON paid with 50.00 cash",
         {item("11001", "    8.95"), item("11002", "    9.50"), item("11003", "   10.50"), cash("   50.00")},
         "   18.66",
         {.sales = 2895, .cash = 5000, .change = -1866}},
        // 8.95, tax 0.74, due 9.69 paid by check: sales 28.95 + 8.95.
        {"CLASSIC paid by a 9.69 check",
         {item("11001", "    8.95"), card("91201", '6', "    9.69", "    0.00")},
         "    0.00",
         {.sales = 3790, .cash = 5000, .outside = 969, .change = -1866}},
        // 12.50 + 9.25 = 21.75, tax 1.79, due 23.54; the card 23.54 + 2.00 tip = 25.54.
        {"DOUBLE, CHICKEN paid by card with a 2.00 tip",
         {item("11004", "   12.50"), item("11005", "    9.25"), card("91301", '6', "   25.54", "    2.00")},
         "    0.00",
         {.sales = 5965, .cash = 5000, .outside = 3523, .tips = 200, .change = -1866}},
        // 8.95 + 3.50 + 2.25 = 14.70, tax 1.21, due 15.91; 20.00 cash, 4.09 change.
        {"CLASSIC, FRIES, COLA paid with 20.00 cash",
         {item("11001", "    8.95"), item("41001", "    3.50"), item("51001", "    2.25"), cash("   20.00")},
         "    4.09",
         {.sales = 7435, .cash = 7000, .outside = 3523, .tips = 200, .change = -2275}},
    };
    for (const Order& o : orders) {
        send_closed_order(o.lines, o.change);
        expect_day(o.after, o.what);
    }
}

// The same day's checkout, as the end of the day shows it, computed by hand: net cash = 70.00
// tendered - 22.75 change = 47.25 (the cash the server kept: 31.34 + 15.91); cash due = 47.25 -
// 2.00 card tip paid out = 45.25; total charges = 9.69 check + 25.54 card = 35.23; total due =
// 45.25 + 35.23 = 80.48, the four orders' dues; receipts = 47.25 + 35.23 = 82.48, their dues
// and the card tip; sales 74.35.
TEST_F(OperatorDayTest, TheDaysCheckoutAddsUpToWhatTheServerTook) {
    load_messages_1_300(engine);
    send_closed_order({item("11001", "    8.95"), item("11002", "    9.50"), item("11003", "   10.50"), cash("   50.00")},
                      "   18.66");
    send_closed_order({item("11001", "    8.95"), card("91201", '6', "    9.69", "    0.00")}, "    0.00");
    send_closed_order({item("11004", "   12.50"), item("11005", "    9.25"), card("91301", '6', "   25.54", "    2.00")},
                      "    0.00");
    send_closed_order({item("11001", "    8.95"), item("41001", "    3.50"), item("51001", "    2.25"), cash("   20.00")},
                      "    4.09");
    bridge.clear_calls();
    print_checkout_slip(engine, 3);
    std::vector<std::string> lines;
    for (const auto& c : bridge.calls_of(shell::REQ_LIST_ADD_LINE)) lines.push_back(c.text);
    // The amount of the listed line that begins with `caption`, its 8 characters from 18.
    auto amount = [&](const std::string& caption) {
        for (const std::string& l : lines)
            if (l.rfind(caption, 0) == 0 && l.size() >= 26) return l.substr(18, 8);
        return std::string("missing");
    };
    const std::vector<std::pair<std::string, std::string>> figures = {
        {" CASH Tendered", "   70.00"},     {"  Change", "  -22.75"},          {"      NET Cash", "   47.25"},
        {"  Charge Tips", "    2.00"},      {"      CASH Due", "   45.25"},     {"  Outside [MC", "   35.23"},
        {"      TOTAL Charge", "   35.23"}, {"         TOTAL Due", "   80.48"}, {"  Cash   Media", "   47.25"},
        {"  Charge Media +", "   35.23"},   {"         RECEIPTS", "   82.48"},  {"  SALES", "   74.35"},
    };
    for (const auto& [caption, want] : figures) EXPECT_EQ(amount(caption), want) << caption;
}

// Each kind of media to its own amount; what is no sale and no money taken counts nowhere.
TEST_F(OperatorDayTest, EachMediaCountsInItsOwnAmount) {
    struct Case {
        const char* what;
        std::vector<OrderLine> lines;
        const char* change;
        Day day;
    };
    const std::vector<Case> cases = {
        {"debit", {item("11001", "    8.95"), card("91401", '4', "    9.69", "    0.00")}, "    0.00",
         {.sales = 895, .outside = 969}},
        {"house charge", {item("11001", "    8.95"), card("98101", '8', "    9.69", nullptr)}, "    0.00",
         {.sales = 895, .inside = 969}},
        {"room charge", {item("11001", "    8.95"), card("91501", '5', "    9.69", nullptr)}, "    0.00",
         {.sales = 895, .room = 969}},
        {"gift card", {item("11001", "    8.95"), cash("    5.00"), OrderLine{"97391", "    4.69"}}, "    0.00",
         {.sales = 895, .cash = 500, .gift = 469}},
        {"automatic gratuity: no sale", {item("11001", "    8.95"), OrderLine{"99998", "    1.61"}, cash("   11.30")},
         "    0.00", {.sales = 895, .cash = 1130}},
        {"a voided item: no sale",
         {item("11001", "    8.95"), OrderLine{"41001", "    3.50", ' ', nullptr, 'V'}, cash("    9.69")},
         "    0.00", {.sales = 895, .cash = 969}},
        {"an open order: items only", {item("11001", "    8.95"), item("41001", "    3.50")}, "        ",
         {.sales = 1245}},
    };
    for (const Case& c : cases) {
        std::uint8_t* op = engine.state.orders.employee;
        for (std::size_t at = 102; at < 150; at += 4) platform::put_i32(op + at, 0);
        engine.state.orders.settings.resend_voids = 1;  // the never-sent void goes too
        send_closed_order(c.lines, c.change);
        expect_day(c.day, c.what);
    }
}

TEST_F(OrderSendTest, AViewOnlyCopyIsNeverSent) {
    add_line(Line{});
    engine.state.orders.view_only = 1;
    std::uint16_t result = 9;
    send_order_to_server(engine, 'S', result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(peer.functions.empty());
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

TEST_F(OrderSendTest, AFullCheckNeverOverwritesTheSavedHeaders) {
    for (int i = 0; i < 790; ++i) add_line(Line{});
    char before[128];
    std::memcpy(before, engine.state.order.header, sizeof before);
    std::uint16_t result = 9;
    send_order_to_server(engine, 'S', result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(peer.frames.size(), 790u);
    EXPECT_EQ(peer.last_header.substr(99, 3), "790");
    char saved[128];
    engine.state.tables.read(Role::kSavedHeaders, 4, saved);  // the header before the send (799)
    EXPECT_EQ(std::string(saved, 128), std::string(before, 128));
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// The operator's sales history after a send: the day it belongs to (its date, MMDD), restarted
// when the date changes for an operator who is not on the clock; on the clock the working day
// runs from clock-in to clock-out, whatever the date. The record the server holds is the image.
TEST_F(OrderSendTest, TheSalesHistoryRestartsWhenTheDateChangesForAnOperatorOffTheClock) {
    struct Case {
        const char* what;
        std::int16_t date;      // the history's date before the order (today is 1 March: 301)
        std::int16_t clocked;   // the clocked-in word
        bool finished_order;    // a send (else a posting alone, as a client charge makes)
        std::int32_t sales;     // cents after
        std::int32_t cash;
        bool yesterdays_closed_order;  // the order closed before is still listed
    } cases[] = {
        {"the same date", 301, 1, true, 5000 + 950, 2000, true},
        {"no date yet (a new working day)", 0, 1, true, 5000 + 950, 2000, true},
        {"another date, on the clock", 229, 1, true, 5000 + 950, 2000, true},
        {"another date, off the clock", 229, 0, true, 950, 0, false},
        {"another date, off the clock, no order", 229, 0, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint8_t* r = engine.state.orders.employee;
        platform::put_i16(r + 84, c.clocked);
        platform::put_i16(r + 252, c.date);
        platform::put_i32(r + 146, 5000);
        platform::put_i32(r + 102, 2000);
        // Slot 1: an order closed at 09:00; slot 2: this order, open since 10:00.
        platform::put_i16(r + 152, -7);
        platform::put_i16(r + 202, 900);
        platform::put_i16(r + 154, 12);
        platform::put_i16(r + 204, 1000);
        platform::put_i16(r + 86, 1);
        platform::put_i16(r + 88, 1);
        engine.state.check.line_count = 0;
        peer.queue[2].replace(18, 2, "00");
        engine.state.order.header[18] = '0';
        engine.state.order.header[19] = '0';
        if (c.finished_order) {
            add_line(Line{'0', '1', '1', '1', ' ', ' ', "    9.50"});
            std::uint16_t result = 9;
            send_order_to_server(engine, 'S', result);
            ASSERT_EQ(result, 0);
        } else {
            post_sales_history(engine);
        }
        const auto& stored = peer.record("191001            0002");
        for (const std::uint8_t* image : {static_cast<const std::uint8_t*>(r),
                                          reinterpret_cast<const std::uint8_t*>(stored.data())}) {
            EXPECT_EQ(platform::get_i16(image + 252), 301);
            EXPECT_EQ(platform::get_i32(image + 146), c.sales);
            EXPECT_EQ(platform::get_i32(image + 102), c.cash);
            EXPECT_EQ(platform::get_i16(image + 152), c.yesterdays_closed_order ? -7 : 0);
            EXPECT_EQ(platform::get_i16(image + 202), c.yesterdays_closed_order ? 900 : 0);
            EXPECT_EQ(platform::get_i16(image + 154), 12) << "the open order stays listed";
            EXPECT_EQ(platform::get_i16(image + 86), c.yesterdays_closed_order ? 1 : 0);
            EXPECT_EQ(platform::get_i16(image + 88), 1);
        }
    }
}

// The operator's sales (byte 146) from 50.00, order after order, as a cashier counts them: the
// items sent for the first time add their amounts, an item voided after it was sent takes its
// amount off, nothing else counts.
TEST_F(OrderSendTest, TheOperatorsSalesAsACashierCountsThem) {
    struct Case {
        const char* what;
        std::vector<Line> lines;
        bool training;
        bool transfer;
        std::int32_t sales;  // cents after the send
    };
    const Line burger{'0', '1', '1', '1', ' ', ' ', "    6.50"};
    const Line fries{'0', '1', '1', '1', ' ', ' ', "    2.25"};
    const Line soda{'0', '1', '1', '1', ' ', ' ', "    1.25"};
    const Line pie{'0', '1', '1', '1', ' ', ' ', "    4.75"};
    const Line sent_burger{'1', '0', ' ', '1', ' ', 's', "    6.50"};
    const Line sent_fries_changed{'1', '1', '1', '1', ' ', 's', "    2.25"};
    const Line sent_soda_voided{'1', '1', '1', '1', 'V', 's', "    1.25"};
    const Line salad_voided_unsent{'0', '1', '1', '1', 'V', ' ', "    3.00"};
    const std::vector<Case> cases = {
        {"three new items: 6.50 + 2.25 + 1.25", {burger, fries, soda}, false, false, 5000 + 650 + 225 + 125},
        {"a fourth item after three sent", {sent_burger, sent_burger, sent_burger, pie}, false, false, 5000 + 475},
        {"a sent item moved to another check", {sent_burger, sent_fries_changed}, false, false, 5000},
        {"a sent item voided", {sent_burger, sent_soda_voided}, false, false, 5000 - 125},
        {"8.95, 9.50 and 2.25 sent, then the 2.25 voided and sent again",
         {Line{'1', '0', ' ', '1', ' ', 's', "    8.95"}, Line{'1', '0', ' ', '1', ' ', 's', "    9.50"},
          Line{'1', '1', '1', '1', 'V', 's', "    2.25"}},
         false, false, 5000 - 225},
        {"an item voided before it was ever sent", {burger, salad_voided_unsent}, false, false, 5000 + 650},
        {"8.95 and a refund of 3.50", {Line{'0', '1', '1', '1', ' ', ' ', "    8.95"},
                                       Line{'0', '1', '1', '1', ' ', ' ', "   -3.50"}},
         false, false, 5000 + 895 - 350},
        {"nothing new: the order is closed with its header alone", {sent_burger}, false, false, 5000},
        {"a training operator's order", {burger}, true, false, 5000},
        {"an order being transferred", {burger}, false, true, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint8_t* r = engine.state.orders.employee;
        platform::put_i32(r + 146, 5000);
        platform::put_i16(r + 252, 301);
        r[61] = c.training ? '9' : ' ';
        engine.state.orders.transfer = c.transfer ? 1 : 0;
        engine.state.check.line_count = 0;
        peer.queue[2].replace(18, 2, "00");
        engine.state.order.header[18] = '0';
        engine.state.order.header[19] = '0';
        engine.state.order.header[44] = '1';
        std::memcpy(engine.state.order.header + 99, "000000000", 9);
        for (const Line& l : c.lines) add_line(l);
        std::uint16_t result = 9;
        send_order_to_server(engine, 'S', result);
        ASSERT_EQ(result, 0);
        EXPECT_EQ(platform::get_i32(r + 146), c.sales);
    }
    engine.state.orders.transfer = 0;
    engine.state.orders.employee[61] = ' ';

    // Every attempt failing leaves the sales as they were.
    platform::put_i32(engine.state.orders.employee + 146, 5000);
    engine.state.check.line_count = 0;
    add_line(burger);
    peer.start_times_out = true;
    std::uint16_t result = 9;
    send_order_to_server(engine, 'S', result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(platform::get_i32(engine.state.orders.employee + 146), 5000);
}

}  // namespace
}  // namespace pos::engine
