/*
 * Pins down the journal records made from an exchange with a card host, byte for byte.
 * MakeJournalRecords is tested alone with fixed times, for layout, cutting into pieces and
 * replaced separators. JournalExchange is then run against real queues under a pinned clock, to
 * show that framing bytes are stripped and that the request is queued ahead of the response.
 * Expected strings are written out by hand, so a change of layout has to be made here too.
 */
#include "creditauth/exchange/exchange_journal.h"

#include <gtest/gtest.h>

#include <cstring>

#include "creditauth/exchange/auth_queues.h"
#include "platform/testsupport/pinned_clock.h"
#include "platform/testsupport/temp_site.h"
#include "common/frames/card_type_table.h"

namespace pos::cr {
namespace {

using namespace std::string_literals;

// Takes calendar numbers and shifts them to what std::tm holds: 2025 and 3 become tm_year 125 and
// tm_mon 2. Seconds stay zero.
std::tm LocalTime(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return t;
}

// Views the record as raw memory, so a padding byte or a reordered field in the struct shows up as
// a difference.
std::string RecordBytes(const ExchangeJournalRecord& r) {
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

TEST(ExchangeJournal, OneRecordHoldsAShortTextWithFsAsBackslash) {
    const auto records = MakeJournalRecords(
        "E.12\x1c"
        "34"s,
        '1', LocalTime(2025, 3, 7, 9, 5));
    ASSERT_EQ(records.size(), 1u);
    // blanks, HHMM, kind, MMDDYY, blank, address, direction, piece, "1", 105 of text, CR LF
    const std::string expected = "    "s + "0905" + "5" + "030725" + " " + "00" + "1" + "0" + "1" +
                                 "E.12\\34" + std::string(98, ' ') + "\r\n";
    // Checks the hand-made string itself: 4+4+1+6+1+2+3+105+2 is 128, with the text's 7 characters
    // filled up by 98 blanks.
    ASSERT_EQ(expected.size(), 128u);
    EXPECT_EQ(RecordBytes(records[0]), expected);
}

TEST(ExchangeJournal, LongTextsArePiecesOf105NumberedFromZero) {
    std::string text;
    // The alphabet's 26 does not divide 105, so the pieces start with a, b and c, and swapped
    // pieces would be noticed.
    for (int i = 0; i < 230; ++i) text.push_back(static_cast<char>('a' + i % 26));
    const auto records = MakeJournalRecords(text, '2', LocalTime(2024, 12, 31, 23, 59));
    ASSERT_EQ(records.size(), 3u);
    const std::string head =
        "    "s + "2359" + "5" + "123124" + " " + "00";  // blanks, time, kind, date, blank, address
    const char pieces[] = {'0', '1', '2'};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string r = RecordBytes(records[i]);
        EXPECT_EQ(r.substr(0, 18), head) << i;
        EXPECT_EQ(r.substr(18, 3), std::string("2") + pieces[i] + "1") << i;
        EXPECT_EQ(r.substr(126), "\r\n") << i;
    }
    EXPECT_EQ(RecordBytes(records[0]).substr(21, 105), text.substr(0, 105));
    EXPECT_EQ(RecordBytes(records[1]).substr(21, 105), text.substr(105, 105));
    // 230 less two full pieces leaves 20 characters, and blanks fill the other 85.
    EXPECT_EQ(RecordBytes(records[2]).substr(21, 105), text.substr(210, 20) + std::string(85, ' '));
}

TEST(ExchangeJournal, EdgesOfTheText) {
    EXPECT_TRUE(MakeJournalRecords("", '1', LocalTime(2025, 1, 1, 0, 0)).empty());
    // A text that exactly fills a piece must not be followed by an empty one.
    EXPECT_EQ(MakeJournalRecords(std::string(105, 'x'), '1', LocalTime(2025, 1, 1, 0, 0)).size(), 1u);
    EXPECT_EQ(MakeJournalRecords(std::string(106, 'x'), '1', LocalTime(2025, 1, 1, 0, 0)).size(), 2u);
    // Piece 10 and on carry the first digit of their number.
    const auto many = MakeJournalRecords(std::string(105 * 11, 'x'), '1', LocalTime(2025, 1, 1, 0, 0));
    ASSERT_EQ(many.size(), 11u);
    EXPECT_EQ(many[9].piece, '9');
    EXPECT_EQ(many[10].piece, '1');
    // RS stays unless asked (NOVA), then it becomes "~".
    const auto plain = MakeJournalRecords(
        "A\x1e"
        "B"s,
        '2', LocalTime(2025, 1, 1, 0, 0));
    EXPECT_EQ(RecordBytes(plain[0]).substr(21, 3),
              "A\x1e"
              "B"s);
    const auto nova = MakeJournalRecords(
        "A\x1e"
        "B"s,
        '2', LocalTime(2025, 1, 1, 0, 0), {.rs_as_tilde = true});
    EXPECT_EQ(RecordBytes(nova[0]).substr(21, 3), "A~B");
}

TEST(ExchangeJournal, AnExchangeGoesToTheJournalQueueAsRequestThenResponse) {
    testsupport::TempSiteRoot site;
    testsupport::PinnedClock clock(2025, 3, 7, 14, 30, 0);
    frames::CValidateCreditCard table(frames::CardTableMode::kCreditProgram);
    AuthQueues queues(table);
    // The connection is just an address to compare later; no Connection object exists behind it.
    int dummy = 0;
    auto* connection = reinterpret_cast<Connection*>(&dummy);

    // The STX, the ETX and the check byte after it must not reach the journal. The literal is
    // split because E is a hex digit and would be read as part of the escape.
    JournalExchange(queues, connection,
                    "\x02"
                    "E.1\x1c"
                    "2\x03\x11"s,
                    "\x02"
                    "xxAP\x03"s);
    // An empty text journals nothing.
    JournalExchange(queues, connection, "\x02\x03\x03"s, ""s);

    ASSERT_EQ(queues.GetOrderQueueRecordCount(), 2u);
    // In the queue four zero bytes stand before the 128-byte record, so a body is 132 bytes long.
    const std::string expected[] = {
        std::string(4, '\0') + "    1430" + "5" + "030725" + " 00" + "101" + "E.1\\2" +
            std::string(100, ' ') + "\r\n",
        std::string(4, '\0') + "    1430" + "5" + "030725" + " 00" + "201" + "xxAP" + std::string(101, ' ') +
            "\r\n",
    };
    for (const auto& e : expected) {
        // Reading leaves the record in the queue; it has to be removed before the next one can be
        // read.
        auto r = queues.GetNextOrderQueueRecord();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->connection, connection);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r->body.data()), r->body.size()), e);
        queues.RemoveOrderQueueRecord();
    }
}

}  // namespace
}  // namespace pos::cr
