/*
 * Decides from the last closing's stamp whether the day may be closed now, then leads the operator
 * through the boxes and the calendar to a closing request. run_manual_closing does the reading and
 * the asking; closing_start, day_question and after_answer only turn values into the next step. It
 * returns the frame without sending it, and nullopt means that there is nothing to send.
 */
#include "termserver/backoffice/manual_closing.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/paths.h"
#include "termserver/backoffice/file_server_commands.h"

namespace pos::backoffice {

namespace {

// The stamp of the last closing in the first record of the order queue.
constexpr std::size_t kStamp = 114;
constexpr std::size_t kStampSize = 12;
// The layout is MMDDYYHHMMSS, so this is 1 January 1970, 01:00:00 local time.
constexpr const char kNeverClosed[] = "010170010000";
static_assert(sizeof kNeverClosed - 1 == kStampSize);

// A two-digit part read as a number: its leading digits, 0 when there are none.
int part(const char* p) {
    // Stops at the first character that is not a digit: "7 " gives 7, but " 7" gives 0.
    int v = 0;
    for (int i = 0; i < 2 && p[i] >= '0' && p[i] <= '9'; ++i) v = v * 10 + (p[i] - '0');
    return v;
}

}  // namespace

const char* const kClosingWarning =
    "WARNING !\n\nYou are manually requesting the system to close out the current day and begin a new "
    "day.\n\nDo you want to proceed?\n";
const char* const kCalendarMessage =
    "Upon exiting this dialog, a Calendar will display.\n\n"
    "Select the next day of business on the calendar.  The default date will be set to tomorrow.";
const char* const kPastDayQuestion = "Can not select a New Day of Business in the past";
const char* const kSameDayQuestion =
    "The New Day of Business is the Same an the Day of Closing!\n\nIs this correct?";
const char* const kFutureDayQuestion =
    "The New Day of Business is more than one day in the future!\n\nIs this correct?";

std::time_t last_closing_time(std::span<const std::uint8_t> first_record) {
    char stamp[kStampSize];
    // A record too short to hold the stamp, even an empty one, or a blank stamp counts as never
    // closed; the time is then so old that the gap has long passed.
    if (first_record.size() < kStamp + kStampSize || first_record[kStamp] == ' ') {
        std::copy(kNeverClosed, kNeverClosed + kStampSize, stamp);
    } else {
        std::copy(first_record.begin() + kStamp, first_record.begin() + kStamp + kStampSize, stamp);
    }
    std::tm tm{};
    tm.tm_mon = part(stamp) - 1;
    tm.tm_mday = part(stamp + 2);
    const int year = part(stamp + 4);
    // Two-digit years up to 69 belong to this century and the others to the last: 69 is 2069, 70
    // is 1970.
    tm.tm_year = (year <= 69 ? 2000 + year : 1900 + year) - 1900;
    tm.tm_hour = part(stamp + 6);
    tm.tm_min = part(stamp + 8);
    tm.tm_sec = part(stamp + 10);
    // Lets the C library work out whether summer time applied at that local time.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Without a last closing time the warning is skipped and the calendar message comes next.
ClosingStart closing_start(std::optional<std::time_t> last_closing, std::time_t now) {
    if (!last_closing) return ClosingStart::kCalendarMessage;
    if (now < *last_closing + kClosingGapSeconds) {
        // The division drops part minutes: 90 seconds after a closing gives 1 and refuses, 59
        // seconds gives 0 and goes on. A stamp later than now gives zero or less and goes on as
        // well.
        return (now - *last_closing) / 60 > 0 ? ClosingStart::kRefuse : ClosingStart::kCalendarMessage;
    }
    return ClosingStart::kAskWarning;
}

std::string refusal_text(std::time_t last_closing, std::time_t now) {
    char text[128];
    std::snprintf(text, sizeof text,
                  "System Closed %d minutes ago, can not close more than once within two hours",
                  static_cast<int>((now - last_closing) / 60));
    return text;
}

// Tomorrow is the one choice that raises no question; its empty text tells after_answer to accept.
DayQuestion day_question(const calendar::CalendarDate& chosen, const calendar::CalendarDate& today) {
    if (chosen < today) return {kPastDayQuestion, Buttons::kOkCancel};
    if (chosen == today) return {kSameDayQuestion, Buttons::kYesNoCancel};
    if (chosen > calendar::next_day(today)) return {kFutureDayQuestion, Buttons::kYesNoCancel};
    return {};
}

AfterQuestion after_answer(const DayQuestion& q, Answer answer) {
    if (!q.text) return AfterQuestion::kAccept;
    // A past day can never be accepted: OK leads back to the calendar, and any other answer stops.
    if (q.buttons == Buttons::kOkCancel)
        return answer == Answer::kOk ? AfterQuestion::kCalendarAgain : AfterQuestion::kStop;
    if (answer == Answer::kYes) return AfterQuestion::kAccept;
    if (answer == Answer::kNo) return AfterQuestion::kCalendarAgain;
    return AfterQuestion::kStop;
}

QueueRecord read_first_queue_record(std::string_view windows_path) {
    QueueRecord r;
    const std::filesystem::path path = platform::resolve_path(windows_path);
    if (path.empty()) return r;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return r;
    r.opened = true;
    r.bytes.resize(kQueueRecordSize);
    std::size_t got = 0;
    // A read may return fewer bytes than asked for or be interrupted by a signal, so it repeats
    // until the record is full or the file ends. A shorter file is not a failure; bytes is then
    // cut to what was read.
    while (got < kQueueRecordSize) {
        const ssize_t n = ::read(fd, r.bytes.data() + got, kQueueRecordSize - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.read_failed = true;
            break;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    r.bytes.resize(got);
    ::close(fd);
    return r;
}

std::optional<frames::CTermMsg> run_manual_closing(ClosingUi& ui, std::time_t now) {
    const QueueRecord record = read_first_queue_record();
    // A failed read ends the command, as the last closing is unknown; a file that could not be
    // opened lets it go on without one.
    if (record.read_failed) return std::nullopt;
    std::optional<std::time_t> last;
    if (record.opened) last = last_closing_time(record.bytes);
    switch (closing_start(last, now)) {
        case ClosingStart::kRefuse:
            // last is set here, because closing_start refuses only when it was given a time.
            ui.box(refusal_text(*last, now), Buttons::kOk);
            return std::nullopt;
        case ClosingStart::kAskWarning:
            if (ui.box(kClosingWarning, Buttons::kYesNo) != Answer::kYes) return std::nullopt;
            break;
        case ClosingStart::kCalendarMessage:
            break;
    }
    ui.box(kCalendarMessage, Buttons::kOk);
    // Both dates come from the one now passed in, so they stay the same even if the dialogs are
    // open past midnight.
    const calendar::CalendarDate today = calendar::local_date(now);
    const calendar::CalendarDate tomorrow = calendar::next_day(today);
    for (;;) {
        std::optional<calendar::CalendarDate> chosen = ui.calendar(tomorrow);
        if (!chosen) return std::nullopt;
        const DayQuestion q = day_question(*chosen, today);
        // Without a question no box is shown, and the kOk passed instead is ignored by
        // after_answer.
        const AfterQuestion next = after_answer(q, q.text ? ui.box(q.text, q.buttons) : Answer::kOk);
        if (next == AfterQuestion::kStop) return std::nullopt;
        if (next == AfterQuestion::kAccept) return closing_request_frame(*chosen);
    }
}

}  // namespace pos::backoffice
