// The pump list "009991" (memory slot 101) and the pumps' sale entries in FUEL.QUE, as the
// terminals' pump requests (function 2 with a key of record type 20) change them.
#include <cstring>

#include "fileserver/business/fuel/fuel_counter.h"
#include "fileserver/business/fuel/fuel_data_base.h"
#include "platform/byte_order.h"
#include "common/frames/message_bodies.h"

namespace pos::biz {

namespace {

using platform::get_i16;
using platform::put_i16;

// A reply begins with the byte 2, then the 16-bit answer word at 1 and the reply's length at 3.
// From byte 5 comes either one blank (6 bytes in all) or a whole sale entry.
constexpr std::size_t kReplyHead = 5;
constexpr std::uint16_t kShortReply = 6;
constexpr std::uint16_t kEntryReply = kReplyHead + fuel::kRecordBytes;  // 133
constexpr int kCompactOnlyFirst = 90;  // pumps 90..99 only compact the list
constexpr int kCompactOnlyLast = 99;
constexpr int kCompactQuietly = 98;    // ... and 98 leaves the last pump handled as it was

bool blank(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != ' ') return false;
    return true;
}

// One character other than a blank in the 30 completion bytes is enough, so a cleared entry and
// one holding just its key both count as not completed.
bool completed(const std::uint8_t* entry) { return !blank(entry + fuel::kEntryCompletion, fuel::kEntryCompletionBytes); }

// Blanks bytes 0-125 and puts CR LF back in 126-127, so a cleared record keeps its line end in the
// file.
void clear_entry(std::uint8_t* entry) {
    std::memset(entry, ' ', fuel::kLineEnd);
    entry[fuel::kLineEnd] = '\r';
    entry[fuel::kLineEnd + 1] = '\n';
}

// The letter serve stores once update_fuel_sale_entry has answered 0. A 't' entry is short-lived:
// the search in serve blanks it when a later request passes over it. 'S' and 'R' are set by serve
// itself, which checks the state before.
char state_of_mode(int mode) {
    switch (mode) {
        case 1: return 't';
        case 2: return 'c';
        case 5: return 'A';
        case 6: return 'T';
        case 7: return 'C';
        case 8: return 'S';
        case 9: return 'R';
        default: return ' ';
    }
}

// Entry i has its state in byte 22 + i and its pump in the two bytes from 94 + 2i. The last, i =
// 71, ends at byte 237, just before the history, so i must stay within 0..71.
void set_entry(std::uint8_t* list, int i, char state, int value) {
    list[fuel::kListStates + i] = static_cast<std::uint8_t>(state);
    put_i16(list + fuel::kListValues + 2 * i, static_cast<std::int16_t>(value));
}

}  // namespace

// Closes the gaps and stores the list. Entries with a positive value move forward in their order,
// the rest become blank, and the count is set: pumps 5, 0, 7 become 5, 7 with count 2. Working in
// place is sound because `used` never passes i. This is also the one place where serve's changes
// to its local copy reach slot 101.
void FuelDataBase::compact(std::uint8_t* list) {
    int used = 0;
    for (int i = 0; i < fuel::kListEntries; ++i) {
        const int value = get_i16(list + fuel::kListValues + 2 * i);
        if (value <= 0) continue;
        set_entry(list, used++, static_cast<char>(list[fuel::kListStates + i]), value);
    }
    for (int i = used; i < fuel::kListEntries; ++i) set_entry(list, i, ' ', 0);
    put_i16(list + fuel::kListCount, static_cast<std::int16_t>(used));
    list_loaded_ = true;
    access_shared_record_slot(s_, 'W', kMemorySlotPumpList, list);
}

// Works on a copy of the list, so a return without compact leaves the shared list unchanged. The
// answer word is 2 for refused, 1 for list changed and stored, and 3 for a sale entry sent along.
// The pump is the three digits at bytes 2-4 of the key.
FuelDataBase::Served FuelDataBase::serve(int mode, const std::uint8_t* image, bool image_whole, std::uint8_t* entry_out) {
    std::uint8_t list[fuel::kListBytes];
    access_shared_record_slot(s_, 'R', kMemorySlotPumpList, list);
    const int pump = fuel::decimal_digits(image + 2, 3);
    Served done;
    auto compact_and_answer = [&] {
        compact(list);
        done.word = 1;
        return done;
    };
    // Must come before the last pump byte is touched, since 98 also lies in the range 90..99
    // tested below.
    if (pump == kCompactQuietly) return compact_and_answer();
    if (pump < 1 || pump > fuel::kHighestPump) return done;
    list[fuel::kLastPump] = static_cast<std::uint8_t>(pump);
    if (pump >= kCompactOnlyFirst && pump <= kCompactOnlyLast) return compact_and_answer();
    // Zero says that no compact-only pump was handled last; like every change here it is stored
    // only if the request ends in compact.
    list[fuel::kLastPump] = 0;

    // Takes the first entry that is free or already the pump's own. As compact keeps used entries
    // in front, the pump's own entry is met before a free one. A 't' entry is blanked but not
    // chosen, and an 'f' entry is passed over even if it is this pump's. With 5 'A', 7 't', 9 'S'
    // and a request for pump 9, the second entry is blanked and the third chosen.
    int chosen = -1;
    for (int i = 0; i < fuel::kListEntries && chosen < 0; ++i) {
        const char state = static_cast<char>(list[fuel::kListStates + i]);
        const int value = get_i16(list + fuel::kListValues + 2 * i);
        if (state == 't') {
            set_entry(list, i, ' ', 0);
        } else if (state != 'f' && (value == 0 || value == pump)) {
            chosen = i;
        }
    }
    if (chosen < 0) return done;
    const char state = static_cast<char>(list[fuel::kListStates + chosen]);

    switch (mode) {
        case 1:
        case 2:
        case 5:
        case 7: {
            // A completed sale is stored whole: a request shorter than its image would store what
            // an earlier request left in the message buffer.
            if (mode == 1 && !image_whole) return done;
            const int status = update_fuel_sale_entry(mode, pump, image);
            if (status == 1) return done;
            // Status 2 gives the entry the value 0, which makes the compact that follows drop it
            // from the list.
            if (status == 0) set_entry(list, chosen, state_of_mode(mode), pump);
            else set_entry(list, chosen, ' ', 0);
            return compact_and_answer();
        }
        case 6:
        case 10: {
            std::uint8_t entry[fuel::kRecordBytes];
            clear_entry(entry);
            const bool found = find_fuel_sale_entry(mode, pump, entry) == 0;
            // Mode 6 needs a completed sale and is refused without one; mode 10 is answered in any
            // case, with the cleared entry when none could be read. Neither stores the list.
            if (mode == 6 && !found) return done;
            if (entry_out) std::memcpy(entry_out, entry, fuel::kRecordBytes);
            done.word = 3;
            done.with_entry = true;
            return done;
        }
        case 8:
            // 'S' may follow 'A', 'R' or 'C', and 'R' may follow 'S' or 'C'. Asking twice for the
            // same state is therefore refused.
            if (state != 'A' && state != 'R' && state != 'C') return done;
            set_entry(list, chosen, 'S', pump);
            return compact_and_answer();
        case 9:
            if (state != 'S' && state != 'C') return done;
            set_entry(list, chosen, 'R', pump);
            return compact_and_answer();
        default:
            return done;
    }
}

void FuelDataBase::serve_fuel_pump_list(const std::uint8_t* key, int mode) {
    // The dispatch hands over its copy of the key; the sale entry image is the request's payload
    // after the mode word, of which the key is the start.
    const std::uint8_t* payload = s_.ctx.message + frames::type1::kPayload;
    const std::size_t declared = platform::get_u16(s_.ctx.message + frames::type1::kMslng);
    const bool whole = declared >= frames::type1::kPayload + 2 + fuel::kRecordBytes;
    std::uint8_t image[fuel::kRecordBytes];
    std::memcpy(image, payload + 2, sizeof image);
    // The key's 22 bytes replace the start of the image, so the pump number and the stored key
    // come from the dispatched key and not from the message buffer.
    std::memcpy(image, key, fuel::kEntryKeyBytes);
    std::uint8_t reply[kEntryReply];
    std::memset(reply, ' ', sizeof reply);
    const Served done = serve(mode, image, whole, reply + kReplyHead);
    reply[0] = 2;
    put_i16(reply + 1, static_cast<std::int16_t>(done.word));
    const std::uint16_t length = done.with_entry ? kEntryReply : kShortReply;
    platform::put_u16(reply + 3, length);
    // The entry's LF, its last byte, falls on reply byte 132 and goes out as a blank.
    if (done.with_entry) reply[kEntryReply - 1] = ' ';
    else reply[kReplyHead] = ' ';
    send_message_to_terminal(s_, s_.ctx.requesting_address, reply, length);
}

// Changes the pump's current and previous entries; pump 7 has records 1028 and 1128. Status starts
// at 1, so a failed read or a refused case that breaks out early answers 1, and the file is closed
// on one path for all modes.
int FuelDataBase::update_fuel_sale_entry(int mode, int pump, const std::uint8_t* image) {
    // A pump above 100 has one entry (single_entry); pump + 1021 and pump + 1121 would be other
    // pumps' previous entries or lie past the end of the file.
    if (pump < 1 || pump > fuel::kPumpsWithTwoEntries) return 1;
    if (mode == 1 && image[fuel::kEntryState] != 'F') return 1;
    if (!open_que()) return 1;
    const int a = fuel::current_entry(pump);
    const int b = fuel::previous_entry(pump);
    std::uint8_t ra[fuel::kRecordBytes];
    std::uint8_t rb[fuel::kRecordBytes];
    int status = 1;
    switch (mode) {
        case 1:
            if (!read(a, ra) || !read(b, rb)) break;
            if (completed(ra)) {
                // The previous entry is written first: if that fails, the current sale is not
                // overwritten and still stands.
                status = write(b, ra) && write(a, image) ? 0 : 1;
            } else if (completed(rb)) {
                status = write(a, image) ? 0 : 1;
            } else {
                // With no completed sale in either entry, the new one goes straight to the
                // previous entry and the current one is cleared. Status 2 then frees the pump's
                // place in the list.
                clear_entry(ra);
                status = write(b, image) && write(a, ra) ? 2 : 1;
            }
            break;
        case 2:
            clear_entry(ra);
            status = write(a, ra) ? 2 : 1;
            break;
        case 5: {
            if (!read(a, ra) || !read(b, rb)) break;
            // A new sale may open over an existing entry only if that entry is completed and the
            // previous one is not, so the completed sale can move there without replacing another.
            if (!blank(ra, fuel::kEntryOpenKey)) {
                if (!completed(ra) || completed(rb)) break;
                if (!write(b, ra)) break;
            }
            std::uint8_t opened[fuel::kRecordBytes];
            // Only the key is filled in; the blank completion bytes are what mark the sale as
            // open.
            clear_entry(opened);
            std::memcpy(opened, image, fuel::kEntryKeyBytes);
            status = write(a, opened) ? 0 : 1;
            break;
        }
        case 7:
            // Changes nothing in the file; it only confirms that the current entry is not
            // completed.
            status = read(a, ra) && !completed(ra) ? 0 : 1;
            break;
        default:
            break;
    }
    close_que();
    return status;
}

int FuelDataBase::find_fuel_sale_entry(int mode, int pump, std::uint8_t* out) {
    if (pump < 1 || pump > fuel::kHighestPump || !open_que()) return 1;
    const bool low = pump <= fuel::kPumpsWithTwoEntries;
    // Other modes than 10 begin with the previous entry, so the older completed sale is found
    // first. Pump 101 has its one entry in record 1022.
    int n = mode == 10 ? fuel::current_entry(pump) : low ? fuel::previous_entry(pump) : fuel::single_entry(pump);
    std::uint8_t r[fuel::kRecordBytes];
    int status = 1;
    // One step back by 100 leads from the previous to the current entry: pump 7 is looked up in
    // 1128, then in 1028.
    for (int tries = low ? 2 : 1; tries > 0; --tries, n -= fuel::kPumpsWithTwoEntries) {
        if (read(n, r) && (mode == 10 || completed(r))) {
            std::memcpy(out, r, fuel::kRecordBytes);
            status = 0;
            break;
        }
    }
    close_que();
    return status;
}

}  // namespace pos::biz
