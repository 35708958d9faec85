// The top view's four text fields. Each is a fixed-width character display: text is added at
// the right and the oldest characters fall off the left, so a full-width line replaces the field
// and single characters scroll in one by one. Field 1 carries the engine's message line, field 3
// its prompt and entry line, field 4 a 50-character line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/shell/window/model/screen_geometry.h"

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
