// Sent lines changed by a manager: a payment reversed by a negated copy, a line of a paid split
// check settled with a copy, a line entered again with its modifiers. A copy that the check has
// no room for refuses the whole change, so a line is never marked without its copy.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "terminal/engine/check/check_line_edits.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_send_list.h"

namespace pos::engine {

namespace {

using cl = CheckLine;

constexpr int kLinkFields = 111;  // the previous line's and the header's record numbers
constexpr int kLinkFieldsLength = 10;
constexpr int kReorderByte = 47;  // item record: 1 marks an item reordered by default
constexpr int kReorderFlag = 78;  // check line

// A copy goes to the server as a line of its own: no record of the order queue (with the
// original's record number the server would write the copy over the original), no time, never
// sent, no links.
void make_copy(char* copy, const char* line) {
    std::memcpy(copy, line, cl::kSize);
    std::memset(copy + oq::kLinkLow.at, ' ', oq::kLinkLow.len);
    copy[oq::kLinkHigh] = ' ';
    std::memset(copy + cl::kTime, ' ', 4);
    copy[cl::kSent] = '0';
    copy[cl::kChanged] = '1';
    std::memset(copy + kLinkFields, ' ', kLinkFieldsLength);
}

void store(Engine& e, std::int16_t n, const char* line) {
    std::memcpy(e.state.check.working_line, line, cl::kSize);
    rewrite_check_line(e, n);
}

bool reverse_payment(Engine& e, std::int16_t n, char* line) {
    const char state = line[cl::kRefund];
    if (!special_line(line) || line[cl::kVoid] == 'V' || state == 'r') return false;
    line[cl::kChanged] = '1';
    if (line[cl::kChargePoint] != '.') {
        line[cl::kVoid] = 'V';
        store(e, n, line);
        return true;
    }
    line[cl::kRefund] = 'r';
    char copy[cl::kSize];
    make_copy(copy, line);
    negate_amount(copy + cl::kCharge, cl::kAmountLength);
    negate_amount(copy + cl::kAmount, cl::kAmountLength);
    const bool ours = std::memcmp(line + cl::kOrder, e.state.order.header + order_header::kOrderNumber,
                                  order_header::kOrderNumberSize) == 0;
    if (ours && !append_check_line(e, copy)) return false;
    store(e, n, line);
    return true;
}

// The settled line keeps its amount on its paid check. Its copy records the settling on the
// server and must not sell the item again: it is a message line, which the check's totals and
// the server's posting both leave out.
bool settle_line(Engine& e, std::int16_t n, char* line) {
    const char state = line[cl::kRefund];
    if (line[cl::kLineType] == 'm' || state == 's' || state == 'r' || line[cl::kVoid] == 'V' || special_line(line))
        return false;
    double amount = 0;
    parse_real_field(e, line + cl::kAmount, cl::kAmountLength, amount);
    const long cents = std::lround(amount * 100.0);
    format_amount_field(e, static_cast<double>(cents) / 100.0, 2, cl::kAmountLength, line + cl::kAmount);
    line[cl::kRefund] = 's';
    line[cl::kChanged] = '1';
    char copy[cl::kSize];
    make_copy(copy, line);
    copy[cl::kStatus] = kMessageLineKind;
    if (!append_check_line(e, copy)) return false;
    e.state.tables.write(Role::kLineMarks, e.state.check.line_count, &kMessageLineUnsent);
    store(e, n, line);
    return true;
}

// The line and the modifier lines after it, of the same order, go on the check again.
bool enter_again(Engine& e, std::int16_t n, const char* line) {
    if (line[cl::kRefund] != ' ' || line[cl::kVoid] == 'V' || line[cl::kLineType] == 'm') return false;
    char reorder = ' ';
    const int index = field_digits(line + cl::kItemIndex, 4);
    if (index > 0 && index <= kItemCapacity) {
        std::uint8_t record[ItemRecord::kSize];
        e.state.tables.read(Role::kItems, index, record);
        if (record[kReorderByte] == 1) reorder = '1';
    }
    const std::int16_t last = e.state.check.line_count;
    for (std::int16_t m = n; m <= last; ++m) {
        char source[cl::kSize];
        e.state.tables.read(Role::kCheckLines, m, source);
        if (m > n && (source[cl::kLineType] != 'm' ||
                      std::memcmp(source + cl::kOrder, line + cl::kOrder, order_header::kOrderNumberSize) != 0))
            break;
        char copy[cl::kSize];
        make_copy(copy, source);
        copy[cl::kStatus] = '1';
        copy[cl::kMark] = ' ';
        if (m == n) copy[kReorderFlag] = reorder;
        if (!append_check_line(e, copy)) return m > n;
    }
    return true;
}

}  // namespace

bool settle_sent_line(Engine& e, std::int16_t mode, std::int16_t n) {
    if (n < 1 || n > e.state.check.line_count) return false;
    char line[cl::kSize];
    e.state.tables.read(Role::kCheckLines, n, line);
    if (mode == 1) return reverse_payment(e, n, line);
    if (mode == 2) return settle_line(e, n, line);
    return enter_again(e, n, line);
}

}  // namespace pos::engine
