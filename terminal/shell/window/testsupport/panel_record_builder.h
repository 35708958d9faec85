// The engine's button records built by hand for the panels' tests, byte by byte as the layout
// has them: key code, caption (blank-padded), then the caption colour and the face colour as four
// bytes each, least significant first. Header-only, no Qt.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pos::shell::testing {

using ColourBytes = std::array<std::uint8_t, 4>;

// A record of `units` units of `caption_width` characters; every unit starts blank with its own
// number as its code and black on black.
class ButtonRecordBuilder {
  public:
    ButtonRecordBuilder(int units, std::size_t caption_width)
        : width_(caption_width),
          size_(1 + caption_width + 8),
          bytes_(static_cast<std::size_t>(units) * size_, ' ') {
        for (int u = 0; u < units; ++u) {
            std::uint8_t* p = unit(u);
            p[0] = static_cast<std::uint8_t>(u);
            std::memset(p + 1 + width_, 0, 8);
        }
    }
    ButtonRecordBuilder& code(int u, std::uint8_t c) {
        unit(u)[0] = c;
        return *this;
    }
    // The caption's characters from the start of the field; the rest stays blank.
    ButtonRecordBuilder& caption(int u, const std::string& text) {
        std::memcpy(unit(u) + 1, text.data(), std::min(text.size(), width_));
        return *this;
    }
    ButtonRecordBuilder& colours(int u, ColourBytes text, ColourBytes face) {
        std::memcpy(unit(u) + 1 + width_, text.data(), 4);
        std::memcpy(unit(u) + 1 + width_ + 4, face.data(), 4);
        return *this;
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    std::uint8_t* unit(int u) { return bytes_.data() + static_cast<std::size_t>(u) * size_; }

    std::size_t width_;
    std::size_t size_;
    std::vector<std::uint8_t> bytes_;
};

// The preset grid's 50 units: an 8-character caption and two picture characters; their face
// colour comes before the caption colour.
class PresetRecordBuilder : public ButtonRecordBuilder {
  public:
    PresetRecordBuilder() : ButtonRecordBuilder(50, 10) {}
    PresetRecordBuilder& set(int row, int column, const char caption[9], const char picture[3] = "  ") {
        caption_of(row * 10 + column, std::string(caption, 8) + std::string(picture, 2));
        return *this;
    }
    PresetRecordBuilder& colours(int row, int column, ColourBytes text, ColourBytes face) {
        ButtonRecordBuilder::colours(row * 10 + column, face, text);
        return *this;
    }

  private:
    void caption_of(int u, const std::string& ten) { ButtonRecordBuilder::caption(u, ten); }
};

inline ButtonRecordBuilder sale_record() { return ButtonRecordBuilder(6, 20); }
inline ButtonRecordBuilder edits_record() { return ButtonRecordBuilder(12, 10); }
inline ButtonRecordBuilder action_record() { return ButtonRecordBuilder(4, 10); }

}  // namespace pos::shell::testing
