#include "terminal/engine/items/document_number.h"

#include <algorithm>
#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/core/plu_index.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/items/item_seams.h"

namespace pos::engine::documents {

namespace {

using er = ItemEntryRecord;
using ir = ItemRecord;
namespace pr = parameter_record;

constexpr std::uint8_t kClearKey = 20;
constexpr std::uint8_t kFunction3 = 3;
constexpr std::uint8_t kBang = '!';
constexpr int kTypedText = 24;  // what the field input may write
constexpr std::int16_t kWholeAmounts = 2;

enum class Read { kTaken, kCleared, kAgain };

// One entry on the prompt line. Anything but a typed entry ended by Enter or a full field (a
// soft key, a preset key, another control key, the idle time) asks again, as an empty entry does.
Read read_entry(Engine& e, std::int16_t prompt, std::int16_t input_mode, char* text, std::int16_t& length) {
    // The typed characters show in the first places, beside the message.
    show_prompt(e, prompt, ' ', kFieldWidth);
    std::memset(text, ' ', kTypedText);
    std::uint8_t key = 0;
    std::int16_t outcome = 0;
    length = 0;
    input_field(e, key, kFieldWidth, 0, input_mode, text, length, outcome);
    const bool clear_key = key == kClearKey || key == kFunction3 || key == kBang;
    if (outcome == kFieldCleared || (outcome == kFieldEnded && clear_key)) return Read::kCleared;
    if ((outcome != kFieldDone && outcome != kFieldEnded) || length <= 0) return Read::kAgain;
    return Read::kTaken;
}

void end_cleared(char* field, std::int16_t& length, std::int16_t& status) {
    std::memset(field, ' ', kFieldWidth);
    length = 0;
    status = kEnded;
}

// A typed amount into the field: without a decimal point it is in cents, unless the site keys
// whole amounts.
double typed_amount(Engine& e, char* text, std::int16_t length, char* field) {
    double value = 0;
    convert_entered_amount(e, 3, text, length, 0, 0, value, text);
    const bool cents = e.state.numbers.decimal_point == 0 && e.state.facility.amount_mode != kWholeAmounts;
    convert_entered_amount(e, cents ? 1 : 2, text, kFieldWidth, 0, 0, value, field);
    return value;
}

std::int16_t tip_limit(const Engine& e) {
    return e.state.facility.loaded.header_words[(pr::kHeaderCardAndTipLimit - pr::kHeaderWords) / 2];
}

// Kinds 1 and 4: the amount, preset by the item's price or typed, confirmed by the operator.
void amount_item(Engine& e, std::int32_t preset, double& amount, char* field, std::int16_t& length,
                 std::int16_t& status) {
    if (preset < 0) return;
    bool use_preset = preset > 0;
    for (;;) {
        double value = 0;
        if (use_preset) {
            value = preset / 100.0;
            convert_entered_amount(e, 2, nullptr, kFieldWidth, 0, 0, value, field);
            e.state.item.entry[er::kLineMark] = 'e';
        } else {
            char text[kTypedText];
            std::int16_t typed = 0;
            const Read read = read_entry(e, kAmountPrompt, kFieldDigitsOrSign, text, typed);
            if (read == Read::kCleared) return end_cleared(field, length, status);
            if (read == Read::kAgain) continue;
            value = typed_amount(e, text, typed, field);
        }
        const std::int16_t limit = tip_limit(e);
        if (limit > 0 && value >= limit) {
            show_message_box(e, kLargeTip);
            length = 0;
            status = kEnded;
            return;
        }
        if (ask_ok_cancel(e, kConfirmTip) != kAnswerOk) {
            // Asked again: the operator types the amount this time.
            use_preset = false;
            continue;
        }
        // Counted once the amount is taken: an amount asked again or refused redeems nothing.
        CheckKeysState& k = e.state.modifiers.keys;
        k.funds_redeemed = std::min(k.funds_redeemed + value, k.funds_on_deposit + k.funds_deposited);
        amount = value;
        length = kFieldWidth;
        status = kTaken;
        return;
    }
}

// Kinds 2 and 3: the document number or comp name into the field, the word before it in the line.
void document_item(Engine& e, std::int16_t prompt, const char* word, char* field, std::int16_t& length,
                   std::int16_t& status) {
    for (;;) {
        char text[kTypedText];
        std::int16_t typed = 0;
        const Read read = read_entry(e, prompt, kFieldAnyCharacter, text, typed);
        if (read == Read::kCleared) return end_cleared(field, length, status);
        if (read == Read::kAgain) continue;
        // The word marks a line that carries a document (the check summary counts them): it is
        // written only with the document itself.
        std::memcpy(e.state.item.entry + er::kDocumentWord, word, 5);
        std::memset(field, ' ', kFieldWidth);
        std::memcpy(field, text, static_cast<std::size_t>(std::min<int>(typed, kFieldWidth)));
        length = static_cast<std::int16_t>(std::min<int>(typed, kFieldWidth));
        status = kTaken;
        return;
    }
}

}  // namespace

void enter_document_number(Engine& e, std::int16_t mode, double& amount, char* field, std::int16_t& length,
                           std::int16_t& status) {
    length = 0;
    status = kNothingAsked;
    ItemEntryState& s = e.state.item;
    if (s.current_entry <= 0) return;
    std::uint8_t item[ir::kSize] = {};
    read_item_record(e, s.current_entry, item);
    const int kind = item[ir::kKind];
    if (kind < kAmountItem || kind > kChargedAmountItem) return;
    const int level = s.price_level >= 1 && s.price_level <= ir::kPriceLevels ? s.price_level : 1;
    const std::int32_t preset = item_price(item, level);
    // The tender's charge amount, read before the entry takes the field.
    double charge = 0;
    if (mode == kFromTender && s.entry[er::kChargePoint] == '.')
        parse_real_field(e, s.entry + er::kDocument, kFieldWidth, charge);
    switch (kind) {
        case kAmountItem:
        case kChargedAmountItem:
            amount_item(e, preset, amount, field, length, status);
            break;
        case kDocumentItem:
            document_item(e, kDocumentPrompt, "Doc #", field, length, status);
            break;
        default:
            document_item(e, kCompPrompt, "Comp#", field, length, status);
            break;
    }
    // On the tender screen the charge goes on what the entry took; a cleared or refused entry
    // leaves the amount as it came.
    if (mode != kFromTender || status == kEnded) return;
    amount += charge;
    if (kind == kCompItem && preset > 0) amount = -preset / 100.0;
}

}  // namespace pos::engine::documents
