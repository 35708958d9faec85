#include "terminal/engine/scanning/scanned_code.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/check/check_line_writer.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/field_helpers.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/item_entry_codes.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/core/plu_index.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/core/upc_codes.h"
#include "terminal/engine/items/item_road.h"
#include "terminal/engine/items/plu_item_entry.h"
#include "terminal/engine/items/quantity_price.h"
#include "terminal/engine/scanning/lookup_entry.h"
#include "terminal/engine/scanning/manufacturer_coupons.h"
#include "terminal/engine/scanning/serial_items.h"
#include "terminal/engine/scanning/sku_record.h"
#include "terminal/engine/scanning/sku_record_edit.h"
#include "terminal/engine/server/server_records.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

namespace sr = sku_record;
namespace pr = parameter_record;
using er = ItemEntryRecord;

constexpr int kCode = kScanUpcField;
constexpr std::int16_t kTerminalLoaded = 2;  // the data-base mode once the terminal record is loaded
constexpr int kShortScan = 7;                // fewer scanned characters: a short code to expand
constexpr std::int16_t kExpandUpcE = 1;
constexpr std::int16_t kCodeFieldMode = kFieldDigitsOrSign;
constexpr std::int16_t kCancelledOutcome = kFieldSoftKey;
constexpr std::int16_t kQuantityWidth = kScanQuantityField;
constexpr int kLongEntryPart = 10;
constexpr int kEntryCleared = 51;  // the entry's part that a cancelled code blanks
constexpr int kCodePart = 22;      // the entry's 12-character code part: check line columns 49-60
constexpr int kMemberShown = 10;   // the member number's characters 3-12
constexpr int kMemberLabelLength = 8;
constexpr int kItemTextLength = 80;
constexpr char kMemberCardLine = 'A';
constexpr char kScannedLine = 'R';
constexpr std::int16_t kBookPriceRaised = 500;
constexpr int kFamilyColumn = 102;  // check line columns 103-105

enum class Prefix { kLookUp, kNoLookUp, kWaiting, kCancelled };

bool starts(const char* code, const char* prefix) {
    return std::strncmp(code, prefix, std::strlen(prefix)) == 0;
}

bool all_blank(const char* f, int n) {
    return std::all_of(f, f + n, [](char c) { return c == ' '; });
}

int trimmed_length(const char* f, int n) {
    while (n > 0 && f[n - 1] == ' ') --n;
    return n;
}

std::int32_t digits_at(const char* code, int from, int n) {
    std::int32_t v = 0;
    parse_integer_field(v, code + from - 1, static_cast<std::int16_t>(n));
    return v;
}

// One call of the routine: the code as it goes through the steps.
class ScannedCodeRun {
  public:
    ScannedCodeRun(Engine& e, std::int16_t& out)
        : e_(e), s_(e.state.scanned), sc_(e.state.scanner), k_(e.state.keys), out_(out) {}

    void run(std::int16_t kind) {
        start();
        const bool follow_up = s_.follow_up > 0 && data_base_mode() == kTerminalLoaded;
        int length = 0;
        if (follow_up) {
            s_.follow_up = 0;
            length = kCode;
        } else if (kind > 0) {
            length = trimmed_length(k_.upc_field, kCode);
        } else if (sc_.scanned_length > 0) {
            length = sc_.scanned_length;
            std::memset(s_.work_field, ' ', kCode);
            if (retail() && length == 8) zero_fill_blanks(k_.upc_field, kCode);
            keyed_ = sc_.keyed_code == 1;
        } else if (!keyed_entry(length)) {
            return cancel();
        }
        sc_.keyed_code = 0;
        for (;;) {
            normalize(length);
            if (coupon_taken()) return;
            if (done_) return;
            if (member_card()) return;
            if (done_) return;
            const Prefix prefix = prefix_rules();
            if (prefix == Prefix::kCancelled || prefix == Prefix::kWaiting) return;
            if (prefix == Prefix::kLookUp && !look_up()) return;
            if (!keyed_ && s_.alternate_index == 1) return refuse(kScanAlternateIndex);
            s_.alternate_index = 0;
            if (prefix == Prefix::kNoLookUp) return enter_record(0);
            if (!follow_link(length)) break;
        }
    }

  private:
    std::int16_t data_base_mode() const { return e_.state.facility.loaded.scanned_code_form; }
    bool retail() const { return e_.state.facility.totals.retail_mode == 1; }
    std::int16_t sku_editing() const {
        return e_.state.facility.loaded.option_words[(pr::kOptionSkuEditing - pr::kOptionWords) / 2];
    }
    std::uint8_t* image() { return e_.state.server.record; }

    // Step 1.
    void start() {
        out_ = 0;
        std::memset(image(), ' ', sr::kBlankPart);
        std::memset(image() + sr::kBlankPart, 0, sr::kSize - sr::kBlankPart);
        std::memset(s_.code_field, ' ', kScanCodeField);
        std::memset(s_.day_charge, ' ', kDayChargeField);
        s_.price_taken = 0;
        s_.code_price = 0;
        s_.line_kind = kScannedLine;
        std::memset(s_.typed_quantity, ' ', kScanQuantityField);
    }

    // Step 3, the operator types the code; an outcome above the soft-key menu's asks for a
    // quantity first. false: cancelled.
    bool keyed_entry(int& length) {
        char text[kScanCodeField];
        std::int16_t typed = 0;
        for (;;) {
            std::uint8_t key = kNoKey;
            std::int16_t outcome = 0;
            std::memset(text, ' ', sizeof text);
            input_field(e_, key, kScanCodeField, kScanCodePrompt, kCodeFieldMode, text, typed, outcome);
            if (outcome == kCancelledOutcome) return false;
            if (outcome <= kCancelledOutcome) break;
            char quantity[kScanQuantityField];
            std::memset(quantity, ' ', sizeof quantity);
            std::int16_t n = 0;
            input_field(e_, key, kQuantityWidth, 0, kFieldDigitsOrSign, quantity, n, outcome);
            std::memcpy(s_.typed_quantity, quantity, kScanQuantityField);
        }
        shell::left_justify_field(text, kScanCodeField);
        length = std::min(trimmed_length(text, kScanCodeField), kCode);
        if (length == 0) return false;
        std::memcpy(k_.upc_field, text, kCode);
        if (retail() && length == 8) zero_fill_blanks(k_.upc_field, kCode);
        // The quantity typed before the code is the quantity of its line.
        if (!all_blank(s_.typed_quantity, kScanQuantityField)) {
            std::memset(k_.long_entry, ' ', sizeof k_.long_entry);
            std::memcpy(k_.long_entry, s_.typed_quantity, kScanQuantityField);
            k_.long_entry_part = 1;
            k_.long_entry_length = kLongEntryPart;
        }
        return true;
    }

    // Step 4: the code right-justified with zeros, a short one expanded.
    void normalize(int length) {
        if (!keyed_) {
            shell::right_justify_field(k_.upc_field, kCode);
            zero_fill_blanks(k_.upc_field, kCode);
            if (length < kShortScan) {
                std::int16_t bad = 0;
                normalize_upc_code(k_.upc_field, kExpandUpcE, bad);
            }
        }
        std::memcpy(code_, k_.upc_field, kCode);
        sc_.scanned_length = 0;
    }

    // Step 5: a coupon code becomes its coupon line at once. true when the call ends here.
    bool coupon_taken() {
        std::memcpy(s_.last_code, code_, kCode);
        std::int16_t result = 0;
        select_item_by_code(e_, code_, result);
        if (result == 1) {
            std::int16_t written = kLineRefused;
            add_check_line(e_, written);
            if (written != kLineWritten) {
                cancel();
            } else {
                note_offer_on_coupon_line(e_, code_);
                refresh_check_totals(e_, 0);
            }
            return true;
        }
        if (result == 2) refuse(kScanNoMatchingItem);
        if (result == 3) refuse(kScanNoMemberCard);
        return result == 2 || result == 3;
    }

    // Step 6: with member savings on, "98" and "04" are member cards ("981" is no code of this
    // terminal's). true when the call ends here.
    bool member_card() {
        if (e_.state.facility.totals.member_savings <= 0) return false;
        if (starts(code_, "981")) {
            refuse(kScanNotInFile);
            return true;
        }
        if (!starts(code_, "98") && !starts(code_, "04")) return false;
        std::memcpy(s_.member_number, code_, kCode);
        std::memcpy(s_.member_number, "00", 2);
        char line1[kMemberLabelLength + kMemberShown];
        get_message_text(e_, kScanMemberLabel, kMemberLabelLength, line1);
        std::memcpy(line1 + kMemberLabelLength, s_.member_number + 2, kMemberShown);
        display_text(e_, line1, static_cast<std::int16_t>(sizeof line1));
        char text[kItemTextLength];
        get_message_text(e_, kScanMemberTemplate, kItemTextLength, text);
        s_.line_kind = kMemberCardLine;
        enter_item_text(text);
        return true;
    }

    // Step 7 and 9: the prefixes that carry a price or name a book or magazine.
    Prefix prefix_rules() {
        if (data_base_mode() != kTerminalLoaded) {
            // Codes are looked up only once the terminal record is loaded.
            refuse(kScanNotInFile);
            return Prefix::kCancelled;
        }
        std::int32_t price = 0;
        bool priced = false;
        Prefix result = Prefix::kLookUp;
        if (starts(code_, "491")) {
            price = sc_.scanned_price;
            priced = true;
        } else if (starts(code_, "02")) {
            price = embedded_price();
            std::memcpy(code_ + 7, "00000", 5);
            if (retail()) {
                std::memcpy(code_ + 7, code_ + 2, 5);
                std::memcpy(code_, "4985908", 7);
            }
            price_embedded_ = true;
            priced = true;
        } else if (retail()) {
            result = retail_prefix(price, priced);
            if (result == Prefix::kCancelled || result == Prefix::kWaiting) return result;
        }
        if (priced) {
            s_.price_taken = 1;
            s_.code_price = price * 10;
        }
        return result;
    }

    std::int32_t embedded_price() {
        std::int32_t price = 0;
        parse_long_number_field(code_ + 7, price, 5);
        return price;
    }

    Prefix retail_prefix(std::int32_t& price, bool& priced) {
        if (starts(code_, "03")) {
            price = embedded_price();
            std::memcpy(code_ + 7, "00000", 5);
            priced = true;
        } else if (starts(code_, "10") || starts(code_, "11")) {
            price = digits_at(code_, 10, 3) * 10;
            std::memcpy(code_ + 7, code_ + 2, 5);
            std::memcpy(code_ + 2, "02701", 5);
            if (code_[7] == '2') code_[11] = '0';
            new_title(kMagazineText, 2);
            priced = true;
            return Prefix::kNoLookUp;
        } else if (starts(code_, "06")) {
            price = embedded_price();
            std::memcpy(code_ + 7, code_ + 2, 5);
            std::memcpy(code_ + 2, "02101", 5);
            priced = true;
        } else if (starts(code_, "978")) {
            hold_book_code();
            return Prefix::kWaiting;
        } else if (starts(code_, "191") || starts(code_, "192")) {
            if (all_blank(s_.held_book_code, kCode)) {
                display_message(e_, kScanBookFirst);
                std::memset(s_.held_book_code, ' ', kCode);
                std::memset(s_.held_price_code, ' ', kCode);
                cancel();
                return Prefix::kCancelled;
            }
            std::memcpy(s_.work_field, s_.saved_work_field, kCode);
            std::memcpy(k_.long_entry, s_.saved_entry_text, kScanCodeField);
            k_.long_entry_part = s_.saved_entry_parts;
            k_.long_entry_length = static_cast<std::int16_t>(s_.saved_entry_parts * kLongEntryPart);
            price = embedded_price();
            std::memcpy(s_.held_price_code, code_, kCode);
            std::memcpy(code_ + 7, "00000", 5);
            if (e_.state.facility.book_price == kBookPriceRaised && starts(code_, "191"))
                price = static_cast<std::int32_t>(std::floor(price * 1.05 / 1.03 + 0.051));
            const int level = code_[2] == '2' ? 1 : 2;
            std::memcpy(code_, s_.held_book_code, kCode);
            std::memcpy(k_.upc_field, s_.held_book_code, kCode);
            std::memset(s_.held_book_code, ' ', kCode);
            new_title(kBookText, level);
            priced = true;
            return Prefix::kNoLookUp;
        }
        return Prefix::kLookUp;
    }

    // A book or magazine rung from its code alone: item "70117" with its short text.
    void new_title(std::int16_t text, int level) {
        std::memcpy(image() + sr::kItemNumber, sr::kNewItemNumber, sr::kItemNumberLength);
        get_message_text(e_, text, sr::kShortTextLength, reinterpret_cast<char*>(image() + sr::kShortText));
        level_ = level;
    }

    // A book number waits for its price code, with the quantity typed before it.
    void hold_book_code() {
        std::memcpy(s_.held_book_code, code_, kCode);
        if (all_blank(s_.work_field, kCode) && k_.long_entry_part > 0)
            std::memcpy(s_.work_field, k_.long_entry, kScanQuantityField);
        std::memcpy(s_.saved_work_field, s_.work_field, kCode);
        std::memcpy(s_.saved_entry_text, k_.long_entry, kScanCodeField);
        s_.saved_entry_parts = k_.long_entry_part;
    }

    void make_key() {
        std::memset(s_.look_up_key, ' ', kScanLookUpKey);
        std::memcpy(s_.look_up_key, "12", 2);
        std::memcpy(s_.look_up_key + 2, code_, kCode);
    }

    bool read_record() {
        std::int16_t missing = 1;
        read_server_record(e_, s_.look_up_key, 1, missing);
        return missing == 0;
    }

    // Step 10. false when the call ended.
    bool look_up() {
        make_key();
        if (read_record()) return true;
        if (sku_editing() == 2) {
            // The code is tried once more in its "00" form (a further read of the same key could
            // only give the same answer).
            std::memcpy(code_, "00", 2);
            std::memcpy(k_.upc_field, "00", 2);
            make_key();
            if (read_record()) return true;
        }
        if (sku_editing() <= 0) {
            refuse(kScanNotInFile);
            return false;
        }
        std::int16_t result = kSkuNothing;
        edit_sku_record(e_, 1, result);
        update_active_panel(e_, -1, nullptr, 0);
        if (result == kSkuCancelled) {
            cancel();
            return false;
        }
        if (result != kSkuWritten) {
            refuse(kScanNotInFile);
            return false;
        }
        return true;
    }

    // Step 11's link. true when the chain goes on with the code it left in the UPC field.
    bool follow_link(int& length) {
        std::uint8_t* r = image();
        const std::uint16_t number = platform::get_u16(r + sr::kRecordNumber);
        if (std::find(seen_.begin(), seen_.end(), number) != seen_.end()) {
            // The chain came round to a record of this call: it ends at the record before,
            // whose link is not followed again.
            std::memcpy(r, previous_record_, sizeof previous_record_);
            std::memcpy(code_, previous_code_, kCode);
            enter_record(0);
            return false;
        }
        seen_.push_back(number);
        const std::uint16_t link = platform::get_u16(r + sr::kLink);
        if (link >= 1 && link <= 3) {
            char next[kCode];
            if (link == 3) {
                std::memcpy(next, r + sr::kAliasCode, kCode);
            } else {
                char digits[8];
                std::snprintf(digits, sizeof digits, "%04u",
                              platform::get_u16(r + (link == 1 ? sr::kDepartment : sr::kCategory)) % 10000u);
                std::memcpy(next, "00000000", 8);
                std::memcpy(next + 8, digits, 4);
            }
            std::memcpy(k_.upc_field, next, kCode);
            if (platform::get_u16(r + sr::kLinkAtOnce) == 1) {
                std::memcpy(previous_record_, r, sizeof previous_record_);
                std::memcpy(previous_code_, code_, kCode);
                length = kCode;
                keyed_ = false;
                price_embedded_ = false;
                return true;
            }
            s_.follow_up = 1;
        }
        enter_record(link == 4 || link == 5 ? link : 0);
        return false;
    }

    // Steps 11 and 12 for the record in the image; link 4 or 5 rings its PLU item.
    void enter_record(int link) {
        std::uint8_t* r = image();
        ItemEntryState& item = e_.state.item;
        std::int32_t price = platform::get_i32(r + sr::kPrice1);
        if (s_.price_taken == 1 &&
            !(retail() && platform::get_u16(r + sr::kKeepsOwnPrice) == 1 && price_embedded_)) {
            price = s_.code_price;
            platform::put_i32(r + sr::kPrice1, price);
        }
        const std::int16_t group = static_cast<std::int16_t>(platform::get_u16(r + sr::kDepartment));
        if (link == 4 || link == 5) {
            std::int16_t outcome = kItemNoCode;
            std::memset(item.digits, ' ', sizeof item.digits);
            std::memcpy(item.digits, r + sr::kItemNumber, sr::kItemNumberLength);
            item.first_match = 0;
            std::memset(item.entry, ' ', sizeof item.entry);
            item.entry[er::kCount] = '1';
            enter_plu_item(e_, kEntryLookUp, static_cast<std::uint8_t>(item.digits[0]), outcome);
            const bool found = outcome == kItemDone || outcome > 19;
            if (found && link == 5) return enter_plu_line();
            if (!found) return refuse(kScanNotInFile);
            std::uint8_t plu[ItemRecord::kSize] = {};
            read_item_record(e_, item.current_entry, plu);
            price = item_price(plu, item.price_level) * 10;
        }
        price = tier_price(price);
        build_entry(group);
        ring(price);
    }

    // Step 11's quantity tiers: a typed quantity that is one of the tiers' prices the unit at the
    // tier's price over its quantity, rounded half up (a later tier wins).
    std::int32_t tier_price(std::int32_t price) {
        const char* typed = typed_quantity();
        if (!typed) return price;
        std::int32_t quantity = 0;
        parse_integer_field(quantity, typed, kScanQuantityField);
        if (quantity <= 0) return price;
        const std::uint8_t* r = image();
        for (int t = 0; t < 3; ++t) {
            if (platform::get_u16(r + sr::kTierQuantities[t]) != quantity) continue;
            const std::int64_t tier = platform::get_i32(r + sr::kTierPrices[t]);
            price = static_cast<std::int32_t>((2 * tier + quantity) / (2 * quantity));
        }
        return price;
    }

    const char* typed_quantity() const {
        if (!all_blank(s_.typed_quantity, kScanQuantityField)) return s_.typed_quantity;
        if (k_.long_entry_part > 0 && !all_blank(k_.long_entry, kScanQuantityField)) return k_.long_entry;
        return nullptr;
    }

    // The entry of a SKU record: its item number, short text (else the description's start),
    // tax code and the code it was rung by.
    void build_entry(std::int16_t group) {
        const std::uint8_t* r = image();
        ItemEntryState& item = e_.state.item;
        char* entry = item.entry;
        std::memset(entry, ' ', er::kSize);
        entry[er::kCount] = '1';
        std::memcpy(entry + er::kCode, r + sr::kItemNumber, sr::kItemNumberLength);
        const char* name = reinterpret_cast<const char*>(r + sr::kShortText);
        if (all_blank(name, 8)) name = reinterpret_cast<const char*>(r + sr::kDescription);
        std::memcpy(entry + er::kDescription, name, 8);
        std::memcpy(entry + kCodePart, code_, kCode);
        const std::uint16_t tax = platform::get_u16(r + sr::kTaxCode);
        entry[er::kTaxDigit] = static_cast<char>('0' + (tax <= 9 ? tax : 0));
        entry[er::kCreditMark] = s_.line_kind;
        item.current_group = group;
        item.current_entry = 0;
        item.price_level = static_cast<std::int16_t>(level_);
        item.level_digits[0] = ' ';
        item.level_digits[1] = static_cast<char>('0' + level_);
    }

    // Step 12: the serial stamp, the price through quantity entry, then the line.
    void ring(std::int32_t thousandths) {
        ItemEntryState& item = e_.state.item;
        std::int16_t refused = 0;
        mark_serial_item_sold(e_, code_, refused);
        if (refused == 1) return cancel();
        // The code is no typed quantity: only what was typed before it counts.
        std::memset(k_.current_entry, ' ', sizeof k_.current_entry);
        k_.current_entry_length = 0;
        // Quantity entry takes a scanned code's price in thousandths.
        double amount = 0;
        std::int16_t outcome = kPriceRefused;
        enter_item_price(e_, 2, 0, 0, thousandths, amount, item.entry + er::kAmount, outcome);
        if (outcome != kPriceAccepted) return cancel();
        std::memcpy(item.entry + er::kAmountCopy, item.entry + er::kAmount, er::kAmountLength);
        add_line();
    }

    void add_line() {
        std::int16_t written = kLineRefused;
        add_check_line(e_, written);
        if (written != kLineWritten) return cancel();
        const std::uint16_t family = platform::get_u16(image() + sr::kFamily);
        if (retail() && family > 0) {
            const int n = e_.state.check.line_count;
            char line[CheckLine::kSize];
            e_.state.tables.read(Role::kCheckLines, n, line);
            char digits[8];
            std::snprintf(digits, sizeof digits, "%03u", family % 1000u);
            std::memcpy(line + kFamilyColumn, digits, 3);
            e_.state.tables.write(Role::kCheckLines, n, line);
        }
        std::memset(s_.typed_quantity, ' ', kScanQuantityField);
        refresh_check_totals(e_, 0);
    }

    // A PLU item's entry in place of the scanned one (link 5).
    void enter_plu_line() {
        std::int16_t refused = 0;
        mark_serial_item_sold(e_, code_, refused);
        if (refused == 1) return cancel();
        if (commit_item_entry(e_) != kLineWritten) return cancel();
        std::memset(s_.typed_quantity, ' ', kScanQuantityField);
    }

    // An entry from an 80-character item text (the member card's): group in 1-3, the price level
    // digit in 5, the price in 21-25 (3 + 2), the description in 30-41; the item "89" + group.
    void enter_item_text(const char* text) {
        ItemEntryState& item = e_.state.item;
        char* entry = item.entry;
        std::memset(entry, ' ', er::kSize);
        entry[er::kCount] = '1';
        const std::int32_t group = digits_at(text, 1, 3);
        char number[8];
        if (item.pending_number > 0)
            std::snprintf(number, sizeof number, "%05d", item.pending_number % 100000);
        else
            std::snprintf(number, sizeof number, "89%03d", static_cast<int>(group % 1000));
        std::memcpy(entry + er::kCode, number, 5);
        std::memcpy(entry + er::kDescription, text + 29, 8);
        // The member number's characters 3-12, as line 1 shows them, in check line columns 50-59.
        std::memcpy(entry + kCodePart + 1, s_.member_number + 2, kMemberShown);
        entry[er::kTaxDigit] = '0';
        entry[er::kCreditMark] = s_.line_kind;
        item.current_group = static_cast<std::int16_t>(group);
        item.current_entry = 0;
        const char level = text[4];
        item.price_level = static_cast<std::int16_t>(level >= '1' && level <= '8' ? level - '0' : 1);
        std::int32_t cents = 0;
        parse_long_number_field(text + 20, cents, 5);
        // A card is no goods: its line carries the text's price as it stands, one of it.
        std::memcpy(entry + er::kQuantity, "    1.00", 8);
        format_amount_field(e_, cents / 100.0, 2, er::kAmountLength, entry + er::kAmount);
        std::memcpy(entry + er::kAmountCopy, entry + er::kAmount, er::kAmountLength);
        std::int16_t refused = 0;
        mark_serial_item_sold(e_, code_, refused);
        if (refused == 1) return cancel();
        note_member_price(text);
        add_line();
    }

    // An item text with '1' in column 6 carries a member price: the item goes to the member
    // savings list before its line, so the totals that follow the line see it. Its entry takes the
    // 12-character description (30-41), the 3 characters of 61-63, the 12-character member text
    // (69-80) and the member price (64-68, 5 digits; kept also as the 5 characters beside the
    // code). Items rung from their SKU record carry no member price and are never listed.
    void note_member_price(const char* text) {
        if (text[5] != '1') return;
        MemberSavingItem& m = sc_.member_item;
        m = MemberSavingItem{};
        m.member_priced = 1;
        std::memcpy(m.text, text + 29, sizeof m.text);
        std::memcpy(m.count_digits, text + 60, sizeof m.count_digits);
        std::memcpy(m.fields, text + 68, sizeof m.fields);
        m.amount = digits_at(text, 64, 5);
        std::memcpy(m.code, code_, kCode);
        m.code_type = starts(code_, "02") ? 2 : 0;
        std::memcpy(m.code_extra, text + 63, sizeof m.code_extra);
        note_member_saving(e_);
        m.member_priced = 0;
    }

    // Step 13.
    void refuse(std::int16_t message) {
        show_message_box(e_, message);
        s_.follow_up = 0;
        sc_.scanned_length = 0;
        sc_.keyed_code = 0;
        e_.state.main_loop.scanned_pending = 0;
        char line1[kScanCodeField];
        std::memset(line1, ' ', sizeof line1);
        std::memcpy(line1, code_, kCode);
        display_text(e_, line1, kScanCodeField);
        cancel();
    }

    // Step 14.
    void cancel() {
        std::memset(e_.state.item.entry, ' ', kEntryCleared);
        out_ = 1;
        s_.follow_up = 0;
        sc_.scanned_length = 0;
        std::memset(s_.held_price_code, ' ', kCode);
        done_ = true;
    }

    Engine& e_;
    ScannedCodeState& s_;
    ScannerState& sc_;  // the scanner's code: its length, keyed flag and periodical price
    KeyEntryState& k_;
    std::int16_t& out_;
    char code_[kCode] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    bool keyed_ = false;
    bool price_embedded_ = false;
    bool done_ = false;
    int level_ = 1;
    std::vector<std::uint16_t> seen_;
    // The record a link was followed from, and the code it was read by.
    std::uint8_t previous_record_[sr::kSize + 2] = {};
    char previous_code_[kCode] = {};
};

}  // namespace

void interpret_scanned_code_run(Engine& e, std::int16_t kind, std::int16_t& out) {
    ScannedCodeRun run(e, out);
    run.run(kind);
}

}  // namespace pos::engine
