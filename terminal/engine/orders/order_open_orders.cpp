// The operator's list of open orders in his employee record: 25 table numbers with their
// opening times (plus 10000 once re-opened; the closing time once closed), a negative table
// number marking a closed entry and 0 a free one, and the counts of open and closed entries.
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/orders/order_lists.h"
#include "terminal/engine/orders/order_routines.h"
#include "terminal/engine/server/server_records.h"

namespace pos::engine {

namespace {

// Byte offsets into the employee record. The two lists are parallel arrays of 16-bit values that
// touch: 152 + 25 * 2 = 202, so a larger kSlots would make the table numbers run into the times.
constexpr std::size_t kTables = 152;
constexpr std::size_t kValues = 202;
constexpr std::size_t kClosedCount = 86;
constexpr std::size_t kOpenCount = 88;
constexpr int kSlots = 25;
// Added to a four-digit opening time, so 1830 becomes 11830. The largest sum, 9999 + 10000 =
// 19999, still fits in 16 bits.
constexpr std::int16_t kReopened = 10000;

std::int16_t table_of(std::uint8_t* w, int i) { return platform::get_i16(w + kTables + 2 * i); }
std::int16_t value_of(std::uint8_t* w, int i) { return platform::get_i16(w + kValues + 2 * i); }
void set_slot(std::uint8_t* w, int i, std::int16_t table, std::int16_t value) {
    platform::put_i16(w + kTables + 2 * i, table);
    platform::put_i16(w + kValues + 2 * i, value);
}

int first_slot(std::uint8_t* w, bool (*wanted)(std::int16_t)) {
    for (int i = 0; i < kSlots; ++i)
        if (wanted(table_of(w, i))) return i;
    return -1;
}

bool is_free(std::int16_t t) { return t == 0; }
bool is_closed(std::int16_t t) { return t < 0; }

void add(Engine& e, std::uint8_t* w, std::int16_t table, std::int16_t time) {
    int slot = -1;
    // Unless this word is 1, an entry with the same table and time is reused, so adding the same
    // order again does not take a second slot.
    if (e.state.order.lead_words[1] != 1) {
        for (int i = 0; i < kSlots && slot < 0; ++i)
            if (table_of(w, i) == table && value_of(w, i) == time) slot = i;
    }
    // A free slot is preferred, then the first closed entry is overwritten. With 25 open entries
    // slot 0 is replaced, and its order drops out of the list.
    if (slot < 0) slot = first_slot(w, is_free);
    if (slot < 0) slot = first_slot(w, is_closed);
    if (slot < 0) slot = 0;
    set_slot(w, slot, table, time);
}

bool matches(Engine& e, std::uint8_t* w, int i, std::int16_t table, std::int16_t time) {
    if (table_of(w, i) != table) return false;
    const std::int16_t v = value_of(w, i);
    // With no check lines and a split mode set, the table number alone decides, so one call can
    // change several entries of that table.
    const bool any_time = e.state.check.line_count == 0 && e.state.orders.split_mode > 0;
    return any_time || v == time || v == time + kReopened;
}

// Counts from scratch instead of adjusting the old totals, so it has to run after the last slot
// change and before the record is copied out.
void recount(std::uint8_t* w) {
    std::int16_t open = 0;
    std::int16_t closed = 0;
    for (int i = 0; i < kSlots; ++i) {
        open += table_of(w, i) > 0 ? 1 : 0;
        closed += table_of(w, i) < 0 ? 1 : 0;
    }
    platform::put_i16(w + kOpenCount, open);
    platform::put_i16(w + kClosedCount, closed);
}

std::int16_t table_number_of(Engine& e, const char* number) {
    // "000012" gives table 12 from the last four digits. Without the leading zeros and with
    // table_numbering at 0, "120034" gives 900 + 34 = 934.
    if ((number[0] == '0' && number[1] == '0') || e.state.orders.settings.table_numbering > 0)
        return static_cast<std::int16_t>(field_digits(number + 2, 4));
    return static_cast<std::int16_t>(900 + field_digits(number + 4, 2));
}

}  // namespace

// value: the closing time of mode 2.
void update_server_open_orders_run(Engine& e, std::int16_t mode, const char* order_number, std::int16_t value) {
    OrderFlow& f = e.state.orders;
    const char* h = e.state.order.header;
    // Changes are made in a local copy, which starts as the signed-on operator's record and is
    // replaced below if the order belongs to someone else.
    std::uint8_t work[server_record::kSize];
    std::memcpy(work, f.employee, sizeof work);
    const std::int16_t time = static_cast<std::int16_t>(field_digits(h + oq::kHdrOpenTime.at, 4));
    const std::int16_t table = table_number_of(e, order_number);
    const bool other = std::memcmp(h + oq::kHdrOwner.at, e.state.order.employee_number, 4) != 0 &&
                       !all_blank(h + oq::kHdrOwner.at, 4);
    if (other) {
        char key[server_record::kKeySize];
        employee_key(h + oq::kHdrOwner.at, key);
        std::int16_t out = 1;
        read_server_record(e, key, 1, out);
        // A failed read leaves before anything is changed or written.
        if (out != 0) return;
        std::memcpy(work, e.state.server.record, sizeof work);
    }
    bool write_now = other;
    if (mode == 2) {
        for (int i = 0; i < kSlots; ++i)
            if (matches(e, work, i, table, time)) set_slot(work, i, static_cast<std::int16_t>(-table), value);
    } else if (mode == 3) {
        for (int i = 0; i < kSlots; ++i)
            if (matches(e, work, i, table, time)) set_slot(work, i, table, static_cast<std::int16_t>(time + kReopened));
        write_now = true;
    } else {
        add(e, work, table, time);
    }
    recount(work);
    if (!other) {
        std::memcpy(f.employee, work, sizeof work);
        // The operator's own record is only marked as due here; it is written at once just for
        // mode 3, while another owner's record is written in every mode.
        f.operator_record_due = true;
    }
    if (write_now) {
        std::memcpy(e.state.server.record, work, sizeof work);
        std::int16_t out = 1;
        write_server_record(e, out);
    }
    // Another operator's order re-opened here: the order lists' copy in this operator's list
    // closes the entries of its opening time.
    if (other) update_customer_list(e, 3, table, value);
}

}  // namespace pos::engine
