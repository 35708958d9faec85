/*
 * Turns a preset record into the keys of a grid, joining neighbouring units with equal captions
 * into one larger key. load must run before the lookups find anything; it fills the key list and,
 * for each key's top left unit, its index in that list. The lookups read only these two.
 */
#include "terminal/shell/window/model/button_grid_layout.h"

#include <algorithm>

#include "terminal/shell/window/model/panel_buttons.h"

namespace pos::shell {

ButtonGridLayout::ButtonGridLayout() { key_of_origin_.fill(-1); }

void ButtonGridLayout::load(std::span<const std::uint8_t> record) {
    std::array<PresetUnit, kUnits> units;
    for (int u = 0; u < kUnits; ++u) units[static_cast<std::size_t>(u)] = read_preset_unit(record, u);
    auto unit = [&](int r, int c) -> const PresetUnit& {
        return units[static_cast<std::size_t>(cell(r, c))];
    };

    std::array<bool, kUnits> taken{};
    keys_.clear();
    key_of_origin_.fill(-1);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            // The scan goes row by row from the left, so the first unit met of a key is its top
            // left one; units already joined start no key.
            if (taken[static_cast<std::size_t>(cell(r, c))]) continue;
            const PresetUnit& origin = unit(r, c);
            Key key;
            key.row = key.last_row = r;
            key.column = key.last_column = c;
            taken[static_cast<std::size_t>(cell(r, c))] = true;
            // Blank units are not joined with each other: each stays a key of one unit.
            if (!origin.blank_caption()) {
                for (int rr = r; rr < kRows; ++rr) {
                    bool matched = false;
                    // Each row is matched from the origin's column up to the first other caption,
                    // and the widest row sets last_column. With A, B above A, A the key of A spans
                    // two by two, though B gets a key of its own inside that span.
                    for (int cc = c; cc < kColumns && unit(rr, cc).caption == origin.caption; ++cc) {
                        matched = true;
                        taken[static_cast<std::size_t>(cell(rr, cc))] = true;
                        key.last_row = std::max(key.last_row, rr);
                        key.last_column = std::max(key.last_column, cc);
                    }
                    if (!matched) break;
                }
            }
            // A picture field takes precedence over the caption, which has still decided the key's
            // size.
            if (origin.has_picture_field()) {
                key.face = Face::kPicture;
                const int n = origin.picture_number();
                // A number outside 1 to kLastPicture is stored as 0.
                key.picture = n >= 1 && n <= kLastPicture ? n : 0;
            } else if (!origin.blank_caption()) {
                key.face = Face::kCaption;
                key.caption = origin.caption;
                key.text = origin.text;
                key.face_colour = origin.face;
            }
            // An index, not a pointer, because push_back may move the keys.
            key_of_origin_[static_cast<std::size_t>(cell(r, c))] = static_cast<int>(keys_.size());
            keys_.push_back(std::move(key));
        }
    }
}

const ButtonGridLayout::Key* ButtonGridLayout::origin_at(int row, int column) const {
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return nullptr;
    // A unit joined into a key but not its origin gives null too. The pointer returned holds only
    // until the next load.
    const int k = key_of_origin_[static_cast<std::size_t>(cell(row, column))];
    return k < 0 ? nullptr : &keys_[static_cast<std::size_t>(k)];
}

bool ButtonGridLayout::shown(int row, int column) const {
    const Key* k = origin_at(row, column);
    return k && k->face != Face::kHidden;
}

int ButtonGridLayout::columns_used() const {
    // The answer is at least 1, even with no key shown; a last column of 4 gives 5.
    int used = 1;
    for (const Key& k : keys_) {
        if (k.face != Face::kHidden) used = std::max(used, k.last_column + 1);
    }
    return used;
}

int ButtonGridLayout::unit_at(int row, int column) const {
    // Spans can overlap, so the search runs from the last key back: in the example in load, the
    // unit of B finds B and not the wider A.
    for (auto it = keys_.rbegin(); it != keys_.rend(); ++it) {
        if (it->face != Face::kHidden && it->covers(row, column)) return it->unit();
    }
    return -1;
}

}  // namespace pos::shell
