// The quantity deal on marked items: from the fifth deal item of a check (net of voids), items
// whose numbers begin with 72 sell at half their list price.
#include <cstring>

#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

using cl = CheckLine;

// A voided line still passes here, because note_line has to count its units on both sides of the
// net.
bool deal_item(const char* w) {
    return w[cl::kStatus] == '1' && w[cl::kItem] <= '8' && w[cl::kRefund] != 'r' && w[cl::kRefund] != 's' &&
           w[cl::kLineType] != 'm' && w[cl::kPriceMark] == 'd';
}

void note_line(Engine& e, std::int16_t n) {
    DealState& d = e.state.check_totals.deals;
    const char* w = e.state.check.working_line;
    if (!deal_item(w)) return;
    int q = shell::field_to_int(w + cl::kDealQuantity, 3);
    // A quantity field that reads as 0 stands for one unit.
    if (q == 0) q = 1;
    // Voided units go into both counts, so count - voided is the net: six units with one of them
    // voided give 6 - 1 = 5.
    if (w[cl::kVoid] == 'V') d.voided = static_cast<std::int16_t>(d.voided + q);
    d.count = static_cast<std::int16_t>(d.count + q);
    // The 51st and later deal lines overwrite the last slot.
    int slot = d.collected < kDealSlots ? d.collected++ : kDealSlots - 1;
    d.lines[slot] = n;
}

bool reprice(Engine& e) {
    DealState& d = e.state.check_totals.deals;
    CheckState& c = e.state.check;
    bool half = d.count - d.voided >= d.threshold;
    bool rewrote = false;
    char line[cl::kSize];
    for (std::int16_t n = 1; n <= c.line_count; ++n) {
        e.state.tables.read(Role::kCheckLines, n, line);
        if (line[cl::kVoid] == 'V' || line[cl::kPriceMark] != 'd' || line[cl::kLineType] == 'm') continue;
        double list = 0;
        parse_real_field(e, line + cl::kListPrice, cl::kAmountLength, list);
        bool seventy_two = line[cl::kItem] == '7' && line[cl::kItem + 1] == '2';
        // The amount starts from the list price on each pass, so repricing never halves twice:
        // 8.00 gives 4.00 again, and 8.00 once the net count falls under the threshold.
        double amount = half && seventy_two ? list / 2 : list;
        format_amount_field(e, amount, 2, cl::kAmountLength, line + cl::kAmount);
        line[cl::kChanged] = '1';
        e.state.tables.write(Role::kCheckLines, n, line);
        rewrote = true;
    }
    return rewrote;
}

}  // namespace

// Mode 1 notes one line at a time; mode 2 then prices the check and hands back 1 in line when
// lines were rewritten, otherwise 0.
void apply_quantity_deal(Engine& e, std::int16_t mode, std::int16_t& line) {
    if (mode == 1) {
        note_line(e, line);
        return;
    }
    if (mode != 2) return;
    line = 0;
    DealState& d = e.state.check_totals.deals;
    // The gross count is tested, not the net: with a threshold of 5, five units and a later void
    // must still reach reprice to get their list prices back.
    if (d.collected == 0 || d.count < d.threshold) return;
    if (d.count == d.last_count && d.voided == d.last_voided) return;
    d.last_count = d.count;
    d.last_voided = d.voided;
    if (!reprice(e)) return;
    line = 1;
    propagate_void_to_modifiers(e);
}

void propagate_void_to_modifiers(Engine& e) {
    char line[cl::kSize];
    char mark = ' ';
    for (std::int16_t n = 1; n <= e.state.check.line_count; ++n) {
        e.state.tables.read(Role::kCheckLines, n, line);
        if (line[cl::kLineType] != 'm') {
            mark = line[cl::kVoid];
            continue;
        }
        // A modifier takes 'V' from the item line above it and loses its own 'V' when that item is
        // not void; other marks, such as 'H', stay.
        char wanted = mark == 'V' ? 'V' : (line[cl::kVoid] == 'V' ? ' ' : line[cl::kVoid]);
        if (line[cl::kVoid] == wanted) continue;
        line[cl::kVoid] = wanted;
        e.state.tables.write(Role::kCheckLines, n, line);
    }
}

}  // namespace pos::engine
