// The Type 2 file functions of the file server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "fileserver/program/tests/fs_harness.h"
#include "fileserver/service/document/fs_files.h"
#include "fileserver/service/queues/order_queue_control.h"
#include "platform/testsupport/temp_site.h"

namespace pos::fs::testing {

namespace {

// The lowest byte goes first, as the queue requests carry their record numbers: 10 becomes 0A 00
// 00 00.
std::vector<std::uint8_t> u32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

// File names travel with a closing zero byte, so an empty name is still one byte long.
std::vector<std::uint8_t> zname(const std::string& s) {
    std::vector<std::uint8_t> b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

TEST(FsFileCrc, KnownCheckValueAndEmptyFile) {
    testsupport::TempSiteRoot site;
    auto nine = site.write("C/Pos/check.txt", "123456789");
    auto empty = site.write("C/Pos/empty.txt", "");
    // 0xFEE8 is the published check value over these nine digits for the CRC-16 with polynomial
    // 0x8005, start value 0 and no bit reflection. Starting from 0 is also why an empty file sums
    // to 0. A missing file gives 0 as well, so the sum alone cannot tell the two apart.
    EXPECT_EQ(file_crc(platform::default_fs(), nine), 0xFEE8);
    EXPECT_EQ(file_crc(platform::default_fs(), empty), 0);
    EXPECT_EQ(file_crc(platform::default_fs(), site.path() / "none"), 0);
}

TEST(FsType2, ChecksumOfAFileInsideTheSiteOnly) {
    Harness h;
    h.site.write("C/TDRIVE/PLUFile.dat", "123456789");
    const std::string outside = (h.site.path().parent_path() / "outside.txt").string();
    struct Case {
        std::string name;
        std::uint16_t crc;
    } cases[] = {{"C:\\TDRIVE\\PLUFile.dat", 0xFEE8}, {"..\\..\\..\\etc\\passwd", 0}, {"", 0}};
    for (const Case& c : cases) {
        // The 0x1234 sent along must not come back. A name that leads outside the site and an
        // empty name are both answered with 0, not left unanswered.
        auto body = type2(5, 18, 0, 0x1234, zname(c.name));
        h.request(5, body);
        auto r = h.replies(5);
        ASSERT_EQ(r.size(), 1u) << c.name;
        // dest and source exchanged, msg_length 8, rec_no the checksum, frame length unchanged.
        EXPECT_EQ(r[0].m_mesg[0], 5) << c.name;
        EXPECT_EQ(r[0].m_mesg[1], 0) << c.name;
        EXPECT_EQ(r[0].m_mesg[7], 8) << c.name;
        EXPECT_EQ(frames::get_u16(r[0].m_mesg + 5), c.crc) << c.name;
        EXPECT_EQ(r[0].m_length, body.size()) << c.name;
    }
}

TEST(FsType2, DeleteOnlyInsideTheSiteAndWithoutAnswer) {
    Harness h;
    auto inside = h.site.write("C/Pos/old.rpt", "x");
    // A folder of the site that leads outside it.
    auto outside = h.site.path().parent_path() / (h.site.path().filename().string() + "-outside");
    // The folder stands beside the site and takes its name from it, so sites of other tests do not
    // share it.
    std::filesystem::create_directories(outside);
    { std::ofstream(outside / "victim.dat") << "keep"; }
    // Spelled out, the path through this link stays inside the site; only following the link shows
    // that it leads out. A check of the text alone would let the delete through.
    std::filesystem::create_directory_symlink(outside, h.site.path() / "C" / "Pos" / "elsewhere");
    h.request(5, type2(5, 14, 0, 0, zname("old.rpt")));
    h.request(5, type2(5, 14, 0, 0, zname("elsewhere\\victim.dat")));
    // Neither the delete that works nor the refused one is answered, so the files themselves have
    // to show what happened.
    EXPECT_TRUE(h.replies(5).empty());
    EXPECT_FALSE(std::filesystem::exists(inside));
    EXPECT_TRUE(std::filesystem::exists(outside / "victim.dat"));
    // The folder lies outside the temporary site, so the test removes it itself.
    std::filesystem::remove_all(outside);
}

// The files the servers hold open are refused under every spelling a request may use; the file
// stays as it was, nothing is answered (function 14 never answers) and the trace says why.
TEST(FsType2, DeleteRefusesTheFilesTheServersHoldOpen) {
    std::vector<std::string> log;  // outlives the server, which traces its shut-down
    Harness h;
    h.ctx.trace = [&](std::string_view line) { log.emplace_back(line); };
    // These files are written here so that the loop below finds each held file in place before it
    // asks for the delete.
    h.site.write("C/TDRIVE/trans04", "spool of terminal 4");
    h.site.write("C/TDRIVE/trans.tmp", "order being received");
    h.site.write("C/Pos/NONSET.tkv", std::string(71 * 128, ' '));
    // The link's target is relative, so it leads to order.que in the same folder.
    std::filesystem::create_symlink("order.que", h.site.path() / "C" / "Pos" / "alias.que");
    struct Case {
        const char* request;
        const char* held;  // the held file, as the server names it
    };
    // Bare names are taken in C:\Pos. The spellings vary upper and lower case, trailing blanks,
    // dot segments, a share name on localhost and a symbolic link, and each must come down to the
    // same held file.
    const Case cases[] = {
        {"ORDER.QUE", "C:\\Pos\\ORDER.QUE"},
        {"order.que", "C:\\Pos\\ORDER.QUE"},
        {"C:\\POS\\Order.Que", "C:\\Pos\\ORDER.QUE"},
        {"ORDER.QUE  ", "C:\\Pos\\ORDER.QUE"},
        {"..\\Pos\\.\\ORDER.QUE", "C:\\Pos\\ORDER.QUE"},
        {"\\\\localhost\\C\\Pos\\ORDER.QUE", "C:\\Pos\\ORDER.QUE"},
        {"alias.que", "C:\\Pos\\ORDER.QUE"},
        {"orderq.seq", "C:\\Pos\\OrderQ.Seq"},
        {"POS-R.XXX", "C:\\Pos\\POS-R.XXX"},
        {"pos-r", "C:\\Pos\\POS-R"},
        {"C:\\Pos\\Charge.Que", "C:\\Pos\\CHARGE.QUE"},
        {"NONSET.TKV", "C:\\Pos\\NONSET.tkv"},
        {"FileSock.Dat", "C:\\Pos\\FileSock.Dat"},
        {"C:\\TDRIVE\\TRANS04", "C:\\tdrive\\trans04"},
        {"c:\\tdrive\\Trans.Tmp", "C:\\tdrive\\trans.tmp"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path held = platform::resolve_path(c.held);
        // Without this check a file that never existed would fail later as if the request had
        // deleted it.
        ASSERT_TRUE(std::filesystem::exists(held)) << c.held;
        const std::string before = testsupport::read_file(held);
        // The trace is emptied for each case, so that a refusal left from the case before cannot
        // pass for this one.
        log.clear();
        h.request(5, type2(5, 14, 0, 0, zname(c.request)));
        EXPECT_TRUE(h.replies(5).empty()) << c.request;
        EXPECT_TRUE(std::filesystem::exists(held)) << c.request << " deleted " << c.held;
        EXPECT_EQ(testsupport::read_file(held), before) << c.request;
        ASSERT_FALSE(log.empty()) << c.request;
        // The refusal is the last line traced and repeats the name as the request spelled it, not
        // the path it was resolved to.
        EXPECT_EQ(log.back(), std::string("[delete_file] refused, the server holds it open: ") + c.request);
    }
    // Nor are the files the site cannot run without, though no server holds them open.
    for (const char* name : {"EVENT0.LOG", "C:\\TDRIVE\\PLUFILE.DAT", "cardtype.dat", "yy.bat"}) {
        const std::string windows = std::string(name).find(':') == std::string::npos
                                        ? std::string("C:\\Pos\\") + name : std::string(name);
        const std::filesystem::path kept = platform::resolve_path(windows);
        // The site writes by paths relative to its root, so the resolved path is turned back into
        // one. The known content "kept" then shows that the file was neither deleted nor changed.
        h.site.write(std::filesystem::relative(kept, h.site.path()).string(), "kept");
        log.clear();
        h.request(5, type2(5, 14, 0, 0, zname(name)));
        EXPECT_EQ(testsupport::read_file(kept), "kept") << name;
        ASSERT_FALSE(log.empty()) << name;
        EXPECT_EQ(log.back(), std::string("[delete_file] refused, the site cannot run without it: ") + name);
    }
    // The link itself was a request's name for ORDER.QUE: it stays too. Other files still go.
    EXPECT_TRUE(std::filesystem::is_symlink(h.site.path() / "C" / "Pos" / "alias.que"));
    auto other = h.site.write("C/TDRIVE/trans04.old", "x");
    h.request(5, type2(5, 14, 0, 0, zname("C:\\TDRIVE\\ORDERS.BAK")));
    h.request(5, type2(5, 14, 0, 0, zname("C:\\TDRIVE\\trans04.old")));
    EXPECT_TRUE(std::filesystem::exists(other)) << "trans04.old matches the spool pattern trans*";
    // This delete must work, which shows that the refusals above are a choice and not a server
    // that deletes nothing.
    auto report = h.site.write("C/Pos/RP010101", "x");
    h.request(5, type2(5, 14, 0, 0, zname("RP010101")));
    EXPECT_FALSE(std::filesystem::exists(report));
}

TEST(FsType2, ReadQueueRecordsAndCounts) {
    Harness h;
    // 1280 bytes are ten records of 128, the count that sub-function 52 is expected to answer.
    std::string seq(1280, 'q');
    h.site.write("C/Pos/OrderQ.Seq", seq);
    std::string posq(258 * 4, ' ');
    // POS-Q.Seq has records of 258 bytes. Their first letters, A to D, tell which one was read.
    for (int i = 0; i < 4; ++i) posq[static_cast<std::size_t>(i) * 258] = static_cast<char>('A' + i);
    h.site.write("C/Pos/POS-Q.Seq", posq);
    h.site.write("C/Pos/ORDER1.QUE", std::string(256, 'o'));

    h.request(5, type2(5, 20, 52, 0, u32(0)));
    auto r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    // The message has 8 bytes before its data, so a 4-byte count makes 12.
    EXPECT_EQ(r[0].m_length, 12);
    EXPECT_EQ(r[0].m_mesg[7], 4);
    EXPECT_EQ(std::vector<std::uint8_t>(r[0].m_mesg + 8, r[0].m_mesg + 12), u32(10));

    h.request(5, type2(5, 20, 51, 0, u32(3)));
    r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    // 8 bytes and a record of 258 make 266. The length byte cannot hold 258 and reads 255, so the
    // frame length is the one to go by.
    EXPECT_EQ(r[0].m_length, 266);
    EXPECT_EQ(r[0].m_mesg[7], 255);
    // Records count from 1: record 3 starts at byte 516 and begins with C.
    EXPECT_EQ(r[0].m_mesg[8], 'C');

    // Record 0 is no record: 128 bytes of 0x1A.
    h.request(5, type2(5, 20, 1, 0, u32(0)));
    r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].m_length, 136);
    EXPECT_EQ(std::vector<std::uint8_t>(r[0].m_mesg + 8, r[0].m_mesg + 136), std::vector<std::uint8_t>(128, 0x1A));
    h.request(5, type2(5, 20, 1, 0, u32(2)));
    r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(std::vector<std::uint8_t>(r[0].m_mesg + 8, r[0].m_mesg + 136), std::vector<std::uint8_t>(128, 'o'));
}

TEST(FsType2, JournalRecordLandsInOrderQueueAndChargeQueue) {
    Harness h;
    // Taken before the request, because an appended record lands at the number that is free now.
    const long next = h.ctx.queue.next_free;
    std::vector<std::uint8_t> rec(128, ' ');
    rec[8] = '5';
    std::memcpy(rec.data() + 20, "JOURNAL", 7);
    // The body is a record number of four bytes followed by the 128 bytes of the record. Number 0
    // asks for the record to be appended.
    h.request(2, type2(2, 25, 20, 0, cat(u32(0), rec)));
    auto r = h.replies(2);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].m_length, 136);
    EXPECT_EQ(r[0].m_mesg[0], 2);
    EXPECT_EQ(r[0].m_mesg[1], 0);
    std::uint8_t stored[128];
    ASSERT_EQ(h.ctx.queue.read_order_que(next, stored), 1);
    EXPECT_EQ(std::memcmp(stored + 20, "JOURNAL", 7), 0);
    // The record was sent with blanks here; the server fills the link field with the record's own
    // number.
    EXPECT_EQ(queues::record_link(stored), next);
    std::string charge = h.site.read("C/Pos/Charge.Que");
    ASSERT_GE(charge.size(), 256u);
    // The first 128 bytes of the charge queue are its header, so the first journal record starts
    // at 128.
    EXPECT_EQ(charge.substr(128 + 20, 7), "JOURNAL");
    EXPECT_EQ(charge.substr(5, 5), "00002");
}

// Function 25 is taken from the senders that write with it only: the credit program appends its
// journal, a terminal rewrites a time-and-attendance record in place. Every other write is refused
// with the flag 2, logged, and leaves ORDER.QUE and CHARGE.QUE as they were.
TEST(FsType2, QueueRecordWritesOnlyFromTheirSendersAndNeverOverAnOrder) {
    std::vector<std::string> logged;  // outlives the harness, which logs as it stops
    Harness h;
    h.ctx.trace = [&](std::string_view l) { logged.emplace_back(l); };
    auto record = [](char kind, const char* text) {
        // A blank record with its kind at byte 8 and its text from byte 20, copied without the
        // closing zero. The text must fit into the 108 bytes left.
        std::vector<std::uint8_t> r(128, ' ');
        r[8] = static_cast<std::uint8_t>(kind);
        std::memcpy(r.data() + 20, text, std::strlen(text));
        return r;
    };
    // A closed order of terminal 6 (header and line) and a time record of employee 0042.
    auto reopened = [&](const char* number) {
        auto r = record('0', number);
        // Byte 121 carries the mark of a re-opened order.
        r[121] = 'p';
        return r;
    };
    auto header = record('0', "001234");
    // Byte 39 is the closed flag; '1' makes this a closed order.
    header[39] = '1';
    std::vector<std::uint8_t> stored = header;
    const long order_at = queues::append_order_record(h.ctx, stored.data());
    stored = record('1', "001234");
    const long line_at = queues::append_order_record(h.ctx, stored.data());
    stored = record('2', "TIME 0042");
    const long time_at = queues::append_order_record(h.ctx, stored.data());
    // Orders handed back refused ('2' at 41): one empty, the number a checkout drew, one with a line.
    stored = record('0', "001240");
    stored[41] = '2';
    // The line counts start at byte 99. All zeros mean an order without lines, whose record a
    // checkout may take; the 001000000 of the next order means one line, and that record must
    // stay.
    std::memcpy(stored.data() + 99, "000000000", 9);
    const long drawn_at = queues::append_order_record(h.ctx, stored.data());
    stored = record('0', "001241");
    stored[41] = '2';
    std::memcpy(stored.data() + 99, "001000000", 9);
    const long sold_at = queues::append_order_record(h.ctx, stored.data());
    // Record 1 is the queue's header, so an order must land after it. The rows below would
    // otherwise aim at the wrong record.
    ASSERT_GT(order_at, 1);
    // Read after the five appends: it is both the first unwritten record, which one row aims at,
    // and the value that no refused write may move.
    const long next = h.ctx.queue.next_free;
    auto queue_file = [&] { return h.site.read("C/Pos/ORDER.QUE"); };
    auto charge_file = [&] { return h.site.read("C/Pos/Charge.Que"); };

    struct Case {
        const char* name;
        std::uint16_t addr;
        std::uint8_t subfun;
        long q;
        std::vector<std::uint8_t> rec;
    };
    // Address 5 is a terminal, 2 the credit program and 1 the terminal server. A q of 0 asks for
    // an append, any other number for a write over that record. The re-opened row sends number
    // 001235 for a record that holds 001234, so the mark must be refused although its form is
    // right.
    const Case refused[] = {
        {"terminal over the queue's header record", 5, 0, 1, record('2', "JUNK")},
        {"terminal over a closed order's header", 5, 0, order_at, record('0', "001234")},
        {"terminal marking another order's header re-opened", 5, 0, order_at, reopened("001235")},
        {"terminal over an order line", 5, 0, line_at, record('2', "JUNK")},
        {"terminal appending", 5, 0, 0, record('2', "JUNK")},
        {"terminal past the written records", 5, 0, next, record('2', "JUNK")},
        {"terminal turning a time record into an order", 5, 0, time_at, record('0', "001234")},
        {"terminal into ORDER.QUE and CHARGE.QUE", 5, 20, 0, record('2', "JUNK")},
        {"terminal into an archive", 5, 3, 0, record('2', "JUNK")},
        {"credit program over a record", 2, 20, time_at, record('5', "JUNK")},
        {"credit program into an archive", 2, 23, 0, record('5', "JUNK")},
        {"terminal server", 1, 0, time_at, record('2', "JUNK")},
        {"a checkout over an order's header", 5, 0, order_at, record('7', "CHECKOUT 1004")},
        {"a checkout over an order handed back with lines", 5, 0, sold_at, record('7', "CHECKOUT 1004")},
        {"a checkout over a time record", 5, 0, time_at, record('7', "CHECKOUT 1004")},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // Both files are kept whole, so a change of a single byte in any record, header included,
        // shows up.
        const std::string queue_before = queue_file(), charge_before = charge_file();
        logged.clear();
        h.request(c.addr, type2(static_cast<std::uint8_t>(c.addr), 25, c.subfun, 0,
                                cat(u32(static_cast<std::uint32_t>(c.q)), c.rec)));
        auto r = h.replies(c.addr);
        ASSERT_EQ(r.size(), 1u);
        // A refusal has the same length as an accepted write, so the sender can tell them apart
        // only by the flag at byte 4.
        EXPECT_EQ(r[0].m_length, 136);
        EXPECT_EQ(r[0].m_mesg[4], 2);  // refused
        EXPECT_EQ(queue_file(), queue_before);
        EXPECT_EQ(charge_file(), charge_before);
        EXPECT_EQ(h.ctx.queue.next_free, next);
        // The first row gives "Function 25 (write queue record 1, sub-function 0) refused from
        // address 5".
        const std::string why = "Function 25 (write queue record " + std::to_string(c.q) + ", sub-function " +
                                std::to_string(c.subfun) + ") refused from address " + std::to_string(c.addr);
        EXPECT_TRUE(std::any_of(logged.begin(), logged.end(),
                                [&](const std::string& l) { return l.find(why) != std::string::npos; }))
            << ::testing::PrintToString(logged);
    }

    // A manager's correction of the time record: written in place, its link field its own number.
    auto corrected = record('2', "TIME 0042 CORRECTED");
    h.request(5, type2(5, 25, 0, 0, cat(u32(static_cast<std::uint32_t>(time_at)), corrected)));
    auto r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].m_mesg[4], 0);
    std::uint8_t now_at[128];
    ASSERT_EQ(h.ctx.queue.read_order_que(time_at, now_at), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(now_at) + 20, 19), "TIME 0042 CORRECTED");
    EXPECT_EQ(queues::record_link(now_at), time_at);
    EXPECT_EQ(h.ctx.queue.next_free, next);

    // An employee's checkout takes the record of the empty order it drew its number for, whole.
    const auto checkout = record('7', "CHECKOUT 1004");
    // This order was handed back refused and has no lines, so the checkout replaces it whole: the
    // kind at byte 8 turns from '0' to '7' and the record number stays.
    h.request(5, type2(5, 25, 0, 0, cat(u32(static_cast<std::uint32_t>(drawn_at)), checkout)));
    r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].m_mesg[4], 0);
    ASSERT_EQ(h.ctx.queue.read_order_que(drawn_at, now_at), 1);
    EXPECT_EQ(now_at[8], '7');
    EXPECT_EQ(std::string(reinterpret_cast<char*>(now_at) + 20, 13), "CHECKOUT 1004");
    EXPECT_EQ(queues::record_link(now_at), drawn_at);
    EXPECT_EQ(h.ctx.queue.next_free, next);

    // A re-open marks the order it reversed: the mark and the line counts are taken, the sales
    // and the closed flag sent with them are not.
    std::uint8_t before[128];
    // The record is read back from the queue rather than taken from the local header, since
    // storing it fills in fields such as the link.
    ASSERT_EQ(h.ctx.queue.read_order_que(order_at, before), 1);
    auto marked = reopened("001234");
    // The request also carries sales at byte 45 and an open flag at byte 39, both different from
    // what is stored. Taking the sent record whole would change the sales and open a closed order.
    std::memcpy(marked.data() + 45, "00000001", 8);
    marked[39] = '0';
    std::memcpy(marked.data() + 99, "000004000", 9);
    h.request(5, type2(5, 25, 0, 0, cat(u32(static_cast<std::uint32_t>(order_at)), marked)));
    r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].m_mesg[4], 0);
    std::uint8_t after[128];
    ASSERT_EQ(h.ctx.queue.read_order_que(order_at, after), 1);
    EXPECT_EQ(after[121], 'p');
    EXPECT_EQ(std::string(reinterpret_cast<char*>(after) + 99, 9), "000004000");
    EXPECT_EQ(after[39], '1');
    EXPECT_EQ(std::string(reinterpret_cast<char*>(after) + 45, 8), std::string(reinterpret_cast<char*>(before) + 45, 8));
    // The first 99 bytes, everything before the line counts, must be as they were; this covers
    // fields not named above, such as the order number.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(after), 99), std::string(reinterpret_cast<char*>(before), 99));
}

TEST(FsType2, EchoRegistrationAndTakenFunctions) {
    Harness h;
    h.request(5, type2(5, 10, 1, 0, bytes("ABC")));
    auto r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    // The echo has a fixed size of 1032 bytes, however short the request: here it carried three.
    EXPECT_EQ(r[0].m_length, 1032);
    EXPECT_EQ(r[0].m_mesg[1], 5);  // not exchanged
    h.request(5, type2(5, 10, 6, 0, {}));
    // Sub-function 6 of the same function is taken without an answer.
    EXPECT_TRUE(h.replies(5).empty());
    EXPECT_FALSE(h.doc->m_bRegistered);
    // Registration follows from function 200 alone; the two requests before it left the flag
    // false.
    h.request(3, type2(3, 200, 0, 0, {}));
    EXPECT_TRUE(h.doc->m_bRegistered);
}

}  // namespace
}  // namespace pos::fs::testing
