/*
 * Makes or changes the SKU record held in the shared server image, with the operator filling in
 * its fields. edit_sku_record checks the options, builds a new record from the look-up key when
 * asked to, and hands the image to the window-side editor or to the engine's field form. The
 * editor path sends the fields as a block of fixed-width texts and parses the NUL-ended answers
 * back into the image, whereas the form is given the image itself. The server write comes last, so
 * a cancelled edit is not stored.
 */
#include "terminal/engine/scanning/sku_record_edit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/byte_order.h"
#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/core/scanned_code_state.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/scanning/scanning_seams.h"
#include "terminal/engine/scanning/sku_record.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/server/server_records.h"

namespace pos::engine {

namespace {

namespace sr = sku_record;
namespace blk = sku_editor_block;
namespace pr = parameter_record;

constexpr std::uint8_t kSkuEditorMarker = 1;
constexpr std::uint8_t kSkuEditorKind = 6;
constexpr int kSkuCodeShown = 20;
// 999,999.99 in thousandths, which fits the record's signed 32-bit price fields.
constexpr std::int32_t kSkuLargestThousandths = 999999990;
constexpr std::int32_t kSkuLargestEdited = 999995;  // 999.99 and below fit the edited amount

// The editor's answer fields in order.
enum SkuAnswer {
    // The order is the order of the texts in the dialog's answer, because split_answer numbers
    // them by position. Prices 1-4 and quantities 2-4 must each stay consecutive: take_answer
    // reaches them by adding a loop index to the first.
    kSkuAnsDescription,
    kSkuAnsShortText,
    kSkuAnsPrice1,
    kSkuAnsPrice2,
    kSkuAnsPrice3,
    kSkuAnsPrice4,
    kSkuAnsTaxCode,
    kSkuAnsItemNumber,
    kSkuAnsRental,
    kSkuAnsDepartment,
    kSkuAnsCategory,
    kSkuAnsLink,
    kSkuAnsQuantity2,
    kSkuAnsQuantity3,
    kSkuAnsQuantity4,
};

// The fields of the record that the field form edits when the editor is off.
constexpr RecordField kSkuFormFields[] = {
    {1, 24, sr::kDescription},
    {1, 12, sr::kShortText},
    {3, 4, sr::kPrice1},
    {3, 4, sr::kTierPrices[0]},
    {3, 4, sr::kTierPrices[1]},
    {3, 4, sr::kTierPrices[2]},
    {2, 2, sr::kTaxCode},
    {1, 5, sr::kItemNumber},
    {2, 2, sr::kDepartment},
    {2, 2, sr::kCategory},
    {2, 2, sr::kLink},
    {2, 2, sr::kTierQuantities[0]},
    {2, 2, sr::kTierQuantities[1]},
    {2, 2, sr::kTierQuantities[2]},
};

std::uint8_t* sku_image(Engine& e) {
    return e.state.server.record;
}

std::int16_t sku_option(const Engine& e, std::size_t offset) {
    // The offset counts bytes within the parameter record, while the loaded options are an array
    // of 16-bit words; hence the subtraction and the halving.
    return e.state.facility.loaded.option_words[(offset - pr::kOptionWords) / 2];
}

bool code_starts(const char* code, const char* prefix) {
    return std::strncmp(code, prefix, std::strlen(prefix)) == 0;
}

void put_text(std::uint8_t* to, std::size_t width, const std::string& s) {
    std::memset(to, ' ', width);
    std::memcpy(to, s.data(), std::min(width, s.size()));
}

// Writes v with leading zeros and keeps only its last width digits: at width 4, 7 becomes "0007"
// and 12345 becomes "2345". With empty set, the blanks already in the field stay.
void put_digits(char* block, std::size_t at, std::size_t width, unsigned v, bool empty) {
    if (empty) return;
    unsigned limit = 1;
    for (std::size_t i = 0; i < width; ++i) limit *= 10;
    char text[16];
    std::snprintf(text, sizeof text, "%0*u", static_cast<int>(width), v % limit);
    std::memcpy(block + at, text, width);
}

// A price as the editor shows it: the engine's edited amount, 6 characters with two decimals
// (blank for 0); a price too large for that keeps its leading digits with fewer decimals.
void put_price(Engine& e, char* block, std::size_t at, std::int32_t thousandths) {
    // From 999995 on, rounding to cents can reach 1000.00, which is seven characters and too wide
    // for the field.
    if (thousandths >= 0 && thousandths < kSkuLargestEdited) {
        format_amount_field(e, thousandths / 1000.0, 2, static_cast<std::int16_t>(blk::kPriceWidth),
                            block + at);
        return;
    }
    char text[32];
    // One decimal is tried first, then none with a closing point: 1234560 becomes "1234.6", while
    // 12345670 would give the seven characters "12345.7" and so becomes "12346.". The point must
    // stay, because sku_editor_price reads a text without one as cents.
    for (int decimals = 1; decimals >= 0; --decimals) {
        std::snprintf(text, sizeof text, decimals > 0 ? "%6.*f" : "%5.*f.", decimals, thousandths / 1000.0);
        if (std::strlen(text) <= blk::kPriceWidth) break;
    }
    std::memcpy(block + at, text, std::min(std::strlen(text), blk::kPriceWidth));
}

void fill_editor_block(Engine& e, bool empty, char* block) {
    const std::uint8_t* r = sku_image(e);
    // The zero fill supplies the NUL that ends each field, since the copies below write only the
    // characters.
    std::memset(block, 0, blk::kSize);
    block[blk::kMarker] = static_cast<char>(kSkuEditorMarker);
    block[blk::kKind] = static_cast<char>(kSkuEditorKind);
    // Every field is blank before its value, and a NUL ends it.
    auto blank = [&](std::size_t at, std::size_t width) { std::memset(block + at, ' ', width); };
    blank(blk::kDescription, sr::kDescriptionLength);
    std::memcpy(block + blk::kDescription, r + sr::kDescription, sr::kDescriptionLength);
    blank(blk::kShortText, sr::kShortTextLength);
    std::memcpy(block + blk::kShortText, r + sr::kShortText, sr::kShortTextLength);
    const std::size_t prices[4] = {sr::kPrice1, sr::kTierPrices[0], sr::kTierPrices[1], sr::kTierPrices[2]};
    for (int i = 0; i < 4; ++i) {
        blank(blk::kPrices[i], blk::kPriceWidth);
        // An empty editor shows blanks in place of the numbers, but the description, short text
        // and item number still come from the image.
        if (empty) continue;
        put_price(e, block, blk::kPrices[i], platform::get_i32(r + prices[i]));
    }
    blank(blk::kTaxCode, 1);
    put_digits(block, blk::kTaxCode, 1, platform::get_u16(r + sr::kTaxCode), empty);
    blank(blk::kItemNumber, sr::kItemNumberLength);
    std::memcpy(block + blk::kItemNumber, r + sr::kItemNumber, sr::kItemNumberLength);
    blank(blk::kDepartment, 4);
    put_digits(block, blk::kDepartment, 4, platform::get_u16(r + sr::kDepartment), empty);
    blank(blk::kCategory, 2);
    put_digits(block, blk::kCategory, 2, platform::get_u16(r + sr::kCategory), empty);
    blank(blk::kLink, 1);
    put_digits(block, blk::kLink, 1, platform::get_u16(r + sr::kLink), empty);
    for (int i = 0; i < 3; ++i) {
        blank(blk::kTierQuantities[i], 4);
        put_digits(block, blk::kTierQuantities[i], 4, platform::get_u16(r + sr::kTierQuantities[i]), empty);
    }
}

// The answer's fields: NUL-ended texts from byte 2, at most 24 characters each.
void split_answer(const char* text, std::string* fields) {
    std::size_t at = blk::kAnswerFrom;
    for (int f = 0; f < blk::kAnswerFields; ++f) {
        // Once the texts run out, at passes the end of the answer; clamping it makes the remaining
        // fields empty and keeps the scan inside the buffer.
        const std::size_t from = std::min(at, blk::kAnswerSize);
        const std::size_t n = strnlen(text + from, blk::kAnswerSize - from);
        fields[f].assign(text + from, std::min(n, blk::kAnswerField));
        at = from + n + 1;
    }
}

std::uint16_t answer_number(const std::string& s) {
    char field[blk::kAnswerField + 1] = {};
    std::memcpy(field, s.data(), s.size());
    remove_blanks(field, static_cast<std::int16_t>(s.size()));
    long v = 0;
    // Reading stops at the first character that is not a digit, so an empty or non-numeric text
    // gives 0. Larger numbers are held at 65535 so that the 16-bit cast cannot wrap.
    for (const char* p = field; *p >= '0' && *p <= '9'; ++p) v = std::min(v * 10 + (*p - '0'), 65535L);
    return static_cast<std::uint16_t>(v);
}

// The text as the dialog gives it back: its trailing blanks cut.
std::string sku_shown_text(const char* text, std::size_t n) {
    while (n > 0 && text[n - 1] == ' ') --n;
    return std::string(text, n);
}

// block: the fields as they were sent. A price whose text comes back as it was sent keeps its
// stored value (the text may show it rounded to the cent).
void take_answer(Engine& e, const char* block, const std::string* f) {
    std::uint8_t* r = sku_image(e);
    put_text(r + sr::kDescription, sr::kDescriptionLength, f[kSkuAnsDescription]);
    put_text(r + sr::kShortText, sr::kShortTextLength, f[kSkuAnsShortText]);
    const std::size_t prices[4] = {sr::kPrice1, sr::kTierPrices[0], sr::kTierPrices[1], sr::kTierPrices[2]};
    for (int i = 0; i < 4; ++i) {
        const std::string& text = f[kSkuAnsPrice1 + i];
        // A stored 1234 is shown as 1.23; parsing that untouched text would turn the price into
        // 1230.
        if (text == sku_shown_text(block + blk::kPrices[i], blk::kPriceWidth)) continue;
        // A text that is no price, such as "1.2345", leaves the stored amount alone, while a price
        // the operator blanked out becomes 0.
        std::int32_t thousandths = 0;
        if (sku_editor_price(text.data(), text.size(), thousandths))
            platform::put_i32(r + prices[i], thousandths);
    }
    platform::put_u16(r + sr::kTaxCode, answer_number(f[kSkuAnsTaxCode]));
    put_text(r + sr::kItemNumber, sr::kItemNumberLength, f[kSkuAnsItemNumber]);
    platform::put_u16(r + sr::kDepartment, answer_number(f[kSkuAnsDepartment]));
    platform::put_u16(r + sr::kCategory, answer_number(f[kSkuAnsCategory]));
    // The rental box overrides the category typed beside it.
    if (!f[kSkuAnsRental].empty() && f[kSkuAnsRental][0] == sr::kRentalCategoryFlag)
        platform::put_u16(r + sr::kCategory, sr::kRentalCategory);
    platform::put_u16(r + sr::kLink, answer_number(f[kSkuAnsLink]));
    for (int i = 0; i < 3; ++i)
        platform::put_u16(r + sr::kTierQuantities[i], answer_number(f[kSkuAnsQuantity2 + i]));
}

// Steps 2 and 3: the new record from the code; false when the edit ends here with result.
bool new_sku_record(Engine& e, bool& empty, std::int16_t& result) {
    std::uint8_t* r = sku_image(e);
    const ScannedCodeState& s = e.state.scanned;
    // The zero fill also covers the two-byte record number behind the record. Blanks then go over
    // the text part, bytes 0-117, leaving the numbers from byte 118 on at zero.
    std::memset(r, 0, sr::kSize + 2);
    std::memset(r, ' ', sr::kBlankPart);
    std::memcpy(r + sr::kKey, s.look_up_key, kScanLookUpKey);
    platform::put_u16(r + sr::kRecordNumber, 0);
    // Outside retail mode a record can be made for whatever code is in the key; the prefixes below
    // limit retail mode to magazines and books.
    if (e.state.facility.totals.retail_mode != 1) return true;
    const char* code = reinterpret_cast<const char*>(r + sr::kCode);
    const bool magazine = code_starts(code, "191") || code_starts(code, "192") || code_starts(code, "10") ||
                          code_starts(code, "11");
    const bool book = code_starts(code, "978");
    if (!magazine && !book) {
        result = kSkuNothing;
        return false;
    }
    std::memcpy(r + sr::kItemNumber, sr::kNewItemNumber, sr::kItemNumberLength);
    get_message_text(e, book ? kBookText : kMagazineText, sr::kShortTextLength,
                     reinterpret_cast<char*>(r + sr::kShortText));
    if (magazine) {
        // The operator must still supply a magazine's price and numbers, so the editor opens with
        // those blank instead of showing zeros.
        empty = true;
        return true;
    }
    // A book number needs nothing more: its record is made as it stands, and its line is marked.
    platform::put_u16(r + sr::kKind, 5);
    e.state.item.entry[ItemEntryRecord::kDocument] = 'i';
    result = kSkuWritten;
    return false;
}

bool description_is_prompt(Engine& e) {
    // A description equal to the display's prompt text means that no real one was entered, and
    // edit_sku_record then skips the write.
    return std::memcmp(sku_image(e) + sr::kDescription, e.state.display.prompt, sr::kDescriptionLength) == 0;
}

}  // namespace

void remove_blanks(char* field, std::int16_t n) {
    // Closes up the text in place: "1 2 3" becomes "123" and two blanks. Writing never overtakes
    // reading, because to is at most i.
    int to = 0;
    for (int i = 0; i < n; ++i)
        if (field[i] != ' ') field[to++] = field[i];
    for (; to < n; ++to) field[to] = ' ';
}

// Gives false and leaves thousandths untouched when the text is no price or is too large. Blanks
// are ignored wherever they stand, and an all-blank text is a valid 0.
bool sku_editor_price(const char* text, std::size_t n, std::int32_t& thousandths) {
    char field[blk::kAnswerField + 1] = {};
    n = std::min(n, blk::kAnswerField);
    std::memcpy(field, text, n);
    remove_blanks(field, static_cast<std::int16_t>(n));
    std::size_t length = strnlen(field, n);
    while (length > 0 && field[length - 1] == ' ') --length;
    if (length == 0) {
        thousandths = 0;
        return true;
    }
    long long whole = 0;
    long long fraction = 0;
    int fraction_digits = 0;
    bool point = false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = field[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            if (!point) {
                whole = whole * 10 + (c - '0');
                // Stopping here keeps a long run of digits from overflowing whole, and keeps the
                // multiplication by 1000 below within 64 bits.
                if (whole > kSkuLargestThousandths) return false;
            } else if (fraction_digits < 3) {
                fraction = fraction * 10 + (c - '0');
                ++fraction_digits;
            } else if (c != '0') {
                // Zeros past the third decimal are accepted because they change nothing: "1.2300"
                // is 1230, but "1.2345" is refused.
                return false;  // finer than a thousandth
            }
        } else {
            return false;
        }
    }
    long long value = 0;
    if (point) {
        // Pads the fraction to thousandths: "12.5" has fraction 5, which grows to 500, and the
        // value is 12500.
        while (fraction_digits < 3) {
            fraction *= 10;
            ++fraction_digits;
        }
        value = whole * 1000 + fraction;
    } else {
        value = whole * 10;  // cents: "100" is 1.00
    }
    if (value > kSkuLargestThousandths) return false;
    thousandths = static_cast<std::int32_t>(value);
    return true;
}

void run_sku_editor(Engine& e, bool empty, std::int16_t& result) {
    char block[blk::kSize];
    // The block is kept after sending because take_answer compares the returned prices with the
    // texts in it.
    fill_editor_block(e, empty, block);
    focus_key_screen(e);
    const auto answer =
        static_cast<std::int16_t>(request_text(e, shell::REQ_SKU_EDIT_DIALOG, block, blk::kSize));
    if (answer < 1) {
        result = kSkuCancelled;
        return;
    }
    // The extra byte keeps the answer NUL-ended even when it fills the whole size asked for.
    char text[blk::kAnswerSize + 1] = {};
    e.bridge.get_bridge_text(text, blk::kAnswerSize);
    std::string fields[blk::kAnswerFields];
    split_answer(text, fields);
    // The image changes only from here on, so a cancelled dialog leaves the record as it was.
    take_answer(e, block, fields);
    result = kSkuEdited;
}

void edit_sku_record(Engine& e, std::int16_t mode, std::int16_t& result) {
    result = kSkuNothing;
    const std::int16_t editing = sku_option(e, pr::kOptionSkuEditing);
    // Editing is offered only when its option is 1 or 2 and no order stream option is set;
    // otherwise the image is not touched and the result stays kSkuNothing.
    if (e.state.facility.order_stream_option > 0 || (editing != 1 && editing != 2)) return;
    bool empty = false;
    // Mode 0 edits the record already in the image, and other modes replace it with a new one.
    // Leaving here is harmless to the screen, as the preset panel has not yet been hidden.
    if (mode != 0 && !new_sku_record(e, empty, result)) return;
    hide_preset_panel(e);
    select_soft_keys(e, kSkuSoftKeys);
    display_text_line4(e, reinterpret_cast<const char*>(sku_image(e) + sr::kCode), kSkuCodeShown);
    if (sku_option(e, pr::kOptionSkuEditor) > 0) {
        run_sku_editor(e, empty, result);
        request(e, shell::REQ_SKU_PANEL_HIDE);
    } else {
        // The field form answers 3 when the operator leaves it.
        result = kSkuCancelled;
        edit_record_fields(e, 1, kSkuFormFields, static_cast<std::int16_t>(std::size(kSkuFormFields)),
                           sku_image(e), result);
    }
    if (result != kSkuNothing && result != kSkuCancelled && !description_is_prompt(e)) {
        std::int16_t out = 1;
        write_server_record(e, out);
        result = kSkuWritten;
    }
    // Cancelled and unwritten edits come through here too, so the panel hidden above returns in
    // each case.
    show_preset_panel(e);
}

}  // namespace pos::engine
