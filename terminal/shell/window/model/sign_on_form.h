// The sign-on dialog's logic: six rows of an operator's code and name, each with a button that
// signs that operator on, a CLEAR button, and a field where a code is typed (or a card swiped).
// The dialog ends with OK only from the typed code; the row buttons and CLEAR end it with Cancel
// and leave their answer in the dialog, so that the key view tells them apart from a plain Cancel,
// whose answer is empty.
//
// A touch terminal has no keyboard in front of the operator, so the typed code has a digit pad
// beside it: the entry keypad's digit keys (form 270), its rub-out and its Enter, which is the
// dialog's Enter.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "terminal/shell/window/model/pad_keys.h"

namespace pos::shell {

struct SignOnRow {
    std::string code;  // at most 4 characters
    std::string name;  // at most 12
};

// The row of a stored sign-on entry: 4 bytes of code, 12 of name (each up to its first 0 byte).
SignOnRow sign_on_row(std::span<const std::uint8_t> entry);

class SignOnForm {
  public:
    static constexpr int kRows = 6;
    static constexpr std::size_t kCodeChars = 4;
    static constexpr std::size_t kNameChars = 12;
    static constexpr std::size_t kTypedChars = 100;
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;
    static constexpr char kClearAnswer[] = "    ";

    explicit SignOnForm(std::array<SignOnRow, kRows> rows) : rows_(std::move(rows)) {}

    const SignOnRow& row(int i) const { return rows_.at(static_cast<std::size_t>(i)); }

    // A row's button (0-5) with that row's code as its field shows it now.
    int TouchRow(std::string_view code_shown);
    int TouchClear();
    // Enter: the typed code, cut to 100 characters.
    int Ok(std::string_view typed);
    int Cancel() { return kCancel; }

    enum class PadPress {
        kNone,   // no key of the pad
        kTyped,  // the typed code changed
        kEnter,  // the dialog ends as with Enter
    };
    // The pad's keys in rows of three, Enter last (spanning two columns).
    static std::span<const PadKey> pad_keys();
    // A press on the pad's key of `id`: a digit key appends its digits to `typed` (never beyond
    // 100 characters), the rub-out takes the last character off.
    static PadPress PressPad(int id, std::string& typed);

    // What the key view keeps: the typed code after OK, else the dialog's answer.
    std::string answer_for(int result) const { return result == kOk ? typed_ : answer_; }
    const std::string& answer() const { return answer_; }

  private:
    std::array<SignOnRow, kRows> rows_;
    std::string answer_;
    std::string typed_;
};

}  // namespace pos::shell
