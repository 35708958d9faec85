/*
 * Gives a new engine its starting state and passes its requests to the bridge. Text fields start
 * as spaces rather than 0 bytes, so a field nobody has written yet shows as blank.
 */
#include "terminal/engine/core/engine.h"

#include <cstring>

namespace pos::engine {

TextAreas::TextAreas() {
    std::memset(blank_field, ' ', sizeof blank_field);
    std::memset(work_line, ' ', sizeof work_line);
    std::memset(work_block, ' ', sizeof work_block);
}

std::uint16_t request(Engine& e, shell::RequestCode code, std::uint16_t count, std::uint16_t value) {
    return e.bridge.bios_request(code, count, value);
}

std::uint16_t request_text(Engine& e, shell::RequestCode code, const void* text, std::size_t n, std::uint16_t count,
                           std::uint16_t value) {
    // The text must be in the bridge before the request goes out, since bios_request itself
    // carries only the code and two numbers.
    e.bridge.put_bridge_text(text, n);
    return e.bridge.bios_request(code, count, value);
}

}  // namespace pos::engine

namespace pos::engine {

namespace {

// Takes the array by reference so that N is its real size; every character becomes a space, with
// no 0 byte at the end.
template <std::size_t N>
void blank(char (&field)[N]) {
    std::memset(field, ' ', N);
}

}  // namespace

EngineState::EngineState() {
    blank(display.line1);
    blank(display.kept_line1);
    blank(display.prompt);
    blank(display.saved_prompt);
    blank(display.line2);
    blank(display.line4);
    blank(keys.history);
    blank(keys.card_text);
    blank(keys.card_text_long);
    blank(keys.track1);
    blank(keys.text_line);
    blank(keys.long_entry);
    blank(keys.current_entry);
    for (auto& code : keys.preset_codes) blank(code);
    blank(check.working_line);
    std::memset(pole.buffer, ' ', sizeof pole.buffer - 1);
    pole.buffer[sizeof pole.buffer - 1] = '\0';
    blank(pole.customer_line2);
    blank(clock.clock_line);
    blank(messages.line);
    blank(order.header);
}

}  // namespace pos::engine
