#include "terminal/engine/check/check_line_display.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/check/check_seams.h"

namespace pos::engine {

namespace {

using cl = CheckLine;
// Check line offsets that the list reads beside CheckLine's.
constexpr int kTime = cl::kTime;
constexpr int kCheck = cl::kSplit;  // the split check, '1'-'9'
constexpr int kStatus = cl::kMark;  // 's' settled
constexpr int kVoidMark = 29;       // 'V' void, 'H' held
constexpr int kItem = cl::kItem;
constexpr int kShortText = 36;
constexpr int kLongMark = 44;  // 'U', 'T'
constexpr int kLongText = 45;
constexpr int kQuantityField = 61;  // a special line's quantity field
// An item's quantity "qqqqq.qq": the list shows it as "qqq.qq".
constexpr int kItemQuantity = cl::kQuantity + 2;
constexpr int kItemQuantityPoint = cl::kQuantityPoint;
constexpr int kAmount = cl::kAmount;
constexpr int kAmountPoint = 74;
constexpr int kLineType = cl::kLineType;
constexpr int kOperator = cl::kOperator;
// The line's unit count digit. Columns 98-101 are no count: the writer keeps the item's group
// there, and items of groups 2 to 9 were all marked as counted.
constexpr int kUnitCount = cl::kCount;

constexpr int kSpecialLine = 40;
// "#" after an item's quantity that the scale weighed.
constexpr int kScaleMark = cl::kEntry + ItemEntryRecord::kScaleMark;

void put(std::string& out, int column, const char* from, int n) { out.replace(static_cast<std::size_t>(column), static_cast<std::size_t>(n), from, static_cast<std::size_t>(n)); }

bool blank(const char* text, int n) {
    for (int i = 0; i < n; ++i)
        if (text[i] != ' ' && text[i] != '\0') return false;
    return true;
}

// A line that counts several units of its item (a unit count of 2-9); a plain item counts 1.
bool counted_units(const char* line) { return line[kUnitCount] >= '2' && line[kUnitCount] <= '9'; }

// The engine's text fields are padded with NULs as often as with blanks; the list shows blanks.
std::string& without_nuls(std::string& out) {
    for (char& c : out)
        if (c == '\0') c = ' ';
    return out;
}

// A card or check tender (a media line of type '6' or '4' with a number at 45) shows only the
// last four digits of its number: the list is on the screen, the line keeps the whole number for
// the queues' settlement.
constexpr int kCardNumberLength = 16;
constexpr int kCardShownDigits = 4;

bool card_tender_line(const char* line) {
    return line[kItem] == '9' && (line[kLineType] == '6' || line[kLineType] == '4') &&
           line[kLongText] != ' ' && line[kLongText] != '\0';
}

void mask_card_number(char* number) {
    int length = kCardNumberLength;
    while (length > 0 && (number[length - 1] == ' ' || number[length - 1] == '\0')) --length;
    for (int i = 0; i < length - kCardShownDigits; ++i) number[i] = 'x';
}

std::string list_line(const char* shown_line) {
    char masked[cl::kSize];
    const char* line = shown_line;
    if (card_tender_line(shown_line)) {
        std::memcpy(masked, shown_line, sizeof masked);
        mask_card_number(masked + kLongText);
        line = masked;
    }
    const char type = line[kLineType];
    const bool special = line[kItem] == '9';
    const bool void_line = line[kVoidMark] == 'V';
    if (special && line[kAmountPoint] == '.') {
        std::string out(kSpecialLine, ' ');
        put(out, 2, line + kLongText, 25);
        put(out, 28, line + kAmount, 8);
        if (void_line) put(out, 15, "*VOID*  ", 8);
        return out;
    }
    std::string out(kListLine, ' ');
    if (type == 'm') {
        if (line[kShortText] == '*')
            put(out, 6, line + kShortText, 24);
        else
            put(out, 6, line + kLongText, 24);
        if (!blank(line + kAmount, 8)) put(out, 22, line + kAmount, 8);
        if (void_line) out[70] = 'V';
        return out;
    }
    if (line[kCheck] != '1') out[0] = line[kCheck];
    if (type == 'T' || type == 't' || type == 'G')
        put(out, 2, line + kShortText, 12);
    else if (type == 'S')
        put(out, 2, line + kLongText, 20);
    else
        put(out, 2, line + kShortText, 8);
    if (line[kItemQuantityPoint] == '.')
        put(out, 15, line + kItemQuantity, 6);
    else
        put(out, 15, line + kQuantityField, 6);
    if (counted_units(line))
        out[21] = 'q';
    else if (line[kScaleMark] == '#')
        out[21] = '#';
    put(out, 22, line + kAmount, 8);
    out[31] = line[kStatus];
    out[32] = line[kVoidMark];
    put(out, 33, line + kItem, 5);
    if (line[kStatus] == 's') {
        put(out, 40, line + kTime, 2);
        out[42] = ':';
        put(out, 43, line + kTime + 2, 2);
        put(out, 46, line + kOperator, 4);
    }
    if (special) {
        put(out, 51, line + kLongText, 16);
        put(out, 67, line + kQuantityField, 6);
    } else if (type == 'G') {
        put(out, 52, line + kLongText, 12);
    } else if (line[kLongMark] == 'U') {
        put(out, 52, line + kLongText, 24);
    } else if (line[kLongMark] == 'T') {
        put(out, 52, line + kLongText, 14);
    } else if (type == 'w') {
        put(out, 52, line + kLongText, 8);
    }
    return out;
}

}  // namespace

std::string format_list_line(const char* line) {
    std::string out = list_line(line);
    return without_nuls(out);
}

void show_check_line_in_list(Engine& e, const char* line) {
    const std::string text = format_list_line(line);
    add_list_line(e, text.data(), static_cast<std::int16_t>(text.size()));
}

void install_check_line_display(Engine& e) {
    check_seams(e).show_check_line = [](Engine& en, const char* line) { show_check_line_in_list(en, line); };
}

}  // namespace pos::engine
