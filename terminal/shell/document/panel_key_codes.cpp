/*
 * Keeps one key code per button, in a separate array for each panel. A load picks the code byte
 * out of each record, and a lookup reads it back by unit number. Both are bounded by the same unit
 * count, so a panel without codes stores nothing and answers 0.
 */
#include "terminal/shell/document/panel_key_codes.h"

namespace pos::shell {

PanelKeyCodes::PanelKeyCodes() = default;

int PanelKeyCodes::units(Panel panel) {
    switch (panel) {
        case Panel::kPresetGrid: return kPresetUnits;
        case Panel::kEditsPanel: return kEditsUnits;
        case Panel::kSalePanel: return kSaleUnits;
        case Panel::kActionPanel: return kActionUnits;
        default: return 0;
    }
}

std::size_t PanelKeyCodes::record_size(Panel panel) {
    // Panels without codes get the ordinary button size here; it is their unit count of 0 that
    // makes load_size() 0.
    return panel == Panel::kSalePanel ? panel_record::kSaleButtonSize : panel_record::kButtonSize;
}

void PanelKeyCodes::load(Panel panel, std::span<const std::uint8_t> records) {
    const std::size_t size = record_size(panel);
    for (int unit = 0; unit < units(panel); ++unit) {
        const std::size_t at = static_cast<std::size_t>(unit) * size + panel_record::kCode;
        // Only the code byte has to lie within the data. When the records run out, the remaining
        // units keep the codes of the previous load.
        if (at >= records.size()) break;
        const std::uint8_t c = records[at];
        switch (panel) {
            case Panel::kPresetGrid: preset_[static_cast<std::size_t>(unit)] = c; break;
            case Panel::kEditsPanel: edits_[static_cast<std::size_t>(unit)] = c; break;
            case Panel::kSalePanel: sale_[static_cast<std::size_t>(unit)] = c; break;
            case Panel::kActionPanel: action_[static_cast<std::size_t>(unit)] = c; break;
            default: return;
        }
    }
}

std::uint8_t PanelKeyCodes::code(Panel panel, int unit) const {
    if (unit < 0 || unit >= units(panel)) return 0;
    const auto u = static_cast<std::size_t>(unit);
    switch (panel) {
        case Panel::kPresetGrid: return preset_[u];
        case Panel::kEditsPanel: return edits_[u];
        case Panel::kSalePanel: return sale_[u];
        case Panel::kActionPanel: return action_[u];
        default: return 0;
    }
}

}  // namespace pos::shell
