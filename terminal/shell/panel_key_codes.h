// The key codes of the engine's button panels. A panel load keeps byte 0 of each of the
// engine's button records before the panel gets the record, so that a touched button always
// hands back the code of the caption it shows.
//
// Button record: key code (1), caption (10; 20 on the sale panel), face and caption colours (4
// each). Programmable-key record: key code (1), caption (10).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "terminal/shell/window_side.h"

namespace pos::shell {

namespace panel_record {
inline constexpr std::size_t kCode = 0;
inline constexpr std::size_t kCaption = 1;
inline constexpr std::size_t kCaptionSize = 10;
inline constexpr std::size_t kSaleCaptionSize = 20;
inline constexpr std::size_t kColours = 8;
inline constexpr std::size_t kButtonSize = 1 + kCaptionSize + kColours;          // 19
inline constexpr std::size_t kSaleButtonSize = 1 + kSaleCaptionSize + kColours;  // 29
inline constexpr std::size_t kProgramKeySize = 1 + kCaptionSize;                 // 11
static_assert(kButtonSize == 19 && kSaleButtonSize == 29 && kProgramKeySize == 11);
}  // namespace panel_record

class PanelKeyCodes {
  public:
    static constexpr int kPresetUnits = 50;  // 5 rows of 10
    static constexpr int kEditsUnits = 12;   // 4 rows of 3
    static constexpr int kSaleUnits = 6;     // 2 rows of 3
    static constexpr int kActionUnits = 4;

    PanelKeyCodes();

    // Units on the panel and the size of one record (0 for a panel without codes).
    static int units(Panel panel);
    static std::size_t record_size(Panel panel);
    // The record bytes that a load of the panel reads.
    static std::size_t load_size(Panel panel) { return static_cast<std::size_t>(units(panel)) * record_size(panel); }

    // Keeps byte 0 of every unit's record.
    void load(Panel panel, std::span<const std::uint8_t> records);
    // The kept code of a unit; 0 for a unit outside the panel.
    std::uint8_t code(Panel panel, int unit) const;

  private:
    std::array<std::uint8_t, kPresetUnits> preset_{};
    std::array<std::uint8_t, kEditsUnits> edits_{};
    std::array<std::uint8_t, kSaleUnits> sale_{};
    std::array<std::uint8_t, kActionUnits> action_{};
};

}  // namespace pos::shell
