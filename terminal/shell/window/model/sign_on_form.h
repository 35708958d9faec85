// The sign-on dialog's logic: six rows of an operator's code and name, each with a button that
// signs that operator on, a CLEAR button, and a field where a code is typed (or a card swiped).
// The dialog ends with OK only from the typed code; the row buttons and CLEAR end it with Cancel
// and leave their answer in the dialog, so that the key view tells them apart from a plain Cancel,
// whose answer is empty.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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

    // What the key view keeps: the typed code after OK, else the dialog's answer.
    std::string answer_for(int result) const { return result == kOk ? typed_ : answer_; }
    const std::string& answer() const { return answer_; }

  private:
    std::array<SignOnRow, kRows> rows_;
    std::string answer_;
    std::string typed_;
};

}  // namespace pos::shell
