// Fields of deposit records and host answers at the positions the processors' layouts give,
// which count a leading STX as position 0. A deposit line as it stands in the file carries no
// STX; it is read as if it had one, so its first character is position 1.
#pragma once

#include <string>
#include <string_view>

namespace pos::batch {

struct RecordSpan {
    int at;  // first position, STX at 0
    int len;
};

// The characters of `span` that `line` holds (fewer, or none, when it ends earlier).
std::string_view RecordField(std::string_view line, RecordSpan span);

// The same for a text that always starts with STX (a host answer): position p is index p.
std::string_view AnswerField(std::string_view answer, RecordSpan span);

// `text` without blanks on either side.
std::string TrimmedField(std::string_view text);

// The decimal value of the leading digits (after blanks and a sign), 0 when there are none.
int LeadingNumber(std::string_view text);

}  // namespace pos::batch
