/*
 * Keeps a pending flag and a running count of posts in the display state. A post sets the flag;
 * show_prompt or show_unbuilt_notice writes the notice and clears it, while the count is not
 * lowered here, so a caller can still tell that a post happened.
 */
#include "terminal/engine/core/unbuilt_notice.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/top_display.h"

namespace pos::engine {

namespace {

constexpr int kNoticeLength = sizeof kNotAvailableYet - 1;
static_assert(kNoticeLength <= kPromptLine);

}  // namespace

void record_unbuilt(Engine& e, const char* name, std::vector<long> args, std::string text) {
    e.seams.log.record(name, std::move(args), std::move(text));
    ++e.state.display.unbuilt_posts;
    // A flag, not a tally: several posts before the next prompt give one notice.
    e.state.display.unbuilt_notice = 1;
}

std::uint32_t unbuilt_notice_count(const Engine& e) {
    return e.state.display.unbuilt_posts;
}

bool unbuilt_notice_pending(const Engine& e) {
    return e.state.display.unbuilt_notice > 0;
}

void hold_unbuilt_notice(Engine& e) {
    // Leaves the count alone, so re-arming does not look like a new post.
    e.state.display.unbuilt_notice = 1;
}

void place_unbuilt_notice(char* prompt, int message_column) {
    // The notice has 17 characters, so column 13 is the last that fits: a column of 20 becomes 13,
    // while 5 stays.
    const int at = std::clamp(message_column, 0, kPromptLine - kNoticeLength);
    std::memset(prompt + at, ' ', static_cast<std::size_t>(kPromptLine - at));
    std::memcpy(prompt + at, kNotAvailableYet, kNoticeLength);
}

void show_unbuilt_notice(Engine& e) {
    DisplayState& d = e.state.display;
    place_unbuilt_notice(d.prompt, d.prompt_start - 1);
    d.unbuilt_notice = 0;
    d.prompt_result = request_text(e, shell::REQ_TOP_FIELD_TEXT_3, d.prompt, kPromptLine);
}

void drop_unbuilt_notice(Engine& e) {
    e.state.display.unbuilt_notice = 0;
}

}  // namespace pos::engine
