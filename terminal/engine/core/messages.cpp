/*
 * Assembles a message from four consecutive table records in the engine's shared line buffer and
 * copies out as much as the caller wants. Printing goes through the same reader, so the alarm
 * numbers sound there too. The shared line is overwritten by each call, which is why callers get a
 * copy.
 */
#include "terminal/engine/core/messages.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/print_line.h"

namespace pos::engine {

namespace {

bool sounds_alarm(std::int16_t number) {
    return number == 34 || number == 35 || number == 36 || number == 44 || number == 371;
}

}  // namespace

void get_message_text(Engine& e, std::int16_t number, std::int16_t n, char* destination) {
    if (sounds_alarm(number)) {
        beep_until_clear(e, 1);
        // Empties the key queue so that a key typed ahead cannot answer the error unseen.
        while (read_key(e) != kNoKey) {
        }
    }
    char* line = e.state.messages.line;
    if (number < 1) {
        std::memset(line, ' ', kMessageLine);
    } else {
        for (int part = 0; part < 4; ++part)
            e.state.tables.read(Role::kMessages, number + part, line + part * kMessageRecordLength);
    }
    int count = n < 0 ? 0 : (n > kMessageLine ? kMessageLine : n);
    std::memcpy(destination, line, static_cast<std::size_t>(count));
}

void get_message_text_ex(Engine& e, std::int16_t number, std::int16_t n, char* destination, int, int, int) {
    get_message_text(e, number, n, destination);
}

void print_message_line(Engine& e, std::int16_t number, std::int16_t n) {
    // The limit of 40 also protects the local buffer below.
    if (n < 1 || n > 40 || number < 1 || number > kMessageCount) return;
    char text[40];
    get_message_text(e, number, n, text);
    print_line(e, text, n);
}

std::int16_t menu_message_number(std::int16_t menu) {
    // Menu 9 gives message 33 and menu 81 gives 83; menu 80 falls between the ranges and gives 0.
    if (menu >= 9 && menu <= 79) return static_cast<std::int16_t>(menu + 24);
    if (menu >= 81) return static_cast<std::int16_t>(menu + 2);
    return 0;
}

}  // namespace pos::engine
