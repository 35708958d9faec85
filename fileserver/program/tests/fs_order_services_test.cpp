// The order functions: holding orders, taking an order's lines (spool, messages), the status a
// terminal polls, and handing an order back.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "fileserver/program/tests/fs_harness.h"
#include "fileserver/service/queues/order_queue_fields.h"
#include "platform/paths.h"
#include "common/frames/frame_builders.h"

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
std::vector<std::uint8_t> opened_header(Harness& h, int addr, const std::string& order, int lines,
                                        const std::string& server = "0042") {
    h.request(static_cast<std::uint16_t>(addr), type1(3, bytes(order + server)));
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

// The line records of ORDER.QUE holding an order number.
int lines_of(Harness& h, const std::string& order) {
    int found = 0;
    std::uint8_t rec[128];
    for (long n = 2; n < h.ctx.queue.next_free; ++n) {
        if (h.ctx.queue.read_order_que(n, rec) == 1 && rec[8] == '1' && std::memcmp(rec + 20, order.data(), 6) == 0) {
            ++found;
        }
    }
    return found;
}

// The record number of an order's header.
long header_record(Harness& h, const std::string& order) {
    std::uint8_t rec[128];
    for (long n = 2; n < h.ctx.queue.next_free; ++n) {
        if (h.ctx.queue.read_order_que(n, rec) == 1 && rec[8] == '0' && std::memcmp(rec + 20, order.data(), 6) == 0) {
            return n;
        }
    }
    return 0;
}

std::string spool_of(const std::vector<std::uint8_t>& header, const std::vector<std::vector<std::uint8_t>>& lines) {
    std::string spool(header.begin(), header.end());
    for (const auto& l : lines) spool.append(l.begin(), l.end());
    return spool;
}

// The note the file server leaves in a spool it posts, by its layout: a record of 0x1A with
// "TKV_FS POSTING " at 1-15 and the record number written last at 16-20, then that record's
// image.
std::string spool_note(long record, const std::string& image) {
    std::string mark(126, '\x1a');
    char number[8];
    std::snprintf(number, sizeof number, "%05ld", record);
    mark.replace(1, 15, "TKV_FS POSTING ");
    mark.replace(16, 5, number);
    return mark + "\r\n" + image;
}

bool spool_exists(Harness& h, int terminal) {
    char name[32];
    std::snprintf(name, sizeof name, "C/TDRIVE/trans%02d", terminal);
    return std::filesystem::exists(h.site.path() / name);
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

// ORDER.QUE holds records up to 64 999: an order that needs more is not written at all, its
// status is 'F' (order queue full), and the event log and the console say so.
TEST(FsOrderServices, AnOrderPastTheLastRecordOfTheQueueIsRefusedAsAFullQueue) {
    Harness h;
    std::vector<std::string> console;
    h.doc->console = [&](std::string_view line) { console.emplace_back(line); };
    auto header = opened_header(h, 5, "001004", 2);
    ASSERT_EQ(header.size(), 128u);
    // One record is left (the header has its own since the order was opened): one line fits,
    // the second does not.
    h.ctx.queue.next_free = static_cast<long>(queues::oq::kMaxRecord);
    const long next_before = h.ctx.queue.next_free;
    h.site.write("C/TDRIVE/trans05", spool_of(header, {order_line("001004", "00101", "    5.00"),
                                                       order_line("001004", "00102", "    6.50")}));
    h.request(5, type1(16, word(5)));
    h.replies(5);
    EXPECT_EQ(status_letter(h, 5, header), 'F');
    EXPECT_EQ(h.ctx.queue.next_free, next_before);
    std::uint8_t rec[128] = {};
    h.ctx.queue.read_order_que(next_before, rec);
    EXPECT_EQ(rec[0], 0x1A) << "a record of the refused order was written";
    EXPECT_EQ(lines_of(h, "001004"), 0);
    EXPECT_TRUE(spool_exists(h, 5));  // kept: the terminal sends it again after the closing
    const std::string events = testsupport::read_file(h.site.path() / "C/Pos/EVENT0.LOG");
    EXPECT_NE(events.find("Queue full, order 001004 not posted"), std::string::npos) << events;
    EXPECT_EQ(console, std::vector<std::string>{"order queue full: close the day (order 001004 from terminal 5 not posted)"});
    bool shown = false;
    for (const auto& d : h.displays())
        shown |= d.text.find("ORDER.QUE is full (64999 records): order 001004 from terminal 5 not posted") != std::string::npos;
    EXPECT_TRUE(shown);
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

// The terminal server keeps a terminal's frames back while 64 of them wait for the answers to
// its settling requests (one after each 16), which the file server gives once it has served what
// came before them. An order taken line by line is served all the while: the settling requests of
// its terminal are answered while the intake waits for the next line, and its 100 lines come.
TEST(FsOrderServices, AnOrderOfManyLinesIsTakenWhileTheTerminalServerHoldsItsFramesBack) {
    Harness h;
    constexpr int kLines = 100;
    auto header = opened_header(h, 5, "001006", kLines);
    ASSERT_EQ(header.size(), 128u);
    std::deque<frames::CTermMsg> lines;
    for (int i = 1; i <= kLines; ++i)
        lines.push_back(frame(5, transaction(i == kLines ? 1 : 2, static_cast<std::uint16_t>(i),
                                             order_line("001006", "00101", "    5.00"))));
    // The terminal server's side: the header is at the file server, unsettled.
    int at_file_server = 1;
    int unsettled = 1;
    std::deque<int> settling;  // frames each settling request sent covers, oldest first
    std::size_t looked_at = 0;
    h.link->on_wait = [&] {
        for (; looked_at < h.link->sent.size(); ++looked_at) {
            const frames::CTermMsg& m = h.link->sent[looked_at];
            if (m.m_addr != 1 || m.m_length != 2 || settling.empty()) continue;
            at_file_server -= settling.front();
            settling.pop_front();
        }
        while (!lines.empty() && at_file_server < 64) {
            h.link->incoming.push_back(lines.front());
            lines.pop_front();
            ++at_file_server;
            if (++unsettled < 16 && at_file_server < 64) continue;
            h.link->incoming.push_back(frames::make_settle_request(5));
            settling.push_back(unsettled);
            unsettled = 0;
        }
    };
    h.request(5, type1(4, header));
    EXPECT_TRUE(lines.empty()) << lines.size() << " lines never sent";
    // The start, then one per line taken.
    EXPECT_EQ(h.replies(5).size(), kLines + 1u);
    EXPECT_EQ(status_letter(h, 5, header), 'G');
    EXPECT_EQ(headers_of(h, "001006"), 1);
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

// An order marked for transfer leaves the index under its own number (the key '9' + its
// destination + its number names it): the status query of its number says so, with the
// destination, and a new number's query says nothing of the kind. Once its header comes back
// without the mark (its transfer completed or refused) it stands under its own number again:
// its number opens it, not a second header.
TEST(FsOrderServices, AMarkedOrderIsNamedByItsStatusQueryAndTakesItsNumberBackWithoutTheMark) {
    Harness h;
    auto header = opened_header(h, 5, "000012", 0);
    ASSERT_EQ(header.size(), 128u);
    const long record = header_record(h, "000012");
    ASSERT_GT(record, 1);
    // Marked on the transfer screen for order 13 and handed back with function 4.
    std::memcpy(header.data() + 84, "000013", 6);
    header[98] = 'T';
    h.request(5, type1(4, header));
    h.replies(5);
    auto status = [&](const std::string& order) {
        h.request(6, type1(3, bytes(order + "STATUS")));
        auto r = h.replies(6);
        EXPECT_EQ(r.size(), 1u);
        EXPECT_EQ(r.empty() ? 0 : r[0].m_length, 137);
        return r.empty() ? std::string() : std::string(reinterpret_cast<const char*>(r[0].m_mesg) + 5, 132);
    };
    struct Row {
        const char* order;
        std::uint16_t status;  // 0 open under its number, 1 not
        const char* destination;
        char state;
    } rows[] = {{"000012", 1, "000013", 'T'}, {"000077", 1, "      ", ' '}};
    const long next = h.ctx.queue.next_free;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.order);
        const std::string reply = status(r.order);
        ASSERT_EQ(reply.size(), 132u);
        EXPECT_EQ(frames::get_u16(reinterpret_cast<const std::uint8_t*>(reply.data()) + 2), r.status);
        EXPECT_EQ(reply.substr(4 + 20, 6), r.order);
        EXPECT_EQ(reply.substr(4 + 84, 6), r.destination);
        EXPECT_EQ(reply[4 + 98], r.state);
    }
    EXPECT_EQ(h.ctx.queue.next_free, next) << "a status query makes no header";

    // The mark cleared: the header goes back alone with function 4.
    std::memset(header.data() + 84, ' ', 6);
    header[98] = ' ';
    header[43] = '1';
    h.request(5, type1(4, header));
    h.replies(5);
    const std::string reply = status("000012");
    ASSERT_EQ(reply.size(), 132u);
    EXPECT_EQ(frames::get_u16(reinterpret_cast<const std::uint8_t*>(reply.data()) + 2), 0);
    EXPECT_EQ(reply[4 + 98], ' ');
    auto again = opened_header(h, 5, "000012", 0);
    ASSERT_EQ(again.size(), 128u);
    EXPECT_EQ((again[15] - '0') * 10000 + std::stoi(std::string(again.begin(), again.begin() + 4)), record);
    EXPECT_EQ(headers_of(h, "000012"), 1);
    // The transfer key went with the mark: order 13 no longer finds 12 transferred into it.
    auto thirteen = opened_header(h, 5, "000013", 0);
    ASSERT_EQ(thirteen.size(), 128u);
    EXPECT_EQ(thirteen[98], ' ');
    EXPECT_EQ(std::string(thirteen.begin() + 84, thirteen.begin() + 90), "      ");
}

struct BadNumberCase {
    const char* name;
    std::uint16_t lcode;
    std::string payload;
};

// Functions 3 and 13 take six digits as the order number: anything else opens, creates or holds
// nothing and is answered with status 0 and no data, which the terminal counts as failed.
TEST(FsOrderServices, OpenAndFetchTakeOnlySixDigitOrderNumbers) {
    const BadNumberCase cases[] = {
        {"open with a letter", 3, "00A1230042"},
        {"open with a blank", 3, "12345 0042"},
        {"fetch with a blank", 13, " 123450042"},
        {"status query", 3, "1234.5STATUS"},
    };
    for (const BadNumberCase& c : cases) {
        Harness h;
        const long next = h.ctx.queue.next_free;
        h.request(5, type1(c.lcode, bytes(c.payload)));
        auto r = h.replies(5);
        ASSERT_EQ(r.size(), 1u) << c.name;
        EXPECT_EQ(body_of(r[0]), (std::vector<std::uint8_t>{3, 0, 0, 0, 0})) << c.name;
        EXPECT_EQ(h.ctx.queue.next_free, next) << c.name << ": no header made";
        EXPECT_EQ(h.ctx.concurrency[static_cast<std::size_t>(h.doc->find_terminal_index(5))].state, 0) << c.name;
        bool shown = false;
        for (const auto& d : h.displays()) {
            shown |= d.kind == frames::kDisplayErrorText &&
                     d.text == "Order number |" + c.payload.substr(0, 6) + "| is not six digits, function " +
                                   std::to_string(c.lcode) + " refused";
        }
        EXPECT_TRUE(shown) << c.name;
    }
}

// A spool whose header carries no six-digit order number is refused as a failed intake.
TEST(FsOrderServices, SpoolWithoutASixDigitOrderNumberIsRefused) {
    Harness h;
    const long next = h.ctx.queue.next_free;
    auto header = order_header("0012 4", 5, 1);
    h.site.write("C/tdrive/trans05", spool_of(header, {order_line("0012 4", "00101", "    5.00")}));
    h.request(5, type1(16, {}));
    auto r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(body_of(r[0]), (std::vector<std::uint8_t>{0, 0}));
    EXPECT_EQ(h.ctx.queue.next_free, next) << "nothing posted";
    EXPECT_EQ(status_letter(h, 5, header), 'X');
    ASSERT_FALSE(h.later.calls().empty());
    EXPECT_EQ(h.later.calls().back(), "count_intake_error 5");
}

// Once posted, the spool is gone: no card lines stay on disk, and a repeated function 16 posts
// nothing.
TEST(FsOrderServices, PostedSpoolIsRemovedAndARepeatedSixteenPostsNothing) {
    Harness h;
    auto header = opened_header(h, 5, "001001", 2);
    ASSERT_EQ(header.size(), 128u);
    h.site.write("C/tdrive/trans05", spool_of(header, {order_line("001001", "00101", "    5.00"),
                                                       order_line("001001", "00102", "    6.50")}));
    h.request(5, type1(16, {}));
    EXPECT_EQ(body_of(h.replies(5).at(0)), (std::vector<std::uint8_t>{0, 0}));
    EXPECT_FALSE(spool_exists(h, 5));
    EXPECT_EQ(lines_of(h, "001001"), 2);

    h.request(5, type1(16, {}));
    EXPECT_EQ(body_of(h.replies(5).at(0)), (std::vector<std::uint8_t>{0, 0}));
    EXPECT_EQ(lines_of(h, "001001"), 2) << "not posted twice";
    EXPECT_EQ(headers_of(h, "001001"), 1);
    EXPECT_EQ(status_letter(h, 5, header), 'G');
}

// The server stopped after the posting was on disk and before the spool was removed: after the
// restart a function 16 for that spool finds its note, removes it and posts nothing.
TEST(FsOrderServices, SpoolLeftByACrashAfterItsPostingIsNotPostedAgain) {
    Harness h;
    auto header = opened_header(h, 5, "001001", 2);
    ASSERT_EQ(header.size(), 128u);
    const std::string spool = spool_of(header, {order_line("001001", "00101", "    5.00"),
                                                order_line("001001", "00102", "    6.50")});
    h.site.write("C/tdrive/trans05", spool);
    h.request(5, type1(16, {}));
    h.replies(5);
    const long n = header_record(h, "001001");
    std::uint8_t stored[128];
    ASSERT_EQ(h.ctx.queue.read_order_que(n, stored), 1);
    h.site.write("C/tdrive/trans05", spool + spool_note(n, std::string(reinterpret_cast<char*>(stored), 128)));

    ASSERT_TRUE(h.doc->UnInitialize());
    ASSERT_TRUE(h.doc->Initialize());
    h.request(5, type1(16, {}));
    EXPECT_EQ(body_of(h.replies(5).at(0)), (std::vector<std::uint8_t>{0, 0}));
    EXPECT_EQ(lines_of(h, "001001"), 2) << "not posted twice";
    EXPECT_EQ(headers_of(h, "001001"), 1);
    EXPECT_FALSE(spool_exists(h, 5));
    EXPECT_EQ(status_letter(h, 5, header), 'G');
}

// The note names a record that does not hold what the posting was to write there: the posting
// never got through (the start-up took its lines back), and the spool is posted.
TEST(FsOrderServices, SpoolWhoseNotedPostingIsNotOnDiskIsPostedOnce) {
    Harness h;
    auto header = opened_header(h, 5, "001002", 1);
    ASSERT_EQ(header.size(), 128u);
    const long n = header_record(h, "001002");
    std::string image(header.begin(), header.end());
    image.replace(111, 10, "0009900099");
    h.site.write("C/tdrive/trans05",
                 spool_of(header, {order_line("001002", "00101", "    5.00")}) + spool_note(n, image));
    h.request(5, type1(16, {}));
    EXPECT_EQ(body_of(h.replies(5).at(0)), (std::vector<std::uint8_t>{0, 0}));
    EXPECT_EQ(lines_of(h, "001002"), 1);
    EXPECT_EQ(headers_of(h, "001002"), 1);
    EXPECT_FALSE(spool_exists(h, 5));
    EXPECT_EQ(status_letter(h, 5, header), 'G');
}

// The terminal's first status query since the start finds its spool in place: the terminal server
// handed the set over to a file server that ended before taking it. The query gets one answer,
// its status; 'G' only with the order's lines in ORDER.QUE. A spool of another order is no answer
// to the query and stays.
TEST(FsOrderServices, FirstStatusQueryTakesTheSetItsSpoolStillHolds) {
    struct Case {
        const char* name;
        bool asked_order;  // the spool holds the order asked about
        bool on_hold;      // header byte 121 'R': the terminal keeps its hold
        char letter;
        int lines;
        bool spool_left;
    };
    const Case cases[] = {
        {"the order asked about", true, false, 'G', 2, false},
        {"the order asked about, kept on hold", true, true, 'X', 0, true},
        {"another order", false, false, 'G', 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        auto header = opened_header(h, 5, "001001", 2);
        ASSERT_EQ(header.size(), 128u);
        if (c.on_hold) header[121] = 'R';
        h.site.write("C/tdrive/trans05", spool_of(header, {order_line("001001", "00101", "    5.00"),
                                                           order_line("001001", "00102", "    6.50")}));
        auto asked = c.asked_order ? header : order_header("001777", 5, 1);
        EXPECT_EQ(status_letter(h, 5, asked), c.letter);
        EXPECT_EQ(lines_of(h, "001001"), c.lines);
        EXPECT_EQ(headers_of(h, "001001"), 1);
        EXPECT_EQ(std::filesystem::exists(platform::resolve_path("C:\\tdrive\\trans05")), c.spool_left);
    }
}

// Orders handed over together are posted as one batch: ORDER.QUE is synced once for all of them
// before any is answered, and their spools go only after that sync. Handed over one at a time,
// each has a sync of its own before its answer.
TEST(FsOrderServices, OrdersHandedOverTogetherShareOneQueueSyncBeforeTheirAnswers) {
    SyncLog disk;
    Harness h(platform::default_fs(), Harness::default_records(), true, disk);
    disk.sent = [&] { return h.non_display_frames().size(); };
    std::vector<std::vector<std::uint8_t>> headers;
    const std::vector<std::pair<int, std::string>> orders = {{4, "001001"}, {5, "001002"}, {6, "001003"}};
    for (const auto& [t, order] : orders) {
        headers.push_back(opened_header(h, t, order, 2, "004" + std::to_string(t)));
        ASSERT_EQ(headers.back().size(), 128u);
        char name[32];
        std::snprintf(name, sizeof name, "C/tdrive/trans%02d", t);
        h.site.write(name, spool_of(headers.back(), {order_line(order, "00101", "    5.00"),
                                                     order_line(order, "00102", "    6.50")}));
    }
    const std::size_t first = disk.syncs.size();
    const std::size_t answered = h.non_display_frames().size();
    auto spool_there = [](int t) {
        char name[32];
        std::snprintf(name, sizeof name, "C:\\tdrive\\trans%02d", t);
        return std::filesystem::exists(platform::resolve_path(name));
    };
    bool spools_kept_until_synced = true;
    disk.sent = [&] {
        for (const auto& [t, order] : orders) spools_kept_until_synced &= spool_there(t);
        return h.non_display_frames().size();
    };
    for (const auto& [t, order] : orders)
        h.link->incoming.push_back(frame(static_cast<std::uint16_t>(t), type1(16, {})));
    h.doc->ReadSocketMessages();
    h.doc->ProcessMessages();
    disk.sent = [&] { return h.non_display_frames().size(); };

    const auto queue_syncs = disk.of("ORDER.QUE", first);
    ASSERT_EQ(queue_syncs.size(), 1u);
    EXPECT_TRUE(disk.of("trans", first).empty()) << "no spool is synced on its own";
    for (const auto& sync : disk.of("", first))
        EXPECT_EQ(sync.frames_sent, answered) << sync.name << " after an answer";
    EXPECT_TRUE(spools_kept_until_synced);
    const auto after = h.non_display_frames();
    ASSERT_EQ(after.size(), answered + orders.size());
    for (std::size_t i = 0; i < orders.size(); ++i) {
        EXPECT_EQ(after[answered + i].m_addr, orders[i].first);
        EXPECT_EQ(body_of(after[answered + i]), (std::vector<std::uint8_t>{0, 0}));
        EXPECT_FALSE(spool_there(orders[i].first));
        EXPECT_EQ(lines_of(h, orders[i].second), 2);
        EXPECT_EQ(headers_of(h, orders[i].second), 1);
    }
    h.replies(0);

    // One at a time: a sync each, each before its answer.
    auto header = opened_header(h, 5, "001004", 1);
    ASSERT_EQ(header.size(), 128u);
    h.site.write("C/tdrive/trans05", spool_of(header, {order_line("001004", "00101", "    5.00")}));
    const std::size_t second = disk.syncs.size();
    const std::size_t before = h.non_display_frames().size();
    h.request(5, type1(16, {}));
    ASSERT_EQ(disk.of("ORDER.QUE", second).size(), 1u);
    EXPECT_EQ(disk.of("ORDER.QUE", second)[0].frames_sent, before);
    EXPECT_EQ(h.non_display_frames().size(), before + 1);
    h.replies(0);
    EXPECT_EQ(status_letter(h, 5, header), 'G');
}

}  // namespace
}  // namespace pos::fs::testing
