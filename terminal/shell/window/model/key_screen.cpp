/*
 * Turns touches and keyboard keys into bytes for the input queue, and captions into key faces.
 * key_down only looks up a command and hands it to press, so both ways of input queue the same
 * bytes.
 */
#include "terminal/shell/window/model/key_screen.h"

#include <string>

namespace pos::shell {

KeyScreen::Press KeyScreen::press(int id) {
    const KeyDef* key = find_key(id);
    Press p;
    if (!key || key->presses == 0) return p;
    p.handled = true;
    // The "00" key has a count of 2 and queues '0' twice.
    for (int i = 0; i < key->presses; ++i) put_key_(key->code);
    p.enable_program_keys = id == key_id::kEnter;
    return p;
}

bool KeyScreen::key_down(int virtual_key, KeyModifiers modifiers, std::uint8_t typed, Press* press_out) {
    std::optional<int> command = accelerator_for_key(virtual_key, modifiers);
    // The character is tried only when no key entry matches: Shift with 5 has none, so a typed '%'
    // is found here.
    if (!command && typed != 0) command = accelerator_for_char(typed);
    if (!command) return false;
    Press p = press(*command);
    if (press_out) *press_out = p;
    // True even if press handled nothing, so the key goes no further.
    return true;
}

ProgramKeyFace program_key_face(std::string_view caption) {
    // A caption ends at its first 0 byte, as a text of the window does.
    std::string text(caption.substr(0, caption.find('\0')));
    while (!text.empty()) {
        const char c = text.back();
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f') break;
        text.pop_back();
    }
    struct Arrow {
        std::string_view marker;
        int icon;
    };
    static constexpr Arrow kArrows[] = {{"<<<----", key_icon::kLeftArrow},
                                        {"---->>>", key_icon::kRightArrow},
                                        {"Up Arrow", key_icon::kUpArrow},
                                        {"Down Arrow", key_icon::kDownArrow}};
    for (const auto& a : kArrows) {
        // The marker may stand anywhere in the text, and the rest of the caption is dropped.
        if (text.find(a.marker) != std::string::npos) return {std::string(), a.icon};
    }
    return {text, 0};
}

}  // namespace pos::shell
