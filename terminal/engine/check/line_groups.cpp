/*
 * Stores or looks up the group value of a check line: the review branch writes the first value of
 * a pair, while the lookup returns that first value or, when some line carries the current group,
 * the second value just refreshed across the lines.
 */
#include "terminal/engine/check/line_groups.h"

#include "terminal/engine/core/engine.h"

namespace pos::engine {

namespace {

constexpr int kPairs = 400;

}  // namespace

void line_group_value(Engine& e, std::int16_t n, std::int16_t& v) {
    CheckState& check = e.state.check;
    if (e.state.order.review_flag > 0) {
        if (n >= 1 && n <= kPairs) check.line_pairs[n - 1][0] = v;
        return;
    }
    if (v > 3) return;
    v = 0;
    if (n < 1 || n > kPairs) return;
    int lines = check.line_count < kPairs ? check.line_count : kPairs;
    if (n > lines) n = static_cast<std::int16_t>(lines);
    if (n < 1) return;
    v = check.line_pairs[n - 1][0];
    std::int16_t group = check.current_group;
    bool carried = false;
    if (group > 0) {
        for (int i = 0; i < lines && !carried; ++i) carried = check.line_pairs[i][0] == group;
    }
    if (carried) {
        // Lines whose first value is the current group or above 3 keep the second value they had.
        for (int i = 0; i < lines; ++i) {
            std::int16_t first = check.line_pairs[i][0];
            if (first <= 0)
                check.line_pairs[i][1] = 0;
            else if (first <= 3 && first != group)
                check.line_pairs[i][1] = group;
        }
        v = check.line_pairs[n - 1][1];
    }
    check.last_group = carried ? group : 0;
}

}  // namespace pos::engine
