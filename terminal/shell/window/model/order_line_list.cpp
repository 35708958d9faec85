/*
 * Keeps order lines in two layers: a store of texts, and items that hold a selected flag each and
 * share one focus. The line count decides where the next line goes, and drawing and colouring take
 * their text from the store by index. A touch runs from press through move to release, changing
 * item states on the way, and the release returns the chosen line.
 */
#include "terminal/shell/window/model/order_line_list.h"

#include <algorithm>

#include "terminal/shell/window/model/key_table.h"

namespace pos::shell {

namespace {

constexpr ColourRef kOddBack = 0xEBEBEB;
constexpr ColourRef kOddMarkedBack = 0x00EBEB;
constexpr ColourRef kMarkedText = colour::kBlue;
constexpr ColourRef kBeyondMarkBack = 0x013333;
constexpr std::size_t kMarkColumn = 32;   // 'V'
constexpr std::size_t kFlagColumn = 70;   // 'V' or '^'
constexpr char kEllipsis[] = "...";
constexpr int kTextMargin = 4;

}  // namespace

// Inserts at the line count, not at the end, because items can remain beyond it. After five lines
// and truncate(3) there are 4 items, 5 texts and a count of 2; the next add returns 2, overwrites
// text 2 and makes the count 3.
int OrderLineList::add_line(std::string_view text) {
    const int index = line_count_;
    selected_.insert(selected_.begin() + std::min(index, item_count()), false);
    // The insertion pushes later items up by one, so the focus moves with its item; -1 is below
    // any index here and stays.
    if (focused_ >= index) ++focused_;
    if (store_.size() <= static_cast<std::size_t>(index)) store_.resize(static_cast<std::size_t>(index) + 1);
    store_[static_cast<std::size_t>(index)] = std::string(text);
    ++line_count_;
    return index;
}

bool OrderLineList::replace_line(int index, std::string_view text) {
    if (index < 0 || index >= line_count_) return false;
    store_[static_cast<std::size_t>(index)] = std::string(text);
    return true;
}

bool OrderLineList::selected(int index) const {
    return valid_item(index) && selected_[static_cast<std::size_t>(index)];
}

int OrderLineList::clear_line_state(int index) {
    // Any negative index means every item, so a caller holding -1 for "no item" must not pass it
    // on.
    if (index < 0) {
        std::fill(selected_.begin(), selected_.end(), false);
        focused_ = -1;
        return 1;
    }
    if (!valid_item(index)) return 0;
    selected_[static_cast<std::size_t>(index)] = false;
    if (focused_ == index) focused_ = -1;
    return 1;
}

bool OrderLineList::highlight_line(int index) {
    if (!valid_item(index)) return false;
    selected_[static_cast<std::size_t>(index)] = true;
    focused_ = index;
    return true;
}

std::string OrderLineList::read_line(int index, std::size_t size) const {
    if (index < 0 || static_cast<std::size_t>(index) >= store_.size()) return {};
    const std::string& line = store_[static_cast<std::size_t>(index)];
    // kReadMax caps larger sizes too: the colour rule asks for 80 and gets at most 75 characters,
    // which still takes in column 70.
    return line.substr(0, std::min({line.size(), kReadMax, size}));
}

std::string OrderLineList::draw_text(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= store_.size()) return {};
    const std::string& line = store_[static_cast<std::size_t>(index)];
    return line.substr(0, std::min(line.size(), kDrawMax));
}

// A line is marked by a 'V' in column 32 or a 'V' or '^' in column 70 (0-based); '^' there
// also paints it cyan. Column 32 counts only in a line that reaches it.
LineColours OrderLineList::colours(int index) const {
    const std::string t = read_line(index, kColourRead);
    const std::size_t n = t.size();
    const bool flag_v = n > kFlagColumn && t[kFlagColumn] == 'V';
    const bool flag_caret = n > kFlagColumn && t[kFlagColumn] == '^';
    const bool marked = (n > kMarkColumn && t[kMarkColumn] == 'V') || flag_v || flag_caret;
    LineColours c;
    if (index % 2 != 0) {
        c = marked ? LineColours{kMarkedText, kOddMarkedBack} : LineColours{colour::kBlack, kOddBack};
    } else {
        c = marked ? LineColours{kMarkedText, colour::kYellow} : LineColours{colour::kBlack, colour::kWhite};
    }
    // The order decides: '^' overrides the odd and even colours, and the mark overrides '^'. With
    // a mark of 5, lines from 5 on take the beyond-mark colours whatever flags they carry.
    if (flag_caret) c = {colour::kBlack, colour::kCyan};
    if (index >= mark_) c = {colour::kWhite, kBeyondMarkBack};
    return c;
}

// The colour mark and the held flag outlive a clear.
void OrderLineList::clear() {
    store_.clear();
    selected_.clear();
    focused_ = -1;
    line_count_ = 0;
    press_index_ = -1;
}

bool OrderLineList::truncate(int n) {
    if (n < 1 || n > line_count_) return false;
    const int index = n - 1;
    if (valid_item(index)) {
        selected_.erase(selected_.begin() + index);
        if (focused_ == index) focused_ = -1;
        else if (focused_ > index) --focused_;
    }
    line_count_ = index;
    return true;
}

// The list's own handling of a press: the item under it becomes the only selected one and gets
// the focus; a press beside the items clears the selection.
void OrderLineList::press(int x, int hit) {
    if (x >= kTouchLimitX) return;
    held_ = true;
    if (valid_item(hit)) press_index_ = hit;
    std::fill(selected_.begin(), selected_.end(), false);
    if (valid_item(hit)) {
        selected_[static_cast<std::size_t>(hit)] = true;
        focused_ = hit;
    }
}

void OrderLineList::move(int hit) {
    if (!held_) return;
    // Keeps -1 from reaching clear_line_state below, where it would clear every item.
    if (press_index_ == -1) press_index_ = hit;
    if (hit != press_index_) {
        // The focus does not follow a drag: going from item 2 to item 5 clears 2 with its focus
        // and selects 5, leaving no item focused.
        clear_line_state(press_index_);
        press_index_ = hit;
        if (valid_item(hit)) selected_[static_cast<std::size_t>(hit)] = true;
    }
}

std::optional<int> OrderLineList::release(int x, int hit) {
    if (x >= kTouchLimitX) return std::nullopt;
    held_ = false;
    press_index_ = -1;
    if (!valid_item(hit)) return std::nullopt;
    return hit;
}

std::optional<std::uint8_t> OrderLineList::arrow_key_byte(int virtual_key) {
    if (virtual_key == vk::kDown) return kDownArrowByte;
    if (virtual_key == vk::kUp) return kUpArrowByte;
    return std::nullopt;
}

std::string fit_line(std::string_view text, int rect_width, const std::function<int(std::string_view)>& measure) {
    // At 10 pixels a character and a width of 104 the limit is 100. Ten characters measure 100,
    // not less, so they are cut to seven, which with the dots measure exactly 100 and pass.
    const int limit = rect_width - kTextMargin;
    std::string t(text);
    if (measure(t) < limit) return t;
    while (t.size() > 1 && measure(t + kEllipsis) > limit) t.pop_back();
    return t + kEllipsis;
}

}  // namespace pos::shell
