// The preset grid's keys as the engine's 50-unit record lays them out (row r, column c is unit
// r x 10 + c). Equal neighbours merge: from each free cell (row by row, column by column) the
// walk takes the cells of its row to the right whose 8-character caption equals the origin's,
// then the next rows from the origin's column in the same way, until a row's cell in the
// origin's column differs; the key then covers the rectangle up to the farthest row and column
// taken. A key with a picture number shows no caption; a key with neither is hidden.
//
// A merged rectangle can cover a cell that it did not take (a shorter row inside a longer
// block); that cell lays out its own key. Keys are stacked in the order they are laid out, a
// later key over an earlier one, and a touch goes to the key drawn on top. Since a block only
// reaches right and down from its origin, no key ever covers an earlier key's origin: every shown
// key can be touched on its own cell, and the merged key gives up the cells where another key
// begins.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/uimodel/colour_ref.h"

namespace pos::shell {

class ButtonGridLayout {
  public:
    static constexpr int kRows = 5;
    static constexpr int kColumns = 10;
    static constexpr int kUnits = kRows * kColumns;
    static constexpr int kLastPicture = 99;

    enum class Face {
        kCaption,  // the unit's caption in the unit's colours
        kPicture,  // no caption; the picture of `picture` (0: none), the colours as they were
        kHidden,   // neither caption nor picture: the cell's button is hidden
    };

    struct Key {
        int row = 0;  // the origin cell
        int column = 0;
        int last_row = 0;  // the block's far corner
        int last_column = 0;
        Face face = Face::kHidden;
        std::string caption;
        int picture = 0;
        ColourRef text = 0;
        ColourRef face_colour = 0;

        int unit() const { return row * kColumns + column; }
        bool stretched() const { return last_row != row || last_column != column; }
        bool covers(int r, int c) const {
            return r >= row && r <= last_row && c >= column && c <= last_column;
        }
    };

    ButtonGridLayout();

    // Lays the keys out from the record (950 bytes; missing units read blank).
    void load(std::span<const std::uint8_t> record);

    // The keys in the order they were laid out.
    const std::vector<Key>& keys() const { return keys_; }
    // The key whose origin the cell is; null for a cell that another key took.
    const Key* origin_at(int row, int column) const;
    // Whether the cell's own button shows.
    bool shown(int row, int column) const;
    // The unit that a touch on the cell sends: the origin of the topmost shown key covering it;
    // -1 when no key is there.
    int unit_at(int row, int column) const;

  private:
    static int cell(int row, int column) { return row * kColumns + column; }

    std::vector<Key> keys_;
    std::array<int, kUnits> key_of_origin_{};  // index into keys_, -1 for a taken cell
};

}  // namespace pos::shell
