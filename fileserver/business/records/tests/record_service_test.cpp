// The record send and receive service and the item blocks over a small data base.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fileserver/business/records/record_service_hooks.h"
#include "fileserver/business/shared/tests/biz_test_db.h"
#include "fileserver/service/document/later_routines_recorder.h"
#include "common/keyeddb/keyed_files.h"
#include "common/frames/little_endian.h"

namespace pos::biz {

namespace {

using testing::key22;
using testing::Rec;

// Stands in for the terminals: each reply is kept with its address and reported as sent, and a
// receive gives -1 at once, so no test waits for a line.
class Sent : public queues::TerminalTransport {
public:
    bool send_to_terminal(int address, const std::uint8_t* data, std::size_t length) override {
        replies.push_back({address, std::vector<std::uint8_t>(data, data + length)});
        return true;
    }
    long receive_from_terminal(int, std::uint8_t*, std::size_t, int) override { return -1; }
    // Replies pile up here until cleared; read() and block() clear them first, so that the last
    // one belongs to their own request.
    std::vector<std::pair<int, std::vector<std::uint8_t>>> replies;
};

// The recorder, also keeping what each write hands the shift journal as the stored record
// before it (empty for none).
struct ShiftJournalCalls : fs::LaterRoutinesRecorder {
    using fs::LaterRoutinesRecorder::LaterRoutinesRecorder;
    void journal_employee_shift(const std::uint8_t* before, const std::uint8_t* record) override {
        // The 256 bytes are copied, so later use of the caller's buffer cannot alter what a test
        // compares. A null pointer becomes an empty vector.
        befores.push_back(before ? std::vector<std::uint8_t>(before, before + 256)
                                 : std::vector<std::uint8_t>{});
        fs::LaterRoutinesRecorder::journal_employee_shift(before, record);
    }
    std::vector<std::vector<std::uint8_t>> befores;
};

// A data base holding the given records, opened with the service on top of it. Tests go in through
// write(), which builds a request message, and come back through read(), which returns the raw
// reply; some also look at the stored record through keyed.
struct Service {
    explicit Service(const std::vector<Rec>& records) {
        site.mkdir("C/Pos");
        numbers = testing::make_data_base(records);
        testing::open_data_base(keyed, ctx);
        ctx.transport = &sent;
        ctx.requesting_address = 5;
    }
    // The index is closed before its data file. This body runs before the members are destroyed,
    // so keyed and ctx can still be used here.
    ~Service() {
        int status = 0;
        keyed.cclfx(1, &status);
        keyed.cclfd(ctx.pos_r_fcb, &status);
    }

    // Returns the whole reply, or an empty vector when none was sent. An ordinary record reply has
    // 263 bytes: 5 of head, the 256 of the record from offset 5, and the record number at 261.
    std::vector<std::uint8_t> read(const std::string& key, int mode = 1) {
        sent.replies.clear();
        Rec k(key);
        hooks.send_sbase_record(k.b, mode, 0);
        return sent.replies.empty() ? std::vector<std::uint8_t>{} : sent.replies.back().second;
    }

    // A number of 0 leaves the service to go by the key, a positive one names the record to write,
    // and a negative one deletes that record. The result is the service's status, 0 for success.
    int write(const Rec& r, std::int16_t number, int from = 5) {
        std::memset(ctx.message, 0, sizeof ctx.message);
        std::memcpy(ctx.message, "::::", 4);
        frames::put_u16(ctx.message + 4, 9);
        // The length word counts the whole message: 8 bytes of head, 256 of record and 2 of record
        // number make 266.
        frames::put_u16(ctx.message + 6, 266);
        std::memcpy(ctx.message + 8, r.b, 256);
        frames::put_i16(ctx.message + 8 + 256, number);
        ctx.requesting_address = from;
        int status = hooks.receive_sbase_record();
        // The address goes back to 5, so a write made as another terminal does not change who the
        // next read comes from.
        ctx.requesting_address = 5;
        return status;
    }

    testsupport::TempSiteRoot site;
    std::map<std::string, std::uint16_t> numbers;
    queues::ServerContext ctx;
    kdb::KeyedFiles keyed;
    ShiftJournalCalls later{ctx};
    RecordServiceHooks hooks{ctx, later};
    Sent sent;
};

// Six bytes: the marker 2, the word 1, the length 6 (both low byte first) and a single ':'.
const std::vector<std::uint8_t> kNotFound = {2, 1, 0, 6, 0, ':'};

// Follows one item through three writes: made with an alternate key, rewritten with other text,
// then deleted.
TEST(RecordService, AlternateKeyFollowsTheRecordAndDiesWhenItMovesOn) {
    Service s({Rec("001601")});
    // A record that asks for an alternate key: "12" + bytes 106-117.
    Rec item = Rec("1277777").text(106, "UPC000111222").byte(255, '@');
    // Number 0 adds the item. The alternate key must then give back the record stored under
    // "1277777", not a second copy of it.
    ASSERT_EQ(s.write(item, 0), 0);
    auto by_alt = s.read("12UPC000111222");
    ASSERT_EQ(by_alt.size(), 263u);
    EXPECT_EQ(std::memcmp(by_alt.data() + 5, "1277777", 7), 0);
    EXPECT_EQ(by_alt[5 + 255], 0);  // the request mark is not stored

    // The record's text changes: the old alternate key no longer leads to it, and is marked dead.
    const auto n = static_cast<std::int16_t>(frames::get_u16(by_alt.data() + 261));
    ASSERT_EQ(s.write(Rec("1277777").text(106, "UPC999999999"), n), 0);
    EXPECT_EQ(s.read("12UPC000111222"), kNotFound);
    std::uint8_t probe[32];
    std::memset(probe, ' ', sizeof probe);
    std::memcpy(probe, "12UPC000111222", 14);
    std::uint16_t rn = 0;
    std::uint8_t tag = 0, found = 0;
    // Asks the index itself, since a "not found" reply from the service alone would not show that
    // the lookup fails there.
    EXPECT_FALSE(s.keyed.cfind(1, 1, probe, &rn, &tag, &found));

    // Deleting the record: neither key reads it any more.
    ASSERT_EQ(s.write(item, static_cast<std::int16_t>(-n)), 0);
    EXPECT_EQ(s.read("1277777"), kNotFound);
}

TEST(RecordService, DeletedKeyWrittenAgainGetsARecordOfItsOwn) {
    Service s({Rec("001601"), Rec("12001").text(22, "FIRST")});
    const std::uint16_t first = s.numbers.at(key22("12001"));
    ASSERT_EQ(s.write(Rec("12001"), static_cast<std::int16_t>(-first)), 0);
    // The freed record goes to the next new key ...
    ASSERT_EQ(s.write(Rec("12002").text(22, "SECOND"), 0), 0);
    // ... and the deleted key, written again, must not land on it.
    ASSERT_EQ(s.write(Rec("12001").text(22, "THIRD"), 0), 0);
    auto second = s.read("12002");
    auto third = s.read("12001");
    ASSERT_EQ(second.size(), 263u);
    ASSERT_EQ(third.size(), 263u);
    EXPECT_EQ(std::memcmp(second.data() + 5 + 22, "SECOND", 6), 0);
    EXPECT_EQ(std::memcmp(third.data() + 5 + 22, "THIRD", 5), 0);
    // Texts alone could match by chance of order, so the record numbers are compared too: two live
    // keys must not share one record.
    EXPECT_NE(frames::get_u16(second.data() + 261), frames::get_u16(third.data() + 261));
}

TEST(RecordService, RecordsWithAControlCharacterInTheKeyAreRefused) {
    Service s({Rec("001601")});
    // The literal is split because a hex escape takes in every hex digit after it: "\x01AB" would
    // be read as one character, not as 0x01 followed by "AB".
    Rec bad("12\x01" "AB");
    EXPECT_EQ(s.write(bad, 0), 1);
    // The status 1 is not enough: the read checks that nothing was stored under the refused key.
    EXPECT_EQ(s.read("12\x01" "AB"), kNotFound);
}

// The shift journal gets the employee record as it was stored before each write, and nothing
// for a new record or a record of another kind.
TEST(RecordService, AnEmployeeWriteHandsTheJournalTheRecordAsItStood) {
    const Rec stored = Rec("190042").text(46, "SMITH JOHN").u16(82, 0).u16(244, 900);
    Service s({Rec("001601"), stored});
    const auto n = static_cast<std::int16_t>(s.numbers.at(key22("190042")));
    // Changes a copy, so that stored still holds the bytes the journal should be handed for the
    // first write.
    const Rec out = Rec(stored).u16(82, 1).u16(246, 1700);
    ASSERT_EQ(s.write(out, n), 0);
    ASSERT_EQ(s.later.befores.size(), 1u);
    EXPECT_EQ(s.later.befores[0], std::vector<std::uint8_t>(stored.b, stored.b + 256));
    // Written again, found by its key: the first write is what stood before.
    ASSERT_EQ(s.write(out, 0), 0);
    ASSERT_EQ(s.later.befores.size(), 2u);
    EXPECT_EQ(s.later.befores[1], std::vector<std::uint8_t>(out.b, out.b + 256));
    ASSERT_EQ(s.write(Rec("190043").u16(82, 1).u16(244, 900).u16(246, 1700), 0), 0);
    ASSERT_EQ(s.write(Rec("12001").text(22, "FRIES"), 0), 0);
    // All four writes reach the journal, the "12001" one included; what differs is whether a
    // record from before comes with them. The new employee and the item both give an empty entry.
    ASSERT_EQ(s.later.befores.size(), 4u);
    EXPECT_TRUE(s.later.befores[2].empty());
    EXPECT_TRUE(s.later.befores[3].empty());
}

TEST(RecordService, PendingAccountabilityIsAppliedAtTheNextDatedRead) {
    const std::string key = "190042            0002";
    // The record is filled with zeros instead of blanks, so the words the test does not set read
    // as 0.
    Service s({Rec("001601"), Rec(key, '\0')});
    const std::uint16_t n = s.numbers.at(key22(key));
    // A terminal marks the record with byte -1 (word -1 + 65 = 64, at 20 + 2 x 64 = 148).
    Rec mark = Rec(key, '\0').u16(148, 5).u16(254, 2).byte(252, 0xFF);
    ASSERT_EQ(s.write(mark, static_cast<std::int16_t>(n)), 0);
    auto plain = s.read(key, 1);
    ASSERT_EQ(plain.size(), 263u);
    EXPECT_EQ(frames::get_u16(plain.data() + 5 + 254), 0);  // the mark is not stored
    EXPECT_EQ(frames::get_i16(plain.data() + 5 + 148), 5);  // an ordinary read changes nothing
    auto dated = s.read(key, 5);
    // The dated reply is 16 bytes longer than the ordinary 263, but the record still starts at
    // offset 5.
    ASSERT_EQ(dated.size(), 279u);
    EXPECT_EQ(frames::get_i16(dated.data() + 5 + 148), -5);
    // A second dated read must still give -5: the pending mark is used up by the first and not
    // applied twice.
    EXPECT_EQ(frames::get_i16(s.read(key, 5).data() + 5 + 148), -5);
    std::uint8_t stored[256];
    int status = 1;
    s.keyed.crdbk(s.ctx.pos_r_fcb, n, stored, &status);
    // Reads the data file directly to show that the change was stored, not just made in the reply.
    EXPECT_EQ(frames::get_i16(stored + 148), -5);
}

// The item's code "00555" at byte 58 leads to the record "1800555". Its 695 at byte 122 shows as
// 6950, ten times as much, at byte 118 of the reply, while the stored item keeps its 1.
TEST(RecordService, ItemPriceOfKind71ComesFromItsPluRecordInTheReplyOnly) {
    Service s({Rec("001601"), Rec("1200555").u16(204, 71).text(58, "00555").u32(118, 1),
               Rec("1800555").u32(122, 695)});
    auto r = s.read("1200555");
    ASSERT_EQ(r.size(), 263u);
    EXPECT_EQ(frames::get_u16(r.data() + 5 + 118), 6950);
    std::uint8_t stored[256];
    int status = 1;
    s.keyed.crdbk(s.ctx.pos_r_fcb, s.numbers.at(key22("1200555")), stored, &status);
    EXPECT_EQ(stored[118], 1);
}

// With no list loaded, the key "009991" gets neither a record nor the "not found" reply, but 18
// bytes with the word 3 after the marker and ':' at the end.
TEST(RecordService, FuelListBeforeItIsLoadedGetsTheDateReply) {
    Service s({Rec("001601")});
    auto r = s.read("009991");
    ASSERT_EQ(r.size(), 18u);
    EXPECT_EQ(r[0], 2);
    EXPECT_EQ(frames::get_u16(r.data() + 1), 3);
    EXPECT_EQ(frames::get_u16(r.data() + 3), 18);
    EXPECT_EQ(r[17], ':');
}

TEST(RecordService, InitTokensMakesTheTerminalRecordsAndAnEmptyTokenRecord) {
    // "21003" exists beforehand with text of its own, to show that init_tokens fills the gaps
    // around it without blanking it.
    Service s({Rec("001601"), Rec("21003").text(22, "KEPT")});
    s.hooks.init_tokens();
    auto tokens = s.read("21000");
    ASSERT_EQ(tokens.size(), 263u);
    EXPECT_EQ(std::memcmp(tokens.data() + 5, "21000", 5), 0);
    // The token record's body is compared with zeros, whereas a new terminal record has blanks
    // after its key.
    EXPECT_EQ(std::vector<std::uint8_t>(tokens.begin() + 5 + 22, tokens.begin() + 5 + 22 + 140),
              std::vector<std::uint8_t>(140, 0));
    for (const char* key : {"21001", "21070"}) {
        auto r = s.read(key);
        ASSERT_EQ(r.size(), 263u) << key;
        EXPECT_EQ(r[5 + 22], ' ') << key;
    }
    EXPECT_EQ(std::memcmp(s.read("21003").data() + 5 + 22, "KEPT", 4), 0);
    // "21070" is there and "21071" is not, which fixes 70 as the last terminal number.
    EXPECT_EQ(s.read("21071"), kNotFound);
}

// The line's code "  34 " must find the record "1234". Every header field has a different text, so
// a wrong offset in the copy shows up at once.
TEST(RecordService, ItemRecordTakesTheOrderFieldsOfAKind1Line) {
    Service s({Rec("001601"), Rec("1234").u32(118, 77)});
    std::uint8_t header[128];
    std::memset(header, ' ', sizeof header);
    std::memcpy(header, "0042", 4);
    std::memcpy(header + 5, "ABCDEF", 6);
    std::memcpy(header + 32, "XYZ", 3);
    std::memcpy(header + 75, "TABLE", 5);
    std::memcpy(s.ctx.order.header, header, 128);
    std::uint8_t line[128];
    std::memset(line, ' ', sizeof line);
    // These two bytes make the line qualify; byte 80 stays blank, and a '1' there would have it
    // skipped.
    line[8] = '1';
    line[79] = 't';
    std::memcpy(line + 64, "  34 ", 5);
    s.hooks.update_item_from_transaction(line);
    std::uint8_t stored[256];
    int status = 1;
    s.keyed.crdbk(s.ctx.pos_r_fcb, s.numbers.at(key22("1234")), stored, &status);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stored + 70), 3), "XYZ");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stored + 73), 5), "TABLE");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stored + 82), 6), "ABCDEF");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stored + 88), 4), "0042");
    // The number 77 from byte 118 has been copied to 214; it fits in one byte, so the first of the
    // four is enough to check.
    EXPECT_EQ(stored[214], 77);
}

// ---- item blocks ----

struct Blocks : Service {
    // The base is built first, so numbers already holds the record number of each item when the
    // CABUF entries are made. The buffer has two records of 64 entries, which limits a test to 128
    // items.
    Blocks(int items) : Service(records(items)) {
        // CABUF.DAT: entry n names item n's record; entry bytes 5-6 "Q" + n.
        std::string cabuf(896 * 2, '\0');
        for (int n = 1; n <= items; ++n) {
            // A record holds 64 entries of 14 bytes, 896 in all. Entry 64 starts at 63 x 14 = 882,
            // and entry 65 at 896, the start of the second record.
            std::size_t at = static_cast<std::size_t>((n - 1) / 64) * 896 + static_cast<std::size_t>((n - 1) % 64) * 14;
            char code[16];
            std::snprintf(code, sizeof code, "18%03d", n);
            std::uint16_t rn = numbers.at(key22(code));
            cabuf[at + 5] = 'Q';
            cabuf[at + 6] = static_cast<char>('0' + n % 10);
            cabuf[at + 12] = static_cast<char>(rn & 0xFF);
            cabuf[at + 13] = static_cast<char>(rn >> 8);
        }
        site.write("C/Pos/CABUF.DAT", cabuf);
        // The first word of plu_positions is the item count, which the block replies use to tell
        // where the list ends.
        frames::put_u16(ctx.plu_positions.data(), static_cast<std::uint16_t>(items));
    }
    // Static because it is called to build the argument of the base, before any part of this
    // object exists.
    static std::vector<Rec> records(int items) {
        std::vector<Rec> r = {Rec("001601")};
        for (int n = 1; n <= items; ++n) {
            char code[16];
            std::snprintf(code, sizeof code, "18%03d", n);
            r.push_back(Rec(code).text(22, "ITEM TEXT " + std::to_string(n)).text(46, "SHORT").u16(72, 9));
        }
        return r;
    }
    // Asks for the block starting at item n; 0 and negative numbers are passed on as they are. The
    // address is set on each call and not put back.
    std::vector<std::uint8_t> block(std::int16_t n, int from = 5) {
        sent.replies.clear();
        std::memset(ctx.message, 0, sizeof ctx.message);
        frames::put_i16(ctx.message + 8, n);
        ctx.requesting_address = from;
        hooks.send_plu_block();
        return sent.replies.empty() ? std::vector<std::uint8_t>{} : sent.replies.back().second;
    }
};

TEST(PluBlocks, FourImagesAReplyAndTheLastMarked) {
    Blocks b(6);
    auto first = b.block(1);
    // Four images of 110 bytes after a head of 5 make 445; a reply with fewer items keeps this
    // size.
    ASSERT_EQ(first.size(), 445u);
    EXPECT_EQ(first[0], 2);
    EXPECT_EQ(frames::get_i16(first.data() + 1), 1);
    EXPECT_EQ(frames::get_u16(first.data() + 3), 445);
    const std::uint8_t* image = first.data() + 5;
    // The image shows the code without its "18": "18001" becomes "001", filled with blanks to five
    // characters.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image), 5), "001  ");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image + 5), 11), "ITEM TEXT 1");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image + 29), 5), "ITEM ");  // a three-character code
    EXPECT_EQ(image[58], 'Q');
    EXPECT_EQ(image[59], '1');
    EXPECT_EQ(frames::get_u16(image + 105), 9);
    EXPECT_EQ(image[109], 0);

    auto tail = b.block(5);  // item count - 1: two images, marker 3
    ASSERT_EQ(tail.size(), 445u);
    EXPECT_EQ(tail[0], 3);
    // Items 5 and 6 take the first 220 bytes of images; the unused space after them starts with
    // ':'.
    EXPECT_EQ(tail[5 + 220], ':');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(tail.data() + 5 + 110), 5), "006  ");

    // Item 7 is past the last of six, so the first image is already filler and the marker is 3.
    auto past = b.block(7);
    EXPECT_EQ(past[0], 3);
    EXPECT_EQ(past[5], ':');
    auto zero = b.block(0);
    EXPECT_EQ(zero[0], 3);
    EXPECT_EQ(std::vector<std::uint8_t>(zero.begin() + 5, zero.end()), std::vector<std::uint8_t>(440, ':'));
}

// Block -1 carries the item count in its first word and turns notice flag 4 from '0' to '1'. Block
// -2, asked for here by address 40, is a shorter reply of 205 bytes.
TEST(PluBlocks, HeaderBlocksAndTheReloadFlag) {
    Blocks b(2);
    b.ctx.notice_flags[4] = '0';
    auto h1 = b.block(-1, 5);
    ASSERT_EQ(h1.size(), 445u);
    EXPECT_EQ(h1[0], 2);
    EXPECT_EQ(frames::get_i16(h1.data() + 1), -1);
    EXPECT_EQ(frames::get_u16(h1.data() + 5), 2);
    EXPECT_EQ(b.ctx.notice_flags[4], '1');
    auto h2 = b.block(-2, 40);
    EXPECT_EQ(h2.size(), 205u);
    EXPECT_EQ(frames::get_u16(h2.data() + 3), 205);
}

// With 66 items the entries run on into the second CABUF record; 64 and 65 lie on either side of
// the boundary, where an error of one in the slot sum would show.
TEST(PluBlocks, EntriesAcrossTheFirstCabufRecord) {
    Blocks b(66);
    std::uint8_t e64[14], e65[14];
    ASSERT_TRUE(b.hooks.blocks().access_cabuf_entry('R', 64, e64));
    ASSERT_TRUE(b.hooks.blocks().access_cabuf_entry('R', 65, e65));
    EXPECT_EQ(frames::get_u16(e64 + 12), b.numbers.at(key22("18064")));
    EXPECT_EQ(frames::get_u16(e65 + 12), b.numbers.at(key22("18065")));
    std::string file = b.site.read("C/Pos/CABUF.DAT");
    EXPECT_EQ(static_cast<std::uint8_t>(file[63 * 14 + 5]), 'Q');  // record 1, last slot
    EXPECT_EQ(static_cast<std::uint8_t>(file[896 + 5]), 'Q');      // record 2, first slot
}

}  // namespace
}  // namespace pos::biz
