/*
 * Leads the operator through a record's fields one prompt at a time and writes each entry straight
 * into the caller's record bytes. A field table gives the kind, width, offset and prompt message;
 * the loop asks for a field through input_field, and store converts the text by its kind. No copy
 * of the record is kept, so entries made before a cancel remain in it and the caller must go by
 * result. Mode 1 with a table uses that table, and in mode 1 some amounts also change other
 * totals; otherwise the employee form is used.
 */
#include "terminal/engine/backoffice/record_fields.h"

#include <cstring>
#include <string>

#include "common/records/employee_layout.h"
#include "platform/byte_order.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/top_display.h"

namespace pos::engine {

namespace er = employee_record;

// The two codes take one typed character each but are stored as 16-bit numbers, so their offsets
// need two bytes.
const RecordField kEmployeeFormFields[4] = {
    {1, 24, static_cast<std::int16_t>(er::kLongName), 450},       // "Employee LONG NAME  "
    {1, 12, static_cast<std::int16_t>(er::kShortName), 452},      // "Employee SHORT Name "
    {2, 1, static_cast<std::int16_t>(er::kClass), 454},           // "CLASSIFICATION Code "
    {2, 1, static_cast<std::int16_t>(er::kAccountability), 456},  // "ACCOUNTABILITY Code "
};

namespace {

// The form's own names, apart from the other back-office files' (one unity build).
namespace field_form {

constexpr std::int16_t kFormTitle = 607;  // "ENTER"
constexpr int kHistorySize = 200;
constexpr int kHistoryShown = 50;
constexpr int kMostWidth = 24;

constexpr std::int16_t kText = 1;
constexpr std::int16_t kNumber = 2;
constexpr std::int16_t kAmount = 3;

// The amounts that mode 1 treats apart (the SKU record's price and its running totals).
constexpr std::size_t kTenfoldAmount = 118;
constexpr std::size_t kRunningAmount = 134;
constexpr std::size_t kAddedAmount = 166;
constexpr std::size_t kSplitAmount = 154;
constexpr std::size_t kSplitRest = 158;

constexpr std::uint8_t kUpKey = 24;
constexpr std::uint8_t kClearKey = 20;

// A number from its digits, up to a point.
std::int32_t typed_number(const char* text, int n) {
    // Characters other than digits are skipped, and text without digits gives 0: "12.5" gives 12.
    std::int32_t v = 0;
    for (int i = 0; i < n && text[i] != '.'; ++i)
        if (text[i] >= '0' && text[i] <= '9') v = v * 10 + (text[i] - '0');
    return v;
}

// An amount typed as cents, or as dollars and cents with its point.
std::int32_t typed_amount(const char* text, int n) {
    // Without a point the digits are already cents, so "1250" gives 1250. With one, "12.5" gives
    // whole 12 and cents 5, filled up to 50, again 1250. A third decimal and a second point are
    // ignored.
    std::int32_t whole = 0;
    std::int32_t cents = 0;
    int decimals = -1;
    for (int i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '.') {
            if (decimals < 0) decimals = 0;
            continue;
        }
        if (c < '0' || c > '9') continue;
        if (decimals < 0) {
            whole = whole * 10 + (c - '0');
        } else if (decimals < 2) {
            cents = cents * 10 + (c - '0');
            ++decimals;
        }
    }
    if (decimals < 0) return whole;
    while (decimals++ < 2) cents *= 10;
    return whole * 100 + cents;
}

void store_amount(std::uint8_t* record, std::int16_t mode, std::size_t at, std::int32_t value) {
    // Scaled before storing, so a typed 1.25 is held as 1250 in this field.
    if (mode == 1 && at == kTenfoldAmount) value *= 10;
    platform::put_i32(record + at, value);
    if (mode != 1) return;
    if (at == kAddedAmount)
        platform::put_i32(record + kRunningAmount, platform::get_i32(record + kRunningAmount) + value);
    // The rest must be worked out before the running total is overwritten. With 100 at 134, an
    // entry of 50 at 166 makes it 150; an entry of 140 at 154 then stores 10 at 158 and leaves 140
    // at 134. Field order therefore affects the result.
    if (at == kSplitAmount) {
        platform::put_i32(record + kSplitRest, platform::get_i32(record + kRunningAmount) - value);
        platform::put_i32(record + kRunningAmount, value);
    }
}

void store(std::uint8_t* record, std::int16_t mode, const RecordField& f, const char* text, int n) {
    const auto at = static_cast<std::size_t>(f.offset);
    if (f.kind == kText) {
        // Blanked over the full width first, so a shorter new text leaves no tail of the old one.
        std::memset(record + at, ' ', static_cast<std::size_t>(f.width));
        std::memcpy(record + at, text, static_cast<std::size_t>(n < f.width ? n : f.width));
    } else if (f.kind == kNumber) {
        platform::put_i16(record + at, static_cast<std::int16_t>(typed_number(text, n)));
    } else {
        store_amount(record, mode, at, typed_amount(text, n));
    }
}

// The entries so far, the latest first, each followed by ", ".
void add_to_history(Engine& e, std::string& history, const char* text, int n) {
    history.insert(0, std::string(text, static_cast<std::size_t>(n)) + ", ");
    // Cuts off the oldest entries or pads with blanks, so the 50 characters shown are there from
    // the first entry on. After "5" and then "ANN" the line begins "ANN, 5, ".
    history.resize(kHistorySize, ' ');
    display_text_line4(e, history.data(), kHistoryShown);
}

}  // namespace field_form

}  // namespace

void edit_record_fields_run(Engine& e, std::int16_t mode, const RecordField* fields, std::int16_t count,
                            std::uint8_t* record, std::int16_t& result) {
    using namespace field_form;
    // In this fallback the record must have the employee layout, whatever table the caller passed.
    if (mode != 1 || fields == nullptr) {
        fields = kEmployeeFormFields;
        count = static_cast<std::int16_t>(std::size(kEmployeeFormFields));
    }
    display_message(e, kFormTitle);
    std::string history(kHistorySize, ' ');
    bool stored = false;
    int i = 0;
    while (i < count) {
        const RecordField& f = fields[i];
        if (f.kind != kText && f.kind != kNumber && f.kind != kAmount) {
            ++i;
            continue;
        }
        // Held to 1 to 24 because text has room for 24 characters. A wider text field is still
        // blanked over its own full width by store.
        const std::int16_t width = f.width < 1 ? 1 : (f.width > kMostWidth ? kMostWidth : f.width);
        display_message(e, f.message);
        show_prompt(e, f.message, ' ', width);
        std::uint8_t key = 0;
        char text[kMostWidth];
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e, key, width, 0, f.kind == kText ? kFieldAnyCharacter : kFieldDigitsOrWeight, text,
                    length, outcome);
        // Typed text is tested before the keys, so it is stored even when CLEAR or Up ended the
        // field. After a soft key the text is not stored.
        if (length > 0 && outcome != kFieldSoftKey) {
            add_to_history(e, history, text, length);
            store(record, mode, f, text, length);
            stored = true;
            ++i;
            continue;
        }
        if (outcome == kFieldIdle) {
            // Idle time asks for the same field again; only a stop request ends the form, as a
            // cancel.
            if (!stop_requested(e)) continue;
            result = kFormCancelled;
            return;
        }
        if (key == kClearKey) {
            // CLEAR on the first field cancels; on a later one it goes back to the first, and
            // values stored so far stay.
            if (i == 0) {
                result = kFormCancelled;
                return;
            }
            i = 0;
            continue;
        }
        if (key == kUpKey) {
            if (i > 0) --i;
            continue;
        }
        // Any other key without text leaves the field's old value and moves on.
        ++i;
    }
    // Tells whether any entry was stored, not whether a value differs from before; an empty table
    // gives kFormNothing.
    result = stored ? kFormEntered : kFormNothing;
}

}  // namespace pos::engine
