// The Type 1 record, number and command requests of the file server, served from a fake link.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "fileserver/program/tests/fs_harness.h"
#include "fileserver/service/queues/order_index.h"
#include "platform/testsupport/fault_fs.h"

namespace pos::fs::testing {

namespace {

using biz::testing::key22;
using biz::testing::Rec;

std::vector<std::uint8_t> read_request(std::uint16_t mode, const std::string& key) {
    return type1(2, cat(word(mode), bytes(key22(key))));
}

std::vector<std::uint8_t> write_request(const Rec& r, std::int16_t number) {
    std::vector<std::uint8_t> payload(r.b, r.b + 256);
    payload = cat(payload, word(static_cast<std::uint16_t>(number)));
    return type1(9, payload);
}

TEST(FsRegistration, FrameCarriesTheTerminalMapOfTheTerminalRecords) {
    Harness h({Rec("001600"), biz::testing::location_record(), Rec("17004"), Rec("17007")});
    h.doc->Register();
    auto frames = h.non_display_frames();
    ASSERT_EQ(frames.size(), 1u);
    const frames::CTermMsg& m = frames[0];
    // Address 3, length 40: dest 0, source 3, fun 200, subfun 0, flag 0, rec_no 0, msg_length 32,
    // then one character per address 1..32 (records "17004" and "17007" exist).
    std::vector<std::uint8_t> want = {0, 3, 200, 0, 0, 0, 0, 32};
    std::string map = "1111001" + std::string(25, '0');
    want.insert(want.end(), map.begin(), map.end());
    EXPECT_EQ(m.m_addr, 3);
    EXPECT_EQ(m.m_length, 40);
    EXPECT_EQ(body_of(m), want);
    EXPECT_FALSE(h.doc->m_bRegistered);
    h.request(3, {0, 3, 200, 0, 0, 0, 0, 58});
    EXPECT_TRUE(h.doc->m_bRegistered);
}

TEST(FsRecordRead, MissingKeyGetsTheSixByteReply) {
    Harness h;
    h.request(5, read_request(1, "12999"));
    auto r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(body_of(r[0]), (std::vector<std::uint8_t>{2, 1, 0, 6, 0, ':'}));
}

TEST(FsRecordWrite, WrittenRecordReadsBackWithItsNumber) {
    Harness h;
    Rec r = Rec("12345").text(22, "FRIES LARGE");
    h.request(5, write_request(r, 0));
    auto ack = h.replies(5);
    ASSERT_EQ(ack.size(), 1u);
    EXPECT_EQ(body_of(ack[0]), (std::vector<std::uint8_t>{0, 0}));

    h.request(5, read_request(1, "12345"));
    auto reply = h.replies(5);
    ASSERT_EQ(reply.size(), 1u);
    const frames::CTermMsg& m = reply[0];
    ASSERT_EQ(m.m_length, 263);
    EXPECT_EQ(m.m_mesg[0], 2);
    EXPECT_EQ(frames::get_u16(m.m_mesg + 1), 0);
    EXPECT_EQ(frames::get_u16(m.m_mesg + 3), 263);
    EXPECT_EQ(std::memcmp(m.m_mesg + 5, r.b, 256), 0);
    std::uint16_t n = frames::get_u16(m.m_mesg + 261);
    EXPECT_NE(n, 0);
    EXPECT_EQ(n % 2, 1);

    // Mode 5 adds the 16-character date text.
    h.request(5, read_request(5, "12345"));
    auto dated = h.replies(5);
    ASSERT_EQ(dated.size(), 1u);
    EXPECT_EQ(dated[0].m_length, 279);
    EXPECT_EQ(frames::get_u16(dated[0].m_mesg + 3), 279);
}

// Writes that arrive together are answered only once the data base is on disk, with one sync of
// each of its files for all of them. A write that arrives alone has its own sync before its
// answer, and a write whose sync fails is not answered (the terminal sends it again).
TEST(FsRecordWrite, WritesThatArriveTogetherShareOneSyncBeforeTheirAnswers) {
    SyncLog disk;
    Harness h(disk);
    disk.sent = [&] { return h.non_display_frames().size(); };
    const std::size_t first = disk.syncs.size();
    const std::size_t answered = h.non_display_frames().size();
    const std::vector<std::uint16_t> terminals = {4, 5, 6};
    for (std::uint16_t t : terminals) {
        Rec r = Rec("1234" + std::to_string(t)).text(22, "FRIES LARGE");
        h.link->incoming.push_back(frame(t, write_request(r, 0)));
    }
    h.doc->ReadSocketMessages();
    h.doc->ProcessMessages();

    const auto syncs = disk.of("", first);
    ASSERT_FALSE(syncs.empty());
    std::map<std::string, int> per_file;
    for (const auto& sync : syncs) {
        ++per_file[sync.name];
        EXPECT_EQ(sync.frames_sent, answered) << sync.name << " synced after an answer";
    }
    for (const auto& [name, count] : per_file) EXPECT_EQ(count, 1) << name;
    EXPECT_EQ(per_file.count("POS-R.XXX"), 1u);
    const auto after = h.non_display_frames();
    ASSERT_EQ(after.size(), answered + terminals.size());
    for (std::size_t i = 0; i < terminals.size(); ++i) {
        EXPECT_EQ(after[answered + i].m_addr, terminals[i]);
        EXPECT_EQ(body_of(after[answered + i]), (std::vector<std::uint8_t>{0, 0}));
    }
    for (std::uint16_t t : terminals) {
        h.replies(0);
        h.request(t, read_request(1, "1234" + std::to_string(t)));
        auto reply = h.replies(t);
        ASSERT_EQ(reply.size(), 1u);
        EXPECT_EQ(reply[0].m_length, 263);
    }

    const std::size_t second = disk.syncs.size();
    const std::size_t before = h.non_display_frames().size();
    h.request(5, write_request(Rec("12347").text(22, "FRIES SMALL"), 0));
    ASSERT_EQ(disk.of("POS-R.XXX", second).size(), 1u);
    EXPECT_EQ(disk.of("POS-R.XXX", second)[0].frames_sent, before);
    EXPECT_EQ(h.non_display_frames().size(), before + 1);
}

// A read that waits with writes of other terminals is served before them and answered at once,
// not after their sync; a terminal's own read still comes after its own write before it, and sees it.
TEST(FsRecordWrite, AReadWaitingWithOtherTerminalsWritesIsAnsweredBeforeTheirSync) {
    SyncLog disk;
    Harness h(disk);
    disk.sent = [&] { return h.non_display_frames().size(); };
    h.request(4, write_request(Rec("12346").text(22, "FRIES LARGE"), 0));
    const std::size_t first = disk.syncs.size();
    const std::size_t answered = h.non_display_frames().size();

    // In one read of the link: terminal 4's write, terminal 5's write, terminal 6's read, then
    // terminal 5's read of what it wrote.
    h.link->incoming.push_back(frame(4, write_request(Rec("12344").text(22, "ONION RINGS"), 0)));
    h.link->incoming.push_back(frame(5, write_request(Rec("12345").text(22, "COLA"), 0)));
    h.link->incoming.push_back(frame(6, read_request(1, "12346")));
    h.link->incoming.push_back(frame(5, read_request(1, "12345")));
    h.doc->ReadSocketMessages();
    h.doc->ProcessMessages();

    const auto after = h.non_display_frames();
    ASSERT_EQ(after.size(), answered + 4);
    const auto syncs = disk.of("POS-R", first);
    ASSERT_FALSE(syncs.empty());
    for (const auto& sync : syncs)
        EXPECT_EQ(sync.frames_sent, answered + 1)
            << sync.name << ": only terminal 6's read answered before it";
    // Terminal 6's read first; then by turns (terminal 4, served a moment ago, last), terminal 5's
    // read after its write.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> answers;  // terminal, length
    for (std::size_t i = answered; i < after.size(); ++i)
        answers.emplace_back(after[i].m_addr, after[i].m_length);
    EXPECT_EQ(answers,
              (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{6, 263}, {5, 2}, {5, 263}, {4, 2}}));
    auto text_of = [](const frames::CTermMsg& m) {
        return std::string(reinterpret_cast<const char*>(m.m_mesg), m.m_length);
    };
    EXPECT_NE(text_of(after[answered]).find("FRIES LARGE"), std::string::npos);
    EXPECT_NE(text_of(after[answered + 2]).find("COLA"), std::string::npos)
        << "terminal 5 reads its own write";
    h.replies(0);
    h.request(6, read_request(1, "12344"));
    const auto later = h.replies(6);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_NE(text_of(later[0]).find("ONION RINGS"), std::string::npos);
}

TEST(FsRecordWrite, AWriteWhoseSyncFailsIsNotAnswered) {
    testsupport::FaultFileSystem faulty;
    Harness h(faulty);
    h.replies(5);
    faulty.fail_sync(true);
    h.request(5, write_request(Rec("12345").text(22, "FRIES LARGE"), 0));
    EXPECT_TRUE(h.replies(5).empty());
    faulty.heal();
    h.request(5, write_request(Rec("12345").text(22, "FRIES LARGE"), 0));
    EXPECT_EQ(h.replies(5).size(), 1u);
}

TEST(FsRecordWrite, EmployeeHeldInAConcurrencySlotReadsWithStatus3) {
    Harness h;
    std::memcpy(h.ctx.concurrency[4].operator_number, "0042", 4);
    h.ctx.concurrency[4].state = 0xFF;
    h.request(5, read_request(1, "190042"));
    auto reply = h.replies(5);
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(frames::get_u16(reply[0].m_mesg + 1), 3);
}

TEST(FsRecordWrite, ReplaceAndDeleteMustNameTheRecordThatHoldsTheKey) {
    Harness h;
    const std::uint16_t employee = h.numbers.at(key22("190042"));
    const std::uint16_t item = h.numbers.at(key22("18101"));
    // The index names "18101" with another number: "Bad record no." and stored by its key.
    Rec changed = Rec("18101").text(22, "CHEESEBURGER");
    h.request(5, write_request(changed, static_cast<std::int16_t>(employee)));
    h.request(5, read_request(1, "190042"));
    auto still = h.replies(5);
    ASSERT_EQ(still.size(), 2u);
    EXPECT_EQ(std::memcmp(still[1].m_mesg + 5 + 46, "SMITH JOHN", 10), 0);
    h.request(5, read_request(1, "18101"));
    auto item_reply = h.replies(5);
    ASSERT_EQ(item_reply.size(), 1u);
    EXPECT_EQ(std::memcmp(item_reply[0].m_mesg + 5 + 22, "CHEESEBURGER", 12), 0);
    EXPECT_EQ(frames::get_u16(item_reply[0].m_mesg + 261), item);
    bool shown = false;
    for (const auto& d : h.displays()) shown |= d.kind == frames::kDisplayPaneText && d.text.find("Bad record no.") == 0;
    EXPECT_TRUE(shown);

    // A delete that names another record's number is refused: both records stay.
    h.request(5, write_request(Rec("18101"), static_cast<std::int16_t>(-static_cast<int>(employee))));
    h.replies(5);
    h.request(5, read_request(1, "18101"));
    h.request(5, read_request(1, "190042"));
    auto both = h.replies(5);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].m_length, 263);
    EXPECT_EQ(both[1].m_length, 263);

    // Deleting with its own number removes it.
    h.request(5, write_request(Rec("18101"), static_cast<std::int16_t>(-static_cast<int>(item))));
    h.replies(5);
    h.request(5, read_request(1, "18101"));
    auto gone = h.replies(5);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].m_length, 6);
}

TEST(FsRecordWrite, RecordNumberLeadingToAnotherKeysRecordNeverOverwritesIt) {
    Harness h;
    // Point the index entry of "18101" at the employee's record: a write by number must not
    // overwrite the employee.
    const std::uint16_t employee = h.numbers.at(key22("190042"));
    std::uint8_t key[32];
    std::memset(key, ' ', sizeof key);
    std::memcpy(key, "18101", 5);
    std::uint8_t done = 0;
    h.keyed.cmdky(1, key, employee, 0, &done);
    ASSERT_TRUE(done);
    // The data base reads a key whose record does not hold it as not found, so the write takes
    // a record of its own and the key is pointed at it.
    h.request(5, write_request(Rec("18101").text(22, "OVERWRITE"), static_cast<std::int16_t>(employee)));
    h.replies(5);
    h.request(5, read_request(1, "190042"));
    auto r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(std::memcmp(r[0].m_mesg + 5, "190042", 6), 0);
    h.request(5, read_request(1, "18101"));
    r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(std::memcmp(r[0].m_mesg + 5, "18101", 5), 0);
    EXPECT_EQ(std::memcmp(r[0].m_mesg + 5 + 22, "OVERWRITE", 9), 0);
    EXPECT_NE(frames::get_u16(r[0].m_mesg + 5 + 256), employee);
}

bool error_shown(const Harness& h, const std::string& start) {
    for (const auto& d : h.displays())
        if (d.kind == frames::kDisplayErrorText && d.text.rfind(start, 0) == 0) return true;
    return false;
}

std::string event_log(const Harness& h) { return h.site.read("C/Pos/EVENT0.LOG"); }

struct ShortWriteCase {
    const char* name;
    const char* key;
    std::int16_t number;       // -1: the record number of the key
    std::size_t frame_bytes;   // the frame as received; the length word says 266
    std::uint16_t length_word;
};

// A write whose frame lost its tail, or whose length word is not that of a record, stores
// nothing (never the record with zeros for the missing bytes) and is not answered.
TEST(FsRecordWrite, WriteWithoutItsWholeRecordIsNotStoredNorAnswered) {
    const ShortWriteCase cases[] = {
        {"new record cut short", "12777", 0, 8 + 100, 266},
        {"replacement cut short", "18101", -1, 8 + 257, 266},
        {"length word of no record", "12778", 0, 8 + 190, 8 + 190},
    };
    for (const ShortWriteCase& c : cases) {
        Harness h;
        const std::int16_t number = c.number < 0 ? static_cast<std::int16_t>(h.numbers.at(key22(c.key))) : c.number;
        std::vector<std::uint8_t> body = write_request(Rec(c.key).text(22, "WRITTEN BY A SHORT FRAME"), number);
        body.resize(c.frame_bytes);
        frames::put_u16(body.data() + 6, c.length_word);
        h.request(5, body);
        EXPECT_TRUE(h.replies(5).empty()) << c.name;

        h.request(5, read_request(1, c.key));
        auto r = h.replies(5);
        ASSERT_EQ(r.size(), 1u) << c.name;
        if (c.number == 0) {
            EXPECT_EQ(r[0].m_length, 6) << c.name << ": not stored";
        } else {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(r[0].m_mesg + 5 + 22), 9), "HAMBURGER") << c.name;
        }
        EXPECT_TRUE(error_shown(h, std::string("Record ") + c.key)) << c.name;
        EXPECT_NE(event_log(h).find(std::string("Write not stored: ") + c.key), std::string::npos) << c.name;
    }
}

// The data base's disk fills up during 49 writes: each write is answered only when its record is
// in the data base, and every write that is not is in the event log. Once there is room again the
// terminal's next try is stored and answered.
TEST(FsRecordWrite, WriteThatDidNotReachTheDiskIsNeverAnswered) {
    testsupport::FaultFileSystem disk;
    Harness h(disk);
    auto key_of = [](int i) { return "12" + std::to_string(500 + i); };
    auto record_of = [&](int i) { return Rec(key_of(i)).text(22, "ITEM " + std::to_string(i)); };
    disk.fail_after_bytes(6000);
    std::vector<bool> answered;
    for (int i = 0; i < 49; ++i) {
        h.request(5, write_request(record_of(i), 0));
        auto r = h.replies(5);
        ASSERT_LE(r.size(), 1u);
        answered.push_back(r.size() == 1);
        if (r.size() == 1) {
            EXPECT_EQ(body_of(r[0]), (std::vector<std::uint8_t>{0, 0}));
        }
    }
    disk.heal();
    const int stored = static_cast<int>(std::count(answered.begin(), answered.end(), true));
    ASSERT_GT(stored, 0);
    ASSERT_LT(stored, 49);
    const std::string events = event_log(h);
    for (int i = 0; i < 49; ++i) {
        h.request(5, read_request(1, key_of(i)));
        auto r = h.replies(5);
        ASSERT_EQ(r.size(), 1u);
        if (answered[static_cast<std::size_t>(i)]) {
            ASSERT_EQ(r[0].m_length, 263) << key_of(i) << " was answered as stored";
            EXPECT_EQ(std::memcmp(r[0].m_mesg + 5, record_of(i).b, 256), 0) << key_of(i);
        } else {
            EXPECT_NE(events.find("Write not stored: " + key_of(i)), std::string::npos) << key_of(i);
            h.request(5, write_request(record_of(i), 0));
            EXPECT_EQ(h.replies(5).size(), 1u) << key_of(i) << " sent again";
            h.request(5, read_request(1, key_of(i)));
            auto again = h.replies(5);
            ASSERT_EQ(again.size(), 1u);
            ASSERT_EQ(again[0].m_length, 263) << key_of(i);
            EXPECT_EQ(std::memcmp(again[0].m_mesg + 5, record_of(i).b, 256), 0) << key_of(i);
        }
    }
}

std::uint16_t token(Harness& h, int terminal) {
    h.request(2, read_request(1, "21000"));
    auto r = h.replies(2);
    EXPECT_EQ(r.size(), 1u);
    if (r.empty()) return 0xFFFF;
    return frames::get_u16(r[0].m_mesg + 5 + 22 + 2 * (terminal - 1));
}

TEST(FsTokens, TerminalRecordStatusSetsItsTokenAndOnlyTheCreditProgramAnswersOthers) {
    Harness h;
    // The start-up made "21001".."21070"; terminal 5 reads its record for the number.
    h.request(5, read_request(1, "21005"));
    auto r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].m_length, 263);
    const auto number = static_cast<std::int16_t>(frames::get_u16(r[0].m_mesg + 261));
    EXPECT_EQ(token(h, 5), 0);

    h.request(5, write_request(Rec("21005").u16(22, 1), number));
    EXPECT_EQ(token(h, 5), 1);

    // Terminal 6 may neither write terminal 5's record nor clear its token.
    h.request(6, write_request(Rec("21005").u16(22, 7), number));
    h.request(6, write_request(Rec("21000005").u16(8, 0), 0));
    EXPECT_EQ(token(h, 5), 1);

    // The credit program clears it ("21000" + terminal + two more characters, value at 8-9).
    h.request(2, write_request(Rec("2100000500").u16(8, 0), 0));
    EXPECT_EQ(h.replies(2).size(), 1u);
    EXPECT_EQ(token(h, 5), 0);
}

TEST(FsOrderNumber, SequentialNumbersWrapAfter9999AndSkipNumbersInUse) {
    Harness h;
    h.ctx.order_number_counter = 9999;
    h.request(5, type1(8, {}));
    auto r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(body_of(r[0]), cat({3, 1, 0, 6, 0}, bytes("010000")));
    // After 10000 the next number restarts from the base; 1001 is held by an open order.
    long record = 0;
    ASSERT_NE(setinx(h.ctx, 0, ' ', "001001", "      ", &record), SX_NOT_FOUND);
    h.request(5, type1(8, {}));
    r = h.replies(5);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(body_of(r[0]), cat({3, 1, 0, 6, 0}, bytes("001002")));
    // The last number is kept in ORDER.QUE record 1.
    std::uint8_t rec1[128];
    ASSERT_EQ(h.ctx.queue.read_order_que(1, rec1), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rec1 + 100), 4), "1002");
}

TEST(FsOrderNumber, RandomDrawStaysBetween1000And9999) {
    Harness h({Rec("001600"), biz::testing::location_record(9999), Rec("17005")});
    for (int i = 0; i < 20; ++i) {
        h.request(5, type1(8, {}));
        auto r = h.replies(5);
        ASSERT_EQ(r.size(), 1u);
        int n = std::stoi(std::string(reinterpret_cast<const char*>(r[0].m_mesg + 5), 6));
        EXPECT_GE(n, 1000);
        EXPECT_LE(n, 9999);
    }
}

// Holds every order number of [first, last] but those in `open` with a header key in ORDER.INX.
void hold_numbers(Harness& h, long first, long last, const std::vector<long>& open = {}) {
    for (long n = first; n <= last; ++n) {
        if (std::find(open.begin(), open.end(), n) != open.end()) continue;
        char number[8];
        std::snprintf(number, sizeof number, "%06ld", n);
        long record = 0;
        ASSERT_EQ(setinx(h.ctx, 0, ' ', number, "      ", &record), SX_NEW) << n;
    }
}

std::vector<std::uint8_t> number_reply(const std::string& digits) { return cat({3, 1, 0, 6, 0}, bytes(digits)); }

const std::vector<std::uint8_t> kNotServed = {3, 0, 0, 0, 0};

struct AllHeldCase {
    const char* name;
    std::uint16_t base;
    long first, last;  // the numbers the base gives out
    long freed;
};

// With every number held by an open order, function 8 is answered with status 0 and no number
// (the terminal asks again, then gives up) and nothing is given out twice; a number that comes
// free is given out next.
TEST(FsOrderNumber, EveryNumberHeldIsRefusedNotGivenOutAgain) {
    const AllHeldCase cases[] = {
        {"sequential", 9990, 9991, 10000, 9995},
        {"random", 9999, 1000, 9999, 4711},
    };
    for (const AllHeldCase& c : cases) {
        Harness h({Rec("001600"), biz::testing::location_record(c.base), Rec("17005")});
        hold_numbers(h, c.first, c.last);
        const int counter = h.ctx.order_number_counter;
        std::uint8_t before[128];
        ASSERT_EQ(h.ctx.queue.read_order_que(1, before), 1);
        h.request(5, type1(8, {}));
        auto r = h.replies(5);
        ASSERT_EQ(r.size(), 1u) << c.name;
        EXPECT_EQ(body_of(r[0]), kNotServed) << c.name;
        EXPECT_EQ(h.ctx.order_number_counter, counter) << c.name;
        std::uint8_t after[128];
        ASSERT_EQ(h.ctx.queue.read_order_que(1, after), 1);
        EXPECT_EQ(std::memcmp(before, after, 128), 0) << c.name;
        EXPECT_TRUE(error_shown(h, "Every order number is held by an open order")) << c.name;
        EXPECT_NE(event_log(h).find("Every order number in use, none assigned"), std::string::npos) << c.name;

        char freed[8];
        std::snprintf(freed, sizeof freed, "%06ld", c.freed);
        setinx(h.ctx, 1, ' ', freed, "      ", nullptr);
        h.request(5, type1(8, {}));
        r = h.replies(5);
        ASSERT_EQ(r.size(), 1u) << c.name;
        EXPECT_EQ(body_of(r[0]), number_reply(freed)) << c.name;
    }
}

// A number given to one terminal is not given to another before the first asks again, though no
// order holds it yet.
TEST(FsOrderNumber, NumberNotYetOpenedIsNotGivenToAnotherTerminal) {
    Harness h({Rec("001600"), biz::testing::location_record(9999), Rec("17004"), Rec("17005"), Rec("17006")});
    hold_numbers(h, 1000, 9999, {4711, 4712});
    auto ask = [&](std::uint16_t addr) {
        h.request(addr, type1(8, {}));
        auto r = h.replies(addr);
        EXPECT_EQ(r.size(), 1u);
        return r.empty() ? std::vector<std::uint8_t>{} : body_of(r[0]);
    };
    std::vector<std::uint8_t> first = ask(5);
    std::vector<std::uint8_t> second = ask(6);
    ASSERT_EQ(first.size(), 11u);
    ASSERT_EQ(second.size(), 11u);
    EXPECT_NE(first, second);
    for (const auto& reply : {first, second}) {
        EXPECT_TRUE(reply == number_reply("004711") || reply == number_reply("004712"));
    }
    EXPECT_EQ(ask(4), kNotServed);
    // Terminal 5 asking again lets its own number go.
    EXPECT_EQ(ask(5), first);
}

struct DispatchCase {
    const char* name;
    std::uint16_t addr;
    std::vector<std::uint8_t> body;
    std::vector<std::vector<std::uint8_t>> replies;
};

TEST(FsDispatch, WhatEachRequestIsAnswered) {
    const std::vector<std::uint8_t> zero = {0, 0};
    std::vector<DispatchCase> cases = {
        {"lcode 7 is taken by nobody", 5, type1(7, {}), {}},
        {"lcode 17 is taken by nobody", 5, type1(17, {}), {}},
        {"lcode 10 takes and answers nothing", 5, type1(10, {}), {}},
        {"lcode 256 takes and answers nothing", 5, type1(256, {}), {}},
        {"lcode 8 from a pseudo terminal", 69, type1(8, {}), {zero}},
        {"order function from the terminal server", 1, type1(14, bytes(std::string(26, 'A'))), {zero}},
        {"sender in no slot of the terminal table", 40, type1(2, cat(word(1), bytes(key22("12999")))), {zero}},
        {"first status query answers G", 5, type1(14, bytes(std::string(26, 'A'))), {{3, 1, 0, 1, 0, 'G'}}},
        {"unknown Type 2 function", 5, type2(5, 99, 0, 0, {}), {}},
        {"Type 2 echo of function 11", 5, type2(5, 11, 0, 0, {}), {}},
    };
    for (const DispatchCase& c : cases) {
        Harness h;
        h.request(c.addr, c.body);
        auto r = h.replies(c.addr);
        ASSERT_EQ(r.size(), c.replies.size()) << c.name;
        for (std::size_t i = 0; i < r.size(); ++i) EXPECT_EQ(body_of(r[i]), c.replies[i]) << c.name;
    }
}

TEST(FsCommand, CommandsWithoutAReportLeaveAControlRecordAndNoReply) {
    Harness h;
    long before = h.ctx.queue.next_free;
    h.request(5, type1(12, cat(word(92), word(0))));
    EXPECT_TRUE(h.replies(5).empty());
    EXPECT_EQ(h.ctx.queue.next_free, before + 1);
    std::uint8_t rec[128];
    ASSERT_EQ(h.ctx.queue.read_order_que(before, rec), 1);
    EXPECT_EQ(rec[8], '3');
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rec + 36), 8), "Rpt Req ");
    // Number 98 leaves none; sub-code 4 releases every slot.
    h.ctx.concurrency[5].state = 0xFF;
    h.request(1, type1(12, cat(word(98), word(4))));
    EXPECT_EQ(h.ctx.queue.next_free, before + 1);
    EXPECT_EQ(h.ctx.concurrency[5].state, 0);
    // The report went to the later routines, which have none yet.
    ASSERT_FALSE(h.later.calls().empty());
    EXPECT_EQ(h.later.calls().back(), "report_dispatch 98 4 for 1");
}

TEST(FsCommand, LinkDropNoticeReleasesThatTerminalsSlot) {
    Harness h;
    const int slot = h.doc->find_terminal_index(4);
    ASSERT_GE(slot, 0);
    h.ctx.concurrency[static_cast<std::size_t>(slot)].state = 0xFF;
    h.request(1, type1(12, cat(cat(word(98), word(3)), word(4))));
    EXPECT_EQ(h.ctx.concurrency[static_cast<std::size_t>(slot)].state, 0);
}

}  // namespace
}  // namespace pos::fs::testing
