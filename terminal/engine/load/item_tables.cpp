/*
 * Loads the item file block by block into the item and PLU index tables, then turns the codes of
 * the preset records into index numbers of those items. The order matters: the items must be in
 * place before the presets are looked up, and storing the items also collects the preset groups
 * and special items that the later steps go through. Requests share the result and reply buffers
 * in e.state.server, so a block is used up before the next is asked for. A load that breaks off
 * keeps the items stored so far, is marked incomplete, and still goes on to the presets.
 */
#include "terminal/engine/load/item_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_entry_codes.h"
#include "terminal/engine/load/load_seams.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/load/parameter_records.h"
#include "terminal/engine/screen/preset_pages.h"
#include "terminal/engine/server/server_records.h"
#include "terminal/engine/server/server_requests.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

namespace itf = item_file;

constexpr std::int16_t kLoadingMessage = 57;
constexpr std::int16_t kLoadErrorMenu = 34;  // shows message 58, "ERROR In PLU loading"
constexpr std::int16_t kLoadErrorMessage = 58;
constexpr std::int16_t kActiveProgressKind = 50;
// Table records blanked before a load. The two number pages of 50 fill at most the first 100 of
// them.
constexpr int kPresetArea = 105;
constexpr int kPresetsPerPage = 50;
constexpr char kTenderGroupName[] = "&Tender";
constexpr char kIncompleteCaption[] = "PLUs~Short";
constexpr char kPresetTitle[] = "Moving   P R E S E T S   to memory ---->";
constexpr int kReadMode = 1;

using ix = PluIndexEntry;
using ir = ItemRecord;

void show_progress_number(Engine& e, int n) {
    char digits[4];
    shell::short_to_field(static_cast<std::int16_t>(n), digits, 4);
    update_active_panel(e, kActiveProgressKind, digits, 4);
}

// One block: the checked request until the reply echoes the block number; false after the
// attempts of one request.
bool request_block(Engine& e, std::uint16_t block) {
    std::uint8_t payload[2];
    platform::put_u16(payload, block);
    // Starts as failed, so only a request that sets 0 counts.
    std::int16_t out = 1;
    send_server_request_checked(e, kFunctionItemFile, payload, sizeof payload, out);
    return out == 0;
}

enum class ItemBlock { kTaken, kEndOfFile, kFailed };

// An item block: the checked request's attempts until the reply names the block asked for. A
// reply that names block 0 is the file server saying the file has no more.
ItemBlock request_item_block(Engine& e, std::uint16_t block) {
    ServerLink& s = e.state.server;
    std::uint8_t payload[2];
    platform::put_u16(payload, block);
    for (int attempt = 0; attempt < kRequestAttempts; ++attempt) {
        std::uint16_t r =
            e.bridge.bios_host_request(kFunctionItemFile, payload, sizeof payload, s.result, s.reply);
        // A request that failed uses up one attempt, as does a reply that names some other block;
        // both are asked again until the attempts run out.
        if (!host_succeeded(r)) continue;
        const std::uint16_t named = platform::get_u16(s.result + result_block::kStatus);
        if (named == block) return ItemBlock::kTaken;
        if (named == 0) return ItemBlock::kEndOfFile;
    }
    return ItemBlock::kFailed;
}

std::uint16_t reply_word(Engine& e, std::size_t offset) { return platform::get_u16(e.state.server.reply + offset); }

// n words of a level list from the reply, from its entry `from` on.
void take_list(Engine& e, std::size_t offset, std::int16_t* list, int from, int n) {
    // Words lie two bytes apart in the reply: entry k is read at offset + 2k and stored at
    // list[from + k]. `from` moves only the target, so a second block can continue a list from its
    // own offset 0.
    for (int k = 0; k < n; ++k) list[from + k] = static_cast<std::int16_t>(reply_word(e, offset + 2 * static_cast<std::size_t>(k)));
}

// The item file's position table into the level lists; the total count of items is the result
// (-1 when a header block did not come).
int load_list_header(Engine& e) {
    ItemTables& t = e.state.items;
    if (!request_block(e, itf::kFirstHeader)) return -1;
    const int total = reply_word(e, itf::kTotal);
    // The counts are limited to the size of their lists, so a larger count in the file cannot send
    // later loops past the arrays.
    t.first_level_count = static_cast<std::int16_t>(std::min<int>(reply_word(e, itf::kOneCharCount), itf::kOneCharMax));
    t.second_level_count = static_cast<std::int16_t>(std::min<int>(reply_word(e, itf::kTwoCharCount), itf::kTwoCharMax));
    const int third = reply_word(e, itf::kThreeCharCount);
    t.third_level_count = static_cast<std::int16_t>(std::min(third, itf::kThreeCharMax));
    t.nine_start = static_cast<std::int16_t>(reply_word(e, itf::kFirstNine));
    take_list(e, itf::kOneCharList, t.first_level, 0, itf::kOneCharMax);
    take_list(e, itf::kTwoCharList, t.second_level, 0, itf::kTwoCharMax);
    take_list(e, itf::kThreeCharList, t.third_level, 0, itf::kThreeCharInFirstHeader);
    // The second request replaces the reply, so everything needed from the first header, the total
    // included, has been taken out before it.
    if (third > itf::kThreeCharInFirstHeader) {
        if (!request_block(e, itf::kSecondHeader)) return -1;
        take_list(e, 0, t.third_level, itf::kThreeCharInFirstHeader, itf::kThreeCharMax - itf::kThreeCharInFirstHeader);
    }
    return total;
}

void note_group(ItemTables& t, const std::uint8_t* item, std::int16_t group) {
    // A short name that begins with '&' names a preset group; other items, and group numbers
    // outside 1..kMaxGroups, are passed over.
    if (item[itf::kShortName] != '&' || group < 1 || group > kMaxGroups) return;
    // The search starts at 1 because groups[0] is the terminal's own set. A number already listed
    // is not added twice, so its presets are loaded once.
    for (int g = 1; g <= t.group_count; ++g)
        if (t.groups[static_cast<std::size_t>(g)].number == group) return;
    if (t.group_count >= kMaxGroups) return;
    ++t.group_count;
    t.groups[static_cast<std::size_t>(t.group_count)].number = group;
    // Only the seven characters of "&Tender" are compared, without the terminating zero, so
    // further characters in the name do not matter.
    if (std::memcmp(item + itf::kShortName, kTenderGroupName, sizeof kTenderGroupName - 1) == 0) t.tender_group = group;
}

void note_special(Engine& e, const std::uint8_t* item, int n, std::int16_t group) {
    ItemTables& t = e.state.items;
    const FacilityParameters& p = e.state.facility;
    if (p.quick_list_options[0] != 0 || p.quick_list_options[1] == 1 || t.special_count >= kSpecialItems) return;
    std::uint16_t kind = platform::get_u16(item + itf::kPromptKind);
    if (kind != 5 && kind != 6) return;
    SpecialItem& s = t.special[static_cast<std::size_t>(t.special_count++)];
    // The sign carries the kind: item 120 is stored as 120 for kind 5 and as -120 for kind 6.
    s.entry = static_cast<std::int16_t>(kind == 5 ? n : -n);
    s.group = group;
}

void store_item(Engine& e, const std::uint8_t* item, int n) {
    ItemTables& t = e.state.items;
    std::uint8_t index[ix::kSize];
    std::memcpy(index + ix::kCode, item + itf::kCode, ix::kCodeLength);
    bool no_short_name = std::all_of(item + itf::kShortName, item + itf::kShortName + 8, [](std::uint8_t c) { return c == ' '; });
    // An item whose eight short-name characters are all blank is indexed under the start of its
    // description, so it still has a name to show.
    std::memcpy(index + ix::kShortName, item + (no_short_name ? itf::kDescription : itf::kShortName), ix::kShortNameLength);
    index[ix::kStock] = '0';
    std::memcpy(index + ix::kGroup, item + itf::kGroup, 2);
    std::uint8_t record[ir::kSize];
    std::memcpy(record + ir::kDescription, item + itf::kDescription, ir::kDescriptionLength);
    std::memcpy(record + ir::kRecordData, item + itf::kRecordData, ir::kRecordDataSize);
    record[ir::kPromptKind] = item[itf::kPromptKind];
    // Both tables use the same number n, so an index number found through the PLU index also names
    // the item's record.
    e.state.tables.write(Role::kItems, n, record);
    e.state.tables.write(Role::kPluIndex, n, index);

    // The class byte is read as signed. A positive class is kept by item; a negative one goes to
    // the number list as a pair, class first and item number second; zero is stored nowhere.
    auto item_class = static_cast<std::int8_t>(record[ir::kListClass]);
    if (item_class > 0) t.item_class[static_cast<std::size_t>(n - 1)] = item_class;
    if (item_class < 0) {
        add_list_number(e, item_class);
        add_list_number(e, static_cast<std::int16_t>(n));
    }
    char digit = static_cast<char>(item[itf::kCode]);
    // Items whose code starts with '1' to '8' supply the day schedule for that digit: '3' fills
    // day_schedules[2]. Where several items share a digit, the last one loaded stands.
    if (digit >= '1' && digit <= '8')
        std::memcpy(t.day_schedules[digit - '1'], record + ir::kDaySchedule, sizeof t.day_schedules[0]);
    auto group = platform::get_i16(item + itf::kGroup);
    note_special(e, item, n, group);
    note_group(t, item, group);
    show_progress_number(e, n);
}

// Fills the first position (from 1) of each leading digit in a level list.
void first_positions(Engine& e, const std::int16_t* list, int count, std::int16_t* first) {
    std::fill(first, first + 10, std::int16_t{0});
    for (int k = 1; k <= count; ++k) {
        std::uint8_t index[ix::kSize] = {};
        // The list entry is a PLU index number; the item's code, and so its leading digit, comes
        // from the index table.
        e.state.tables.read(Role::kPluIndex, list[k - 1], index);
        int digit = index[ix::kCode] - '0';
        // Only the first hit is kept, and 0 means no entry: codes that begin with 1, 1 and 3 give
        // first[1] = 1, first[3] = 3 and first[2] = 0.
        if (digit >= 0 && digit <= 9 && first[digit] == 0) first[digit] = static_cast<std::int16_t>(k);
    }
}

void mark_incomplete(Engine& e) {
    e.state.items.incomplete = true;
    display_message(e, kLoadErrorMessage);
    update_active_panel(e, kActiveProgressKind, kIncompleteCaption, 10);
}

// The item blocks from item 1 on, each asked for by the number of its first item. Returns
// whether the file was read to its end.
bool load_item_blocks(Engine& e, int total) {
    ItemTables& t = e.state.items;
    const std::int64_t deadline = e.clock.monotonic_ms() + kItemFileDeadlineMs;
    // Counted over the whole load and not set back by a good block, so scattered failures also add
    // up to the limit.
    int failures = 0;
    int n = 1;
    for (;;) {
        // Passing the total is a normal end; a file with a total of 0 is complete without a single
        // block request.
        if (n > total) return true;
        if (e.clock.monotonic_ms() > deadline) return false;
        const ItemBlock got = request_item_block(e, static_cast<std::uint16_t>(n));
        if (got == ItemBlock::kEndOfFile) return true;
        if (got == ItemBlock::kFailed) {
            show_function_key_menu(e, kLoadErrorMenu);
            if (++failures >= kItemFileFailures) return false;
            // n has not moved, so the same block is asked for again.
            continue;
        }
        // Taken before the items are stored, while the result buffer still belongs to this block.
        bool last = e.state.server.result[result_block::kMark] == itf::kLastBlock;
        // n moves on with each stored item, so after the loop it is the first item of the next
        // block, which is also the number that block is asked for by.
        for (int k = 0; k < itf::kItemsPerBlock; ++k, ++n) {
            const std::uint8_t* item = e.state.server.reply + itf::kItemSize * static_cast<std::size_t>(k);
            // A code that starts with ':' marks the end of the items within a block, and the rest
            // of the block is not read.
            if (n > total || item[itf::kCode] == ':') return true;
            // The file holds more items than the tables have room for: those that fit stay loaded,
            // and the load counts as incomplete.
            if (n > e.state.startup.item_capacity) return false;
            store_item(e, item, n);
            // Follows each stored item, so the count is right even when the load stops early.
            t.count = static_cast<std::int16_t>(n);
        }
        if (last) return true;
    }
}

void load_items(Engine& e) {
    ItemTables& t = e.state.items;
    show_prompt(e, kLoadingMessage, 'x', 4);
    update_active_panel(e, kActiveProgressKind, "    ", 4);
    request(e, shell::REQ_CUSTOMER_DISPLAY_OPEN, kLoadingMessage);
    std::int16_t own = e.state.facility.loaded.own_preset_set;
    // Clearing the tables would also clear the own preset group, so it is set aside and put back,
    // with its number taken anew from the facility record.
    auto keep_groups = t.groups[0];
    t = ItemTables{};
    t.groups[0] = keep_groups;
    t.groups[0].number = own;
    std::uint8_t blank[ix::kSize];
    std::memset(blank, ' ', sizeof blank);
    for (int r = 1; r <= kPresetArea; ++r) e.state.tables.write(Role::kPresetKeys, r, blank);
    const int total = load_list_header(e);
    // A missing header (-1) skips the blocks altogether; a failure there and one in the blocks end
    // in the same incomplete mark.
    bool complete = total >= 0 && load_item_blocks(e, total);
    // Has to follow the item blocks, because the leading digits are read from the PLU index they
    // filled.
    first_positions(e, t.second_level, t.second_level_count, t.second_level_start);
    first_positions(e, t.third_level, t.third_level_count, t.third_level_start);
    if (!complete) mark_incomplete(e);
}

// The silent lookups of a preset code in look-up mode: the top level, the first three digits,
// then the whole code in the digits field. The PLU index number found, 0 when none.
std::int16_t lookup_item(Engine& e, const char* code) {
    std::int16_t& mode = e.state.loop.order_key_result;
    // The lookup borrows the normal item entry, whose mode is shared state; the old mode is put
    // back before returning.
    const std::int16_t saved = mode;
    mode = kLookUpMode;
    std::int16_t outcome = kItemDone;
    enter_plu_item(e, kEntryReset, 0, outcome);
    // Feeds code[0], code[1] and code[2] as if they were typed, one entry kind for each digit.
    for (std::int16_t kind = kEntryFirstDigit; kind <= kEntryThirdDigit; ++kind)
        enter_plu_item(e, kind, static_cast<std::uint8_t>(code[kind - kEntryFirstDigit]), outcome);
    std::memcpy(e.state.item.digits, code, ix::kCodeLength);
    // Outcome and found entry are both reset before the final lookup, so a result left from an
    // earlier code cannot pass as a hit.
    outcome = kItemNoCode;
    e.state.item.found_entry = 0;
    enter_plu_item(e, kEntryLookUp, 0, outcome);
    mode = saved;
    return outcome == kItemDone ? e.state.item.found_entry : 0;
}

void preset_code(std::int32_t number, char* code) {
    // The code is five characters, left-aligned and blank-filled, with no terminating zero: 42
    // gives "42   ", 1234567 gives "12345", and zero or a negative number gives all blanks.
    std::memset(code, ' ', 5);
    if (number <= 0) return;
    char text[12];
    int n = std::snprintf(text, sizeof text, "%d", number);
    std::memcpy(code, text, static_cast<std::size_t>(std::min(n, 5)));
}

bool read_preset_page(Engine& e, std::int16_t group, int page) {
    char key[server_record::kKeySize];
    char stem[13] = "14XX       R";
    // The placeholders are replaced in place: group 7, page 2 gives "1407       2". Only the last
    // two digits of the group and the last digit of the page are used.
    stem[2] = static_cast<char>('0' + group / 10 % 10);
    stem[3] = static_cast<char>('0' + group % 10);
    stem[11] = static_cast<char>('0' + page % 10);
    record_key(key, stem);
    std::int16_t out = 1;
    read_server_record(e, key, kReadMode, out);
    return out == 0;
}

void take_number_page(Engine& e, PresetGroup& g, bool own, int page) {
    ItemTables& t = e.state.items;
    const std::uint8_t* data = e.state.server.record + server_record::kData;
    for (int k = 0; k < kPresetsPerPage; ++k) {
        std::int32_t number = platform::get_i32(data + 4 * static_cast<std::size_t>(k));
        // Page 1 covers slots 0 to 49 and page 2 slots 50 to 99; entry 3 of page 2 is slot 53 and
        // table record 54, since the table counts from 1.
        int slot = (page - 1) * kPresetsPerPage + k;
        std::uint8_t record[ix::kSize];
        std::memset(record, ' ', sizeof record);
        preset_code(number, reinterpret_cast<char*>(record));
        record[ix::kStock] = '0';
        // Codes that begin with '9' carry the item file's first-nine position in the group word;
        // other codes carry 0.
        std::int16_t group_word = record[0] == '9' ? t.nine_start : 0;
        platform::put_i16(record + ix::kGroup, group_word);
        e.state.tables.write(Role::kPresetKeys, slot + 1, record);
        // The table record above is written for whichever group is being loaded, while
        // preset_codes takes only the own set's codes.
        if (own) std::memcpy(e.state.keys.preset_codes[slot], record, 5);
        if (number <= 0) continue;
        std::int16_t found = lookup_item(e, reinterpret_cast<const char*>(record));
        if (found == 0 && own) {
            // In the own set, a code without an item keeps its number as the key. A short code
            // also sets the group mode: 123 ("123  ") gives 1, and 42 ("42   ") passes both tests
            // and ends at 2, so the order of the tests matters.
            found = static_cast<std::int16_t>(number);
            if (record[3] == ' ') t.preset_group_mode = 1;
            if (record[2] == ' ') t.preset_group_mode = 2;
        }
        g.keys[static_cast<std::size_t>(slot)] = found;
    }
}

void load_group_presets(Engine& e, PresetGroup& g, bool own) {
    ItemTables& t = e.state.items;
    if (own) {
        // Cleared first, so a page that is not found leaves zeros and not the data of an earlier
        // load.
        t.own_page3.fill(0);
        t.own_page4.fill(0);
    }
    for (int page = 1; page <= 4; ++page) {
        // A missing page is skipped and the following ones are still tried.
        if (!read_preset_page(e, g.number, page)) continue;
        const std::uint8_t* data = e.state.server.record + server_record::kData;
        if (page <= 2) {
            take_number_page(e, g, own, page);
        } else if (page == 3) {
            if (own) std::memcpy(t.own_page3.data(), data, kPageBlock);
        } else {
            if (own) std::memcpy(t.own_page4.data(), data, kPageBlock);
            // Page 4 is kept for each group, whereas page 3 is kept for the own set only.
            std::memcpy(g.page4.data(), data, kPageBlock);
        }
    }
}

}  // namespace

void move_presets_to_memory(Engine& e) {
    ItemTables& t = e.state.items;
    // One more than the noted groups, for the own set at index 0. This also keeps the division
    // below from dividing by zero.
    int groups = t.group_count + 1;
    int step = 100 / groups;
    request_text(e, shell::REQ_PROGRESS_TEXT, kPresetTitle, sizeof kPresetTitle - 1, 0);
    int progress = 0;
    for (int i = 0; i < groups; ++i) {
        PresetGroup& g = t.groups[static_cast<std::size_t>(i)];
        if (g.number < 1 || g.number > 99) continue;
        // With three valid groups the step is 33, so the bar shows 33, 66 and 99; the closing
        // request brings it to 100 whatever the rounding or skipped groups left over.
        progress += step;
        request(e, shell::REQ_PROGRESS_TEXT, static_cast<std::uint16_t>(progress));
        load_group_presets(e, g, i == 0);
        // Index 0 is excluded, so the own set does not count as the tender group even if it has
        // the same number.
        if (i > 0 && g.number == t.tender_group) {
            std::copy(g.keys.begin(), g.keys.end(), e.state.keys.tender_group_keys);
            e.state.keys.tender_group_present = 1;
        }
    }
    request(e, shell::REQ_PROGRESS_TEXT, 100);
    take_own_preset_set(e);
}

void resolve_preset_items(Engine& e) {
    ItemTables& t = e.state.items;
    e.state.loop.order_key_result = kLookUpMode;
    for (int s = 0; s < t.special_count; ++s) {
        SpecialItem& item = t.special[static_cast<std::size_t>(s)];
        if (item.group <= 0 || item.group > 99 || !read_preset_page(e, item.group, 1)) continue;
        std::int32_t numbers[kSpecialItemKeys];
        const std::uint8_t* data = e.state.server.record + server_record::kData;
        // The numbers are copied out of the server record before the lookups start, so the second
        // loop no longer depends on that buffer.
        for (int k = 0; k < kSpecialItemKeys; ++k) numbers[k] = platform::get_i32(data + 4 * static_cast<std::size_t>(k));
        for (int k = 0; k < kSpecialItemKeys; ++k) {
            char code[5];
            preset_code(numbers[k], code);
            // Codes that begin with '9', single digits and blank codes (numbers of 0 or less) are
            // left out, and their keys stay as they were.
            if (code[0] == '9' || code[1] == ' ') continue;
            std::int16_t found = lookup_item(e, code);
            item.keys[static_cast<std::size_t>(k)] = found != 0 ? found : static_cast<std::int16_t>(numbers[k]);
        }
    }
    // Ends the look-up mode set at the top. lookup_item only puts back the mode it found, which
    // here is look-up mode itself.
    e.state.loop.order_key_result = 0;
}

void load_item_tables(Engine& e, std::int16_t mode) {
    // In any other mode the items already in the tables are kept, and only the presets and special
    // items are worked out again from them.
    if (mode == kFullLoad) load_items(e);
    request(e, shell::REQ_CUSTOMER_DISPLAY_CLOSE);
    e.state.items.plu_count = e.state.items.count;
    move_presets_to_memory(e);
    resolve_preset_items(e);
}

}  // namespace pos::engine
