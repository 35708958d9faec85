/*
 * Carries out pad presses: the on-screen keyboard and numeric keypad send bytes through the
 * put-key callback, while the entry keypad edits its owner's string and a copy. Physical keys are
 * first turned into key ids and then take the same path as a touch. The numeric keypad's entry is
 * only an echo for display, so emptying it takes nothing back from what was sent.
 */
#include "terminal/shell/window/model/pad_presses.h"

namespace pos::shell {

namespace {

constexpr std::uint8_t kEnterCode = '\r';
constexpr std::uint8_t kBackCode = 0x15;

}  // namespace

bool send_pad_key(std::span<const PadKey> keys, int id, const PutKeyFunction& put_key) {
    const PadKey* key = find_pad_key(keys, id);
    if (!key || key->codes.empty()) return false;
    for (char c : key->codes) put_key(static_cast<std::uint8_t>(c));
    return true;
}

void NumericKeypad::set_mode(int max_length) {
    max_length_ = max_length;
    entry_.clear();
}

bool NumericKeypad::press(int id) {
    if (id == pad_id::kBack) {
        // Nothing to take back: the key does nothing at all.
        if (entry_.empty()) return true;
        put_key_(kBackCode);
        entry_.pop_back();
        return true;
    }
    const PadKey* key = find_pad_key(keypad_keys(), id);
    if (!key || key->codes.empty()) return false;
    for (char c : key->codes) put_key_(static_cast<std::uint8_t>(c));
    // Echoing can empty the entry between two bytes. With a maximum of 4 and "123" entered, "00"
    // first makes "1230", which is emptied, and the second zero leaves "0".
    for (char c : key->codes) echo(static_cast<std::uint8_t>(c));
    return true;
}

bool NumericKeypad::key_down(int virtual_key, KeyModifiers modifiers, std::uint8_t typed) {
    const std::optional<int> command = keypad_command(virtual_key, modifiers, typed);
    if (!command) return false;
    // A command without a key on this pad (the rub-out of the entry keypad) does nothing.
    press(*command);
    return true;
}

void NumericKeypad::echo(std::uint8_t code) {
    if (code == kEnterCode) {
        entry_.clear();
        return;
    }
    entry_.push_back(static_cast<char>(code));
    // A maximum of 0, as before set_mode or after hide, empties the entry after each byte.
    if (static_cast<int>(entry_.size()) >= max_length_) entry_.clear();
}

void EntryKeypad::set_target(std::string* owner_text) {
    // The pad keeps only the pointer, so the owner's string must outlive its use here.
    owner_ = owner_text;
    if (owner_) copy_ = *owner_;
}

EntryKeypad::Action EntryKeypad::press(int id) {
    switch (id) {
        case pad_id::kEnter: return Action::kTab;
        case pad_id::kClose: closed_ = true; return Action::kClosed;
        case pad_id::kRubOut:
            // Each text is checked on its own, as the two can differ in length or there may be no
            // owner.
            if (owner_ && !owner_->empty()) owner_->pop_back();
            if (!copy_.empty()) copy_.pop_back();
            return Action::kRewrite;
        default: break;
    }
    const PadKey* key = find_pad_key(keypad2_keys(), id);
    if (!key || key->codes.empty()) return Action::kNone;
    if (owner_) owner_->append(key->codes);
    copy_.append(key->codes);
    return Action::kRewrite;
}

EntryKeypad::Action EntryKeypad::key_down(int virtual_key, KeyModifiers modifiers, std::uint8_t typed) {
    const std::optional<int> command = keypad_command(virtual_key, modifiers, typed);
    return command ? press(*command) : Action::kNone;
}

}  // namespace pos::shell
