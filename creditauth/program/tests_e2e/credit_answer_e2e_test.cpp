// A card request of terminal 4 answered end to end: TKV_TS starts TKV_FS and TKV_CR, TKV_CR finds
// the request through the token record, dials the CES host on COM6 and writes the approval back,
// journaled in ORDER.QUE and CHARGE.QUE. The host's request bytes, the answer record and the
// journal records are compared with the layouts written out here.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "creditauth/program/tests_e2e/credit_site.h"
#include "platform/clock.h"
#include "platform/testsupport/poll.h"

// A namespace of this file's own: the sources of the target share one translation unit in
// unity builds.
namespace pos::cr::e2e::answer_tests {
namespace {

using namespace std::string_literals;

// Terminal 4's tail of the record from byte 106: authorization code, order number, further data,
// a credit card's tender kind (blank) and the further data of other links, none of it blank, so
// that a write-back that disturbs it shows.
const std::string kTail =
    "AUTH001"
    "\0\0"
    "0004711"
    "WXYZ"
    "\0"
    " "s +
    std::string(128, 'T');

// The Visa block the CES host wants of a Visa card: FS, "A014Y", 21 blanks, 24 zeros.
const std::string kVisaBlock =
    "\x1c"
    "A014Y"
    "                     "
    "000000000000000000000000";

struct AnswerCase {
    const char* name;
    CardRequest request;
    std::string frame;  // STX, text, ETX, check byte, as the host must receive it
    int input_type;     // record byte 73
    // The exchange's journal: the request text in segments of 105 (FS as "\"), then the answer's.
    std::vector<std::string> sent_segments;
    std::string received_segment;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<AnswerCase> answer_cases() {
    CardRequest keyed = CardRequest::keyed("4012888888881881", "1227", "    25.00");
    keyed.address = "12345";
    keyed.cvv = "123";
    keyed.tail = kTail;
    CardRequest swiped = CardRequest::swiped_card("4012888888881881=27121015432198765", "    18.40");
    swiped.tail = kTail;
    return {
        {"keyed Visa",
         keyed,
         "\x02"
         "E."
         "123456789012"
         "000001"
         "\x1c"
         "l@HO@H@@"
         "\x1c"
         "11"
         "\x1c"
         "2500"
         "\x1c"
         "4012888888881881"
         "\x1c"
         "1227" +
             kVisaBlock +
             "\x1c"
             "01"
             "\x1c"
             "2"
             "\x1c"
             "71"
             "\x1c"
             "12345    "
             "                    "
             "\x03"
             "\x47",
         2,
         {"E.123456789012000001\\l@HO@H@@\\11\\2500\\4012888888881881\\1227\\A014Y                     "
          "0000000000000000000",
          "00000\\01\\2\\71\\12345                        "},
         "E.\\AP493817\\0313"},
        {"swiped Visa",
         swiped,
         "\x02"
         "E."
         "123456789012"
         "000001"
         "\x1c"
         "p@HN"
         "\x1c"
         "11"
         "\x1c"
         "1840"
         "\x1c"
         "4012888888881881=27121015432198765" +
             kVisaBlock +
             "\x1c"
             "90"
             "\x1c"
             "2"
             "\x1c"
             "00"
             "\x03"
             "\x6e",
         1,
         {"E.123456789012000001\\p@HN\\11\\1840\\4012888888881881=27121015432198765\\A014Y                   "
          "  "
          "0000000000",
          "00000000000000\\90\\2\\00"},
         "E.\\AP493817\\0313"},
    };
}

// HHMM of the pinned clock (10:30) at most `elapsed_ms` later.
::testing::AssertionResult time_since_pin(const std::string& hhmm, std::int64_t elapsed_ms) {
    if (hhmm.size() != 4 || hhmm.find_first_not_of("0123456789") != std::string::npos) {
        return ::testing::AssertionFailure() << "\"" << hhmm << "\" is no time";
    }
    const int minutes = std::stoi(hhmm.substr(0, 2)) * 60 + std::stoi(hhmm.substr(2)) - (10 * 60 + 30);
    if (minutes < 0 || minutes > elapsed_ms / 60000 + 1) {
        return ::testing::AssertionFailure() << hhmm << " is not within " << elapsed_ms << " ms of 10:30";
    }
    return ::testing::AssertionSuccess();
}

// One journal record: blanks (ORDER.QUE: the record's number) at 0-3, the time, "5", the date,
// a blank (ORDER.QUE: the number's high digit), the credit program's address "02", the direction,
// the segment number, "1", the segment blank-padded to 105, CR LF.
void expect_journal_record(const QueueRecord& r, bool charge_queue, char direction, char segment,
                           const std::string& text, std::int64_t elapsed_ms) {
    ASSERT_EQ(r.size(), 128u);
    if (charge_queue) {
        EXPECT_EQ(r.substr(0, 4), "    ");
        EXPECT_EQ(r[15], ' ');
    }
    EXPECT_TRUE(time_since_pin(r.substr(4, 4), elapsed_ms));
    EXPECT_EQ(r.substr(8, 7), "5031424");
    EXPECT_EQ(r.substr(16, 5), "02"s + direction + segment + "1");
    EXPECT_EQ(r.substr(21, 105), padded(text, 105));
    EXPECT_EQ(r.substr(126, 2), "\r\n");
}

class CreditAnswer : public ::testing::TestWithParam<AnswerCase> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(site.prepare());
        site.modem().queue_scenario([] {
            auto s = modemsim::HostScenario::approve("493817");
            s.answer_date = "0313";  // the host's date, not the pinned one: the answer takes the host's
            return s;
        }());
        started_ms = platform::monotonic_ms();
        ASSERT_TRUE(site.start());
    }

    CreditSite site;
    std::int64_t started_ms = 0;
};

TEST_P(CreditAnswer, TheHostGetsTheRequestAndTheTerminalTheApprovalJournaledInBothQueues) {
    const AnswerCase& c = GetParam();
    const Record posted = site.post(4, c.request);
    ASSERT_EQ(posted.size(), 258u) << site.diagnostics();
    const Record a = site.answer(4);
    ASSERT_FALSE(a.empty()) << site.diagnostics();
    const std::int64_t elapsed = platform::monotonic_ms() - started_ms;

    // The modem: reset, the init strings that a site without modem settings gets, number #1.
    const auto commands = site.modem().commands();
    ASSERT_GE(commands.size(), 4u) << site.diagnostics();
    EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + 4),
              (std::vector<std::string>{"AT", "AT&F", "ATE0Q0V0&C1&D2&M0&U2&N", "ATDT5551234"}));
    const auto calls = site.modem().calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].connected);
    ASSERT_EQ(calls[0].requests.size(), 1u);
    EXPECT_EQ(calls[0].requests[0], c.frame) << modemsim::shown_bytes(calls[0].requests[0]);
    EXPECT_EQ(calls[0].answers_acknowledged, 1);

    // The answer over bytes 22-96; the terminal's bytes from 97 on as it wrote them.
    EXPECT_EQ(word_at(a, 22), 2);
    EXPECT_EQ(a[24], 13);
    EXPECT_EQ(a.substr(25, 2), "AP");
    EXPECT_EQ(a.substr(27, 30), "APPROVED                      ");
    EXPECT_EQ(a.substr(57, 6), "493817");
    EXPECT_EQ(a.substr(63, 6), "031324");  // field B "0313" and the year of the pinned clock
    EXPECT_TRUE(time_since_pin(a.substr(69, 4), elapsed));
    EXPECT_EQ(a[73], c.input_type);
    EXPECT_EQ(a.substr(74, 2), "VI");
    EXPECT_EQ(a.substr(76, 3), "000");
    EXPECT_EQ(a.substr(79, 18), std::string(18, ' '));
    EXPECT_EQ(a.substr(97, 161), posted.substr(97, 161));
    EXPECT_EQ(site.token(4), 2);

    // The journal: the request text in segments (direction "1"), then the answer (direction "2").
    std::vector<std::pair<char, std::string>> expected;
    for (const std::string& p : c.sent_segments) expected.emplace_back('1', p);
    expected.emplace_back('2', c.received_segment);
    for (const bool charge : {false, true}) {
        std::vector<QueueRecord> journal;
        ASSERT_TRUE(testsupport::poll_for(
            [&] {
                journal = charge ? site.charge_que_journal() : site.order_que_journal();
                return journal.size() >= expected.size();
            },
            60000))
            << (charge ? "CHARGE.QUE" : "ORDER.QUE") << " holds " << journal.size() << " journal records";
        ASSERT_EQ(journal.size(), expected.size());
        int segment = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (i > 0 && expected[i].first != expected[i - 1].first) segment = 0;
            SCOPED_TRACE((charge ? "CHARGE.QUE record " : "ORDER.QUE record ") + std::to_string(i));
            expect_journal_record(journal[i], charge, expected[i].first, static_cast<char>('0' + segment++),
                                  expected[i].second, elapsed);
        }
    }

    // TKV_TS shows the credit program's status lines.
    EXPECT_NE(site.ts_log().find("Credit Auth Initialized"), std::string::npos);
    for (const char* line :
         {"Dial: ATDT5551234 (Nbr1), Modem: 1", "Waiting ENQ", "Snd Auth Request", "Rcv Auth Response"}) {
        EXPECT_TRUE(site.ts_log_shows(line)) << line << "\n" << site.diagnostics();
    }

    // TKV_CR's log shows what went to the host with the card number cut to its first 6 and last
    // 4 digits and nothing of the track past the number; so does TKV_TS's, which relayed the
    // record both ways.
    const std::string cr_log = site.cr_log();
    EXPECT_NE(cr_log.find("SND: |"), std::string::npos) << cr_log;
    const std::string ts_log = site.ts_log();
    for (const char* secret : {"4012888888881881", "4012888", "888888", "8881881", "=2712", "5432198765"}) {
        EXPECT_EQ(cr_log.find(secret), std::string::npos) << secret << " in TKV_CR.Log:\n" << cr_log;
        const std::size_t at = ts_log.find(secret);
        EXPECT_EQ(at, std::string::npos)
            << secret << " in TKV_TS.Log: "
            << ts_log.substr(at == std::string::npos ? 0 : at - std::min<std::size_t>(at, 200), 400);
    }
}

INSTANTIATE_TEST_SUITE_P(Visa, CreditAnswer, ::testing::ValuesIn(answer_cases()),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) {
                             return info.param.name[0] == 'k' ? std::string("Keyed") : std::string("Swiped");
                         });

}  // namespace
}  // namespace pos::cr::e2e::answer_tests
