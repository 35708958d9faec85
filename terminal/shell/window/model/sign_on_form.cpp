#include "terminal/shell/window/model/sign_on_form.h"

#include <algorithm>

namespace pos::shell {

namespace {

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

}  // namespace pos::shell
