/*
 * Merges an item into an earlier line of the check when both have the same item number and
 * modifiers, and can rewrite the whole check in item order. Each new line is registered right
 * after it is written: an item opens a combination and modifiers add their texts to the latest
 * one. Closing compares that latest combination with the earlier ones, adds its amount and
 * quantity to the match and cuts its lines off the end of the check. The combination table in
 * engine state holds line numbers, so it must be reset whenever lines are renumbered, as the
 * reordering does before passing its sorted lines through the same steps.
 */
#include "terminal/engine/items/combining.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "terminal/engine/check/check_line_writer.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/core/order_stream.h"
#include "terminal/engine/server/server_seams.h"

namespace pos::engine::modifiers {

namespace {

using cl = CheckLine;

constexpr std::int16_t kStreamSort = 9;
constexpr std::int16_t kStreamSorted = 11;
constexpr char kKeptItem[] = "8910";
// close_combination compares this many bytes starting at the item field, so the texts have to
// follow it directly and the line number has to lie outside the span.
constexpr int kUsed = 5 + kModifierSlots * kModifierTextLength;  // item and texts: what identifies a combination
constexpr int kSecondName = 10;  // an unpriced modifier line packs a second name from column 56
constexpr int kName = 8;

struct Line {
    char c[cl::kSize];
    bool modifier() const { return c[cl::kLineType] == 'm'; }
    bool special() const { return c[cl::kItem] == '9'; }
    bool void_line() const { return c[cl::kVoid] == 'V'; }
    // Held for a later send: an item merged into it would never reach the kitchen.
    bool held() const { return c[cl::kVoid] == 'H'; }
};

Line read_line(Engine& e, int n) {
    Line l;
    e.state.tables.read(Role::kCheckLines, n, l.c);
    return l;
}

// Line and mark are written together, so a changed line is not left without its mark.
void write_line(Engine& e, int n, const Line& l) {
    e.state.tables.write(Role::kCheckLines, n, l.c);
    e.state.tables.write(Role::kLineMarks, n, "1");
}

double amount_of(Engine& e, const Line& l) {
    double v = 0;
    parse_real_field(e, l.c + cl::kAmount, cl::kAmountLength, v);
    return v;
}

// The quantity of a line: its quantity field when it carries the decimal point, else the
// count digit.
double quantity_of(Engine& e, const Line& l) {
    if (l.c[cl::kQuantityPoint] == '.') {
        double q = 0;
        parse_real_field(e, l.c + cl::kQuantity, 8, q);
        return q;
    }
    const char d = l.c[cl::kCount];
    return d >= '0' && d <= '9' ? d - '0' : 0;
}

// Sent, void, held, refunded and modifier lines neither merge nor take a merge; close_combination
// asks this of both sides.
bool mergeable(const Line& l) {
    return l.c[cl::kMark] != 's' && !l.void_line() && !l.held() && l.c[cl::kRefund] != 'r' && !l.modifier();
}

int line_number_of(const Combination& c) {
    int n = 0;
    for (char d : c.line) n = n * 10 + (d >= '0' && d <= '9' ? d - '0' : 0);
    return n;
}

// Lowering the count is enough to drop the last line; its record stays in the table until
// overwritten. While reordering, the display waits for the single redraw at the end.
void take_line_off(Engine& e) {
    if (e.state.check.line_count > 0) --e.state.check.line_count;
    if (!e.state.modifiers.combinations.reordering) redisplay_check_lines(e, 0);
}

void reset(CombinationState& s) {
    s.count = 0;
    s.slot = 0;
    std::fill(s.table.begin(), s.table.end(), Combination{});
}

// Step 6 for one text: the texts stay in ascending order over all eight slots, so the same
// modifiers in any order make the same combination.
bool place_text(Engine& e, Combination& c, const char* text) {
    CombinationState& s = e.state.modifiers.combinations;
    // Counts the texts offered for the current item, repeated ones included, and is set back to 0
    // when the next item is registered.
    if (++s.slot > kModifierSlots) {
        s.slot = kModifierSlots;
        beep_message(e, kModifiersLimited);
        return false;
    }
    for (int i = 0; i < kModifierSlots; ++i) {
        char* slot = c.texts[i];
        // Slots fill from the front, so the first one starting with NUL ends the list and the new
        // text sorts after all before it.
        if (slot[0] == '\0') {
            std::memcpy(slot, text, kModifierTextLength);
            return true;
        }
        // With CHEESE and ONION stored, HAM passes CHEESE, sorts before ONION and takes its slot,
        // giving CHEESE, HAM, ONION.
        const int order = std::memcmp(slot, text, kModifierTextLength);
        if (order == 0) return true;
        if (order > 0) {
            // The texts from here move one slot on (the last one drops: the count refuses a ninth).
            for (int k = kModifierSlots - 1; k > i; --k) std::memcpy(c.texts[k], c.texts[k - 1], kModifierTextLength);
            std::memcpy(slot, text, kModifierTextLength);
            return true;
        }
    }
    return true;
}

// The modifier texts a modifier line carries: one priced modifier, a note or a long text is the
// line's text; an unpriced line packs up to two names (from columns 46 and 56).
std::vector<std::string> texts_of(Engine& e, const Line& l) {
    const char* t = l.c + cl::kText;
    std::vector<std::string> out;
    const bool priced = std::memchr(t, '$', cl::kTextLength) != nullptr;
    if (priced || e.state.facility.long_text_modifiers == 1) {
        out.emplace_back(t, kModifierTextLength);
        return out;
    }
    // Each name is 8 characters, padded with blanks to the full text length because place_text
    // copies and compares that many. A blank half gives no text.
    for (int at : {0, kSecondName}) {
        std::string name(t + at, kName);
        if (name.find_first_not_of(' ') == std::string::npos) continue;
        name.resize(kModifierTextLength, ' ');
        out.push_back(name);
    }
    return out;
}

void register_modifier(Engine& e, const Line& l, std::int16_t& result) {
    CombinationState& s = e.state.modifiers.combinations;
    // Without a registered item there is nothing to attach the texts to, and the line stays as it
    // is.
    if (s.count <= 0) return;
    Combination& c = s.table[static_cast<std::size_t>(s.count - 1)];
    for (const std::string& text : texts_of(e, l)) {
        // One text too many refuses the whole line: it comes off the check and result 1 tells the
        // caller.
        if (!place_text(e, c, text.data())) {
            take_line_off(e);
            result = 1;
            return;
        }
    }
}

void register_item(Engine& e, const Line& l, std::int16_t& result) {
    CombinationState& s = e.state.modifiers.combinations;
    s.slot = 0;
    // In delete mode the check must already have a line of this item that is not void. Only the
    // item number can be compared, since the modifiers of the new item are not registered yet.
    if (e.state.writer.combine_delete) {
        bool match = false;
        for (int i = 0; i < s.count && !match; ++i) {
            const Combination& c = s.table[static_cast<std::size_t>(i)];
            match = std::memcmp(c.item, l.c + cl::kItem, 5) == 0 && !read_line(e, line_number_of(c)).void_line();
        }
        if (!match) {
            beep_message(e, kNoDeleteMatch);
            take_line_off(e);
            result = 1;
            return;
        }
    }
    if (s.count >= kMaxCheckLines) return;
    Combination& c = s.table[static_cast<std::size_t>(s.count++)];
    c = Combination{};
    std::memcpy(c.item, l.c + cl::kItem, 5);
    // The item is taken to be the last line of the check, so this has to run after the line is
    // written and before another follows.
    put_digits(c.line, e.state.check.line_count, 3);
    ++s.started;
    std::memcpy(s.last_item_quantity, l.c + cl::kQuantity, 8);
}

// Merges the current combination into the first identical earlier one whose line may take it.
bool close_combination(Engine& e) {
    CombinationState& s = e.state.modifiers.combinations;
    // The last combination is the one being closed, so a merge needs at least one before it.
    if (s.count < 2) return false;
    const Combination& current = s.table[static_cast<std::size_t>(s.count - 1)];
    const int current_line = line_number_of(current);
    // The line may have been taken off since it was registered; its number would then lie past the
    // end of the check.
    if (current_line < 1 || current_line > e.state.check.line_count) return false;
    const Line item = read_line(e, current_line);
    // A coupon line carries its item's number but is no more of it: it stays a line of its own.
    if (!mergeable(item) || item.special() || item.c[cl::kLineType] == 'c') return false;
    for (int i = 0; i < s.count - 1; ++i) {
        const Combination& earlier = s.table[static_cast<std::size_t>(i)];
        if (std::memcmp(earlier.item, current.item, kUsed) != 0) continue;
        const int earlier_line = line_number_of(earlier);
        Line target = read_line(e, earlier_line);
        // A match that may not change is passed over, and the search goes on to a later identical
        // line.
        if (!mergeable(target) || target.c[cl::kLineType] == 'c') continue;
        const double amount = amount_of(e, target) + amount_of(e, item);
        // The sign of the quantity follows the amount, whatever sign the field has. A line of 3
        // for 7.50 merged with one of 1 for -2.50 becomes 2 for 5.00.
        double current_count = std::fabs(quantity_of(e, item));
        if (amount_of(e, item) < 0) current_count = -current_count;
        const double count = quantity_of(e, target) + current_count;
        char text[cl::kAmountLength];
        format_amount_field(e, amount, 2, cl::kAmountLength, text);
        std::memcpy(target.c + cl::kAmount, text, cl::kAmountLength);
        std::memcpy(target.c + cl::kListPrice, text, cl::kAmountLength);
        format_amount_field(e, count, 2, 8, target.c + cl::kQuantity);
        // The fixed text has its point in the column quantity_of checks, so the zero is read as a
        // quantity and not taken from the count digit.
        if (count == 0) std::memcpy(target.c + cl::kQuantity, "    0.00", 8);
        // Nothing is left to sell once both are zero or less, so the line is voided in place and
        // the lines after it keep their numbers.
        if (count <= 0 && amount <= 0) target.c[cl::kVoid] = 'V';
        write_line(e, earlier_line, target);
        e.state.check.line_count = static_cast<std::int16_t>(current_line - 1);
        --s.count;
        if (!s.reordering) redisplay_check_lines(e, 0);
        return true;
    }
    return false;
}

}  // namespace

// Result 1 means the last line was refused, or that closing merged it away; after a reset it
// reports delete mode. Close has to be called before the next item's line is written, because a
// merge cuts the check back to the line before the closed item.
void enter_item_modifiers(Engine& e, std::int16_t mode, std::int16_t& result) {
    result = 0;
    if (e.state.facility.combine_option != 1 || e.state.order.review_flag) return;
    CombinationState& s = e.state.modifiers.combinations;
    const std::int16_t n = e.state.check.line_count;
    if (mode == kCombineReset) {
        reset(s);
        result = e.state.writer.combine_delete ? 1 : 0;
        return;
    }
    if (mode == kCombineClose) {
        if (close_combination(e)) result = 1;
        // A reordering sends these two records once at its end, not for every item it closes.
        if (!s.reordering) {
            send_order_stream_record(e, kStreamSort);
            send_order_stream_record(e, kStreamSorted);
        }
        return;
    }
    if (n < 1) return;
    const Line l = read_line(e, n);
    if (n == 1 && l.modifier()) {
        beep_message(e, kModifierFirst);
        take_line_off(e);
        result = 1;
        return;
    }
    if (l.special()) return;
    if (l.modifier())
        register_modifier(e, l, result);
    else
        register_item(e, l, result);
}

void reorder_check_items(Engine& e) {
    if (e.state.facility.combine_option != 1 || e.state.order.review_flag) return;
    CombinationState& s = e.state.modifiers.combinations;
    CheckState& check = e.state.check;
    // Holds back the redraws and stream records of the steps below until the whole check is
    // rewritten.
    s.reordering = 1;
    const int count = check.line_count;
    int last_kept = 0;
    for (int n = 1; n <= count; ++n)
        if (std::memcmp(read_line(e, n).c + cl::kItem, kKeptItem, 4) == 0) last_kept = n;
    // The copies: (item number, copy number) per item line, modifier lines following their item.
    std::vector<Line> copies;
    std::vector<std::pair<std::string, int>> order;
    for (int n = 1; n <= count; ++n) {
        Line l = read_line(e, n);
        // Of several such lines only the last stays; the earlier ones are voided and then dropped
        // below unless already sent.
        if (std::memcmp(l.c + cl::kItem, kKeptItem, 4) == 0 && n != last_kept) {
            l.c[cl::kVoid] = 'V';
            write_line(e, n, l);
        }
        // Sent and special lines stay even when void; other void lines disappear from the check
        // here.
        bool keep = l.c[cl::kMark] == 's' || l.special() || !l.void_line();
        // On split '1', unsent negative lines go too, except refunds and coupon lines; a modifier
        // is judged by its quantity, not its amount.
        if (keep && l.c[cl::kSplit] == '1' && !l.special() && l.c[cl::kMark] != 's') {
            if (amount_of(e, l) < 0 && l.c[cl::kRefund] != 'r' && l.c[cl::kLineType] != 'c' && !l.modifier()) keep = false;
            if (l.modifier() && quantity_of(e, l) < 0) keep = false;
        }
        if (!keep) continue;
        copies.push_back(l);
        e.state.tables.write(Role::kCheckWorkCopies, static_cast<int>(copies.size()), l.c);
        // The copy number starts at 1. Modifiers get no sort entry of their own, because they
        // travel with their item.
        if (!l.modifier()) order.emplace_back(std::string(l.c + cl::kItem, 5), static_cast<int>(copies.size()));
    }
    // Neighbours exchanged until none is out of order, so that equal item numbers keep their order.
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (std::size_t i = 0; i + 1 < order.size(); ++i) {
            if (order[i].first > order[i + 1].first) {
                std::swap(order[i], order[i + 1]);
                exchanged = true;
            }
        }
    }
    std::vector<Line> sorted;
    for (const auto& [item, copy] : order) {
        sorted.push_back(copies[static_cast<std::size_t>(copy - 1)]);
        // As copy numbers start at 1, this index is already the line after the item. With item
        // 20010, its modifier and item 10005 as copies 1 to 3, the result is 3, 1, 2.
        for (std::size_t k = static_cast<std::size_t>(copy); k < copies.size() && copies[k].modifier(); ++k)
            sorted.push_back(copies[k]);
    }
    clear_list_view(e);
    std::int16_t ignored = 0;
    // The registered line numbers belong to the old order, so the table is emptied before the
    // lines are numbered again from 1. The sorted lines are held in memory, so overwriting the
    // table loses none of them.
    modifiers::enter_item_modifiers(e, kCombineReset, ignored);
    check.line_count = 0;
    for (const Line& l : sorted) {
        // Void lines (the sent ones that stay) take no part in the combinations.
        const bool combined = !l.void_line();
        // The previous item is closed before this line goes in, while its own lines are still the
        // last of the check.
        if (combined && (!l.modifier() || l.c[cl::kMark] == 's')) modifiers::enter_item_modifiers(e, kCombineClose, ignored);
        // Taken after the close, since a merge may have lowered the count and this line then fills
        // the freed place.
        const int n = ++check.line_count;
        // Registering reads the line back from the table, so it must be stored and counted first.
        write_line(e, n, l);
        set_line_tax_code(e, n, l.c);
        if (combined) modifiers::enter_item_modifiers(e, kCombineRegister, ignored);
    }
    // No further item follows to close the last combination, so it is closed here, while the flag
    // still holds back its stream records.
    modifiers::enter_item_modifiers(e, kCombineClose, ignored);
    s.reordering = 0;
    redisplay_check_lines(e, 0);
    refresh_check_totals(e, 0);
    send_order_stream_record(e, kStreamSort);
    send_order_stream_record(e, kStreamSorted);
}

}  // namespace pos::engine::modifiers
