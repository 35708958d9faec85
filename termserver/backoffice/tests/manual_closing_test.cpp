// The manual daily closing on a pinned clock, with the last closing's stamp written by hand into
// ORDER1.QUE's first record and a scripted operator answering the boxes and the calendar.
#include "termserver/backoffice/manual_closing.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/testsupport/pinned_clock.h"
#include "platform/testsupport/temp_site.h"

namespace pos::backoffice {
namespace {

// These texts are compared character for character, line breaks and double blanks included, so any
// change of wording in the command fails the table.
const char* const kWarning =
    "WARNING !\n\nYou are manually requesting the system to close out the current day and begin a new "
    "day.\n\n"
    "Do you want to proceed?\n";
const char* const kCalendarNote =
    "Upon exiting this dialog, a Calendar will display.\n\nSelect the next day of business on the calendar.  "
    "The default date will be set to tomorrow.";
const char* const kPast = "Can not select a New Day of Business in the past";
const char* const kSame = "The New Day of Business is the Same an the Day of Closing!\n\nIs this correct?";
const char* const kFuture = "The New Day of Business is more than one day in the future!\n\nIs this correct?";

// The operator: answers boxes and picks days in the order given, and notes what was shown.
class ScriptedCloser : public ClosingUi {
  public:
    std::deque<Answer> answers;
    std::deque<std::optional<calendar::CalendarDate>> days;
    std::vector<std::string> boxes;
    std::vector<Buttons> buttons;
    std::vector<calendar::CalendarDate> presets;

    Answer box(std::string_view text, Buttons b) override {
        boxes.emplace_back(text);
        buttons.push_back(b);
        // A box with only an OK button takes nothing from the script, so the calendar note never
        // needs an entry in answers.
        if (b == Buttons::kOk) return Answer::kOk;
        // A script that has run out cancels, so a command that asks more often than expected comes
        // to an end instead of looping.
        if (answers.empty()) return Answer::kCancel;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<calendar::CalendarDate> calendar(const calendar::CalendarDate& preset) override {
        presets.push_back(preset);
        // An empty script counts as a cancelled calendar, for the same reason.
        if (days.empty()) return std::nullopt;
        std::optional<calendar::CalendarDate> d = days.front();
        days.pop_front();
        return d;
    }
};

// The queue's first record with the closing stamp at bytes 114-125.
std::string queue_record(const std::string& stamp) {
    // The filler is a letter, so a stamp read from the wrong offset would pick up bytes that are
    // no digits. The stamp has to be 12 characters long to keep the record at 128 bytes.
    std::string r(128, 'Q');
    r.replace(114, 12, stamp);
    return r;
}

// The closing request's 26 bytes for a day, as the file server gets them.
std::string closing_bytes(const char* yyyymmdd) {
    // The first literal needs its explicit length because it contains null bytes; the day and six
    // zeros bring the 12 bytes to 26.
    return std::string("::::\x0C\x00\x12\x00\x63\x00\x01\x00", 12) + yyyymmdd + "000000";
}

// Has to agree with the pinned clock of the tests below, since the other three days are named
// relative to it.
constexpr calendar::CalendarDate kToday{2025, 6, 14};
constexpr calendar::CalendarDate kTomorrow{2025, 6, 15};
constexpr calendar::CalendarDate kDayAfter{2025, 6, 16};
constexpr calendar::CalendarDate kYesterday{2025, 6, 13};

// One run of the command: what the queue holds, what the operator does, and what must have been
// shown and queued.
struct ClosingCase {
    const char* name;
    const char* stamp;  // null: no ORDER1.QUE
    std::vector<Answer> answers;
    std::vector<std::optional<calendar::CalendarDate>> days;
    std::vector<std::string> boxes;
    std::size_t calendars;  // how often the calendar opened (always preset to tomorrow)
    const char* queued;     // the date text queued; null when nothing
};

// Stamps read MMDDYYHHMMSS. The cases close in on the two-hour limit: 10:01:00 is 119 minutes
// before noon and is refused, while 10:00:00 is exactly 120 and leads to the warning. A stamp 30
// seconds old, one ahead of now and a missing file go straight to the calendar note without the
// warning. The last case proves that year 99 means 1999: read as 2099 it would lie ahead of now,
// and no warning would appear.
TEST(ManualClosing, Table) {
    // Now is 14 June 2025, 12:00:00.
    const ClosingCase cases[] = {
        {"closed 30 minutes ago",
         "061425113000",
         {},
         {kTomorrow},
         {"System Closed 30 minutes ago, can not close more than once within two hours"},
         0,
         nullptr},
        {"closed 119 minutes ago",
         "061425100100",
         {},
         {kTomorrow},
         {"System Closed 119 minutes ago, can not close more than once within two hours"},
         0,
         nullptr},
        {"closed 30 seconds ago", "061425115930", {}, {kTomorrow}, {kCalendarNote}, 1, "20250615"},
        {"stamp ahead of now", "061425130000", {}, {kTomorrow}, {kCalendarNote}, 1, "20250615"},
        {"no ORDER1.QUE", nullptr, {}, {kTomorrow}, {kCalendarNote}, 1, "20250615"},
        {"blank stamp, Yes",
         "            ",
         {Answer::kYes},
         {kTomorrow},
         {kWarning, kCalendarNote},
         1,
         "20250615"},
        {"blank stamp, No", "            ", {Answer::kNo}, {kTomorrow}, {kWarning}, 0, nullptr},
        {"closed 3 hours ago, tomorrow",
         "061425090000",
         {Answer::kYes},
         {kTomorrow},
         {kWarning, kCalendarNote},
         1,
         "20250615"},
        {"closed exactly 2 hours ago",
         "061425100000",
         {Answer::kYes},
         {kTomorrow},
         {kWarning, kCalendarNote},
         1,
         "20250615"},
        {"today, Yes",
         "061325090000",
         {Answer::kYes, Answer::kYes},
         {kToday},
         {kWarning, kCalendarNote, kSame},
         1,
         "20250614"},
        {"today, No, then tomorrow",
         "061325090000",
         {Answer::kYes, Answer::kNo},
         {kToday, kTomorrow},
         {kWarning, kCalendarNote, kSame},
         2,
         "20250615"},
        {"today, Cancel",
         "061325090000",
         {Answer::kYes, Answer::kCancel},
         {kToday},
         {kWarning, kCalendarNote, kSame},
         1,
         nullptr},
        {"two days ahead, Yes",
         "061325090000",
         {Answer::kYes, Answer::kYes},
         {kDayAfter},
         {kWarning, kCalendarNote, kFuture},
         1,
         "20250616"},
        {"two days ahead, No, then tomorrow",
         "061325090000",
         {Answer::kYes, Answer::kNo},
         {kDayAfter, kTomorrow},
         {kWarning, kCalendarNote, kFuture},
         2,
         "20250615"},
        {"a past day, OK, then tomorrow",
         "061325090000",
         {Answer::kYes, Answer::kOk},
         {kYesterday, kTomorrow},
         {kWarning, kCalendarNote, kPast},
         2,
         "20250615"},
        {"a past day, Cancel",
         "061325090000",
         {Answer::kYes, Answer::kCancel},
         {kYesterday},
         {kWarning, kCalendarNote, kPast},
         1,
         nullptr},
        {"calendar cancelled", nullptr, {}, {std::nullopt}, {kCalendarNote}, 1, nullptr},
        {"a stamp of the last century",
         "123199235959",
         {Answer::kYes},
         {kTomorrow},
         {kWarning, kCalendarNote},
         1,
         "20250615"},
    };
    for (const ClosingCase& k : cases) {
        SCOPED_TRACE(k.name);
        testsupport::TempSiteRoot site;
        site.mkdir("C/Pos");
        testsupport::PinnedClock clock(2025, 6, 14, 12, 0, 0);
        // The second record, filled with R, makes the file longer than one record, so the stamp
        // must come from the first. A null stamp leaves the file out altogether.
        if (k.stamp) site.write("C/Pos/ORDER1.QUE", queue_record(k.stamp) + std::string(128, 'R'));
        ScriptedCloser op;
        op.answers.assign(k.answers.begin(), k.answers.end());
        op.days.assign(k.days.begin(), k.days.end());

        const std::optional<frames::CTermMsg> request = run_manual_closing(op, platform::clock().now());

        EXPECT_EQ(op.boxes, k.boxes);
        // The calendar opens on tomorrow each time, also after a pick was turned down; it does not
        // keep the refused day.
        EXPECT_EQ(op.presets, std::vector<calendar::CalendarDate>(k.calendars, kTomorrow));
        // Answers left over would mean that a question was skipped. Days are not checked this way,
        // because the refused cases never reach the calendar and leave theirs unused.
        EXPECT_TRUE(op.answers.empty());
        if (!k.queued) {
            EXPECT_FALSE(request.has_value());
            // Without a request there is no frame to take apart.
            continue;
        }
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->m_addr, 1);
        EXPECT_EQ(request->m_length, 26);
        const auto body = request->body();
        EXPECT_EQ(std::string(body.begin(), body.end()), closing_bytes(k.queued));
        EXPECT_EQ(request->m_mesg[26], ' ');  // the rest of the body is blanks
    }
}

// A single run passes through all five kinds of box. Yes to the warning leads to the note; today
// is answered No and yesterday OK, and both return to the calendar; the day after tomorrow is
// answered Yes and queued. Four answers serve five boxes because the note takes none.
TEST(ManualClosing, BoxesHaveTheButtonsOfTheirQuestion) {
    testsupport::TempSiteRoot site;
    site.write("C/Pos/ORDER1.QUE", queue_record("061325090000"));
    testsupport::PinnedClock clock(2025, 6, 14, 12, 0, 0);
    ScriptedCloser op;
    op.answers = {Answer::kYes, Answer::kNo, Answer::kOk, Answer::kYes};
    op.days = {kToday, kYesterday, kDayAfter};
    ASSERT_TRUE(run_manual_closing(op, platform::clock().now()).has_value());
    EXPECT_EQ(op.buttons, (std::vector<Buttons>{Buttons::kYesNo, Buttons::kOk, Buttons::kYesNoCancel,
                                                Buttons::kOkCancel, Buttons::kYesNoCancel}));
}

// A queue that is missing lets the closing go on, as the table shows; one that is there but cannot
// be read stops it before any box or calendar.
TEST(ManualClosing, AQueueThatCannotBeReadEndsTheCommandSilently) {
    testsupport::TempSiteRoot site;
    site.mkdir("C/Pos/ORDER1.QUE");  // opens, but a read fails
    testsupport::PinnedClock clock(2025, 6, 14, 12, 0, 0);
    ScriptedCloser op;
    // A day is ready to be picked, so a command that wrongly went on would return a request and
    // fail the test.
    op.days = {kTomorrow};
    EXPECT_FALSE(run_manual_closing(op, platform::clock().now()).has_value());
    EXPECT_TRUE(op.boxes.empty());
    EXPECT_TRUE(op.presets.empty());
}

// Two-digit years turn at 70: 69 is read as 2069 and 70 as 1970. "Never closed" is 01:00 on 1
// January 1970, an hour after the stamp of that midnight, so the two results can be told apart.
// The expected values are built as local times too, which keeps the test independent of the
// machine's time zone.
TEST(ManualClosing, StampReadsAsLocalTime) {
    const struct {
        const char* stamp;
        std::time_t expected;
    } cases[] = {
        {"031505140709", platform::make_local_time(2005, 3, 15, 14, 7, 9)},
        {"123169235959", platform::make_local_time(2069, 12, 31, 23, 59, 59)},
        {"010170000000", platform::make_local_time(1970, 1, 1, 0, 0, 0)},
        {"070499080000", platform::make_local_time(1999, 7, 4, 8, 0, 0)},
        {" 31505140709", platform::make_local_time(1970, 1, 1, 1, 0, 0)},  // a blank first byte: never closed
    };
    for (const auto& k : cases) {
        const std::string r = queue_record(k.stamp);
        EXPECT_EQ(last_closing_time(std::span(reinterpret_cast<const std::uint8_t*>(r.data()), r.size())),
                  k.expected)
            << k.stamp;
    }
    // A record too short to hold a stamp has never been closed either.
    const std::string short_record(100, '1');
    // The record ends before offset 114, where the stamp would begin. It is all digits, so only
    // its length can be the reason for this result.
    EXPECT_EQ(last_closing_time(std::span(reinterpret_cast<const std::uint8_t*>(short_record.data()), 100)),
              platform::make_local_time(1970, 1, 1, 1, 0, 0));
}

}  // namespace
}  // namespace pos::backoffice
