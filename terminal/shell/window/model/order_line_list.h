// The order line list's state: the line store (the text of line i at index i), the list's items
// with their selected and focused states, the count of lines added since the last clear, the
// colour mark, and the touch that is being tracked. The items carry no text: each draws the
// store's entry at its own index, so the store may hold more entries than the count after a
// truncation (the next add overwrites entry [count]).
//
// Two faults of the old list are mended here: highlighting line 0 (request 37 with "000")
// highlighted every line, and a truncation outside the lines (request 96 with "000") wrote in
// front of the store; both are now ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/uimodel/colour_ref.h"

namespace pos::shell {

struct LineColours {
    ColourRef text = 0;
    ColourRef background = 0;
    friend bool operator==(const LineColours&, const LineColours&) = default;
};

class OrderLineList {
  public:
    static constexpr int kNoMark = 9999;
    static constexpr std::size_t kReadMax = 75;    // a line as the engine reads it back
    static constexpr std::size_t kColourRead = 80;  // the colour rule's read
    static constexpr std::size_t kDrawMax = 80;
    static constexpr int kColumnWidth = 740;
    static constexpr int kLineHeight = 29;
    static constexpr int kTouchLimitX = 700;  // touches at or right of it are ignored
    static constexpr std::uint8_t kDownArrowByte = 10;
    static constexpr std::uint8_t kUpArrowByte = 24;

    // Appends a line as a new item; its index.
    int add_line(std::string_view text);
    // Replaces line `index`; false (nothing done) when it is not one of the counted lines.
    bool replace_line(int index, std::string_view text);
    // Clears the selected and focused state of one item, or of every item when index < 0.
    // 1 when done, 0 for an item that is not there.
    int clear_line_state(int index);
    // Selects and focuses item `index`; false for an item that is not there.
    bool highlight_line(int index);
    // Line store entry `index`, at most kReadMax characters and at most `size`; empty outside
    // the store.
    std::string read_line(int index, std::size_t size = kReadMax) const;
    LineColours colours(int index) const;
    void clear();
    // Request 96: drops item n - 1 and counts n - 1 lines, for 1 <= n <= the count only.
    bool truncate(int n);
    void set_mark(int mark) { mark_ = mark; }
    int mark() const { return mark_; }

    int line_count() const { return line_count_; }
    int item_count() const { return static_cast<int>(selected_.size()); }
    std::size_t store_size() const { return store_.size(); }
    bool selected(int index) const;
    bool focused(int index) const { return index >= 0 && index == focused_; }
    int focused_index() const { return focused_; }  // -1 when no item has the focus
    // The text an item draws: its store entry, at most kDrawMax characters.
    std::string draw_text(int index) const;

    // Touches: `hit` is the item under the point (-1 for none). A press or release at x >=
    // kTouchLimitX is ignored entirely. A release on an item gives the line that becomes the
    // document's selected line.
    void press(int x, int hit);
    void move(int hit);
    std::optional<int> release(int x, int hit);
    bool button_held() const { return held_; }
    int press_index() const { return press_index_; }

    // The byte an arrow key's release puts into the input queue (down 10, up 24).
    static std::optional<std::uint8_t> arrow_key_byte(int virtual_key);

  private:
    bool valid_item(int index) const { return index >= 0 && index < item_count(); }

    std::vector<std::string> store_;
    std::vector<bool> selected_;  // one per item
    int focused_ = -1;
    int line_count_ = 0;
    int mark_ = kNoMark;
    int press_index_ = -1;
    bool held_ = false;
};

// Cuts a line that does not fit its rectangle: when the text is at least as wide as the
// rectangle less 4 pixels, characters are dropped from its end until the text with "..." after
// it fits (keeping at least one), then "..." is added. `measure` gives a text's width in pixels.
std::string fit_line(std::string_view text, int rect_width, const std::function<int(std::string_view)>& measure);

}  // namespace pos::shell
