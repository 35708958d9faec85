// Room charges against a hotel interface that answers in the terminal's credit record: the
// posting class the folio entry picks, the request's fields, the guest list and choice, the
// refusals, the wait's failures, the demonstration answer, and the two ways the program gets
// here (the room-charge key and a room-charge media on the tender screen).
#include "terminal/engine/cards/room_charge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/cards/card_request.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/items/special_functions.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/reports/report_seams.h"
#include "terminal/engine/tender/tender_routines.h"
#include "terminal/engine/tender/tender_screen.h"
#include "terminal/engine/testsupport/credit_host.h"
#include "terminal/engine/testsupport/item_fixture.h"

namespace pos::engine {
// Named, so that the unity build keeps these helpers apart from the other test files'.
namespace room_charge_test {

using testing::CreditHost;

constexpr char kClear[] = "\x14";
// Line 1 once a charge posted: the alarm sounds until CLEAR.
constexpr char kPosted[] = " POSTED   Properly";

std::string padded(const std::string& text, std::size_t n) {
    std::string t = text;
    t.resize(n, ' ');
    return t;
}

// A hotel answer as it lands at record offset 25: the 16-character result text, then the names.
CreditHost::Answer hotel(const std::string& result, const std::vector<std::string>& names = {}) {
    std::string text = result.size() < 16 ? padded(result, 16) : result;
    for (const std::string& n : names) text += padded(n, 16);
    return CreditHost::Answer{.raw = true, .text = text};
}

class RoomChargeTest : public ItemRoadTest {
  protected:
    RoomChargeTest() : host(4) {
        bridge.set_host(&host);
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        bridge.stop_after_empty_reads(20);
        // The waits read the keyboard once a round, so keys meant for a later prompt are typed
        // when that prompt's cue goes out.
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            if (!cues.empty() && c.text.find(cues.front().first) != std::string::npos) {
                b.type(cues.front().second);
                cues.pop_front();
            }
        };
        engine.state.writer.check_type = 5;
        // A 40.00 check with a room-charge tender of 25.00 on it, 15.00 still due.
        put_line(1, "11001", "   40.00", '1');
        put_line(2, "95101", "   25.00", ' ', '5');
        set_columns(2, 62, "   30.00");
        engine.state.check_totals.split[0].due = 15.00;
    }

    // Types the keys when a request carrying the text goes out (in order).
    void cue(const std::string& text, const std::string& keys) { cues.emplace_back(text, keys); }

    void set_columns(int n, int from, const std::string& text) {
        std::string line = check_line(n);
        line.replace(static_cast<std::size_t>(from - 1), text.size(), text);
        engine.state.tables.write(Role::kCheckLines, n, line.data());
    }

    std::int16_t post_from_key(const std::string& keys) {
        bridge.type(keys);
        std::int16_t result = 9;
        post_room_charge_run(engine, 1, result);
        return result;
    }

    std::int16_t post_tender(const std::string& keys, std::int16_t sub_kind = 0) {
        bridge.type(keys);
        std::int16_t result = 9;
        post_room_charge_tender_run(engine, sub_kind, result);
        return result;
    }

    static std::string at(const CreditHost::Record& r, std::size_t offset, std::size_t n) {
        return std::string(reinterpret_cast<const char*>(r.data() + offset), n);
    }
    std::string media_class() const { return std::string(engine.state.cards.room.media_class, 2); }

    std::vector<std::string> list_lines() const {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(shell::REQ_LIST_ADD_LINE)) out.push_back(c.text.substr(0, 19));
        return out;
    }

    bool shown(const std::string& text) const {
        for (const auto& c : bridge.calls())
            if (c.text.find(text) != std::string::npos) return true;
        return false;
    }

    CreditHost host;
    std::deque<std::pair<std::string, std::string>> cues;
};

// The key's posting class comes from the folio's code ("X/" first): its place in "R/R/C/H/N/G/"
// gives 12, 12, 13, 14, 17, 18, no code 15; an entry without '/' in second place is class 12.
// The tender line takes the folio at 45, and "FOLIO #" at 54 and the guest digit at 60 except
// for classes 14 to 16; the check's media class is "36" for an 'H' folio, "34" for class 13,
// else "37".
TEST_F(RoomChargeTest, TheFolioCodeGivesTheClassTheLineMarksAndTheMediaClass) {
    struct Case {
        const char* folio;
        const char* posting_class;
        bool folio_mark;
        const char* media;
    } cases[] = {
        {"H/1234", "14", false, "36"}, {"1234", "12", true, "37"},  {"R/500", "12", true, "37"},
        {"C/55", "13", true, "34"},    {"N/1", "17", true, "37"},   {"G/77", "18", true, "37"},
        {"X/123", "15", false, "37"},  {"HX123", "12", true, "36"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folio);
        put_line(2, "95101", "   25.00", ' ', '5');
        set_columns(2, 62, "   30.00");
        engine.state.check_totals.split[0].due = 15.00;
        host.posts.clear();
        host.answers.push_back(hotel("?", {"GUEST, ANNA", "GUEST, BERT"}));
        host.answers.push_back(hotel("Posted OK"));
        cue("01 ", "2");
        cue(kPosted, kClear);
        ASSERT_EQ(post_from_key(std::string(c.folio) + "\r"), 0);
        ASSERT_EQ(host.posts.size(), 2u);
        const auto& inquiry = host.posts[0];
        EXPECT_EQ(inquiry[24], 1);
        EXPECT_EQ(at(inquiry, 25, 16), padded(c.folio, 16));
        EXPECT_EQ(at(inquiry, 41, 4), "0123");
        EXPECT_EQ(at(inquiry, 45, 2), c.posting_class);
        const auto& post = host.posts[1];
        EXPECT_EQ(post[24], 2);
        EXPECT_EQ(platform::get_u16(post.data() + 22), 1);
        EXPECT_EQ(at(post, 25, 16), padded(c.folio, 16));
        EXPECT_EQ(at(post, 41, 10), "000777    ");
        EXPECT_EQ(at(post, 51, 17), "2" + padded("GUEST, BERT", 16));
        EXPECT_EQ(at(post, 68, 9), "1   15.00");
        EXPECT_EQ(at(post, 77, 2), c.posting_class);
        EXPECT_EQ(at(post, 79, 24), "   25.00   30.00     .00");
        // The tender line, 0-based offsets: folio at 45, the mark at 54, the guest at 60, 81 '1'.
        const std::string line = check_line(2);
        EXPECT_EQ(line[81], '1');
        if (c.folio_mark) {
            EXPECT_EQ(line.substr(45, 9), padded(c.folio, 9));
            EXPECT_EQ(line.substr(54, 7), "FOLIO 2");
        } else {
            EXPECT_EQ(line.substr(45, 16), padded(c.folio, 16));
            EXPECT_EQ(line.find("FOLIO"), std::string::npos);
        }
        EXPECT_EQ(media_class(), c.media);
    }
}

// The guest list: numbered lines of the names after '?', a name blank over its first 12
// characters is none; a choice outside 1-8 counts as 1, a blank guest asks again.
TEST_F(RoomChargeTest, TheGuestListIsNumberedAndTheChoiceTakesItsName) {
    const std::string blank_head = std::string(12, ' ') + "XY";
    host.answers.push_back(hotel("?", {"FIRST, ANN", "SECOND, BO", blank_head, "FOURTH, DI"}));
    host.answers.push_back(hotel("Posted OK"));
    cue("01 ", "39");
    cue(kPosted, kClear);
    ASSERT_EQ(post_from_key("1234\r"), 0);
    EXPECT_EQ(list_lines(),
              (std::vector<std::string>{"01 " + padded("FIRST, ANN", 16), "02 " + padded("SECOND, BO", 16),
                                        "04 " + padded("FOURTH, DI", 16)}));
    EXPECT_EQ(engine.state.cards.room.guest_count, 3);
    ASSERT_EQ(host.posts.size(), 2u);
    EXPECT_EQ(at(host.posts[1], 51, 17), "1" + padded("FIRST, ANN", 16));
    EXPECT_EQ(columns(2, 61, 61), "1");
}

// A first character '/' refuses, whatever the text says after it: message 201, the line stays
// unposted and the media class blank.
TEST_F(RoomChargeTest, AnAnswerBeginningWithASlashIsARefusal) {
    for (const char* answer : {"/Posted OK", "/ROOM CLOSED"}) {
        SCOPED_TRACE(answer);
        bridge.clear_calls();
        host.answers.push_back(hotel("Posted OK"));
        host.answers.push_back(hotel(answer));
        EXPECT_EQ(post_from_key("1234\r"), 1);
        EXPECT_TRUE(shown(" Did NOT  POST"));
        EXPECT_TRUE(shown(std::string(answer).substr(0, 10)));
        EXPECT_EQ(columns(2, 46, 61), std::string(16, ' '));
        EXPECT_EQ(check_line(2)[81], ' ');
        EXPECT_EQ(media_class(), "  ");
    }
}

// A refused inquiry shows its text and asks for the folio again.
TEST_F(RoomChargeTest, ARefusedInquiryAsksForTheFolioAgain) {
    host.answers.push_back(hotel("/NO SUCH ROOM"));
    host.answers.push_back(hotel("Posted OK"));
    host.answers.push_back(hotel("Posted OK"));
    cue("/NO SUCH ROOM", "1234\r");
    cue(kPosted, kClear);
    ASSERT_EQ(post_from_key("9999\r"), 0);
    ASSERT_EQ(host.posts.size(), 3u);
    EXPECT_EQ(at(host.posts[1], 25, 16), padded("1234", 16));
    EXPECT_EQ(host.posts[1][24], 1);
    EXPECT_TRUE(shown("/NO SUCH ROOM"));
    EXPECT_EQ(columns(2, 46, 49), "1234");
}

// The wait: "Waiting 049 of 050" counting down, 49 reads at most; CLEAR or key 6 ends it at
// once; a failed write ends it before any read. Each leaves result 1.
TEST_F(RoomChargeTest, TheWaitEndsAfterFortyNineRoundsOrOnClearOrKeySix) {
    struct Case {
        const char* name;
        std::string keys;
        bool fail_writes;
        int reads;
    } cases[] = {
        {"silent", "", false, 49},
        {"CLEAR", kClear, false, 0},
        {"key 6", "\x06", false, 0},
        {"failed write", "", true, 0},
    };
    bridge.stop_after_empty_reads(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridge.clear_calls();
        host.answers.push_back(CreditHost::Answer{.silent = true, .text = {}});
        host.fail_writes = false;
        ASSERT_TRUE(read_credit_record(engine));
        host.fail_writes = c.fail_writes;
        host.reads_of = 0;
        bridge.type(c.keys);
        std::int16_t result = 9;
        await_room_posting(engine, 2, result);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(host.reads_of, c.reads);
        EXPECT_EQ(shown("Waiting 049 of 050"), !c.fail_writes);
        EXPECT_EQ(shown("Waiting 001 of 050"), c.reads == 49);
    }
}

// An answer is taken at status 2 with the posted kind + 10 only.
TEST_F(RoomChargeTest, OnlyTheAnswerOfThePostedKindIsTaken) {
    bridge.stop_after_empty_reads(0);
    ASSERT_TRUE(read_credit_record(engine));
    host.reads_of = 0;
    host.answers.push_back(CreditHost::Answer{.raw = true, .text = "Posted OK", .kind_adds = 11});
    std::int16_t result = 9;
    await_room_posting(engine, 2, result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(host.reads_of, 49);
    host.answers.push_back(CreditHost::Answer{.after_reads = 3, .raw = true, .text = "Posted OK"});
    host.reads_of = 0;
    await_room_posting(engine, 2, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(host.reads_of, 3);
    // The room-charge answer holds no card data: it stays in the record.
    EXPECT_EQ(at(host.current(), 25, 9), "Posted OK");
}

// Whatever ends the posting early leaves the line unposted: the record unreadable or
// unwritable, CLEAR at the folio, a wait that failed and was cancelled (OK posts again).
TEST_F(RoomChargeTest, FailuresLeaveTheLineUnposted) {
    struct Case {
        const char* name;
        std::string keys;
        bool fail_reads;
        bool fail_writes;
        bool retry;
        std::size_t posts;
    } cases[] = {
        {"failed read", "1234\r", true, false, false, 0},
        {"failed write", "1234\r", false, true, false, 0},
        {"CLEAR at the folio", kClear, false, false, false, 0},
        {"silent, cancelled", "1234\r", false, false, false, 1},
        {"silent, OK, then cancelled", "1234\r", false, false, true, 2},
    };
    bridge.stop_after_empty_reads(120);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridge.clear_calls();
        host.posts.clear();
        host.answers.clear();
        host.answers.push_back(CreditHost::Answer{.silent = true, .text = {}});
        host.answers.push_back(CreditHost::Answer{.silent = true, .text = {}});
        host.fail_reads = c.fail_reads;
        host.fail_writes = c.fail_writes;
        if (c.retry) bridge.answer(shell::REQ_ASK_OK_CANCEL, kAnswerOk);
        EXPECT_EQ(post_from_key(c.keys), 1);
        EXPECT_EQ(host.posts.size(), c.posts);
        EXPECT_EQ(columns(2, 46, 61), std::string(16, ' '));
        EXPECT_EQ(check_line(2)[81], ' ');
        EXPECT_EQ(media_class(), "  ");
    }
}

// A tender line of item index value 9999 is answered at the terminal: "Posted OK" and three
// sample guests, nothing written to the server.
TEST_F(RoomChargeTest, TheDemonstrationAnswerPostsWithoutTheServer) {
    set_columns(2, 99, "9999");
    cue(kPosted, kClear);
    ASSERT_EQ(post_from_key("4711\r"), 0);
    EXPECT_TRUE(host.writes_of.empty());
    EXPECT_EQ(host.reads_of, 1);  // the request's record, read once
    EXPECT_EQ(columns(2, 46, 49), "4711");
    const char* r = reinterpret_cast<const char*>(engine.state.server.record);
    EXPECT_EQ(std::string(r + 25, 16), padded("Posted OK", 16));
    EXPECT_EQ(engine.state.server.record[24], 12);
    EXPECT_EQ(platform::get_u16(engine.state.server.record + 22), 2);
    bridge.clear_calls();
    EXPECT_EQ(list_room_guests_reply(engine), 0);  // "Posted OK" is no guest list
    std::memset(engine.state.server.record + 25, ' ', 16);
    std::memcpy(engine.state.server.record + 25, "?", 1);
    EXPECT_EQ(list_room_guests_reply(engine), 3);
    EXPECT_EQ(list_lines().size(), 3u);
}

// The first list form reads 8 names from the answer's start.
TEST_F(RoomChargeTest, TheKeyVariantListsEightNamesFromTheAnswersStart) {
    std::uint8_t* r = engine.state.server.record;
    std::memset(r + 25, ' ', 128);
    std::memcpy(r + 25, "ROOM 12 ONE", 11);
    std::memcpy(r + 25 + 16 * 7, "ROOM 12 EIGHT", 13);
    EXPECT_EQ(list_room_guests(engine), 2);
    EXPECT_EQ(list_lines(), (std::vector<std::string>{"01 " + padded("ROOM 12 ONE", 16),
                                                      "08 " + padded("ROOM 12 EIGHT", 16)}));
}

// The key posts only on a check of type 5.
TEST_F(RoomChargeTest, TheKeyPostsOnlyOnACheckOfTypeFive) {
    engine.state.writer.check_type = 1;
    EXPECT_EQ(post_from_key("1234\r"), 1);
    EXPECT_EQ(host.reads_of, 0);
    EXPECT_EQ(bridge.keys_left(), 5u);
}

// The tender variant posts at once; a '?' answer asks the guest and posts again, and that post
// counts only when its answer holds '/' and the guest's name; '/' first is a refusal in its own
// words; another first answer says "Did NOT Post to Room" and asks the folio again. A first
// "Posted OK" is posted: asking the folio again would charge the room twice.
TEST_F(RoomChargeTest, TheTenderVariantPostsAtOnceAndAsksTheGuestWhenListed) {
    struct Case {
        const char* name;
        std::vector<CreditHost::Answer> answers;
        std::vector<std::pair<std::string, std::string>> cues;
        std::int16_t result;
        std::size_t posts;
        const char* shown;
    } cases[] = {
        {"guest list, then OK/ and the name",
         {hotel("?", {"ALPHA, AL", "BETA, BEA"}), hotel("OK/" + padded("BETA, BEA", 16))},
         {{"01 ", "2"}, {kPosted, kClear}},
         0,
         2,
         kPosted},
        {"guest list, then another name",
         {hotel("?", {"ALPHA, AL", "BETA, BEA"}), hotel("OK/" + padded("ALPHA, AL", 16))},
         {{"01 ", "2"}},
         1,
         2,
         " Did NOT  POST"},
        {"refused", {hotel("/ROOM CLOSED")}, {}, 1, 1, "/ROOM CLOSED"},
        {"neither, then CLEAR",
         {hotel("BUSY")},
         {{"Did NOT Post to Room", kClear}},
         1,
         1,
         "Did NOT Post to Room"},
        {"posted at once", {hotel("Posted OK")}, {{kPosted, kClear}}, 0, 1, kPosted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridge.clear_calls();
        put_line(2, "95101", "   25.00", ' ', '5');
        std::memcpy(engine.state.cards.room.media_class, "  ", 2);
        host.posts.clear();
        host.answers.assign(c.answers.begin(), c.answers.end());
        cues.assign(c.cues.begin(), c.cues.end());
        EXPECT_EQ(post_tender("1234\r"), c.result);
        ASSERT_EQ(host.posts.size(), c.posts);
        EXPECT_EQ(host.posts[0][24], 2);
        EXPECT_EQ(host.posts[0][51], ' ');
        EXPECT_EQ(at(host.posts[0], 77, 2), "12");
        if (c.posts == 2) {
            EXPECT_EQ(at(host.posts[1], 51, 17), "2" + padded("BETA, BEA", 16));
        }
        EXPECT_TRUE(shown(c.shown));
        EXPECT_EQ(columns(2, 46, 49), c.result == 0 ? "1234" : "    ");
        EXPECT_EQ(media_class(), c.result == 0 ? "37" : "  ");
        EXPECT_EQ(bridge.keys_left(), 0u);
    }
}

// The folio is asked with the on-screen keyboard up: its charge code is a letter and '/', which
// the key screen has not. Both entries ask so, and the keyboard comes before the entry.
TEST_F(RoomChargeTest, TheFolioIsAskedWithTheKeyboardUp) {
    for (const bool from_key : {true, false}) {
        SCOPED_TRACE(from_key ? "room-charge key" : "tender screen");
        host.answers.clear();
        host.posts.clear();
        host.answers.push_back(hotel("/NO SUCH ROOM"));
        host.answers.push_back(hotel("/NO SUCH ROOM"));
        // Whether the keyboard is up when the folio's first key is read.
        int up_at_first_key = -1;
        bridge.on_request = [&](testing::ScriptedBridge&, const testing::BridgeCall& c) {
            if (c.code == shell::REQ_GET_INPUT_BYTE && up_at_first_key < 0)
                up_at_first_key = engine.state.panels.keyboard_shown;
        };
        const std::int16_t result = from_key ? post_from_key(std::string("H/1234\r") + kClear)
                                             : post_tender("H/1234\r");
        bridge.on_request = nullptr;
        EXPECT_EQ(result, 1);
        EXPECT_EQ(up_at_first_key, 1);
        ASSERT_FALSE(host.posts.empty());
        EXPECT_EQ(at(host.posts[0], 25, 6), "H/1234");
    }
}

// The guest is chosen by the digit of his line, which the screen's keys do not carry: the keypad
// is up with the prompt's words when the digit is read, from the key and from the tender screen,
// and goes again once the guest is chosen.
TEST_F(RoomChargeTest, TheGuestIsChosenOnTheKeypad) {
    for (const bool from_key : {true, false}) {
        SCOPED_TRACE(from_key ? "room-charge key" : "tender screen");
        host.answers.clear();
        host.posts.clear();
        host.answers.push_back(hotel("?", {"ALPHA, AL", "BETA, BEA"}));
        host.answers.push_back(hotel("OK/" + padded("BETA, BEA", 16)));
        cues.assign({{"01 ", "2"}, {kPosted, kClear}});
        put_line(2, "95101", "   25.00", ' ', '5');
        // The keypad as the guest's digit is read: up, and its words.
        int keypad_at_digit = -1;
        std::string keypad_words;
        std::string words_at_digit;
        const auto cue_keys = bridge.on_request;
        bridge.on_request = [&](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            cue_keys(b, c);
            if (c.code == shell::REQ_KEYPAD_SET_MODE) keypad_words = c.raw.substr(0, 30);
            const std::string prompt(engine.state.display.prompt, 30);
            if (c.code == shell::REQ_GET_INPUT_BYTE && b.keys_left() > 0 && prompt.rfind("x  Guest 1-8", 0) == 0) {
                keypad_at_digit = engine.state.panels.keypad_open;
                words_at_digit = keypad_words;
            }
        };
        from_key ? post_from_key("1234\r") : post_tender("1234\r");
        bridge.on_request = cue_keys;
        ASSERT_EQ(host.posts.size(), 2u);
        EXPECT_EQ(at(host.posts[1], 51, 17), "2" + padded("BETA, BEA", 16));
        EXPECT_EQ(keypad_at_digit, 1);
        EXPECT_EQ(words_at_digit, padded("x  Guest 1-8", 30));
    }
}

// The room-charge key (*Qry) through the special-function dispatch.
TEST_F(RoomChargeTest, TheRoomChargeKeyPostsTheCheck) {
    host.answers.push_back(hotel("Posted OK"));
    host.answers.push_back(hotel("Posted OK"));
    cue(kPosted, kClear);
    bridge.type("H/88\r");
    std::string name = "*Qry    ";
    std::memcpy(engine.state.item.digits + 6, name.data(), 8);
    double amount_out = 0;
    std::int16_t result = -1;
    dispatch_special_function(engine, 5, 0, amount_out, result);
    ASSERT_EQ(host.posts.size(), 2u);
    EXPECT_EQ(at(host.posts[1], 77, 2), "14");
    EXPECT_EQ(columns(2, 46, 49), "H/88");
    EXPECT_EQ(media_class(), "36");
}

// A room-charge media of kind 5 on the tender screen: the line is written, the variant posts it
// with the guest the hotel listed, and the check settles.
TEST_F(RoomChargeTest, ARoomChargeMediaOnTheTenderScreenPostsItsLine) {
    engine.state.facility.totals.TaxRates[0] = 0;
    engine.state.facility.check_service_level = 0;
    engine.state.check.line_count = 0;
    add_item({"11001", "BURGER", 1000}, 1);
    TestItem room{"95102", "Room", 0};
    room.item_class = 2;
    room.kind = 5;
    add_item(room, 2);
    put_line(1, "11001", "   10.00", '1');
    refresh_check_totals(engine, 0);
    host.answers.push_back(hotel("?", {"GUEST, ONE"}));
    host.answers.push_back(hotel("OK/" + padded("GUEST, ONE", 16)));
    cue("01 ", "1");
    cue(kPosted, kClear);
    bridge.type("1000" + preset(2) + "H/1234\r");
    std::uint16_t status = 9;
    tender::tender_payment(engine, status);
    EXPECT_EQ(status, 2);
    ASSERT_EQ(line_count(), 2);
    EXPECT_EQ(columns(2, 31, 35), "95102");
    // The tender's class is its sub-kind's (none: 12), whatever the folio's code.
    EXPECT_EQ(columns(2, 46, 61), "H/1234   FOLIO 1");
    EXPECT_EQ(check_line(2)[81], '1');
    ASSERT_EQ(host.posts.size(), 2u);
    EXPECT_EQ(at(host.posts[0], 77, 2), "12");
    EXPECT_EQ(at(host.posts[0], 79, 8), "   10.00");
    EXPECT_EQ(at(host.posts[1], 51, 17), "1" + padded("GUEST, ONE", 16));
    EXPECT_EQ(media_class(), "36");
}

// A room charge the hotel did not take pays nothing: the tender screen keeps the check open with
// its room line unposted (no folio, not marked), and only CLEAR leaves it, the order not closed.
// The refusal's own text, a wait that ran out with CLEAR at the folio asked again, and CLEAR at
// the first folio prompt all end so; the charge that posts closes the check.
TEST_F(RoomChargeTest, AnUnpostedRoomChargeLeavesTheCheckOpen) {
    engine.state.facility.totals.TaxRates[0] = 0;
    engine.state.facility.check_service_level = 0;
    add_item({"11001", "CLASSIC", 969}, 1);
    TestItem room{"95102", "Room", 0};
    room.item_class = 3;
    room.kind = 5;
    add_item(room, 2);
    struct Case {
        const char* name;
        std::vector<CreditHost::Answer> answers;
        std::string keys;  // after the amount and the Room key
        std::vector<std::pair<std::string, std::string>> cues;
        std::uint16_t status;
        std::size_t posts;
    } cases[] = {
        {"refused by the hotel", {hotel("/NO SUCH ROOM")}, "999\r", {{"Waiting", ""}, {"Balance Due", kClear}}, 0, 1},
        {"no answer, CLEAR at the folio asked again",
         {CreditHost::Answer{.silent = true, .text = {}}},
         "777\r",
         {{"Did NOT Post to Room", kClear}, {"Balance Due", kClear}},
         0,
         1},
        {"CLEAR at the folio", {}, std::string(kClear) + kClear, {}, 0, 0},
        {"posted", {hotel("?", {"SMITH JOHN"}), hotel("OK/" + padded("SMITH JOHN", 16))}, "777\r",
         {{"01 ", "1"}, {kPosted, kClear}}, 2, 2},
    };
    bridge.stop_after_empty_reads(120);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.state.check.line_count = 0;
        engine.state.cards.room = RoomChargeState{};
        put_line(1, "11001", "    9.69", '1');
        refresh_check_totals(engine, 0);
        host.posts.clear();
        host.answers.clear();
        for (const auto& a : c.answers) host.answers.push_back(a);
        cues.clear();
        for (const auto& q : c.cues) cue(q.first, q.second);
        bridge.type("969" + preset(2) + c.keys);
        std::uint16_t status = 9;
        tender::tender_payment(engine, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(host.posts.size(), c.posts);
        ASSERT_EQ(line_count(), 2);
        EXPECT_EQ(columns(2, 31, 35), "95102");
        EXPECT_EQ(columns(2, 70, 77), "    9.69");
        const bool posted = c.status == 2;
        EXPECT_EQ(columns(2, 46, 61), posted ? "777      FOLIO 1" : std::string(16, ' '));
        EXPECT_EQ(check_line(2)[81], posted ? '1' : ' ');
        // Unposted, the Room line pays nothing: the check owes its 9.69 still.
        EXPECT_NEAR(tender_balance(engine), posted ? 0.0 : 9.69, 0.001);
        EXPECT_EQ(bridge.keys_left(), 0u);
    }
}

// A room charge the hotel refused, then the check paid in cash: the cash pays the whole 9.69
// (no change, nothing over-tendered), and the Room line that charged no one closes as a void.
TEST_F(RoomChargeTest, ACheckPaidOtherwiseClosesItsUnpostedRoomChargeAsAVoid) {
    engine.state.facility.totals.TaxRates[0] = 0;
    engine.state.facility.check_service_level = 0;
    add_item({"11001", "CLASSIC", 969}, 1);
    TestItem cash{"91101", "Cash", 0};
    cash.item_class = 1;
    add_item(cash, 3);
    TestItem room{"95102", "Room", 0};
    room.item_class = 3;
    room.kind = 5;
    add_item(room, 2);
    engine.state.check.line_count = 0;
    engine.state.cards.room = RoomChargeState{};
    put_line(1, "11001", "    9.69", '1');
    refresh_check_totals(engine, 0);
    host.answers.push_back(hotel("/NO SUCH ROOM"));
    cue("Waiting", "");
    cue("Balance Due", "969" + preset(3));
    bridge.stop_after_empty_reads(120);
    bridge.type("969" + preset(2) + "999\r");
    std::uint16_t status = 9;
    tender::tender_payment(engine, status);
    EXPECT_EQ(status, 2);
    ASSERT_EQ(line_count(), 3);
    EXPECT_EQ(columns(2, 31, 35), "95102");
    EXPECT_EQ(check_line(2)[29], 'V');
    EXPECT_EQ(columns(3, 31, 35), "91101");
    EXPECT_EQ(columns(3, 70, 77), "    9.69");
    EXPECT_NEAR(tender_balance(engine), 0.0, 0.001);
}

// The tender screen's own entry (a room-charge media of sub-kind 1) sends the order first and
// takes the class from the line's sub-kind digit; a failed send posts nothing.
TEST_F(RoomChargeTest, TheTenderScreensEntrySendsTheOrderFirst) {
    std::vector<char> sends;
    std::uint16_t send_result = 0;
    order_seams(engine).send_order_to_server = [&](Engine&, char mode, std::uint16_t& result) {
        sends.push_back(mode);
        result = send_result;
    };
    // The check fetched again after the send.
    int fetches = 0;
    report_seams(engine).fetch_server_records = [&](Engine&) { ++fetches; };
    std::memcpy(engine.state.order.header + 27, "00", 2);
    host.answers.push_back(hotel("Posted OK"));
    host.answers.push_back(hotel("Posted OK"));
    cue(kPosted, kClear);
    bridge.type("C/99\r");
    std::int16_t result = 9;
    post_room_charge_run(engine, 3, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(sends, std::vector<char>{'W'});
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(field(engine.state.order.header + 27, 2), "01");
    ASSERT_EQ(host.posts.size(), 2u);
    EXPECT_EQ(at(host.posts[0], 45, 2), "13");  // sub-kind 3: code "C/", class 13
    EXPECT_EQ(media_class(), "34");
    EXPECT_TRUE(shown(" POSTING  In Process"));

    send_result = 1;
    host.posts.clear();
    put_line(2, "95101", "   25.00", ' ', '5');
    bridge.type("C/99\r");
    post_room_charge_run(engine, 3, result);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(host.posts.empty());
    EXPECT_EQ(columns(2, 46, 49), "    ");
}

}  // namespace room_charge_test
}  // namespace pos::engine
