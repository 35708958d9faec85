// The order functions: holding orders, taking an order's lines (spool, messages), the status a
// terminal polls, and handing an order back.
#include <gtest/gtest.h>

#include <cstring>

#include "fileserver/program/tests/fs_harness.h"
#include "fileserver/service/queues/order_queue_fields.h"

namespace pos::fs::testing {

namespace {

// An order header as a terminal sends it: order number, terminal, lines sent.
std::vector<std::uint8_t> order_header(const std::string& order, int terminal, int lines) {
    std::vector<std::uint8_t> h(128, ' ');
    std::memcpy(h.data() + 4, "1200", 4);
    h[8] = '0';
    std::memcpy(h.data() + 9, "011504", 6);
    char t[3];
    std::snprintf(t, sizeof t, "%02d", terminal);
    std::memcpy(h.data() + 16, t, 2);
    std::memcpy(h.data() + 20, order.data(), 6);
    h[26] = '1';
    std::memcpy(h.data() + 27, "02", 2);
    std::memcpy(h.data() + 45, "   11.50", 8);
    std::memcpy(h.data() + 53, "    0.92", 8);
    char n[4];
    std::snprintf(n, sizeof n, "%03d", lines);
    std::memcpy(h.data() + 99, n, 3);
    std::memcpy(h.data() + 102, "000", 3);
    std::memcpy(h.data() + 105, n, 3);
    h[110] = '1';
    h[126] = '\r';
    h[127] = '\n';
    return h;
}

std::vector<std::uint8_t> order_line(const std::string& order, const std::string& item, const char* amount) {
    std::vector<std::uint8_t> l(128, ' ');
    std::memcpy(l.data() + 4, "1200", 4);
    l[8] = '1';
    std::memcpy(l.data() + 20, order.data(), 6);
    std::memcpy(l.data() + 30, item.data(), 5);
    std::memcpy(l.data() + 36, "BURGER  ", 8);
    std::memcpy(l.data() + 60, "    1.00", 8);
    std::memcpy(l.data() + 69, amount, 8);
    l[79] = 'i';
    l[126] = '\r';
    l[127] = '\n';
    return l;
}

// A Transaction frame: irc (2 first, 1 last, 0 others), sequence, 134, the record, one byte.
std::vector<std::uint8_t> transaction(std::uint8_t irc, std::uint16_t ntrn, const std::vector<std::uint8_t>& line) {
    std::vector<std::uint8_t> b = {irc, 0, 0, 134, 0};
    frames::put_u16(b.data() + 1, ntrn);
    b.insert(b.end(), line.begin(), line.end());
    b.push_back(' ');
    return b;
}

std::vector<std::uint8_t> status_request(const std::vector<std::uint8_t>& header) {
    return type1(14, std::vector<std::uint8_t>(header.begin(), header.begin() + 26));
}

char status_letter(Harness& h, int addr, const std::vector<std::uint8_t>& header) {
    h.request(static_cast<std::uint16_t>(addr), status_request(header));
    auto r = h.replies(static_cast<std::uint16_t>(addr));
    EXPECT_EQ(r.size(), 1u);
    if (r.size() != 1 || r[0].m_length != 6) return 0;
    return static_cast<char>(r[0].m_mesg[5]);
}

// Opens an order as a terminal does before sending it: the header comes back with its record in
// the order queue; the terminal fills in its counts and sends it with its lines.
std::vector<std::uint8_t> opened_header(Harness& h, int addr, const std::string& order, int lines) {
    h.request(static_cast<std::uint16_t>(addr), type1(3, bytes(order + "0042")));
    auto r = h.replies(static_cast<std::uint16_t>(addr));
    EXPECT_EQ(r.size(), 1u);
    if (r.size() != 1 || r[0].m_length != 137) return {};
    std::vector<std::uint8_t> header(r[0].m_mesg + 9, r[0].m_mesg + 137);
    auto sent = order_header(order, addr, lines);
    std::memcpy(header.data() + 26, sent.data() + 26, 3);
    std::memcpy(header.data() + 45, sent.data() + 45, 16);
    std::memcpy(header.data() + 99, sent.data() + 99, 9);
    header[110] = '1';
    return header;
}

// The header records of ORDER.QUE holding an order number.
int headers_of(Harness& h, const std::string& order) {
    int found = 0;
    std::uint8_t rec[128];
    for (long n = 2; n < h.ctx.queue.next_free; ++n) {
        if (h.ctx.queue.read_order_que(n, rec) == 1 && rec[8] == '0' &&
            std::memcmp(rec + 20, order.data(), 6) == 0) {
            ++found;
        }
    }
    return found;
}

TEST(FsOrderServices, SpoolOfTheSenderIsPostedAndPolledAsG) {
    Harness h;
    auto header = opened_header(h, 5, "001001", 2);
    ASSERT_EQ(header.size(), 128u);
    std::string spool(header.begin(), header.end());
    for (auto& l : {order_line("001001", "00101", "    5.00"), order_line("001001", "00102", "    6.50")}) {
        spool.append(l.begin(), l.end());
    }
    h.site.write("C/tdrive/trans05", spool);
    // The terminal server hands the gathered order over as function 16 from the terminal.
    h.request(5, type1(16, word(5)));
    auto ack = h.replies(5);
    ASSERT_EQ(ack.size(), 1u);
    EXPECT_EQ(body_of(ack[0]), (std::vector<std::uint8_t>{0, 0}));
    EXPECT_EQ(headers_of(h, "001001"), 1);
    EXPECT_EQ(status_letter(h, 5, header), 'G');
    // Another order's identifier is answered '?'.
    EXPECT_EQ(status_letter(h, 5, order_header("001777", 5, 1)), '?');
}

TEST(FsOrderServices, FunctionSixteenPostsOnlyTheSendersOwnSpool) {
    Harness h;
    auto header = order_header("001002", 6, 1);
    std::string spool(header.begin(), header.end());
    auto line = order_line("001002", "00101", "    5.00");
    spool.append(line.begin(), line.end());
    h.site.write("C/tdrive/trans06", spool);
    // Terminal 5 names terminal 6's spool: it has none of its own, so it is refused.
    h.request(5, type1(16, word(6)));
    auto r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(body_of(r[0]), (std::vector<std::uint8_t>{0, 0}));
    EXPECT_EQ(headers_of(h, "001002"), 0);
}

TEST(FsOrderServices, FailedIntakeIsPolledAsXEvenForTheFirstOrder) {
    Harness h;
    auto header = order_header("001003", 5, 2);
    std::string spool(header.begin(), header.end());
    // A line of another order: the spool is refused whole.
    auto stray = order_line("009999", "00101", "    5.00");
    spool.append(stray.begin(), stray.end());
    spool.append(stray.begin(), stray.end());
    h.site.write("C/tdrive/trans05", spool);
    h.request(5, type1(16, {}));
    h.replies(5);
    EXPECT_EQ(headers_of(h, "001003"), 0);
    EXPECT_EQ(status_letter(h, 5, header), 'X');
    ASSERT_FALSE(h.later.calls().empty());
    EXPECT_EQ(h.later.calls().back(), "count_intake_error 5");
}

TEST(FsOrderServices, LinesWaitedForLeaveOtherSendersFramesQueued) {
    Harness h;
    auto header = opened_header(h, 5, "001004", 2);
    ASSERT_EQ(header.size(), 128u);
    // Terminal 6's read arrives between terminal 5's header and its lines.
    std::deque<frames::CTermMsg> later_frames;
    later_frames.push_back(frame(6, type1(2, cat(word(1), bytes(biz::testing::key22("18101"))))));
    later_frames.push_back(frame(5, transaction(2, 1, order_line("001004", "00101", "    5.00"))));
    later_frames.push_back(frame(5, transaction(1, 2, order_line("001004", "00102", "    6.50"))));
    h.link->on_wait = [&] {
        if (later_frames.empty()) return;
        h.link->incoming.push_back(later_frames.front());
        later_frames.pop_front();
    };
    h.request(5, type1(4, header));
    // The start, then one per line taken.
    EXPECT_EQ(h.replies(5).size(), 3u);
    EXPECT_EQ(headers_of(h, "001004"), 1);
    EXPECT_EQ(status_letter(h, 5, header), 'G');
    // Terminal 6 was answered after the order, with its record.
    auto r6 = h.link->sent;
    int found = 0;
    for (const auto& m : r6) {
        if (m.m_addr == 6 && !is_status_display(m) && m.m_length == 263) ++found;
    }
    EXPECT_EQ(found, 1);
}

TEST(FsOrderServices, SecondTerminalOpeningAHeldOrderGetsStatus2) {
    Harness h;
    auto open = [&](int addr, const std::string& order, const std::string& op) {
        h.request(static_cast<std::uint16_t>(addr), type1(3, bytes(order + op)));
        auto r = h.replies(static_cast<std::uint16_t>(addr));
        EXPECT_EQ(r.size(), 1u);
        EXPECT_EQ(r.empty() ? 0 : r[0].m_length, 137);
        return r.empty() ? 0xFFFF : frames::get_u16(r[0].m_mesg + 7);
    };
    EXPECT_LE(open(5, "001010", "0042"), 1);
    EXPECT_EQ(open(6, "001010", "0043"), 2);  // the same order
    EXPECT_EQ(open(6, "001011", "0042"), 2);  // the same operator
    // Terminal 5 hands it back: the slot is free again.
    auto header = order_header("001010", 5, 0);
    h.request(5, type1(11, header));
    EXPECT_EQ(body_of(h.replies(5).at(0)), (std::vector<std::uint8_t>{0, 0}));
    EXPECT_LE(open(6, "001010", "0043"), 1);
}

}  // namespace
}  // namespace pos::fs::testing
