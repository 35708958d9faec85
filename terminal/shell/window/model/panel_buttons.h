// What the engine's button records put on the panels' keys: each unit's caption and colours, the
// preset units' picture numbers, and the placeholders that the panels show from their creation
// until the engine's first load.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/uimodel/colour_ref.h"

namespace pos::shell {

struct PanelButton {
    std::string caption;  // as the record has it, blanks and all
    ColourRef text = 0;
    ColourRef face = 0;
};

enum class ButtonRecord { kPanel, kSale };

// The first `units` units of a panel load (edits and action panels: 19-byte units with a
// 10-character caption; the sale panel: 29-byte units with a 20-character caption). Units past
// the end of the bytes are not read.
std::vector<PanelButton> read_panel_buttons(std::span<const std::uint8_t> records, int units,
                                            ButtonRecord kind);

struct PresetUnit {
    std::string caption;  // 8 characters
    std::string picture;  // 2 characters
    ColourRef text = 0;
    ColourRef face = 0;

    bool blank_caption() const;
    bool has_picture_field() const { return picture != "  "; }
    // The picture number the two characters read as, a leading number as a C library reads one:
    // "07" and "7 " are 7; "00", "AB" and "A7" are 0.
    int picture_number() const;
};

// Unit u (0-49) of a 950-byte preset record; a unit past the end of the bytes reads blank.
PresetUnit read_preset_unit(std::span<const std::uint8_t> record, int unit);

struct PanelColours {
    ColourRef face = 0;
    ColourRef text = 0;
};

// The placeholders' colours of a row (0-4) of a button panel; the action panel's button i takes
// the colours of row i.
PanelColours placeholder_colours(int row);
// "Preset:%d,%d", "Edits:%d,%d", "Totals:%d,%d" (row, column) and "Active:%d" (button).
std::string preset_placeholder(int row, int column);
std::string edits_placeholder(int row, int column);
std::string sale_placeholder(int row, int column);
std::string action_placeholder(int button);

}  // namespace pos::shell
