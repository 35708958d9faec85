// enter_item_price: the request for the quantity entry, and the checks of its result.
#include <cmath>
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/plu_index.h"
#include "terminal/engine/items/quantity_price.h"

namespace pos::engine {

namespace {

namespace qr = quantity_request;
using er = ItemEntryRecord;

// Must equal the constant of the same name in the code of enter_item_quantity, which reads this
// mode from the request to decide how a deal is keyed.
constexpr std::int16_t kScannedMode = 2;
constexpr std::int16_t kWeighedFunction = 2;
constexpr std::int16_t kOpenAmountFunction = 5;
constexpr int kTarePriceLevel = 2;
// Counted from zero: an amount with two decimals, right-justified in eight characters like "
// 4.48", has its point here.
constexpr int kPointPosition = 5;  // position 6 of the amount text

bool seat_mode(const Engine& e) { return e.state.loop.seat_or_modifier_loop == 1; }

// Packs the arguments and the item's state into the record that read_request unpacks, so both must
// agree on offsets, widths and units. What is not set stays blank, which is not the same as zero.
void build_request(Engine& e, std::int16_t mode, std::int16_t function, std::int16_t count, std::int32_t price,
                   std::uint8_t* rec) {
    ItemEntryState& s = e.state.item;
    std::memset(rec, ' ', qr::kSize);
    platform::put_u16(rec + qr::kMode, static_cast<std::uint16_t>(mode));
    platform::put_i32(rec + qr::kPrice, price);
    platform::put_u16(rec + qr::kCount, static_cast<std::uint16_t>(count));
    rec[qr::kFunction] = static_cast<std::uint8_t>(function);
    const TenderOptions& t = e.state.tender_options;
    // One of the three is enough, and two together do not cancel out. The byte 0 makes
    // price_the_line turn the amount negative.
    bool negative = t.on(kOptionReturn) || t.on(kOptionRefund) || s.sign_word < 0;
    rec[qr::kSign] = negative ? 0 : 1;
    char index[PluIndexEntry::kSize];
    std::memset(index, ' ', sizeof index);
    if (mode == kScannedMode) {
        std::memcpy(rec + qr::kCode, e.state.keys.upc_field, 5);
    } else if (function > 0) {
        read_plu_index(e, s.current_entry, index);
        std::memcpy(rec + qr::kCode, index + PluIndexEntry::kCode, 5);
    }
    // Below function 2 the tare bytes stay blank and would read as a huge number; read_request
    // leaves them alone under the same limit.
    if (function < kWeighedFunction) return;
    std::int32_t tare = 0;
    if (mode == kScannedMode) {
        tare = s.chosen_tare;
    } else if (e.state.facility.tare_option == 1) {
        std::uint8_t item[ItemRecord::kSize] = {};
        read_item_record(e, s.current_entry, item);
        int level = s.tare_selection > 0 ? s.tare_selection : kTarePriceLevel;
        // The tare is taken from one of the item's price levels. Times 10 it is in thousandths: 5
        // becomes 50, which read_request divides by 1000 to get 0.05.
        tare = item_price(item, level) * 10;
    }
    platform::put_i32(rec + qr::kTare, tare);
}

bool text_is_amount(const char* text) {
    for (int i = 0; i < er::kAmountLength; ++i) {
        char c = text[i];
        bool ok = c == ' ' || c == '-' || (c >= '0' && c <= '9') || (c == '.' && i == kPointPosition);
        if (!ok) return false;
    }
    return true;
}

// Outside the maximum entry (cents), alone or on the check's subtotal.
bool beyond_maximum(const Engine& e, double amount) {
    const std::uint16_t entry_maximum = e.state.facility.totals.maximum_entry();
    // A maximum of 0 counts as not set and falls back to the built-in limit.
    std::int64_t maximum = entry_maximum != 0 ? entry_maximum : kLargestEntryCents;
    std::int64_t cents = std::llround(amount * 100.0);
    std::int64_t check = std::llround((e.state.check_totals.totals.SubTotal + amount) * 100.0);
    // The entry is limited in both directions, the new subtotal only upwards. With a maximum of
    // 5000, an entry of 20.00 on a subtotal of 35.00 gives 5500 and is refused.
    return cents > maximum || cents < -maximum || check > maximum;
}

// The parts in long_entry must go together with the current entry, or typed_values would count a
// leftover part as a value of the next item.
void clear_entry_fields(Engine& e) {
    ItemEntryState& s = e.state.item;
    KeyEntryState& k = e.state.keys;
    s.current_entry = 0;
    std::memset(s.digits, ' ', sizeof s.digits);
    std::memset(e.state.text.work_line, ' ', 24);
    std::memset(k.long_entry, ' ', sizeof k.long_entry);
    std::memset(k.current_entry, ' ', sizeof k.current_entry);
    k.current_entry_length = 0;
    k.long_entry_length = 0;
    k.long_entry_part = 0;
    s.pending_quantity = 0;
}

// What the operator typed is discarded; message 35 unless a prompt was cleared.
void refuse(Engine& e, bool with_message, std::int16_t& outcome) {
    if (with_message) show_message_box(e, kEntryNotAcceptable);
    clear_entry_fields(e);
    outcome = kPriceRefused;
}

// Steps 6 to 9 on an entry the quantity entry accepted.
bool acceptable(Engine& e, std::int16_t function, const std::uint8_t* rec, double amount, char* amount_text) {
    ItemEntryState& s = e.state.item;
    bool seat = seat_mode(e);
    // In seat mode the entry record and amount_text keep what they held, so the text checks are
    // skipped as well.
    if (!seat) {
        std::memcpy(s.entry + er::kQuantity, rec + quantity_result::kQuantity, 8);
        std::memcpy(amount_text, rec + quantity_result::kAmount, er::kAmountLength);
        if (!text_is_amount(amount_text)) return false;
        // This class mark accepts the entry here, before the decimal point, quantity line and
        // maximum checks.
        if (s.entry[er::kClassMark] == '^') return true;
        bool points = s.entry[er::kQuantityPoint] == '.' && amount_text[kPointPosition] == '.';
        if (function != kOpenAmountFunction && !points) return false;
    }
    if (s.pending_quantity == 2) return true;
    // The line is taken over once: with pending_quantity already 1 the earlier line stays, and the
    // limits below still apply. A plain single item comes back without the 'w' and leaves no line.
    if (s.pending_quantity == 0 && rec[quantity_result::kBuilt] == 'w') {
        std::memcpy(s.pending_quantity_line, rec + quantity_result::kLine, quantity_result::kLineLength);
        s.pending_quantity = 1;
        if (s.scale_quantity) s.entry[er::kScaleMark] = '#';
    }
    if (function == kOpenAmountFunction) return true;
    // A zero amount passes in seat mode, where the amount prompt is skipped; otherwise it is
    // refused.
    if (amount == 0) return seat;
    return !beyond_maximum(e, amount);
}

}  // namespace

void enter_item_price(Engine& e, std::int16_t mode, std::int16_t function, std::int16_t count,
                      std::int32_t price, double& amount, char* amount_text, std::int16_t& outcome) {
    ItemEntryState& s = e.state.item;
    // Leaves amount, amount_text and outcome untouched, so the caller must have set them
    // beforehand.
    if (s.out_of_stock_edit == 1) return;
    std::uint8_t rec[qr::kSize];
    build_request(e, mode, function, count, price, rec);
    outcome = kPriceReset;
    // Request and answer share this one record: it must be written before the call and read again
    // after it.
    e.state.tables.write(Role::kQuantityEntry, 1, rec);
    std::int16_t result = 0;
    enter_item_quantity(e, result);
    // Mode 1 just resets the working records for a new check; there is no answer to read and the
    // outcome stays kPriceReset.
    if (mode == 1) return;
    // On result 1 the record still holds the request, so it is not read. The operator cleared a
    // prompt or has already been alerted, hence no message.
    if (result == 1) {
        refuse(e, false, outcome);
    } else {
        e.state.tables.read(Role::kQuantityEntry, 1, rec);
        parse_real_field(e, reinterpret_cast<const char*>(rec) + quantity_result::kAmount, er::kAmountLength, amount);
        if (acceptable(e, function, rec, amount, amount_text))
            outcome = kPriceAccepted;
        else
            refuse(e, true, outcome);
    }
    // Both are cleared after acceptance and refusal alike, so they apply to one entry.
    s.deposit_override = 0;
    s.flag_word = 0;
}

}  // namespace pos::engine
