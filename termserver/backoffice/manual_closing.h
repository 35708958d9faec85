// The operator's manual daily closing: whether the last closing (stamped in the first record of
// C:\Pos\ORDER1.QUE) allows another, which day of business follows, and the closing request for
// the file server. The decisions are functions of the record, the clock and the chosen day; the
// window drives them through ClosingUi with its message boxes and the business-day calendar.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/calendar/calendar_date.h"
#include "common/frames/term_msg.h"

namespace pos::backoffice {

inline constexpr const char* kClosingQueueFile = "C:\\Pos\\ORDER1.QUE";
inline constexpr std::size_t kQueueRecordSize = 128;
// How long after a closing another is refused.
inline constexpr std::time_t kClosingGapSeconds = 2 * 60 * 60;

// The time of the last closing in the queue's first record: month, day, year, hour, minute and
// second as two digits each. A record whose stamp begins with a blank (or that is too short to
// hold one) has never been closed: 1 January 1970, 01:00:00 local time.
std::time_t last_closing_time(std::span<const std::uint8_t> first_record);

enum class ClosingStart {
    kRefuse,           // closed less than two hours ago: the refusal, then stop
    kAskWarning,       // two hours or more: the warning question first
    kCalendarMessage,  // straight on to the calendar's message
};
// What follows from the last closing's time (nullopt: the queue could not be opened).
ClosingStart closing_start(std::optional<std::time_t> last_closing, std::time_t now);
// "System Closed 30 minutes ago, can not close more than once within two hours".
std::string refusal_text(std::time_t last_closing, std::time_t now);

extern const char* const kClosingWarning;
extern const char* const kCalendarMessage;
extern const char* const kPastDayQuestion;
extern const char* const kSameDayQuestion;
extern const char* const kFutureDayQuestion;

enum class Buttons { kOk, kOkCancel, kYesNo, kYesNoCancel };
enum class Answer { kOk, kCancel, kYes, kNo };

// The chosen day against today.
struct DayQuestion {
    const char* text = nullptr;  // null: accepted without a question
    Buttons buttons = Buttons::kOk;
};
DayQuestion day_question(const calendar::CalendarDate& chosen, const calendar::CalendarDate& today);
enum class AfterQuestion { kAccept, kCalendarAgain, kStop };
AfterQuestion after_answer(const DayQuestion& q, Answer answer);

// What the window gives the closing: boxes (the Yes/No questions default to No) and the
// business-day calendar dialog.
class ClosingUi {
  public:
    virtual ~ClosingUi() = default;
    virtual Answer box(std::string_view text, Buttons buttons) = 0;
    // The calendar preset to `preset`; nullopt when cancelled.
    virtual std::optional<calendar::CalendarDate> calendar(const calendar::CalendarDate& preset) = 0;
};

// The whole command at `now`: the request to queue, or nullopt when it stopped.
std::optional<frames::CTermMsg> run_manual_closing(ClosingUi& ui, std::time_t now);

// How reading the queue's first record went.
struct QueueRecord {
    bool opened = false;
    bool read_failed = false;
    std::vector<std::uint8_t> bytes;  // up to one record
};
QueueRecord read_first_queue_record(std::string_view windows_path = kClosingQueueFile);

}  // namespace pos::backoffice
