/*
 * Maps a request code to whether it is posted and how long the engine waits. Posting is decided
 * first, then the codes with a wait of their own, then those that wait for the operator; the rest
 * get the default.
 */
#include "terminal/shell/bridge/request_table.h"

#include <initializer_list>
#include <utility>

namespace pos::shell {

namespace {

using Range = std::pair<RequestCode, RequestCode>;

// Both ends belong to a range: {7, 8} covers 7 and 8, and a single code is written twice, as {99,
// 99}.
bool in(RequestCode code, std::initializer_list<Range> ranges) {
    for (const auto& [first, last] : ranges) {
        if (code >= first && code <= last) return true;
    }
    return false;
}

bool is_posted(RequestCode code) {
    return in(code, {{1, 78}, {80, 85}, {87, 96}, {99, 99}, {400, 409}, {412, 428}, {430, 439}, {500, 528},
                     {530, 533}, {535, 537}, {540, 548}, {550, 551}});
}

bool waits_for_operator(RequestCode code) {
    return in(code, {{7, 8},     {40, 47},   {53, 53},   {56, 56},   {58, 60},   {64, 64},   {69, 69},
                     {400, 407}, {409, 409}, {415, 418}, {425, 426}, {430, 439}, {500, 506}, {508, 510},
                     {513, 513}, {520, 520}, {530, 530}, {535, 536}, {540, 541}, {543, 548}, {550, 550}});
}

}  // namespace

RequestRule request_rule(RequestCode code, std::uint16_t value) {
    if (!is_posted(code)) return {false, 0};
    switch (code) {
        // The caller's value is the wait itself: 500 gives 500 ms.
        case REQ_READ_COM: return {true, value};
        case REQ_PRINT: return {true, kPrintWaitMs};
        case REQ_REGISTER_CALENDAR_CONTROL: return {true, kCalendarWaitMs};
        case REQ_PRINTER_DRAWER_STATUS: return {true, kDrawerStatusWaitMs};
        case REQ_PROGRESS_MOVING_PRESETS:
        case REQ_PROGRESS_TEXT: return {true, kProgressWaitMs};
        default: break;
    }
    if (waits_for_operator(code)) return {true, std::nullopt};
    return {true, kDefaultWaitMs};
}

bool takes_window_input(RequestCode code) { return code == REQ_GET_INPUT_BYTE || code == REQ_GET_SELECTED_LINE; }

// Codes other than request 32 get the empty-queue answer, so callers check takes_window_input
// first.
std::uint16_t nothing_taken_answer(RequestCode code) {
    return code == REQ_GET_SELECTED_LINE ? kNoSelectionAnswer : kQueueEmptyAnswer;
}

}  // namespace pos::shell
