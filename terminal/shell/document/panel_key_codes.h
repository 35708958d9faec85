// The key codes of the engine's button panels. A panel load keeps byte 0 of each of the
// engine's button records before the panel gets the record, so that a touched button always
// hands back the code of the caption it shows.
//
// The records' layouts are in core/panel_records.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "terminal/shell/core/panel_records.h"
#include "terminal/shell/services/window_side.h"

namespace pos::shell {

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
