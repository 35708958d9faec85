// The counts of the check's lines that the order send needs: lines not yet sent, lines changed
// since they were sent.
#include <cstring>

#include "terminal/engine/check/check_line_writer.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/order_send_list.h"

namespace pos::engine {

namespace {
using cl = CheckLine;
}  // namespace

// Any mode but 1 clears the counts; mode 1 adds one line, which must already be in the working
// line.
void count_lines_to_send(Engine& e, std::int16_t mode, std::int16_t line) {
    PendingSendCounts& s = e.state.check_totals.send;
    if (mode != 1) {
        s = PendingSendCounts{};
        return;
    }
    char* w = e.state.check.working_line;
    char status = ' ';
    e.state.tables.read(Role::kLineMarks, line, &status);
    if (status == ' ' || status == '\0') return;
    // A message line is judged by its mark, not by its sent flag, and counts as changed each time.
    if (w[cl::kStatus] == kMessageLineKind) {
        ++s.changed;
        if (status == kMessageLineUnsent) ++s.not_sent;
        return;
    }
    if (e.state.facility.totals.tax_override_code > 0) {
        std::int16_t stored = line_tax_code(e, line, 0);
        if (stored != 0 && stored != line_tax_code(e, line, 1)) {
            // Set before the counting below, so a line whose two tax codes differ is counted as
            // changed.
            w[cl::kChanged] = '1';
            e.state.tables.write(Role::kCheckLines, line, w);
        }
    }
    // A line voided before it was sent is left out unless send_voids is above 0.
    if (w[cl::kVoid] == 'V' && w[cl::kSent] != '1' && e.state.check_totals.send_voids <= 0) return;
    if (w[cl::kSent] != '1') ++s.not_sent;
    if (w[cl::kChanged] == '1') ++s.changed;
}

}  // namespace pos::engine
