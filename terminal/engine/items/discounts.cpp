#include "terminal/engine/items/discounts.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/order_swipe.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/server/server_seams.h"
#include "terminal/shell/core/fixed_field.h"

namespace pos::engine {

namespace {

using cl = CheckLine;

constexpr int kDiscountLevels = 9;
constexpr int kMostPercent = 1000;
constexpr int kListSent = 77;
constexpr int kListSentTender = 76;
constexpr int kManagerDigits = 4;
constexpr std::int16_t kApprovalField = 24;  // wide enough for a swipe's employee part
constexpr std::int16_t kApprovalPadPrompt = 799;

// Key slots (1-based) of levels 1-8 and of the ninth comp type.
constexpr int kLevelSlots[9] = {1, 4, 11, 2, 5, 12, 3, 6, 10};

void put_amount(Engine& e, double v, char* field, int decimals = 2, int width = cl::kAmountLength) {
    format_amount_field(e, v, static_cast<std::int16_t>(decimals), static_cast<std::int16_t>(width), field);
}

long cents_of(double v) {
    return std::lround(v * 100.0);
}

// The amount after taking `tenths` tenths of a percent off, to the cent.
double discounted(double list, int tenths) {
    return static_cast<double>(std::lround(list * (kMostPercent - tenths) / kMostPercent * 100.0)) / 100.0;
}

bool participates(const char* line) {
    return line[cl::kItem] != '9' && line[cl::kLineType] != 'm' && line[cl::kVoid] != 'V';
}

// The item's record (table 5), whose allowed levels the line's item index names.
void item_record_of(Engine& e, const char* line, std::uint8_t* record) {
    std::memset(record, 0, ItemRecord::kSize);
    int index = shell::field_to_int(line + cl::kItemIndex, 4);
    if (index > 0) e.state.tables.read(Role::kItems, index, record);
}

// Levels above 5 are allowed on every item; the others where the item lists their digit.
bool level_allowed(Engine& e, const char* line, int level) {
    if (level > 5) return true;
    std::uint8_t record[ItemRecord::kSize];
    item_record_of(e, line, record);
    for (int i = 0; i < 5; ++i)
        if (record[ItemRecord::kAttributes + i] == '0' + level) return true;
    return false;
}

void put_digits3(char* to, int value) {
    to[0] = value >= 100 ? static_cast<char>('0' + value / 100 % 10) : ' ';
    to[1] = value >= 10 ? static_cast<char>('0' + value / 10 % 10) : ' ';
    to[2] = static_cast<char>('0' + value % 10);
}

// The line's quantity ("qqqqq.qq") in the four columns the screens give it: a weight such as 1.25
// keeps its decimals (cut to fit the four, "12.5"), a whole count shows as one ("   2").
void quantity_in_four(Engine& e, const char* field, char* out) {
    double q = 0;
    parse_real_field(e, field, 8, q);
    const long hundredths = std::lround(q * 100.0);
    int decimals = hundredths % 100 == 0 ? 0 : (hundredths % 10 == 0 ? 1 : 2);
    char text[32];
    for (;; --decimals) {
        std::snprintf(text, sizeof text, "%4.*f", decimals, q);
        if (std::strlen(text) <= 4 || decimals == 0) break;
    }
    std::snprintf(out, 5, "%4.4s", text);
}

enum class Kind { kLevel, kComp, kTender };

// One of the three screens over the check's working copies.
struct Screen {
    Engine& e;
    Kind kind;
    std::vector<int> rows;  // list row (from 0) -> line number
    int level = 0;          // the level or percentage digit chosen, 0 none
    int percent = 0;        // its tenths
    char comp_type = ' ';

    CheckState& check() { return e.state.check; }
    void read_copy(int n, char* line) { e.state.tables.read(Role::kCheckWorkCopies, n, line); }
    void write_copy(int n, const char* line) { e.state.tables.write(Role::kCheckWorkCopies, n, line); }

    // *Dis lists only the lines that allow the level chosen.
    bool listed(const char* line) {
        if (!participates(line)) return false;
        return kind != Kind::kLevel || level == 0 || level_allowed(e, line, level);
    }

    std::string list_line(const char* line) {
        std::string out(80, ' ');
        auto put = [&](int column, const char* from, int n) {
            out.replace(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(n), from,
                        static_cast<std::size_t>(n));
        };
        if (line[cl::kSplit] != '1' && line[cl::kSplit] != ' ') out[0] = line[cl::kSplit];
        put(3, line + cl::kDescription, 8);
        if (kind == Kind::kTender)
            put(16, line + kTenderCompColumn, 8);
        else
            put(16, line + cl::kAmount, 8);
        out[24] = line[cl::kVoid];
        out[26] = line[cl::kMark];
        if (line[cl::kQuantityPoint] == '.') {
            char quantity[5];
            quantity_in_four(e, line + cl::kQuantity, quantity);
            put(28, quantity, 4);
        }
        out[31] = 'u';
        put(34, line + cl::kItem, 5);
        const double list = discount_field_amount(e, line + cl::kListPrice, cl::kAmountLength);
        const double amount = discount_field_amount(e, line + cl::kAmount, cl::kAmountLength);
        char field[8];
        put_amount(e, list, field, 2, 7);
        put(51, field, 7);
        // The amount in 7 characters, as the list price: the saving starts at 65.
        put_amount(e, amount, field, 2, 7);
        put(58, field, 7);
        put_amount(e, list - amount, field, 2, 6);
        put(65, field, 6);
        if (list > 0 && list - amount > 0) {
            int pct = static_cast<int>((list - amount) / list * 100 + 0.0051);
            char digits[3];
            put_digits3(digits, pct);
            put(72, digits, 3);
            out[74] = '%';
        }
        out[76] = line[cl::kPriceMark];
        for (char& c : out)
            if (c == '\0') c = ' ';
        return out;
    }

    void relist() {
        clear_list_view(e);
        rows.clear();
        char line[cl::kSize];
        for (int n = 1; n <= check().line_count; ++n) {
            read_copy(n, line);
            if (!listed(line)) continue;
            rows.push_back(n);
            std::string text = list_line(line);
            add_list_line(e, text.data(),
                          static_cast<std::int16_t>(kind == Kind::kTender ? kListSentTender : kListSent));
        }
    }

    void start() {
        hide_preset_panel(e);
        clear_list_view(e);
        display_text(e, e.state.text.blank_field, kLine1);
        select_soft_keys(e, kDiscountSoftKeys);
        show_prompt(e, kDiscountPrompt, ' ', 0);
        relist();
        if (kind == Kind::kTender) show_tender_line();
    }

    // Line 1: " xxx % Discount selected      " with the level's caption from column 17.
    void show_selected() {
        char text[kLine1 + 1] = " xxx % Discount selected      ";
        put_digits3(text + 1, percent / 10);
        char caption[20];
        get_message_text(e, static_cast<std::int16_t>(kLevelCaptions + level), 20, caption);
        std::memcpy(text + 16, caption, kLine1 - 16);
        display_text(e, text, kLine1);
    }

    // Sets line n of the copy to its list price less the chosen percentage (or back to the list
    // price when `on` is false), with the marks of the screen.
    void mark(char* line, bool on, int n) {
        char original[cl::kSize];
        e.state.tables.read(Role::kCheckLines, n, original);
        const double list = discount_field_amount(e, line + cl::kListPrice, cl::kAmountLength);
        if (kind == Kind::kTender) {
            const double amount = discount_field_amount(e, line + cl::kAmount, cl::kAmountLength);
            put_amount(e, on ? tender_comp(amount) : 0.0, line + kTenderCompColumn);
            return;
        }
        if (on) {
            put_amount(e, discounted(list, percent), line + cl::kAmount);
            line[cl::kPriceMark] = kind == Kind::kComp ? comp_type : static_cast<char>('0' + level);
            if (kind == Kind::kComp) line[cl::kItemClass] = 'c';
            line[kDiscountDigitColumn] = static_cast<char>('0' + level);
        } else {
            std::memcpy(line + cl::kAmount, line + cl::kListPrice, cl::kAmountLength);
            line[cl::kPriceMark] = ' ';
            if (kind == Kind::kComp)
                line[cl::kItemClass] = original[cl::kItemClass] == 'c' ? ' ' : original[cl::kItemClass];
            line[kDiscountDigitColumn] = ' ';
        }
        line[cl::kChanged] = '1';
    }

    // The tender screen's comp of a line: the amount less the amount at the chosen percentage,
    // kept (and so rounded) as the 8-character text of the copy's comp columns.
    double tender_comp(double amount) const { return amount - amount * (kMostPercent - percent) / kMostPercent; }
    double stored_comp(double amount) {
        char field[cl::kAmountLength];
        put_amount(e, tender_comp(amount), field);
        return discount_field_amount(e, field, cl::kAmountLength);
    }

    bool discounted_now(Engine& en, const char* line) {
        if (kind == Kind::kTender)
            return cents_of(discount_field_amount(en, line + kTenderCompColumn, 8)) != 0;
        return cents_of(discount_field_amount(en, line + cl::kAmount, 8)) !=
               cents_of(discount_field_amount(en, line + cl::kListPrice, 8));
    }

    // Code 35 (on) or 34 (off) over every listed line.
    void all(bool on) {
        char line[cl::kSize];
        for (int n : rows) {
            read_copy(n, line);
            mark(line, on, n);
            write_copy(n, line);
        }
        relist();
    }

    void toggle_row(int row) {
        if (row < 0 || row >= static_cast<int>(rows.size())) return;
        int n = rows[static_cast<std::size_t>(row)];
        char line[cl::kSize];
        read_copy(n, line);
        if (kind == Kind::kTender) {
            // A row whose comp already is the chosen one goes back to 0.
            const double amount = discount_field_amount(e, line + cl::kAmount, cl::kAmountLength);
            const long wanted = cents_of(stored_comp(amount));
            mark(line, cents_of(discount_field_amount(e, line + kTenderCompColumn, 8)) != wanted, n);
        } else {
            mark(line, !discounted_now(e, line), n);
        }
        write_copy(n, line);
        relist();
    }

    double comp_total() {
        double total = 0;
        char line[cl::kSize];
        for (int n : rows) {
            read_copy(n, line);
            total += discount_field_amount(e, line + kTenderCompColumn, 8);
        }
        return total;
    }

    // Line 4: "DUE$$$$$.$$ Tax$$$$$.$$ Comp$$$$$.$$  xxx%        ".
    void show_tender_line() {
        char text[kLine4 + 1] = "DUE$$$$$.$$ Tax$$$$$.$$ Comp$$$$$.$$  xxx%        ";
        const CheckTotals& t = e.state.check_totals.totals;
        put_amount(e, t.AmountDue - t.TaxTotal, text + 3);
        put_amount(e, t.TaxTotal, text + 15);
        put_amount(e, comp_total(), text + 28);
        put_digits3(text + 38, percent / 10);
        display_text_line4(e, text, kLine4);
    }

    // Manager approval: true when a manager's number or card approved.
    bool approved() {
        show_prompt(e, kManagerCardPrompt, 'x', kManagerDigits);
        focus_key_screen(e);
        std::uint8_t key = 0;
        char text[kApprovalField] = {};
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        // The manager's code is a secret as a PIN is: each digit shows as '*'. The keypad is up
        // for the number: "ENTER or SWIPE Employee ID card".
        e.state.keys.field_echo_mask = '*';
        input_field(e, key, kApprovalField, kApprovalPadPrompt, kFieldDigitsOrSwipe, text, length, outcome);
        char number[kManagerDigits];
        if (length > 0 && text[0] == ';') {
            // The one swipe reading: a payment card gives no employee.
            bool ok = employee_number_from_swipe(e, text, length, number);
            std::memset(text, 0, sizeof text);
            if (!ok) {
                display_message(e, kCardRequired);
                return false;
            }
        } else {
            if (key == kDiscountClear || outcome == kFieldCleared || length != kManagerDigits) return false;
            std::memcpy(number, text, kManagerDigits);
        }
        std::int16_t result = 1;
        verify_manager_number(e, number, result);
        if (result != 0) {
            show_message_box(e, kNotAcceptable);
            return false;
        }
        return true;
    }

    void write_back() {
        char line[cl::kSize];
        for (int n = 1; n <= check().line_count; ++n) {
            read_copy(n, line);
            e.state.tables.write(Role::kCheckLines, n, line);
        }
        refresh_check_totals(e, 0);
        redisplay_check_lines(e, 0);
    }

    // Chooses level or percentage digit d; false (with message 35) when it is not usable.
    bool choose(int d) {
        if (!discount_level_usable(e, d)) {
            show_message_box(e, kNotAcceptable);
            return false;
        }
        level = d;
        percent = discount_level_percent(e, d);
        show_selected();
        if (kind == Kind::kLevel) relist();
        return true;
    }

    // The key loop; true when the copy was approved (the caller writes it back).
    bool run() {
        char line[cl::kSize];
        for (int n = 1; n <= check().line_count; ++n) {
            e.state.tables.read(Role::kCheckLines, n, line);
            if (kind == Kind::kTender) std::memset(line + kTenderCompColumn, ' ', 8);
            write_copy(n, line);
        }
        start();
        for (;;) {
            std::uint8_t key = read_key(e);
            if (key == kNoKey) {
                if (e.state.keys.selected_line < 0) continue;
                int row = e.state.keys.selected_line;
                e.state.keys.selected_line = -1;
                if (level == 0) {
                    show_message_box(e, kNoDiscount);
                    continue;
                }
                toggle_row(row);
            } else if (key == kDiscountClear) {
                return false;
            } else if (key >= '1' && key <= '8') {
                choose(key - '0');
            } else if (key == kDiscountAll || key == kDiscountReset) {
                if (level == 0 && key == kDiscountAll) {
                    show_message_box(e, kNoDiscount);
                    continue;
                }
                all(key == kDiscountAll);
            } else if (key == kDiscountFinish) {
                if (kind == Kind::kTender &&
                    cents_of(comp_total()) > cents_of(e.state.check_totals.totals.AmountDue)) {
                    show_message_box(e, kExcessTendering);
                    continue;
                }
                if (approved()) return true;
                start();
                continue;
            } else {
                continue;
            }
            if (kind == Kind::kTender) show_tender_line();
        }
    }
};

void load_keys(Engine& e, const std::vector<std::pair<int, std::string>>& keys) {
    // The screen's own keys (menu 18) stay where the levels leave slots free.
    for (const auto& [slot, record] : keys)
        std::memcpy(e.state.soft_keys.block.data() + 11 * (slot - 1), record.data(), 11);
    request_text(e, shell::REQ_LOAD_PROGRAM_KEYS, e.state.soft_keys.block.data(),
                 e.state.soft_keys.block.size());
}

// The comp type (digit 1-9) chosen from the programmable keys; 0 when CLEAR left.
int choose_comp_type(Engine& e) {
    show_comp_keys(e, 0);
    for (;;) {
        std::uint8_t key = read_key(e);
        if (key == kDiscountClear) return 0;
        if (key >= '1' && key <= '9') return key - '0';
        if (key == kNoKey) e.state.keys.selected_line = -1;
    }
}

}  // namespace

double discount_field_amount(Engine& e, const char* field, int n) {
    double v = 0;
    parse_real_field(e, field, static_cast<std::int16_t>(n), v);
    return v;
}

std::int16_t discount_level_percent(const Engine& e, int level) {
    if (level < 1 || level > kDiscountLevels) return 0;
    return platform::get_i16(e.state.facility.loaded.discount_options + 2 * (level - 1));
}

bool discount_level_usable(const Engine& e, int level) {
    std::int16_t p = discount_level_percent(e, level);
    return p >= 1 && p <= kMostPercent;
}

bool discount_by_level_screen(Engine& e) {
    if (e.state.check.line_count <= 0) return true;
    Screen s{e, Kind::kLevel, {}};
    if (s.run()) {
        s.write_back();
        return true;
    }
    // Left without a manager's approval: the list showed the screen's copy, priced at the level
    // chosen; the check's own lines, unchanged, are what it shows again.
    redisplay_check_lines(e, 0);
    return false;
}

void comp_items_screen(Engine& e) {
    if (e.state.check.line_count <= 0) return;
    int type = choose_comp_type(e);
    if (type == 0) return;
    Screen s{e, Kind::kComp, {}};
    s.comp_type = static_cast<char>('0' + type);
    show_comp_keys(e, kCompPercentKeys);
    // The ninth percentage stands until a digit chooses another.
    s.level = 9;
    s.percent = discount_level_percent(e, 9);
    if (s.run()) s.write_back();
}

void select_check_discount(Engine& e, double& comp_amount, std::int16_t& result) {
    comp_amount = 0;
    result = 1;
    if (e.state.check.line_count <= 0) return;
    show_discount_keys(e);
    Screen s{e, Kind::kTender, {}};
    bool ok = s.run();
    if (ok) {
        comp_amount = s.comp_total();
        if (cents_of(comp_amount) != 0) result = 0;
    }
    // The comp goes to the tender screen as an amount; the check lines keep their own columns.
    refresh_check_totals(e, 0);
    redisplay_check_lines(e, 0);
    show_preset_panel(e);
    show_split_check_totals(e, 0);
}

void show_discount_keys(Engine& e) {
    select_soft_keys(e, kDiscountSoftKeys);
    std::vector<std::pair<int, std::string>> keys;
    for (int level = 1; level <= 8; ++level) {
        std::string record = "1   .. %   ";
        record[0] = static_cast<char>('0' + level);
        put_digits3(record.data() + 3, discount_level_percent(e, level) / 10);
        keys.emplace_back(kLevelSlots[level - 1], record);
    }
    load_keys(e, keys);
}

void show_comp_keys(Engine& e, std::int16_t mode) {
    std::vector<std::pair<int, std::string>> keys;
    if (mode == kCompPercentKeys) {
        select_soft_keys(e, kDiscountSoftKeys);
        for (int level = 1; level <= 8; ++level) {
            std::string record = "  xxx% Comp";
            record[0] = static_cast<char>('0' + level);
            put_digits3(record.data() + 2, discount_level_percent(e, level) / 10);
            keys.emplace_back(kLevelSlots[level - 1], record);
        }
    } else {
        for (int type = 1; type <= 9; ++type) {
            std::string record(11, ' ');
            record[0] = static_cast<char>('0' + type);
            get_message_text(e, static_cast<std::int16_t>(kCompTypeCaptions + type - 1), 10,
                             record.data() + 1);
            keys.emplace_back(kLevelSlots[type - 1], record);
        }
    }
    load_keys(e, keys);
}

}  // namespace pos::engine
