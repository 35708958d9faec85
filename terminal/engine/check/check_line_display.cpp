#include "terminal/engine/check/check_line_display.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/number_fields.h"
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

// The line the *Dis key leaves on the check (its amount is 0) and the level digit that its screen
// writes into each line it discounts.
constexpr char kDiscountKeyName[] = "*Dis    ";
constexpr int kLevelDigit = 108;
constexpr int kListAmount = 22;

bool discount_key_line(const char* line) {
    return line[kItem] != '9' && std::memcmp(line + kShortText, kDiscountKeyName, 8) == 0;
}

double amount_field(Engine& e, const char* field) {
    double v = 0;
    parse_real_field(e, field, cl::kAmountLength, v);
    return v;
}

// What the level discounts of a *Dis row saved: list price less amount of the active item lines
// that carry a level digit (comps excluded), from the row before back to the previous *Dis row.
// The lines are those of the check; a row not yet on it counts the lines up to the last.
double discount_key_saving(Engine& e, const char* shown) {
    const int count = e.state.check.line_count;
    int at = count + 1;
    char line[cl::kSize];
    for (int n = count; n >= 1; --n) {
        e.state.tables.read(Role::kCheckLines, n, line);
        if (std::memcmp(line, shown, cl::kSize) == 0) {
            at = n;
            break;
        }
    }
    double saving = 0;
    for (int n = at - 1; n >= 1; --n) {
        e.state.tables.read(Role::kCheckLines, n, line);
        if (discount_key_line(line)) break;
        if (line[kItem] < '1' || line[kItem] > '8' || line[cl::kStatus] != '1' || line[kVoidMark] == 'V') continue;
        if (line[kLevelDigit] < '1' || line[kLevelDigit] > '9' || line[cl::kItemClass] == 'c') continue;
        saving += amount_field(e, line + cl::kListPrice) - amount_field(e, line + kAmount);
    }
    return saving;
}

}  // namespace

std::string format_list_line(const char* line) {
    std::string out = list_line(line);
    return without_nuls(out);
}

void show_check_line_in_list(Engine& e, const char* line) {
    std::string text = format_list_line(line);
    // A *Dis row shows in its amount field the saving its level discounts made, so that the
    // discount is seen where it was keyed. The figure is the list's only: the line keeps its own
    // amount of 0, and the totals, the reports and the send read the discounted lines themselves.
    if (discount_key_line(line) && text.size() >= kListAmount + cl::kAmountLength) {
        const double saving = discount_key_saving(e, line);
        if (saving > 0) {
            char field[cl::kAmountLength];
            format_amount_field(e, saving, 2, cl::kAmountLength, field);
            text.replace(kListAmount, cl::kAmountLength, field, cl::kAmountLength);
        }
    }
    add_list_line(e, text.data(), static_cast<std::int16_t>(text.size()));
}

void install_check_line_display(Engine& e) {
    check_seams(e).show_check_line = [](Engine& en, const char* line) { show_check_line_in_list(en, line); };
}

}  // namespace pos::engine
