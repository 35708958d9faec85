// What the recall of a closed order and the transaction review keep between their steps.
#pragma once

#include <cstdint>

namespace pos::engine {

struct RecallState {
    // The recalled or reviewed order's header record in its queue file.
    std::uint32_t record = 0;
    // The review's days back (0 ORDER.QUE, 1-7 ORDERn.QUE): the queue file the record is in.
    std::int16_t days_back = 0;
    // The answer lines of the last search, in the check lines (1..answer_lines).
    std::int16_t answer_lines = 0;
    // The lines of the order the review loaded, kept as table 6 from record 501.
    std::int16_t viewed_lines = 0;
    // The six filter lines the review shows: message, low value, high value.
    char filters[6][40] = {};
};

}  // namespace pos::engine
