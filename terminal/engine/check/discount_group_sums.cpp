// The sums of the automatic discount groups: every item line adds its amount and quantity to the
// active definitions whose item code it starts with.
#include <cstdio>
#include <cstring>

#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/clock_service.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

using cl = CheckLine;

constexpr int kCompared = 14;  // "YYYY/MM/DD,HH:" - minutes are not compared
constexpr int kStartStamp = 64;
constexpr int kEndStamp = 79;

// "YYYY/MM/DD,HH:MM" from month, day, two-digit year, hour and minute.
void iso_stamp(int month, int day, int year, int hour, int minute, char* out) {
    // Years 71 to 99 fall in the 1900s and 0 to 70 in the 2000s, so 99 (1999) sorts before 00
    // (2000).
    int full = year >= 71 ? 1900 + year : 2000 + year;
    char text[32];
    // The remainders keep each part within its width, so the text is 16 characters long and fills
    // out without a terminator.
    std::snprintf(text, sizeof text, "%04d/%02d/%02d,%02d:%02d", full % 10000, month % 100, day % 100, hour % 100,
                  minute % 100);
    std::memcpy(out, text, 16);
}

int two(const char* f) { return shell::field_to_int(f, 2); }

}  // namespace

std::int16_t compare_with_now(Engine& e, const char* stamp) {
    std::int16_t ticks = 0;
    clock_service(e, kClockRead, ticks);
    const ClockState& c = e.state.clock;
    char now[16];
    char then[16];
    iso_stamp(two(c.month), two(c.day), two(c.year), two(c.hour), two(c.minute), now);
    iso_stamp(two(stamp), two(stamp + 3), two(stamp + 6), two(stamp + 9), two(stamp + 12), then);
    // Zero-padded parts running from year to hour make byte order equal time order. With now at
    // 14:05 and a stamp of 14:59 on the same day, both texts agree through the hour and the result
    // is 0.
    int r = std::memcmp(now, then, kCompared);
    return static_cast<std::int16_t>(r < 0 ? -1 : (r > 0 ? 1 : 0));
}

void accumulate_discount_groups(Engine& e, double amount) {
    DiscountGroups& g = e.state.discount_groups;
    const DocumentState& d = e.state.documents;
    if (d.discount_count <= 0 || g.off) return;
    const char* w = e.state.check.working_line;
    if (w[cl::kItem] == '9') return;
    int count = d.discount_count < kDiscountDefinitions ? d.discount_count : kDiscountDefinitions;
    for (int k = 0; k < count; ++k) {
        const char* code = d.discount_codes[static_cast<std::size_t>(k)].data();
        // A blank fourth character makes the code a three-character prefix; otherwise five
        // characters must match. The loop goes on after a match, so one line can add to several
        // definitions.
        int length = code[3] == ' ' ? 3 : 5;
        if (std::memcmp(w + cl::kItem, code, static_cast<std::size_t>(length)) != 0) continue;
        char definition[128];
        e.state.tables.read(Role::kDiscountDefinitions, k + 1, definition);
        // As whole hours are compared, a window from 10:30 to 14:30 is open from 10:00 through
        // 14:59.
        if (compare_with_now(e, definition + kStartStamp) == -1 || compare_with_now(e, definition + kEndStamp) == 1)
            continue;
        double quantity = 1;
        if (w[cl::kQuantityPoint] == '.') parse_real_field(e, w + cl::kDealQuantity, 6, quantity);
        g.amount[k] += amount;
        g.quantity[k] += quantity;
        // Each matching line overwrites this, so the group ends with the tax code of the last one.
        g.tax_code[k] = static_cast<std::int16_t>(w[cl::kTaxCode] - '0');
    }
}

}  // namespace pos::engine
