/*
 * Keeps four scrolling text fields and computes where each lies on the screen. Fields are numbered
 * from 1, and one constant table gives both a field's place and the length that appending trims it
 * to.
 */
#include "terminal/shell/window/model/top_view_fields.h"

#include <algorithm>

namespace pos::shell {

namespace {

constexpr TopField kTopFields[TopViewFields::kFields] = {
    {1519, {1, 0, 167, 28}, 30},
    {1517, {168, 0, 230, 28}, 50},
    {1516, {0, 29, 172, 18}, 30},
    {1518, {172, 28, 226, 18}, 50},
};

// text() returns a reference, so an unknown field needs an empty string that outlives the call.
const std::string kNoField;

bool valid(int n) { return n >= 1 && n <= TopViewFields::kFields; }

}  // namespace

// An unknown number falls back to field 1, so append_text and text check the number themselves
// first.
const TopField& TopViewFields::field(int n) { return kTopFields[valid(n) ? n - 1 : 0]; }

PixelRect TopViewFields::field_rect(int n, ScreenSize screen) {
    const ScreenScale s = screen_scale(screen);
    // The cast drops the fraction, so 1.28 gives 1; the lower bound stops a factor below one from
    // flattening the field to nothing.
    const int down = std::max(1, static_cast<int>(s.sy));
    const PixelRect form = map_dialog_rect(field(n).place);
    return {scale_trunc(form.left, s.sx), form.top * down, scale_trunc(form.right, s.sx), form.bottom * down};
}

bool TopViewFields::append_char(int n, std::uint8_t c) {
    if (c == 0) return false;
    const char one = static_cast<char>(c);
    append_text(n, std::string_view(&one, 1));
    return true;
}

void TopViewFields::append_text(int n, std::string_view text) {
    if (!valid(n)) return;
    std::string& s = texts_[static_cast<std::size_t>(n - 1)];
    s.append(text);
    const std::size_t kept = field(n).kept;
    // For field 1, 29 characters plus 3 make 32, so the oldest 2 go.
    if (s.size() > kept) s.erase(0, s.size() - kept);
}

const std::string& TopViewFields::text(int n) const {
    return valid(n) ? texts_[static_cast<std::size_t>(n - 1)] : kNoField;
}

}  // namespace pos::shell
