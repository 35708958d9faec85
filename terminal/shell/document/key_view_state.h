// What the key view keeps for the engine's requests that is not a window: its prompt table, the
// sign-on entries and the last sign-on answer, and its periodic order-queue switch.
#pragma once

#include <array>
#include <string>

#include "terminal/shell/services/window_side.h"
#include "terminal/shell/settings/prompt_table.h"

namespace pos::shell {

struct KeyViewState {
    static constexpr int kSignOnEntries = 10;
    static constexpr int kSignOnOffered = 6;
    static constexpr std::size_t kSignOnAnswerBytes = 100;

    KeyViewState() { prompts.LoadDefaults(); }

    CPromptDefaults prompts;
    std::array<SignOnEntry, kSignOnEntries> sign_on_entries{};
    std::string sign_on_answer;
    bool order_queue_timer = false;  // set by request 408: the view's timer runs the task
};

}  // namespace pos::shell
