/*
 * Shows one inventory item's record in a dialog and takes the operator's changes back into it. The
 * record lives in the shared server buffer: it is read or started blank there, copied into a text
 * block for the window, changed from the answer texts and finally written from the same buffer. A
 * purchase or a count recalculates the quantities and brings the dialog up again with the new
 * figures; other accepted answers end the loop. The write happens once, after the loop, and only
 * for an employee of the write level.
 */
#include "terminal/engine/items/inventory_item_edit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/core/server_layouts.h"
#include "terminal/engine/server/server_records.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/core/top_display.h"

namespace pos::engine {

namespace {

namespace stock = inventory_record;
namespace exchange = inventory_block;

constexpr std::int16_t kInventoryWriteLevel = 9;
constexpr int kInventoryCodeLength = 5;
// The code takes positions 0-4 of the digits field and the name starts at 6, so position 5 belongs
// to neither.
constexpr int kInventoryNameInDigits = 6;  // the found item's short name follows the code in the digits field
constexpr int kInventoryNameShown = 8;
constexpr long kInventoryLargestQuantity = 999999;  // quantities are taken as whole numbers of up to six digits
constexpr char kInventoryViewKey[] = "*Vie    ";

// The answer's fields in order.
enum InventoryAnswer { kAnsLongName, kAnsIndex, kAnsShortName, kAnsPlu, kAnsQoh, kAnsPqi, kAnsQos, kAnsCpq, kAnsMoq, kAnsRoq, kAnsRop, kAnsDept, kAnsPurchase, kAnsCount };

std::uint8_t* stock_record(Engine& e) { return e.state.server.record; }

// The leading part is text and gets spaces; the rest is binary and gets zeros, so the quantities
// of a new item read as 0. The key goes in last because the fill would wipe it.
void new_record(Engine& e, const char* key) {
    std::uint8_t* r = stock_record(e);
    std::memset(r, ' ', stock::kBlankPart);
    std::memset(r + stock::kBlankPart, 0, server_record::kSize - stock::kBlankPart);
    std::memcpy(r, key, server_record::kKeySize);
}

// Right-aligned in eight characters: 42 becomes six spaces and "42".
void put_number(char* block, std::size_t at, long v) {
    char text[16];
    std::snprintf(text, sizeof text, "%8ld", v);
    std::memcpy(block + at, text, exchange::kNumberWidth);
}

void fill_block(Engine& e, char* block) {
    const std::uint8_t* r = stock_record(e);
    std::memset(block, ' ', exchange::kSize);
    // The flag and the field count are binary byte values, not digit characters. The purchase and
    // count slots are not filled below, so they go out blank in each round.
    block[exchange::kFlag] = 1;
    block[exchange::kFieldCount] = exchange::kFields;
    std::memcpy(block + exchange::kLongName, r + stock::kLongName, 24);
    std::memcpy(block + exchange::kIndex, r + stock::kIndex, 20);
    std::memcpy(block + exchange::kShortName, r + stock::kShortName, kInventoryNameShown);
    std::memcpy(block + exchange::kPluReference, r + stock::kPluReference, 5);
    put_number(block, exchange::kQoh, platform::get_i32(r + stock::kQoh));
    put_number(block, exchange::kPqi, platform::get_i32(r + stock::kPqi));
    put_number(block, exchange::kQos, platform::get_i32(r + stock::kQos));
    put_number(block, exchange::kCpq, platform::get_i32(r + stock::kCpq));
    put_number(block, exchange::kMoq, platform::get_i32(r + stock::kMoq));
    put_number(block, exchange::kRoq, platform::get_i32(r + stock::kRoq));
    put_number(block, exchange::kRop, platform::get_i32(r + stock::kRop));
    char dept[8];
    // The modulo keeps the text to the four characters copied: department 7 gives "0007".
    std::snprintf(dept, sizeof dept, "%04u", static_cast<unsigned>(platform::get_u16(r + stock::kDepartment)) % 10000u);
    std::memcpy(block + exchange::kDepartment, dept, 4);
    // The window side reads NUL-ended texts: every slot ends before the next begins.
    for (std::size_t end = exchange::kFirstSlotEnd; end <= exchange::kLastSlotEnd; end += exchange::kSlot) block[end] = 0;
}

// The dialog; fields get the 14 answer texts. The result is the request's answer.
std::int16_t run_dialog(Engine& e, const char* block, std::string* fields) {
    auto answer = static_cast<std::int16_t>(request_text(e, shell::REQ_INVENTORY_ITEM_DIALOG, block, exchange::kSize));
    char text[exchange::kSize + 1] = {};
    e.bridge.get_bridge_text(text, exchange::kSize);
    std::size_t at = exchange::kAnswerFrom;
    // The answer texts follow each other, each ended by a NUL, so the next one starts one past the
    // length of the last. Once the position passes the end of the buffer it is held there, and the
    // remaining fields come out empty.
    for (int f = 0; f < exchange::kFields; ++f) {
        const char* start = text + std::min(at, exchange::kSize);
        std::size_t n = strnlen(start, exchange::kSize - std::min(at, exchange::kSize));
        fields[f].assign(start, std::min(n, exchange::kAnswerField));
        at += n + 1;
    }
    return answer;
}

bool blank_answer(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// Text without a leading number gives 0, and larger values are cut to the limit: "1500000" becomes
// 999999. Negative quantities are accepted.
long answer_quantity(const std::string& s) {
    long v = std::strtol(s.c_str(), nullptr, 10);
    return std::clamp(v, -kInventoryLargestQuantity, kInventoryLargestQuantity);
}

// Record texts have a fixed width and no NUL: short ones are padded with spaces, long ones cut.
void take_text(std::uint8_t* to, std::size_t width, const std::string& s) {
    std::memset(to, ' ', width);
    std::memcpy(to, s.data(), std::min(width, s.size()));
}

// The changed fields into the record; true when a purchase or a count changed the quantities.
bool take_answer(Engine& e, const std::string* f) {
    // A blank answer means "unchanged" for each field, so a quantity is set to zero by typing 0,
    // not by emptying it.
    std::uint8_t* r = stock_record(e);
    if (!blank_answer(f[kAnsLongName])) take_text(r + stock::kLongName, 24, f[kAnsLongName]);
    if (!blank_answer(f[kAnsIndex])) take_text(r + stock::kIndex, 20, f[kAnsIndex]);
    if (!blank_answer(f[kAnsShortName])) take_text(r + stock::kShortName, kInventoryNameShown, f[kAnsShortName]);
    if (!blank_answer(f[kAnsPlu])) take_text(r + stock::kPluReference, 5, f[kAnsPlu]);
    const std::pair<InventoryAnswer, std::size_t> numbers[] = {{kAnsQoh, stock::kQoh}, {kAnsPqi, stock::kPqi}, {kAnsQos, stock::kQos}, {kAnsCpq, stock::kCpq},
                                                      {kAnsMoq, stock::kMoq}, {kAnsRoq, stock::kRoq}, {kAnsRop, stock::kRop}};
    for (const auto& [field, at] : numbers)
        if (!blank_answer(f[field])) platform::put_i32(r + at, static_cast<std::int32_t>(answer_quantity(f[field])));
    if (!blank_answer(f[kAnsDept])) platform::put_u16(r + stock::kDepartment, static_cast<std::uint16_t>(std::atoi(f[kAnsDept].c_str())));
    bool changed = false;
    // For the purchase, and for the count below, 0 is the same as blank: nothing is booked and the
    // dialog is not repeated.
    const long purchase = blank_answer(f[kAnsPurchase]) ? 0 : answer_quantity(f[kAnsPurchase]);
    // Works on the quantities as just typed. With QOH 10, PQI 4 and a purchase of 5, QOH becomes
    // 15, PQI 9, CPQ 5 and QOS 6, which is 10 - 4 from before the purchase and still 15 - 9 after
    // it.
    if (purchase != 0) {
        const std::int32_t qoh = platform::get_i32(r + stock::kQoh);
        const std::int32_t pqi = platform::get_i32(r + stock::kPqi);
        platform::put_i32(r + stock::kQoh, static_cast<std::int32_t>(qoh + purchase));
        platform::put_i32(r + stock::kPqi, static_cast<std::int32_t>(pqi + purchase));
        platform::put_i32(r + stock::kCpq, static_cast<std::int32_t>(purchase));
        platform::put_i32(r + stock::kQos, qoh - pqi);
        changed = true;
    }
    const long count = blank_answer(f[kAnsCount]) ? 0 : answer_quantity(f[kAnsCount]);
    // Comes after the purchase, so it starts from a QOH that already includes it. The old QOH is
    // read before it is replaced: 15 on the record and a count of 12 leave QOH and PQI at 12 and
    // QOS at 3.
    if (count != 0) {
        const std::int32_t qoh = platform::get_i32(r + stock::kQoh);
        platform::put_i32(r + stock::kPqi, static_cast<std::int32_t>(count));
        platform::put_i32(r + stock::kQoh, static_cast<std::int32_t>(count));
        platform::put_i32(r + stock::kQos, static_cast<std::int32_t>(qoh - count));
        changed = true;
    }
    return changed;
}

}  // namespace

void edit_inventory_item_run(Engine& e, std::int16_t mode, std::int16_t& result) {
    result = 0;
    ItemEntryState& item = e.state.item;
    // Leaving here keeps result at 0 and touches neither the record nor the screen.
    if (item.inventory_view != 1 || mode < 0 || e.state.loop.scanned_entry == 1) return;
    e.state.loop.inventory_edit = 1;
    select_soft_keys(e, kInventorySoftKeys);
    show_prompt(e, kInventoryReviewPrompt, ' ', 1);
    // Mode 1 reads nothing and works on the record already in the server buffer.
    if (mode != 1) {
        char key[server_record::kKeySize + 1];
        std::memset(key, ' ', server_record::kKeySize);
        // The key is "12", the five-character item code, then spaces up to the key size.
        key[0] = '1';
        key[1] = '2';
        std::memcpy(key + 2, item.digits, kInventoryCodeLength);
        // Preset to 1 so that only a read that reports 0 counts as found. Otherwise a blank record
        // is started in the buffer alone; it reaches the server only if the dialog is accepted.
        std::int16_t out = 1;
        read_server_record(e, key, 1, out);
        if (out != 0) new_record(e, key);
    }
    char block[exchange::kSize];
    std::string fields[exchange::kFields];
    bool write = false;
    for (;;) {
        fill_block(e, block);
        // Laid over the block in each round, after the record's own index and short name. The
        // record itself changes only through the answer.
        if (mode == 1) {
            std::memcpy(block + exchange::kIndex, item.digits, kInventoryCodeLength);
            std::memcpy(block + exchange::kShortName, item.digits + kInventoryNameInDigits, kInventoryNameShown);
        }
        const std::int16_t answer = run_dialog(e, block, fields);
        // True in the first round only: the view is switched off once the dialog has been shown,
        // and panel 1 gets its view key text.
        if (item.inventory_view != 0) {
            item.inventory_view = 0;
            update_active_panel(e, 1, kInventoryViewKey, static_cast<std::int16_t>(sizeof kInventoryViewKey - 1));
        }
        // A cancelled dialog writes nothing: a look at an item without a record would create one.
        if (answer <= 0) break;
        // Stays set when a later round is cancelled, so a purchase accepted in the first round is
        // still written.
        write = true;
        if (!take_answer(e, fields)) break;
    }
    // At other levels the changes show in the dialog and stay in the buffer, but are not sent.
    if (write && e.state.order.employee_level == kInventoryWriteLevel) {
        std::int16_t out = 1;
        write_server_record(e, out);
    }
    // Tells the caller that the dialog ran, also when it was cancelled or nothing was written.
    result = 1;
    e.state.keys.selected_line = -1;
    e.state.loop.inventory_edit = 0;
}

}  // namespace pos::engine
