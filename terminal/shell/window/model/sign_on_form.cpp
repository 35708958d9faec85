/*
 * Reads sign-on entries and turns touches and typing into the form's result. A touched row or
 * Clear leaves its text in answer_ and returns kCancel, while Ok() keeps the typed text in typed_
 * and returns kOk. PressPad() edits the caller's string and stores nothing in the form.
 */
#include "terminal/shell/window/model/sign_on_form.h"

#include <algorithm>

namespace pos::shell {

namespace {

// Form 270's keys less its X: the pad cannot be closed, it belongs to the dialog.
constexpr int kPadIds[] = {1036, 1037, 1038, 1039, 1040, 7, 1042, 1043, 1044,
                           pad_id::kZero, pad_id::kDoubleZero, pad_id::kRubOut, pad_id::kEnter};

std::array<PadKey, std::size(kPadIds)> make_pad_keys() {
    std::array<PadKey, std::size(kPadIds)> keys{};
    // Each id in kPadIds must be among keypad2_keys(), since the found key is dereferenced at
    // once.
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = *find_pad_key(keypad2_keys(), kPadIds[i]);
    return keys;
}

// Stops at a zero byte, after n bytes or at the end of the input, so a short entry gives short or
// empty fields.
std::string field(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t n) {
    std::string s;
    for (std::size_t i = at; i < at + n && i < bytes.size() && bytes[i] != 0; ++i)
        s.push_back(static_cast<char>(bytes[i]));
    return s;
}

}  // namespace

SignOnRow sign_on_row(std::span<const std::uint8_t> entry) {
    return {field(entry, 0, SignOnForm::kCodeChars),
            field(entry, SignOnForm::kCodeChars, SignOnForm::kNameChars)};
}

int SignOnForm::TouchRow(std::string_view code_shown) {
    answer_ = std::string(code_shown);
    return kCancel;
}

int SignOnForm::TouchClear() {
    answer_ = kClearAnswer;
    return kCancel;
}

int SignOnForm::Ok(std::string_view typed) {
    typed_ = std::string(typed.substr(0, std::min(typed.size(), kTypedChars)));
    return kOk;
}

std::span<const PadKey> SignOnForm::pad_keys() {
    // Built on the first call and kept, so the returned span stays valid.
    static const auto keys = make_pad_keys();
    return keys;
}

SignOnForm::PadPress SignOnForm::PressPad(int id, std::string& typed) {
    if (id == pad_id::kEnter) return PadPress::kEnter;
    if (id == pad_id::kRubOut) {
        if (!typed.empty()) typed.pop_back();
        return PadPress::kTyped;
    }
    const PadKey* key = find_pad_key(pad_keys(), id);
    if (!key || key->codes.empty()) return PadPress::kNone;
    // Adds only what still fits in kTypedChars; the inner min keeps the unsigned subtraction from
    // wrapping when typed is already longer.
    typed.append(key->codes.substr(0, kTypedChars - std::min(typed.size(), kTypedChars)));
    return PadPress::kTyped;
}

}  // namespace pos::shell
