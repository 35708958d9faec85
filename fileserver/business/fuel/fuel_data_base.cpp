/*
 * Keeps FUEL.QUE, which holds counters by dispenser and product and sale entries by pump. The
 * start-up loads the release window, makes the file if it is missing and copies the dispensers'
 * setup into the counter records. A posted fuel line then clears its sale entry, takes the pump
 * off the shared pump list and may release the pump; after that, entry or not, its amount and
 * volume go into the counters. Record reads and writes share one descriptor and belong between
 * open_que and close_que.
 */
#include "fileserver/business/fuel/fuel_data_base.h"

#include <cstring>
#include <vector>

#include "fileserver/business/fuel/fuel_counter.h"
#include "common/keyeddb/keyed_files.h"
#include "platform/byte_order.h"
#include "platform/file.h"

namespace pos::biz {

namespace {

using platform::get_i16;
using platform::put_i16;

// A POS-R record by its exact key into `record`, leaving the shared record buffer alone.
bool read_setup_record(queues::ServerContext& ctx, const char* key22, std::uint8_t* record) {
    // False without a key file, and for a record that is missing, marked deleted, unreadable or
    // starting with a zero byte. The key must have its full length, blanks included.
    if (!ctx.keyed) return false;
    std::uint8_t key[32];
    std::memset(key, ' ', sizeof key);
    std::memcpy(key, key22, kKeyBytes);
    std::uint16_t n = 0;
    std::uint8_t tag = 0, found = 0;
    if (!ctx.keyed->cfind(1, 1, key, &n, &tag, &found) || tag == kdb::kDeletedTag) return false;
    int status = 1;
    ctx.keyed->crdbk(ctx.pos_r_fcb, n, record, &status);
    return status == 0 && record[0] != 0;
}

void two_digits(std::uint8_t* at, int v) {
    at[0] = static_cast<std::uint8_t>('0' + v / 10 % 10);
    at[1] = static_cast<std::uint8_t>('0' + v % 10);
}

}  // namespace

// ---- FUEL.QUE ----

bool FuelDataBase::que_exists() const { return s_.ctx.fs.exists(s_.ctx.resolve(fuel::kFileName)); }

bool FuelDataBase::open_que() {
    // The direct-file open creates a missing file: FUEL.QUE is made whole by the start-up only.
    if (!que_exists()) return false;
    int status = 0;
    access_direct_file(s_, 0, descriptor_, fuel::kFixedName, 0, nullptr, &status);
    const int unit = assign_file_unit(s_, fuel::kFixedName);
    // Success is read from the unit table rather than from the status: a unit must have been
    // assigned, and its file must be open.
    return unit != 0 && s_.units[unit - kFirstUnit].file != nullptr;
}

void FuelDataBase::close_que() {
    int status = 0;
    access_direct_file(s_, 4, descriptor_, fuel::kFixedName, 0, nullptr, &status);
}

bool FuelDataBase::read(long n, std::uint8_t* buffer) {
    int status = 1;
    access_direct_file(s_, 1, descriptor_, fuel::kFixedName, n, buffer, &status);
    return status == 0;
}

bool FuelDataBase::write(long n, const std::uint8_t* buffer) {
    int status = 1;
    access_direct_file(s_, 2, descriptor_, fuel::kFixedName, n, const_cast<std::uint8_t*>(buffer), &status);
    return status == 0;
}

bool FuelDataBase::create_que() {
    set_date_time_fields(s_);
    // The whole file is put together in memory and written in one atomic step, so a start-up
    // broken off here leaves no partial file that que_exists would take for a finished one. Record
    // n starts at (n - 1) x the record size.
    std::vector<std::uint8_t> file(static_cast<std::size_t>(fuel::kRecords) * fuel::kRecordBytes, 0);
    std::uint8_t r[fuel::kRecordBytes] = {};
    // Text fields start as blanks; from the posted mark to the line end the record stays binary
    // zero, so the counters begin at 0.
    std::memset(r, ' ', fuel::kPosted);
    std::memcpy(r + fuel::kDate, s_.ctx.clock.date, 6);
    r[fuel::kLineEnd] = '\r';
    r[fuel::kLineEnd + 1] = '\n';
    auto put = [&file](int n, const std::uint8_t* record) {
        std::memcpy(file.data() + static_cast<std::size_t>(n - 1) * fuel::kRecordBytes, record, fuel::kRecordBytes);
    };
    for (int d = 1; d <= fuel::kDispensers; ++d) {
        for (int p = 1; p <= fuel::kProducts; ++p) {
            two_digits(r + fuel::kDispenser, d);
            two_digits(r + fuel::kProduct, p);
            put(fuel::counter_record(d, p), r);
        }
    }
    // The fillers reuse the buffer as the loop left it, with the last dispenser and product in it.
    for (int n = fuel::kCounterRecords + 1; n <= fuel::kLastFiller; ++n) put(n, r);
    // An entry is blank up to its line end, the same form that open_fuel_sale_entry writes to
    // clear one.
    std::memset(r, ' ', fuel::kLineEnd);
    for (int n = fuel::kFirstEntry; n <= fuel::kRecords; ++n) put(n, r);
    return platform::write_file_atomic(s_.ctx.fs, s_.ctx.resolve(fuel::kFileName), file.data(), file.size());
}

void FuelDataBase::copy_dispenser_setup() {
    std::uint8_t setup[kRecordBytes];
    std::uint8_t r[fuel::kRecordBytes];
    for (int d = 1; d <= fuel::kDispensers; ++d) {
        char key[kKeyBytes + 1];
        std::snprintf(key, sizeof key, "001603          %04d  ", d);
        if (!read_setup_record(s_.ctx, key, setup)) continue;
        for (int j = 1; j <= fuel::kProducts; ++j) {
            // The place j in the setup and the product number it holds may differ: a '3' in place
            // 2 sends the words of place 2 to product 3's counter record. A blank or any digit out
            // of range skips the place.
            const int p = setup[fuel::kSetupProductDigit + 12 * j] - '0';
            if (p < 1 || p > fuel::kProducts) continue;
            const int n = fuel::counter_record(d, p);
            if (!read(n, r)) continue;
            // The three words are copied as bytes, in the order they are stored. The record was
            // read first, so the counters in it are written back unchanged.
            std::memcpy(r + fuel::kSetup, setup + fuel::kSetupWord1 + 2 * j, 2);
            std::memcpy(r + fuel::kSetup + 2, setup + fuel::kSetupWord2 + 2 * j, 2);
            std::memcpy(r + fuel::kSetup + 4, setup + fuel::kSetupWord3 + 2 * j, 2);
            write(n, r);
        }
    }
}

void FuelDataBase::load_release_window() {
    std::uint8_t location[kRecordBytes];
    // Reset first, so that a missing location record does not leave an earlier window in force.
    release_ = {};
    if (!read_setup_record(s_.ctx, "001601                ", location)) return;
    release_.on = get_i16(location + fuel::kReleaseSwitch);
    release_.start = get_i16(location + fuel::kReleaseStart);
    release_.end = get_i16(location + fuel::kReleaseEnd);
}

void FuelDataBase::open_fuel_data_base() {
    // Loaded before the file is touched, so the window is known even if FUEL.QUE cannot be created
    // or opened.
    load_release_window();
    if (!que_exists() && !create_que()) {
        s_.ctx.log("[open_fuel_data_base] FUEL.QUE could not be created");
        return;
    }
    if (!open_que()) return;
    copy_dispenser_setup();
    close_que();
}

void FuelDataBase::build_fuel_index_record() {
    std::uint8_t* list = s_.slot_pump_list;
    std::memset(list, 0, fuel::kListBytes);
    // States become blanks while the values after them stay binary zero; the key then goes over
    // the start.
    std::memset(list, ' ', fuel::kListValues);
    std::memcpy(list, fuel::kListKey, kKeyBytes);
    list_loaded_ = false;
    int entries = 0;
    if (open_que()) {
        std::uint8_t r[fuel::kRecordBytes];
        // Only the current entries name their pump by their place (1022 + pump - 1); a previous
        // entry's place (1122..1221) names none, and the list has room for 72 entries.
        for (int pump = 1; pump <= fuel::kPumpsWithTwoEntries && entries < fuel::kListEntries; ++pump) {
            if (!read(fuel::current_entry(pump), r) || r[fuel::kEntryState] != 'F') continue;
            // Entries are packed from the front: if pumps 2 and 5 are in state F, the states are
            // "tt", the values 2 and 5 and the count 2. If the file cannot be opened the count is
            // 0.
            list[fuel::kListStates + entries] = 't';
            put_i16(list + fuel::kListValues + 2 * entries, static_cast<std::int16_t>(pump));
            ++entries;
        }
        close_que();
    }
    put_i16(list + fuel::kListCount, static_cast<std::int16_t>(entries));
}

// ---- posting ----

void FuelDataBase::post_fuel_transaction(int count, const std::uint8_t* line) {
    // The start-up replay posts nothing here: the counters and sale entries were changed when the
    // line was posted live, and a replayed release would clear a live sale again.
    if (count <= 0 || s_.ctx.posting_state == queues::kPostingReplay) return;
    if (line[fuel::kLnKind] != 'F' || line[fuel::kLnVoid] == 'V') return;
    // A pump that is not three digits becomes -1, which open_fuel_sale_entry turns down; the line
    // still reaches the product totals.
    const int pump = fuel::decimal_digits(line + fuel::kLnPump, 3);
    std::uint8_t list[fuel::kListBytes];
    access_shared_record_slot(s_, 'R', kMemorySlotPumpList, list);
    if (open_fuel_sale_entry(pump, line, list) == 0) {
        for (int i = 0; i < fuel::kListEntries; ++i) {
            // Besides this pump's place, places in state 'c' are emptied whatever pump they name.
            if (list[fuel::kListStates + i] == 'c' || get_i16(list + fuel::kListValues + 2 * i) == pump) {
                list[fuel::kListStates + i] = ' ';
                put_i16(list + fuel::kListValues + 2 * i, 0);
            }
        }
        compact(list);
        post_fuel_pump_release(line);
    }
    post_fuel_product_totals(line);
}

int FuelDataBase::open_fuel_sale_entry(int pump, const std::uint8_t* line, std::uint8_t* list) {
    // The result is 0 when the line's entry was found and cleared, otherwise 1. The range is
    // checked before the file is opened, so a wrong pump leaves nothing to close.
    if (pump < 1 || pump > fuel::kHighestPump || !open_que()) return 1;
    std::uint8_t r[fuel::kRecordBytes];
    int status = 1;
    for (const int n : {fuel::previous_entry(pump), fuel::current_entry(pump)}) {
        if (!read(n, r) ||
            std::memcmp(r + fuel::kEntryReference, line + fuel::kLnReference, fuel::kEntryReferenceBytes) != 0) {
            continue;
        }
        std::uint8_t blank[fuel::kRecordBytes];
        std::memset(blank, ' ', fuel::kLineEnd);
        blank[fuel::kLineEnd] = '\r';
        blank[fuel::kLineEnd + 1] = '\n';
        // The blank record is written up to four times, until a read gives back its first bytes.
        for (int attempt = 0; attempt < 4; ++attempt) {
            write(n, blank);
            if (read(n, r) && std::memcmp(r, blank, fuel::kEntryCheckBytes) == 0) break;
        }
        std::uint8_t* history = list + fuel::kHistory;
        // The history has three cells, newest first. Two move down by one and the oldest drops
        // out; the areas overlap, which is why memmove is needed.
        std::memmove(history + fuel::kHistoryCellBytes, history, 2 * fuel::kHistoryCellBytes);
        history[0] = static_cast<std::uint8_t>(pump);
        // The amount as the counters take it: a sale of four whole digits does not fit the
        // line's fixed places of three.
        const std::int64_t amount = fuel::parse_thousandths(s_.report, reinterpret_cast<const char*>(line + fuel::kLnAmount), 7);
        // After the pump's byte comes the amount in thousandths: 12.50 is stored as 12500.
        platform::put_i32(history + 1, static_cast<std::int32_t>(amount));
        status = 0;
        break;
    }
    close_que();
    return status;
}

void FuelDataBase::post_fuel_pump_release(const std::uint8_t* line) {
    if (release_.on != 1) return;
    set_date_time_fields(s_);
    // Hours and minutes as one number, 08:30 being 830. Both ends of the window are outside it:
    // with 600 to 2200, a sale at 06:00 releases nothing and one at 06:01 does.
    const int now = fuel::decimal_digits(reinterpret_cast<const std::uint8_t*>(s_.ctx.clock.time), 4);
    if (!(release_.start < now && now < release_.end)) return;
    std::uint8_t image[fuel::kRecordBytes];
    std::memset(image, ' ', sizeof image);
    // The letters of the pattern mark places to fill: ppp takes the pump, SSSS the operator,
    // OOOOOO the date, and the C at 5 becomes '0'.
    std::memcpy(image, "20pppC   .00SSSSOOOOOO", fuel::kEntryKeyBytes);
    std::memcpy(image + 2, line + fuel::kLnPump, 3);
    image[5] = '0';
    std::memcpy(image + 12, line + fuel::kLnOperator, 4);
    std::memcpy(image + 16, line + fuel::kLnDate, 6);
    // Nobody asked: the answer is not sent (the posting terminal would take it for the answer to
    // its next request).
    serve(5, image, false, nullptr);
}

void FuelDataBase::post_fuel_product_totals(const std::uint8_t* line) {
    const std::uint8_t* header = s_.ctx.posting_header();
    if (!header || header[fuel::kHdrCounted] != '1' || !open_que()) return;
    int d = fuel::decimal_digits(line + fuel::kLnPump, 3);
    // A dispenser or product out of range is counted under number 1, so the sale is not lost from
    // the totals.
    if (d < 1 || d > fuel::kDispensers) d = 1;
    int p = line[fuel::kLnProduct] - '0';
    if (p < 1 || p > fuel::kProducts) p = 1;
    const int n = fuel::counter_record(d, p);
    std::uint8_t r[fuel::kRecordBytes];
    if (!read(n, r)) {
        close_que();
        return;
    }
    std::memcpy(r + fuel::kLastLine, line + fuel::kLnPump, fuel::kLastLineBytes);
    const std::int64_t amount = fuel::parse_thousandths(s_.report, reinterpret_cast<const char*>(line + fuel::kLnAmount), 7);
    const std::int64_t volume = fuel::parse_thousandths(s_.report, reinterpret_cast<const char*>(line + fuel::kLnVolume), 8);
    // At 30 percent an amount of 10.000 has a blend part of 3.000 and a rest of 7.000. The rest is
    // found by subtraction, so the two add up to the amount whatever the rounding did.
    const std::int64_t part = fuel::blend_part(amount, get_i16(r + fuel::kBlend));
    // The same sale goes into every period from the shift to the running total. The sale count is
    // a counter in thousandths too, so one sale adds 1000.
    for (int period = fuel::kShift; period <= fuel::kToDate; ++period) {
        fuel::add_to_fuel_counter(r + fuel::amount_at(period), amount);
        fuel::add_to_fuel_counter(r + fuel::rest_at(period), amount - part);
        fuel::add_to_fuel_counter(r + fuel::blend_at(period), part);
        fuel::add_to_fuel_counter(r + fuel::volume_at(period), volume);
        fuel::add_to_fuel_counter(r + fuel::count_at(period), 1000);
    }
    put_i16(r + fuel::kPosted, 1);
    write(n, r);
    close_que();
}

}  // namespace pos::biz
