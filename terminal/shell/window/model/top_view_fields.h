// The top view's four text fields. Each is a fixed-width character display: text is added at
// the right and the oldest characters fall off the left, so a full-width line replaces the field
// and single characters scroll in one by one. Field 1 carries the engine's message line, field 3
// its prompt and entry line, field 4 a 50-character line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/uimodel/screen_geometry.h"

namespace pos::shell {

struct TopField {
    int control_id;
    DluPlace place;
    std::size_t kept;  // characters kept
};

class TopViewFields {
  public:
    static constexpr int kFields = 4;
    // Fields 1 to 4.
    static const TopField& field(int n);
    // Field n's rectangle in the top view. Across, the form is scaled by the screen against 800
    // pixels, as the key screen is, so that the fields span the screen's width; down, by the
    // whole-number factor that sizes the top row (one from 800 x 600 up to 1599 x 1199), so that
    // they fill the row and no more.
    static PixelRect field_rect(int n, ScreenSize screen);

    // A character 0 adds nothing. Returns whether the field changed.
    bool append_char(int n, std::uint8_t c);
    // The field keeps the last characters of its text and what is added, whatever the length.
    void append_text(int n, std::string_view text);
    // The field's text as bytes of the system's code page.
    const std::string& text(int n) const;

  private:
    std::array<std::string, kFields> texts_;
};

}  // namespace pos::shell
