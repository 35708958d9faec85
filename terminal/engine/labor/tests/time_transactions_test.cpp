// The time-and-attendance corrections on a pinned clock (1 March 2024, 10:00:00), manager 9999
// signed on: the order queue's records as the queue list loads them (lines, keys, corrections sent
// back with function 25, the printed list), and one employee's records of a time queue file read
// and written back through the terminal server's functions 23 and 24, with the time log.
#include "terminal/engine/labor/time_transactions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/print_tape.h"
#include "terminal/engine/testsupport/time_queue_peer.h"

namespace pos::engine {
namespace {
namespace time_transactions_test {

// The record with the fields given written over it at their positions.
std::string with(std::string r, std::initializer_list<std::pair<int, std::string>> fields) {
    // Each text replaces as many characters as it has itself, so the record keeps its length while
    // position plus text stays inside it. Fields are applied in the order given, so where two
    // overlap the later one wins.
    for (const auto& [at, text] : fields) r.replace(static_cast<std::size_t>(at), text.size(), text);
    return r;
}

// A 128-character record: blanks but for the fields given.
std::string record(std::initializer_list<std::pair<int, std::string>> fields) {
    // Starting from blanks means that a field not given reads as blank, such as the 'e' at 44 and
    // the manager at 70 in a record like R2 that carries no correction yet.
    return with(std::string(128, ' '), fields);
}

// As the file server writes them (numbers right-justified in five), R1 corrected earlier (its
// 'e' and manager), R2 of record 51234, R3 over midnight; R4 rewritten by the time queue editor.
const std::string R1 = record({{0, "1234"},
                               {4, "1645"},
                               {8, "2"},
                               {9, "121426"},
                               {15, "0"},
                               {16, "O"},
                               {17, "1001"},
                               {32, "ALICE SMITH"},
                               {44, "e"},
                               {50, "0001"},
                               {70, "8888"},
                               {74, " 0800"},
                               {79, " 1630"},
                               {84, " 1214"},
                               {89, " 1214"},
                               {99, " 0830"}});
// The record number is split: position 15 holds its leading digit 5 and positions 0 to 3 the other
// four, 1234. R1 has the same 1234, so position 15 is what tells the two apart: 01234 and 51234.
const std::string R2 = record({{0, "1234"},
                               {4, "1702"},
                               {8, "2"},
                               {9, "121426"},
                               {15, "5"},
                               {16, "O"},
                               {17, "1002"},
                               {32, "BOB JONES"},
                               {50, "0002"},
                               {74, "  915"},
                               {79, " 1700"},
                               {84, " 1214"},
                               {89, " 1214"},
                               {99, "  745"}});
// The dates differ by one day, so the 7:45 at 99 is 1:30 from 22:30 to midnight plus 6:15 after
// it. Subtracting the times alone would give a negative shift.
const std::string R3 = record({{0, "0007"},
                               {4, "0617"},
                               {8, "2"},
                               {9, "122526"},
                               {15, "0"},
                               {16, "O"},
                               {17, "1003"},
                               {32, "CAROL KING"},
                               {50, "0003"},
                               {74, " 2230"},
                               {79, "  615"},
                               {84, " 1224"},
                               {89, " 1225"},
                               {99, "  745"}});
// The times and dates are filled with zeros to five digits instead of blanks. The lines show the
// last four digits as they stand, so 00700 appears as 07:00, while R2's blank-padded 915 appears
// as 9:15 with a blank before it.
const std::string R4 = record({{0, "2345"},
                               {4, "1501"},
                               {8, "2"},
                               {9, "121326"},
                               {15, "1"},
                               {16, "O"},
                               {17, "0042"},
                               {32, "ED"},
                               {50, "0004"},
                               {74, "00700"},
                               {79, "01500"},
                               {84, "01213"},
                               {89, "01213"},
                               {99, "00800"}});

// List lines are 80 characters wide: record number at 0, employee at 6, six characters of the name
// at 11, time and date in from 22, time and date out from 39, time worked at 51 and the record's
// field from position 50 at 57. A record corrected earlier also has a mark at column 70 and its
// 'e' at 79.
const std::string L1 = "01234 1001 ALICE   In 08:00 12/14  Out 16:30 12/14 08:30 0001         ^        e";
const std::string L2 = "51234 1002 BOB JO  In  9:15 12/14  Out 17:00 12/14  7:45 0002                   ";
const std::string L3 = "00007 1003 CAROL   In 22:30 12/24  Out  6:15 12/25  7:45 0003                   ";
const std::string L4 = "12345 0042 ED      In 07:00 12/13  Out 15:00 12/13 08:00 0004                   ";

// Printed lines are 41 characters: the employee at 0, six characters of the name at 4, in and out
// from 11 and 23, time worked at 35, and in the last place the 'e' or a blank. BOB JONES is cut to
// BOB JO here as in the list.
const std::string P1 = "1001ALICE  08:00 12/14 16:30 12/14 08:30e";
const std::string P2 = "1002BOB JO  9:15 12/14 17:00 12/14  7:45 ";
const std::string P3 = "1003CAROL  22:30 12/24  6:15 12/25  7:45 ";
const std::string P4 = "0042ED     07:00 12/13 15:00 12/13 08:00 ";

// These keys are one-byte strings so that they can stand in a step list next to typed digits.
// CLEAR is 20, the key value that the clock entry also returns when it is cancelled.
const std::string kClear = "\x14";
const std::string kDown = "\x0a";
const std::string kUp = "\x18";
const std::string kPrint = "\x1c";

// Runs the engine against a scripted peer that takes the place of the terminal server. A test
// loads records, scripts its steps with play, calls the engine once, and then reads what was
// listed, boxed, printed or sent from the recorded calls.
class TimeCorrectionTest : public EngineTest {
  protected:
    // The peer is a member, so it is already constructed when its address is handed to the bridge
    // here.
    TimeCorrectionTest() {
        bridge.set_host(&peer);
        bridge.stop_after_empty_reads(200);
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        // The manager's number follows a two-character prefix, so 199999 stands for 9999. Those
        // four digits are what a corrected record must carry at position 70.
        std::memcpy(engine.state.orders.employee, "199999", 6);
    }

    // Puts the records in the table in the place of the queue list, numbered from 1, and scripts
    // the number of records as the answer to the list request. An empty vector therefore answers
    // 0, which leads to the box for no entries.
    void load(const std::vector<std::string>& records) {
        for (std::size_t i = 0; i < records.size(); ++i)
            engine.state.tables.write(Role::kCheckLines, static_cast<int>(i + 1), records[i].data());
        // The count must match the rows just written, since it is all the engine is told about the
        // length of the listing.
        bridge.answer(shell::REQ_RUN_ORDER_QUEUE_LIST, static_cast<std::uint16_t>(records.size()));
    }

    // Each step typed once the engine waits with nothing queued; "@n" touches list row n.
    void play(std::vector<std::string> steps) {
        // The steps are kept in members because the hook below is called later, while the engine
        // runs, when this function has long returned.
        steps_ = std::move(steps);
        next_ = 0;
        bridge.on_request = [this](testing::ScriptedBridge& b, const testing::BridgeCall& c) {
            // A step is handed over only at a request for input with no key left, so 0800 is read
            // to its last digit before the next step begins. After the last step the hook supplies
            // nothing more, so a script has to lead the engine out by itself.
            if (c.code != shell::REQ_GET_INPUT_BYTE || b.keys_left() != 0 || next_ >= steps_.size()) return;
            const std::string& step = steps_[next_++];
            // A touch queues no key: it answers the request for the selected line, and the next
            // read for input brings the following step. Rows count from 0, so "@1" is the second
            // row, R2. The length test lets a lone "@" be typed as a key.
            if (step.size() > 1 && step[0] == '@')
                b.answer(shell::REQ_GET_SELECTED_LINE, static_cast<std::uint16_t>(std::stoi(step.substr(1))));
            else
                b.type(step);
        };
    }

    // Returns the lines of each listing since the last clear_calls, oldest first. A relisted page
    // adds its lines again, so tests look at the end of the result or search it.
    std::vector<std::string> listed() const {
        std::vector<std::string> out;
        for (const auto& c : bridge.calls_of(shell::REQ_LIST_ADD_LINE)) out.push_back(c.raw.substr(0, 80));
        return out;
    }
    // The text is searched for in the boxes' joined texts, so a part of a box's text is enough for
    // a match.
    bool boxed(const std::string& text) const {
        return texts_of(shell::REQ_MESSAGE_BOX).find(text) != std::string::npos;
    }
    // The function-25 messages: header and data.
    std::vector<testing::TimeQueuePeer::Request> sent() const { return peer.requests_of(25); }

    testing::TimeQueuePeer peer;
    // Steps of the current script, and below them the index of the next one to hand over; play
    // sets both anew.
    std::vector<std::string> steps_;
    std::size_t next_ = 0;
};

TEST(TimeTransactionLine, ListAndPrintedLinesShowTheRecordsCharacters) {
    const std::pair<const std::string*, std::pair<std::string, std::string>> cases[] = {
        {&R1, {L1, P1}}, {&R2, {L2, P2}}, {&R3, {L3, P3}}, {&R4, {L4, P4}}};
    // Both formats are checked on the same record, so a list line and its printed line are held to
    // the same fields.
    for (const auto& [r, lines] : cases) {
        // The buffers have exactly the width of a line and no room for an ending NUL, which is why
        // the lengths are given when the strings are built below.
        char list[80];
        char printed[41];
        format_time_transaction_line(reinterpret_cast<const std::uint8_t*>(r->data()), list);
        print_time_transaction_line(reinterpret_cast<const std::uint8_t*>(r->data()), printed);
        EXPECT_EQ(std::string(list, 80), lines.first);
        EXPECT_EQ(std::string(printed, 41), lines.second);
    }
}

// The order array holds positions in keys, counted from 1, and the keys themselves stay where they
// are. With keys 1003, 1001, 1004, 1002 the smallest is the second, then the fourth, the first and
// the third, so the result is 2, 4, 1, 3.
TEST(TimeTransactionSort, OrderArraySortedByTheKeysOfItsRecords) {
    struct Case {
        std::vector<std::int16_t> keys;
        // The starting order matters for equal keys: with 1002, 1002, 1001 and the order 2, 1, 3
        // the result is 3, 2, 1, so 2 stays ahead of 1. Entries that are no valid positions, such
        // as 0, -1 or 7 for two keys, make the array start from 1, 2 and so on.
        std::vector<std::int16_t> order;
        // -1 sorts downwards; 1 and also 0 sort upwards. Equal keys keep their order in both
        // directions.
        std::int16_t direction;
        std::vector<std::int16_t> expected;
    } cases[] = {
        {{1003, 1001, 1004, 1002}, {0, 0, 0, 0}, 1, {2, 4, 1, 3}},  // never filled: numbered first
        {{1003, 1001}, {-1, 7}, 1, {2, 1}},
        {{1001}, {1}, 1, {1}},
        {{1001}, {0}, 1, {1}},
        {{1002, 1001, 1002, 1001}, {1, 2, 3, 4}, 1, {2, 4, 1, 3}},  // equal keys keep their order
        {{1002, 1001, 1002, 1001}, {1, 2, 3, 4}, -1, {1, 3, 2, 4}},
        {{1001, 1003, 1002}, {1, 2, 3}, -1, {2, 3, 1}},
        {{1001, 1003, 1002}, {1, 2, 3}, 0, {1, 3, 2}},
        {{1002, 1002, 1001}, {2, 1, 3}, 1, {3, 2, 1}},
        {{1001, 1002, 1003, 42}, {1, 2, 3, 4}, 1, {4, 1, 2, 3}},
    };
    // The reference is not const because the order array is sorted in place. Keys compare as
    // numbers, so 42 comes before 1001, which a comparison of the characters would reverse.
    for (auto& c : cases) {
        sort_index_by_key(c.keys.data(), c.order.data(), static_cast<std::int16_t>(c.order.size()),
                          c.direction);
        EXPECT_EQ(c.order, c.expected);
    }
}

TEST_F(TimeCorrectionTest, TheListingIsListedAndPrintKeyPrintsTheSelection) {
    load({R1, R2, R3, R4});
    // Print leaves the list open, so a CLEAR has to follow to end the run.
    play({kPrint, kClear});
    load_time_transactions(engine);
    EXPECT_NE(texts_of(shell::REQ_TOP_FIELD_TEXT_3).find("Data Being collected"), std::string::npos);
    EXPECT_EQ(listed(), (std::vector<std::string>{L1, L2, L3, L4}));
    EXPECT_NE(texts_of(shell::REQ_TOP_FIELD_TEXT_1).find("1st Select  T&A TRANSACTION   "),
              std::string::npos);
    // The heading is a row of 40 stars and a title row of 40 characters with the pinned time and
    // date. Lines begin with CR LF instead of ending with it, so the last record has none after it
    // here.
    const std::string expected = "\r\n" + std::string(40, '*') +
                                 "\r\n ******** 10:00:00    03/01/24 ******** " + "\r\n" + P1 + "\r\n" + P2 +
                                 "\r\n" + P3 + "\r\n" + P4;
    const std::string tape = print_tape(bridge);
    // Only the start of the tape is compared, because the commands for the cut follow the last
    // line; the check below makes sure that something does follow.
    EXPECT_EQ(tape.substr(0, expected.size()), expected) << decode_tape(tape);
    EXPECT_GT(tape.size(), expected.size());  // the cut
    // Listing and printing change no record, so nothing may go back to the server.
    EXPECT_TRUE(sent().empty());
}

TEST_F(TimeCorrectionTest, NoListingGivesItsBoxAndNoEditor) {
    // No steps are scripted, since the engine has to return from an empty listing without waiting
    // for the selection.
    load({});
    load_time_transactions(engine);
    EXPECT_TRUE(boxed("NO Entries-This Sort"));
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(texts_of(shell::REQ_TOP_FIELD_TEXT_1).find("1st Select"), std::string::npos);
}

// Corrections of a touched row or a row of the page chosen by its digit: the record sent with
// function 25 (header: terminal 4, the record number's last four digits; data: the whole record
// number as 32 bits, then the corrected record).
TEST_F(TimeCorrectionTest, ACorrectionIsSentBackWithTheManagerAndTheTimeWorked) {
    // This number is expected in the second byte of the header. The third byte, 0x19, is the
    // function 25.
    engine.state.terminal.number = 4;
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        // The record number's last four digits stand low byte first at 5: 1234 is 0x04D2, so D2
        // 04. R1 and R2 have the same header for this reason, and only the 32-bit number in the
        // data separates them.
        std::string header;
        // Low byte first as well: 51234 is 0xC822 and goes out as 22 C8 00 00.
        std::string number;  // the 32-bit record number
        // The correction adds the 'e' at 44 and the manager at 70, and rewrites the time, its date
        // and the time worked. R1 already has its 'e', so its case names only a new manager. The
        // time worked gets a leading zero even if the shift is unchanged: R3 goes from "  745" to
        // " 0745".
        std::string corrected;
        std::string worked_line;
        // The line shows the corrected times. For R2 and R3 it has no mark at columns 70 and 79,
        // although the record sent does carry the 'e'.
        std::string added;  // the record's line added to the list
    } cases[] = {
        {"B on touched row 2: time in",
         {"@1", "B", "0800", "1214", kClear},
         std::string("\x00\x04\x19\x00\x00\xD2\x04\x00", 8),
         std::string("\x22\xC8\x00\x00", 4),
         with(R2, {{44, "e"}, {70, "9999"}, {74, " 0800"}, {84, " 1214"}, {99, " 0900"}}),
         "Time Worked    9:00 ",
         "51234 1002 BOB JO  In 08:00 12/14  Out 17:00 12/14 09:00 0002                   "},
        {"A on the page's first row: time out",
         {"1", "A", "1700", "1214", kClear},
         std::string("\x00\x04\x19\x00\x00\xD2\x04\x00", 8),
         std::string("\xD2\x04\x00\x00", 4),
         with(R1, {{70, "9999"}, {79, " 1700"}, {89, " 1214"}, {99, " 0900"}}),
         "Time Worked    9:00 ",
         "01234 1001 ALICE   In 08:00 12/14  Out 17:00 12/14 09:00 0001         ^        e"},
        {"B over midnight",
         {"@2", "B", "2230", "1224", kClear},
         std::string("\x00\x04\x19\x00\x00\x07\x00\x00", 8),
         std::string("\x07\x00\x00\x00", 4),
         with(R3, {{44, "e"}, {70, "9999"}, {99, " 0745"}}),
         "Time Worked    7:45 ",
         "00007 1003 CAROL   In 22:30 12/24  Out  6:15 12/25 07:45 0003                   "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture serves the cases in turn, so requests and calls of the case before are
        // dropped and the four records are written afresh. Otherwise an earlier correction would
        // count in the checks below.
        peer.requests.clear();
        bridge.clear_calls();
        load({R1, R2, R3, R4});
        play(c.steps);
        load_time_transactions(engine);
        const auto messages = sent();
        // One correction sends one message; the CLEAR that ends the script must not send another.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].header, c.header);
        // 4 bytes of record number and the 128 characters of the record.
        ASSERT_EQ(messages[0].data.size(), 132u);
        EXPECT_EQ(messages[0].data.substr(0, 4), c.number);
        EXPECT_EQ(messages[0].data.substr(4), c.corrected);
        EXPECT_NE(texts_of(shell::REQ_TOP_FIELD_TEXT_1).find(c.worked_line), std::string::npos)
            << texts_of(shell::REQ_TOP_FIELD_TEXT_1);
        // The corrected line is searched for among the lines of the whole run, so its place in the
        // list is not part of the check.
        const auto lines = listed();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.added), lines.end());
    }
}

TEST_F(TimeCorrectionTest, NothingIsSentWithoutAWholeCorrection) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        // The box the case must show; null where no box is looked for.
        const char* box;
    } cases[] = {
        {"B before a record is current", {"B", kClear}, "SELECT function only"},
        {"A before a record is current lists again", {"A", kClear}, nullptr},
        {"CLEAR at the time", {"@0", "B", kClear, kClear}, nullptr},
        {"CLEAR at the date", {"@0", "B", "0900", kClear, kClear}, nullptr},
        {"a row past the list", {"@7", "B", kClear}, "SELECT function only"},
        {"a digit past the page", {"6", "B", kClear}, "SELECT function only"},
    };
    // In the two cases that cancel an entry the first CLEAR gives up the entry and the second
    // leaves the list. Row 7 and digit 6 lie beyond the four records, so no record becomes current
    // and B is refused as if nothing had been chosen.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        peer.requests.clear();
        bridge.clear_calls();
        load({R1, R2, R3, R4});
        play(c.steps);
        // Each script has to end in a normal return, so an exception counts as a failure even if
        // nothing was sent.
        EXPECT_NO_THROW(load_time_transactions(engine));
        EXPECT_TRUE(sent().empty());
        if (c.box) {
            EXPECT_TRUE(boxed(c.box)) << texts_of(shell::REQ_MESSAGE_BOX);
        }
    }
}

TEST_F(TimeCorrectionTest, FilterSortAndResetChooseWhatIsListedAndPrinted) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        std::vector<std::string> last_list;
        std::vector<std::string> printed;
    } cases[] = {
        {"C 1001", {"C", "1001", kPrint, kClear}, {L1}, {P1}},
        {"C then CLEAR keeps the list", {"C", kClear, kPrint, kClear}, {L1, L2, L3, L4}, {P1, P2, P3, P4}},
        {"$ by employee", {"$", kPrint, kClear}, {L4, L1, L2, L3}, {P4, P1, P2, P3}},
        {"D after a filter", {"C", "1003", "D", kPrint, kClear}, {L1, L2, L3, L4}, {P1, P2, P3, P4}},
        {"Up Arrow after a sort", {"$", kUp, kPrint, kClear}, {L1, L2, L3, L4}, {P1, P2, P3, P4}},
    };
    // Printing follows the list as it then stands, so the same filter, order or reset must show in
    // both the last listing and the tape.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bridge.clear_calls();
        load({R1, R2, R3, R4});
        play(c.steps);
        load_time_transactions(engine);
        const auto lines = listed();
        ASSERT_GE(lines.size(), c.last_list.size());
        // A filter or sort lists again and its lines come after the first listing, so the
        // comparison takes as many lines from the end as the last list should have.
        EXPECT_EQ(std::vector<std::string>(lines.end() - static_cast<long>(c.last_list.size()), lines.end()),
                  c.last_list);
        std::string expected;
        for (const auto& p : c.printed) expected += "\r\n" + p;
        const std::string tape = print_tape(bridge);
        const std::size_t body = 2 + 40 + 2 + 40;  // after the stars and the title
        ASSERT_GT(tape.size(), body);
        EXPECT_EQ(tape.substr(body, expected.size()), expected) << decode_tape(tape);
    }
}

// Down Arrow lists from one record further down; when fewer than 8 would be listed it starts from
// the top again. Digit keys then take the rows of that page.
TEST_F(TimeCorrectionTest, DownArrowMovesTheListOneRecordAndDigitsTakeThePagesRows) {
    // Ten records with numbers and employees 0101 to 0110, so that an employee's number also tells
    // the record's place in the list.
    std::vector<std::string> ten;
    for (int i = 1; i <= 10; ++i) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d", 100 + i);
        ten.push_back(record({{0, number}, {8, "2"}, {15, "0"}, {17, number}, {74, " 0800"}, {79, " 1600"}}));
    }
    struct Case {
        int presses;
        const char* first_listed;  // the employee of the first row after the last press
    } cases[] = {{1, "0102"}, {2, "0103"}, {3, "0101"}, {4, "0102"}};
    // The first press lists 9 records from 0102 and the second 8 from 0103. A third would leave 7,
    // fewer than 8, so it starts at 0101 again, and the fourth is back at 0102.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.presses);
        bridge.clear_calls();
        load(ten);
        std::vector<std::string> steps(static_cast<std::size_t>(c.presses), kDown);
        steps.push_back("2");  // the page's second row
        steps.push_back(kClear);
        play(steps);
        load_time_transactions(engine);
        const auto lines = listed();
        // The rows of the last listing are the last (10 - start) lines added.
        const int start = c.first_listed[3] - '1';
        // For two presses start is 2, so the last listing has 8 lines and the eighth line from the
        // end must be employee 0103.
        ASSERT_GE(lines.size(), static_cast<std::size_t>(10 - start));
        EXPECT_EQ(lines[lines.size() - static_cast<std::size_t>(10 - start)].substr(6, 4), c.first_listed);
        const auto line4 = bridge.calls_of(shell::REQ_TOP_FIELD_TEXT_4);
        ASSERT_FALSE(line4.empty());
        char second[8];
        std::snprintf(second, sizeof second, "%04d", 101 + start + 1);
        EXPECT_EQ(line4.back().text.substr(6, 4), second);
    }
}

TEST_F(TimeCorrectionTest, VerifyingTheLeaveKeyLeavesOnOk) {
    load({R1, R2});
    // The answers are used in turn: 0 to the first question keeps the list open, so the second "!"
    // is read, and 1 to the second question leaves.
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 0);
    bridge.answer(shell::REQ_ASK_OK_CANCEL, 1);
    play({"!", "!"});
    EXPECT_NO_THROW(load_time_transactions(engine));
    // Two questions and no key left over show that the first answer did not end the list.
    EXPECT_EQ(bridge.count(shell::REQ_ASK_OK_CANCEL), 2);
    EXPECT_EQ(bridge.keys_left(), 0u);
}

// ---- the time queue file ----

// Employee 1001's records T1 (rewritten earlier: '0' at 79), T2 and T3 among another employee's,
// after the file's head record.
const std::string T1 = record({{0, "0101"},
                               {4, "0800"},
                               {8, "2"},
                               {9, "121326"},
                               {15, "0"},
                               {16, "I"},
                               {17, "1001"},
                               {32, "ALICE SMITH"},
                               {74, "00755"},
                               {79, "01600"},
                               {84, "01213"},
                               {89, "01213"},
                               {99, "00805"}});
// Times are still blank-padded here, unlike T1. That difference decides the mark in the time log:
// T1 prints with '#' as rewritten earlier, while T2 gets '*' once it is corrected in the run.
const std::string T2 = record({{0, "0102"},
                               {4, "0855"},
                               {8, "2"},
                               {9, "121426"},
                               {15, "0"},
                               {16, "O"},
                               {17, "1001"},
                               {32, "ALICE SMITH"},
                               {74, "  900"},
                               {79, " 1700"},
                               {84, " 1214"},
                               {89, " 1214"},
                               {99, "  800"}});
// The code at 16 is blank, and so is the last column of this record's line in the time log.
const std::string T3 = record({{0, "0103"},
                               {4, "1416"},
                               {8, "2"},
                               {9, "121426"},
                               {15, "0"},
                               {16, " "},
                               {17, "1001"},
                               {32, "ALICE SMITH"},
                               {74, " 1000"},
                               {79, " 1415"},
                               {84, " 1214"},
                               {89, " 1214"},
                               {99, "  415"}});
const std::string OTHER = record({{0, "0104"}, {8, "2"}, {17, "1002"}, {74, " 1000"}, {79, " 1415"}});

// Adds a time queue file to the peer. The file is a vector counted from 0 while the messages count
// records from 1, so T1, T2 and T3 at indexes 1, 3 and 5 are records 2, 4 and 6.
class TimeQueueTest : public TimeCorrectionTest {
  protected:
    TimeQueueTest() { peer.file = {std::string(128, 'H'), T1, OTHER, T2, OTHER, T3}; }
    std::vector<std::string> names_read() const {
        std::vector<std::string> out;
        for (const auto& r : peer.requests_of(23)) out.push_back(r.data);
        return out;
    }
    // The record position is the 16-bit number at byte 5 of the header, the same place in the
    // reads and the writes.
    std::vector<int> positions_read() const {
        std::vector<int> out;
        for (const auto& r : peer.requests_of(23))
            out.push_back(platform::get_u16(reinterpret_cast<const std::uint8_t*>(r.header.data()) + 5));
        return out;
    }
};

TEST_F(TimeQueueTest, TheEmployeesRecordsAreReadOneByOneAndListed) {
    play({kClear, kClear});
    edit_time_queue_file(engine, 5, "1001");
    // Each read starts one past the record found before: from 1 the employee's first record is
    // found at 2, from 3 the next at 4, from 5 the last at 6. The read from 7 finds nothing more
    // and ends the loading.
    EXPECT_EQ(positions_read(), (std::vector<int>{1, 3, 5, 7}));
    for (const auto& r : peer.requests_of(23)) {
        // Function 23 in one byte, then the employee number with its low byte first.
        EXPECT_EQ(r.header.substr(2, 3), std::string("\x17\xE9\x03", 3));  // 1001 = 0x03E9
        // The name is padded to 11 characters and closed by a NUL. The length 12 is passed because
        // a string built from the literal alone would stop before that NUL.
        EXPECT_EQ(r.data, std::string("TIME.QUE   \0", 12));
    }
    const auto lines = listed();
    ASSERT_EQ(lines.size(), 3u);
    std::string t2_line = "00102 1001 ALICE   In  9:00 12/14  Out 17:00 12/14  8:00";
    t2_line.resize(75, ' ');
    // Columns 75 to 79 are left out of the comparison, so the check covers the record's own fields
    // and the blanks up to there.
    EXPECT_EQ(lines[1].substr(0, 75), t2_line);
    EXPECT_NE(texts_of(shell::REQ_TOP_FIELD_TEXT_1).find("Emp#  TIME.QUE  Edit"), std::string::npos);
    EXPECT_TRUE(peer.requests_of(24).empty());  // nothing changed: no write
    EXPECT_TRUE(print_tape(bridge).empty());    // CLEAR at the time log
}

TEST_F(TimeQueueTest, ACorrectionIsWrittenBackWhereItWasReadAndTheTimeLogMarksIt) {
    // Down Arrow past T1; T2's times entered and taken; CLEAR on T3's empty time in ends; Enter
    // writes, Enter prints the log.
    play({kDown, "0800", "1630", "\r", kClear, "\r", "\r"});
    edit_time_queue_file(engine, 5, "1001");
    const auto writes = peer.requests_of(24);
    ASSERT_EQ(writes.size(), 1u);
    // T2 was found by the read that started at 3 but stands at 4, and the write must name the
    // place where it stood.
    EXPECT_EQ(platform::get_u16(reinterpret_cast<const std::uint8_t*>(writes[0].header.data()) + 5), 4);
    // The file name padded to 11 characters, then nine NULs.
    EXPECT_EQ(writes[0].data.substr(0, 20), std::string("TIME.QUE   ") + std::string(9, '\0'));
    const std::string written = peer.file[3];
    // Five digits each for time in, time out, date in and date out, five blanks left as they were,
    // and the time worked: 08:00 to 16:30 is 8:30, written 00830.
    EXPECT_EQ(written.substr(74, 30), "00800016300121401214     00830");
    // Everything outside positions 74 to 103 must come back as it was read, and the employee's
    // other records must not be touched.
    EXPECT_EQ(written.substr(0, 74), T2.substr(0, 74));
    EXPECT_EQ(written.substr(104), T2.substr(104));
    EXPECT_EQ(peer.file[1], T1);
    EXPECT_EQ(peer.file[5], T3);
    // After the heading the log has a line for each of the employee's three records, the unchanged
    // ones too. The character after the time worked is '#' for T1, '*' for the T2 just corrected
    // and blank for T3; the code from position 16 ends the line.
    const std::string expected = std::string("\r\n") + std::string(40, ' ') +
                                 "\r\n 1000 030124       1001  ALICE SMIT     "
                                 "\r\n HHMM^MMDDYY^HHMM^HHMM^MMDD^MMDD^HHMM^mm"
                                 "\r\n 0800 121326 0755 1600 1213 1213 0805# I"
                                 "\r\n 0855 121426 0800 1630 1214 1214 0830* O"
                                 "\r\n 1416 121426 1000 1415 1214 1214  415   ";
    const std::string tape = print_tape(bridge);
    EXPECT_EQ(tape.substr(0, expected.size()), expected) << decode_tape(tape);
    EXPECT_GT(tape.size(), expected.size());  // the cut
}

TEST_F(TimeQueueTest, TheEditorsKeysAndItsEndings) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        int writes;
        bool printed;
        // Taking a record counts as a change even if its times stay the same, so the first case
        // writes once and the fields read as before. In the case of 17:00 to 09:00 the time worked
        // is 16:00, 7 hours to midnight and 9 after it, while both dates stay 1213.
        std::string t1_fields;  // 74-103 of T1 in the file afterwards
    } cases[] = {
        {"empty entries keep the times, Enter takes them as five digits",
         {"\r", "\r", "\r", kClear, "\r", kClear},
         1,
         false,
         "00755016000121301213     00805"},
        {"CLEAR at the accept message writes nothing",
         {"0700", "1500", "\r", kClear, kClear},
         0,
         false,
         T1.substr(74, 30)},
        {"CLEAR after the times goes back to the time in",
         {"0700", "1500", kClear, kClear, kClear},
         0,
         false,
         T1.substr(74, 30)},
        {"key 26 back to the first record",
         {kDown, "\x1a", "0700", "1500", "\r", kClear, "\r", kClear},
         1,
         false,
         "00700015000121301213     00800"},
        {"a time out before the time in is the next day's",
         {"1700", "0900", "\r", kClear, "\r", kClear},
         1,
         false,
         "01700009000121301213     01600"},
        {"no change: straight to the time log", {kClear, "\r"}, 0, true, T1.substr(74, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The peer changes its file when a write is taken, so the file is built again for each
        // case; otherwise T1 would start with the times of the case before.
        peer.file = {std::string(128, 'H'), T1, OTHER, T2, OTHER, T3};
        peer.requests.clear();
        bridge.clear_calls();
        play(c.steps);
        EXPECT_NO_THROW(edit_time_queue_file(engine, 5, "1001"));
        EXPECT_EQ(static_cast<int>(peer.requests_of(24).size()), c.writes);
        // The script's last key decides this at the time log: Enter prints it and CLEAR leaves it
        // unprinted.
        EXPECT_EQ(!print_tape(bridge).empty(), c.printed);
        EXPECT_EQ(peer.file[1].substr(74, 30), c.t1_fields);
    }
}

TEST_F(TimeQueueTest, AWriteTheServerDoesNotTakeIsSaid) {
    peer.refuse_writes = true;
    play({"0700", "1500", "\r", kClear, "\r", kClear});
    edit_time_queue_file(engine, 5, "1001");
    // A refused write is sent once and not repeated; the user is told by the box and the file
    // keeps its record.
    EXPECT_EQ(peer.requests_of(24).size(), 1u);
    EXPECT_TRUE(boxed("TIME.QUE  NOT saved")) << texts_of(shell::REQ_MESSAGE_BOX);
    EXPECT_EQ(peer.file[1], T1);
}

TEST_F(TimeQueueTest, TimeqQueIsNamedAndARefusedFileLeavesAtOnce) {
    peer.refuse = true;
    play({kClear});
    edit_time_queue_file(engine, 6, "1001");
    // One request in all: after the refusal the engine must not go on to read further records or
    // open the entry of times.
    ASSERT_EQ(names_read().size(), 1u);
    EXPECT_EQ(names_read()[0], std::string("TIMEQ.QUE  \0", 12));
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(texts_of(shell::REQ_TOP_FIELD_TEXT_3).find("Enter TIME IN"), std::string::npos);
}

}  // namespace time_transactions_test
}  // namespace
}  // namespace pos::engine
