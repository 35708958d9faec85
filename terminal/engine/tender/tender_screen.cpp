// The total and tender screen: what it shows on entry, the entry of amounts and tender keys, the
// checks of an amount against the balance, the tender line and the next screen mode.
#include "terminal/engine/tender/tender_screen.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "terminal/engine/check/check_line_writer.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/card_tender_lines.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/number_fields.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/plu_index.h"
#include "terminal/engine/core/pole_display.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/items/discounts.h"
#include "terminal/engine/items/item_seams.h"
#include "terminal/engine/items/special_functions.h"
#include "terminal/engine/orders/order_seams.h"
#include "terminal/engine/reports/report_seams.h"
#include "terminal/engine/screen/panels.h"
#include "terminal/engine/screen/preset_pages.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/tender/gratuity_gift_card.h"
#include "terminal/engine/tender/tender_seams.h"

namespace pos::engine {

namespace {

using cl = CheckLine;
using er = ItemEntryRecord;
namespace tm = tender_message;
namespace tk = tender_key;

constexpr std::int16_t kTenderMenu = 3;
constexpr std::int16_t kPoleSecondLine = 7;
// The keypad's prompt while the amount is asked for: "ENTER Amount of this Transaction".
constexpr std::int16_t kAmountPadPrompt = 593;
constexpr std::int16_t kTenderSoftKeys = 2;
constexpr std::int16_t kManagerLevel = 9;
constexpr std::int16_t kScannerOnce = 0;
constexpr std::int16_t kCardKeyCheck = 1;
constexpr std::int16_t kCardTender = 2;
constexpr std::int16_t kCardExchange = 2;
constexpr std::int16_t kFromTender = 1;
constexpr std::int16_t kOpenDrawer = 1;
constexpr int kEntryWidth = 12;
constexpr int kAmountText = 8;
constexpr int kFirstPresetKey = 246;
constexpr int kPresetKeys = 100;
constexpr double kCent = 0.005;
constexpr double kChangeLimit = -100.0;
constexpr double kLargeChangeLimit = -1000.0;
constexpr std::size_t kGuestCount = 27;
// Card line fields.
constexpr int kCardNumber = 45;
constexpr int kCardNumberWidth = 16;
constexpr int kProcessed = 81;  // '1' once processed
constexpr int kCheckMark = 44;  // 'C' on a check tender
// Group numbers above this are the site's default group.
constexpr std::int16_t kGroupLimit = 100;

// The comp step has no key of its own on the tender screen; it is started by the order screen's
// comp key, *Cmp: a touch on that preset while the check is being paid comps the check against
// its due instead of comping chosen items. The approved comp is paid as a document of kind 1 (line type
// '1'), the comp media below, for the comp total: it lowers the due as a payment does and is
// booked with the check's deductions.
constexpr char kCompFunction[] = "*Cmp";
constexpr char kCompMedia[] = "99997";
constexpr char kCompCaption[] = "Comp    ";
constexpr std::int16_t kCompDocumentKind = 1;
constexpr std::int16_t kCompClass = 3;  // no more than the balance
constexpr int kCompText = 9;            // the comp handed over as a 9-character amount text

enum class Next { kEntry, kSettle, kLeave };

void amount_text(double v, char* text8) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%8.2f", std::fabs(v) < kCent ? 0.0 : v);
    std::memcpy(text8, buffer, kAmountText);
}

bool level_nine(const Engine& e) {
    return e.state.order.employee_level == kManagerLevel;
}

bool has_items(const Engine& e) {
    return e.state.check_totals.ItemCount > 0 || e.state.check.line_count > 0;
}

// The tender's parameters from its media item; false when the code names no item.
bool load_media(Engine& e, const char* code, const char* caption) {
    TenderEntry& t = e.state.tender.entry;
    std::int16_t position = 0;
    std::int16_t not_found = 1;
    find_plu_index_code(e, code, position, not_found);
    if (not_found != 0 || position <= 0) return false;
    std::uint8_t item[ItemRecord::kSize] = {};
    read_item_record(e, position, item);
    std::memcpy(t.code, code, 5);
    char index[PluIndexEntry::kSize];
    read_plu_index(e, position, index);
    std::memcpy(t.caption, caption != nullptr ? caption : index + PluIndexEntry::kShortName, 8);
    // The media's group goes with its line (a card media of group 9999 is authorized locally).
    e.state.item.current_group = index_group(index);
    t.tender_class =
        item[ItemRecord::kClass] >= 1 && item[ItemRecord::kClass] <= 4 ? item[ItemRecord::kClass] : 1;
    t.kind = item[ItemRecord::kKind] <= 9 ? item[ItemRecord::kKind] : 0;
    t.sub_kind = item[ItemRecord::kTenderSubKind] <= 9 ? item[ItemRecord::kTenderSubKind] : 0;
    std::int32_t allowance = 0;
    for (int i = 0; i < 4; ++i)
        allowance |= static_cast<std::int32_t>(item[ItemRecord::kTenderAllowance + i]) << (8 * i);
    t.allowance = allowance > 0 ? allowance : 0;
    e.state.item.current_entry = position;
    return true;
}

class TenderScreen {
  public:
    explicit TenderScreen(Engine& e) : e_(e) {}

    std::uint16_t run() {
        if (!enter()) return kTenderLeftOpen;
        for (;;) {
            Next next = entry_step();
            if (next == Next::kLeave) return kTenderLeftOpen;
            if (next == Next::kSettle) {
                std::uint16_t status = kTenderLeftOpen;
                close_tendered_check(e_, status);
                return status;
            }
        }
    }

    // The screen as it was before: the preset page and panel, the list.
    void leave() {
        panels::save_preset_panel(e_, 5);
        e_.state.presets.half = saved_half_;
        e_.state.order.tender_mode = 0;
        e_.state.tender.screen_mode = 0;
        show_preset_panel(e_);
        request(e_, shell::REQ_LIST_REDRAW);
    }

  private:
    // Steps 1 to 6; false when the screen is left at once.
    bool enter() {
        TenderState& t = e_.state.tender;
        saved_half_ = e_.state.presets.half;
        e_.state.order.tender_mode = 1;
        t.close_flag = ' ';
        std::int16_t scanned = 0;
        read_scanner_code(e_, kScannerOnce, scanned);
        panels::save_preset_panel(e_, 0);
        t.entry = TenderEntry{};
        update_active_panel(e_, 0, nullptr, 0);
        select_soft_keys(e_, kTenderSoftKeys);
        if (!e_.state.writer.replay) fetch_server_records(e_);
        show_function_key_menu(e_, kTenderMenu);
        if (t.settings.cash_only == 1 && has_items(e_)) display_message(e_, tm::kCashOnly);
        tender::add_gratuity_line(e_, 1);
        std::int16_t ignored = 0;
        enter_item_modifiers(e_, 3, ignored);
        reorder_check_items(e_);
        refresh_check_totals(e_, 0);
        send_tender_notice(e_);
        const int guests = field_digits(e_.state.order.header + kGuestCount, 2);
        if (t.settings.beverage_counters > 0 && guests > t.settings.beverage_counters)
            display_message(e_, tm::kBeverages);
        if (t.settings.local_credit == 1) display_message(e_, tm::kLocalCredit);
        collect_card_tender_lines(e_, 0);
        if (t.card_lines.count > 0) {
            display_message(e_, tm::kAuthorizationActive);
            beep_until_clear(e_, 0);
            if (t.screen_mode == 2) t.screen_mode = 1;
            // A terminal that takes cash only has nothing to take while a card waits.
            if (t.settings.cash_only == 1) {
                show_message_box(e_, tm::kNoCashWithCard);
                return false;
            }
        }
        if (e_.state.modes.reversal == '1') display_message(e_, tm::kReversals);
        if (e_.state.check_totals.totals.SubTotal < 0) {
            const std::int16_t option = t.settings.refund_option;
            if (option >= 1 && option <= 3) {
                t.entry.tender_class = 4;
            } else if (!level_nine(e_)) {
                show_message_box(e_, tm::kManagerRequired);
                return false;
            }
        }
        std::int16_t card = 0;
        authorize_card_key(e_, kCardKeyCheck, card);
        if (t.screen_mode == 6) return false;
        t.recent_count = 0;
        t.screen_mode = 1;
        return true;
    }

    void show_balance() {
        const double coupons = e_.state.check_totals.CouponTotal;
        if (!coupons_shown_ && e_.state.tender.screen_mode <= 3 && coupons > 0) {
            coupons_shown_ = true;
            // "Coupon Amount$$$$.$$": the total in the last seven places.
            char box[24];
            std::snprintf(box, sizeof box, "Coupon Amount%7.2f", coupons);
            beep_message(e_, box);
        }
        char text[20];
        get_message_text(e_, tm::kBalanceDue, 20, text);
        amount_text(tender_balance(e_), text + 12);
        display_text(e_, text, 20);
        // The guest reads what is due on the pole display's second line while the tender lasts.
        show_pole_display(e_, kPoleSecondLine, text);
        show_prompt(e_, tm::kAmount, 'x', kAmountText);
    }

    // Step 7: one entry and its key.
    Next entry_step() {
        drawer_opened_ = false;
        show_balance();
        char text[kEntryWidth];
        std::uint8_t key = 0;
        std::int16_t length = 0;
        std::int16_t outcome = 0;
        input_field(e_, key, kEntryWidth, kAmountPadPrompt, kFieldAnyCharacter, text, length, outcome);
        if (outcome == kFieldEnded && (key == tk::kClear || key == 3 || key == '!')) return Next::kLeave;
        if (outcome == kFieldSoftKey || outcome == kFieldCleared || outcome == kFieldIdle)
            return Next::kEntry;
        typed_ = length;
        std::memcpy(typed_text_, text, sizeof typed_text_);
        if (key == tk::kCash && outcome == kFieldDone) return cash();
        if (outcome == kFieldPresetKey) return preset_media(key);
        if (key == tk::kCardA || key == tk::kCardB) return card_key();
        if (key == tk::kSettle || key == tk::kTotal)
            return tender_balance(e_) <= kCent ? Next::kSettle : Next::kEntry;
        return Next::kEntry;
    }

    // What the operator typed before the tender key.
    enum class Typed { kNothing, kAmount, kRefused };

    // The typed amount: digits with at most one point, then "*D" and a digit n may divide it by
    // n (2-9; any other digit, or none, by 1). Without a point it is in cents unless the
    // decimal-entry option is on. Anything else typed (a letter, a comma, '=', a second point,
    // a divisor with no amount before it) is no amount: it is refused, never read as one.
    Typed typed_amount(double& amount) {
        if (typed_ == 0) return Typed::kNothing;
        int end = 0;
        bool point = false;
        bool digits = false;
        for (; end < typed_; ++end) {
            const char c = typed_text_[end];
            if (c >= '0' && c <= '9') {
                digits = true;
            } else if (c == '.' && !point) {
                point = true;
            } else {
                break;
            }
        }
        int divisor = 1;
        if (end < typed_) {
            const int rest = typed_ - end;
            if (rest < 2 || rest > 3 || typed_text_[end] != '*' || typed_text_[end + 1] != 'D')
                return Typed::kRefused;
            if (rest == 3) {
                const char d = typed_text_[end + 2];
                if (d < '0' || d > '9') return Typed::kRefused;
                if (d >= '2') divisor = d - '0';
            }
        }
        if (!digits) return Typed::kRefused;
        amount = 0;
        parse_real_field(e_, typed_text_, static_cast<std::int16_t>(end), amount);
        if (!point && e_.state.tender.settings.decimal_entry == 0) amount /= 100.0;
        amount /= divisor;
        return Typed::kAmount;
    }

    // A typed amount that pays nothing (0, 0.00, "." or an amount divided down to less than a
    // cent) is no tender: it is refused as an entry, never checked against the balance.
    static bool no_amount(Typed typed, double amount) { return typed == Typed::kAmount && amount < kCent; }

    Next cash() {
        TenderState& t = e_.state.tender;
        collect_card_tender_lines(e_, 1);
        if (t.settings.restricted == 1) return refuse(tm::kRestricted);
        if (t.card_lines.count > 0) return refuse(tm::kNoCashWithCard);
        if (t.card_lines.highest_split > '1') return refuse(tm::kMultipleChecks);
        char cash[20];
        get_message_text(e_, tm::kCashCode, 20, cash);
        if (!load_media(e_, cash, cash + 6)) return refuse(tm::kNoCode);
        double amount = 0;
        const Typed typed = typed_amount(amount);
        if (typed == Typed::kRefused || no_amount(typed, amount)) return refuse(tm::kNotAcceptable);
        if (typed == Typed::kNothing) {
            amount = tender_balance(e_);
            if (t.settings.drawer_at_settlement != 1) open_drawer();
        }
        return tender(amount);
    }

    Next preset_media(std::uint8_t key) {
        const int n = kFirstPresetKey - key;
        if (n < 1 || n > kPresetKeys) return Next::kEntry;
        // The key is the one of the page shown, which may be another group's than the own set's.
        char code[6] = {};
        preset_page_code(e_, n, code);
        if (code[0] != '9' && group_page(code)) return Next::kEntry;
        if (code[0] != '9' && comp_key(code)) return comp();
        if (code[0] != '9' || !load_media(e_, code, nullptr)) return refuse(tm::kNoCode);
        TenderEntry& t = e_.state.tender.entry;
        if ((t.kind == 4 || t.kind == 6) && t.sub_kind != 1) {
            if (const std::int16_t waiting = waiting_card_line(); waiting > 0) return take_up_card(waiting);
        }
        double amount = 0;
        const Typed typed = typed_amount(amount);
        if (typed == Typed::kRefused || no_amount(typed, amount)) return refuse(tm::kNotAcceptable);
        if (typed == Typed::kNothing) {
            if (t.kind != 4 && t.kind != 6) return Next::kEntry;
            amount = current_check_balance(e_);
        }
        return tender(amount);
    }

    // An item group's key opens the group's page on its first half, as it does on the order
    // screen: the tenders of another page are at hand without leaving the tender screen.
    bool group_page(const char* code) {
        std::int16_t position = 0;
        std::int16_t not_found = 1;
        find_plu_index_code(e_, code, position, not_found);
        if (not_found != 0 || position <= 0) return false;
        char index[PluIndexEntry::kSize];
        read_plu_index(e_, position, index);
        if (index[PluIndexEntry::kShortName] != '&') return false;
        const std::int16_t group = index_group(index);
        e_.state.item.current_group = group > kGroupLimit ? e_.state.facility.default_group : group;
        e_.state.presets.half = 0;
        show_preset_key_page(e_);
        return true;
    }

    // The preset's item is the comp key.
    bool comp_key(const char* code) {
        std::int16_t position = 0;
        std::int16_t not_found = 1;
        find_plu_index_code(e_, code, position, not_found);
        if (not_found != 0 || position <= 0) return false;
        char index[PluIndexEntry::kSize];
        read_plu_index(e_, position, index);
        return find_special_function(index + PluIndexEntry::kShortName) == find_special_function(kCompFunction);
    }

    // The comp step: the comp total chosen and approved on the comp screen is paid with the comp
    // media; nothing is paid when no comp was given.
    Next comp() {
        double total = 0;
        std::int16_t none = 1;
        select_check_discount(e_, total, none);
        select_soft_keys(e_, kTenderSoftKeys);
        if (none != 0) return Next::kEntry;
        char text[kCompText];
        format_amount_field(e_, total, 2, kCompText, text);
        double amount = 0;
        parse_real_field(e_, text, kCompText, amount);
        TenderEntry& te = e_.state.tender.entry;
        std::memcpy(te.code, kCompMedia, 5);
        std::memcpy(te.caption, kCompCaption, 8);
        te.tender_class = kCompClass;
        te.kind = kCompDocumentKind;
        te.sub_kind = 0;
        te.allowance = 0;
        te.credit_limit = 0;
        e_.state.item.current_group = 0;
        e_.state.item.current_entry = 0;
        return tender(amount);
    }

    Next card_key() {
        TenderState& t = e_.state.tender;
        collect_card_tender_lines(e_, 1);
        if (t.card_lines.count == 0) return refuse(tm::kNoOpenCredit);
        std::int16_t result = 0;
        authorize_card_key(e_, kCardTender, result);
        refresh_check_totals(e_, 0);
        return tender_balance(e_) <= kCent ? Next::kSettle : Next::kEntry;
    }

    // A card line whose form gave its request up before the answer: it carries its card, is not
    // processed and pays nothing yet. 0 when the check has none.
    std::int16_t waiting_card_line() {
        char line[cl::kSize];
        for (std::int16_t n = 1; n <= e_.state.check.line_count; ++n) {
            e_.state.tables.read(Role::kCheckLines, n, line);
            const bool card = line[cl::kLineType] == '6' || line[cl::kLineType] == '4';
            bool number = false;
            for (int i = kCardNumber; i < kCardNumber + kCardNumberWidth; ++i) number = number || line[i] > ' ';
            if (line[cl::kStatus] == '1' && line[cl::kItem] == '9' && line[cl::kVoid] != 'V' && card && number &&
                line[kProcessed] != '1' &&
                line[cl::kChargePoint] != '.' && line[kCheckMark] != 'C')
                return n;
        }
        return 0;
    }

    // A card touched while a card's request is still out takes that card up again, on its own
    // line: its late answer is that card's, and no second card is asked while the first one may
    // be charged.
    Next take_up_card(std::int16_t n) {
        e_.state.cards.exchange.line = n;
        std::int16_t result = 0;
        exchange_card_tender_record(e_, kCardExchange, result);
        refresh_check_totals(e_, 0);
        return tender_balance(e_) <= kCent ? Next::kSettle : Next::kEntry;
    }

    Next refuse(std::int16_t message) {
        show_message_box(e_, message);
        return Next::kEntry;
    }

    // Once per tender: the cash key's own opening and the cash line's are one kick.
    void open_drawer() {
        if (drawer_opened_) return;
        drawer_opened_ = true;
        std::int16_t out = 0;
        open_cash_drawer(e_, kOpenDrawer, out);
    }

    // Steps 8 and 9 for a tender of `amount`.
    Next tender(double amount) {
        TenderState& t = e_.state.tender;
        TenderEntry& te = t.entry;
        if (std::fabs(amount) < kCent || amount < 0) te.tender_class = 4;
        const std::int16_t refused = check_tender_amount(e_, amount);
        if (refused != 0) return refuse(refused);
        // (The amount checks above took the check that pays: the current one of a split order.)
        const int split = e_.state.check.current_check >= 1 && e_.state.check.current_check <= 9
                              ? e_.state.check.current_check
                              : 1;
        const bool card = te.kind == 4 || te.kind == 6;
        if (!card && t.card_lines.split_has_cards[split - 1]) {
            show_message_box(e_, tm::kNoCashWithCard);
            return Next::kLeave;
        }
        // A charge media is charged to the account the operator chooses; without one nothing is
        // written.
        if (te.kind == 8) {
            std::int16_t charged = 1;
            // The account's stored value may lower the amount (check_bank_funds).
            te.amount = amount;
            select_charge_account(e_, kFromTender, charged);
            if (charged != 0) return Next::kEntry;
            amount = te.amount;
        }
        char* entry = e_.state.item.entry;
        std::memset(entry, ' ', er::kSize);
        std::memcpy(entry + er::kCode, te.code, 5);
        // A gift card tender is redeemed first, for the amount tendered; a redemption the
        // operator cancelled or the card's host declined pays nothing, and no line is written.
        amount_text(amount, entry + er::kAmount);
        std::int16_t gift = kGiftNothing;
        tender::gift_card_request(e_, 1, gift);
        if (gift == kGiftCancelled || (gift == kGiftDone && t.gift.declined)) return Next::kEntry;
        std::memset(entry, ' ', er::kSize);
        entry[er::kSplit] = static_cast<char>('0' + split);
        entry[er::kCount] = '1';
        std::memcpy(entry + er::kCode, te.code, 5);
        std::memcpy(entry + er::kDescription, te.caption, 8);
        amount_text(amount, entry + er::kAmountCopy);
        amount_text(amount, entry + er::kAmount);
        if (te.kind > 0) entry[cl::kLineType - cl::kEntry] = static_cast<char>('0' + te.kind);
        if (te.kind == 3 && te.food_stamp_change > 0) {
            std::memcpy(entry + cl::kFoodStampWord - cl::kEntry, "FdSt", 4);
            amount_text(amount + te.food_stamp_change, entry + cl::kTendered - cl::kEntry);
        }
        std::int16_t written = 0;
        add_check_line(e_, written);
        if (written != kLineWritten) return Next::kEntry;
        ++te.documents;
        const std::int16_t n = e_.state.check.line_count;
        char shown[20];
        std::memset(shown, ' ', sizeof shown);
        std::memcpy(shown, te.caption, 8);
        amount_text(amount, shown + 12);
        display_text(e_, shown, 20);
        if (std::memcmp(te.code, "91101", 5) == 0 && t.settings.drawer_at_settlement != 1) open_drawer();
        char line[cl::kSize];
        e_.state.tables.read(Role::kCheckLines, n, line);
        if (line[cl::kLineType] == '5') {
            const int from_line =
                line[cl::kPriceMark] >= '0' && line[cl::kPriceMark] <= '9' ? line[cl::kPriceMark] - '0' : 0;
            std::int16_t posted = 1;
            if (te.sub_kind == 1)
                post_room_charge(e_, static_cast<std::int16_t>(from_line < 2 ? 2 : from_line), posted);
            else
                post_room_charge_tender(e_, posted);
            refresh_check_totals(e_, 0);
            // A charge the hotel never took pays nothing yet: its line stays unposted and the
            // check open, whatever the balance says.
            if (posted != 0) return Next::kEntry;
        } else if (card && te.sub_kind == 1) {
            // A check by card: the bank's funds are verified instead of a card authorization.
            std::int16_t result = 0;
            check_bank_funds(e_, result);
        } else if (card) {
            std::int16_t result = 0;
            exchange_card_tender_record(e_, kCardExchange, result);
            e_.state.tables.read(Role::kCheckLines, n, line);
            // A declined card line no longer counts as paying: the totals below leave it out.
            if (line[cl::kChargePoint] == '.') e_.state.tender.declined_line = static_cast<std::int16_t>(-n);
        }
        refresh_check_totals(e_, 0);
        const double due = tender_balance(e_);
        if (te.tender_class == 2 && std::fabs(due) > kCent) return Next::kEntry;
        if (te.tender_class == 3 && due > kCent) return Next::kEntry;
        return due <= kCent || te.kind == 8 ? Next::kSettle : Next::kEntry;
    }

    Engine& e_;
    std::int16_t saved_half_ = 0;
    int typed_ = 0;
    char typed_text_[kEntryWidth] = {};
    bool drawer_opened_ = false;
    bool coupons_shown_ = false;
};

}  // namespace

double tender_balance(const Engine& e) {
    const double due = e.state.check_totals.totals.AmountDue;
    return std::fabs(due) < kCent ? 0.0 : due;
}

namespace {

// What split check `split` still owes: its due less its card lines that wait for their amount
// and tip (their money is asked of the card already).
double split_check_balance(Engine& e, int split) {
    double owed = e.state.check_totals.split[split - 1].due;
    const CardTenderLines& c = e.state.tender.card_lines;
    char line[cl::kSize];
    for (int i = 0; i < c.count; ++i) {
        e.state.tables.read(Role::kCheckLines, c.lines[i], line);
        const char digit = line[cl::kSplit];
        if ((digit >= '1' && digit <= '9' ? digit - '0' : 1) != split) continue;
        double amount = 0;
        parse_real_field(e, line + cl::kAmount, kAmountText, amount);
        owed -= amount;
    }
    return std::fabs(owed) < kCent ? 0.0 : owed;
}

}  // namespace

double current_check_balance(Engine& e) {
    collect_card_tender_lines(e, 1);
    const CardTenderLines& c = e.state.tender.card_lines;
    if (c.highest_split <= '1') return tender_balance(e);
    std::int16_t& current = e.state.check.current_check;
    if (current < 1 || current > 9) current = 1;
    // A check paid in full takes nothing more: the next check that still owes is tendered.
    if (split_check_balance(e, current) <= kCent) {
        for (int s = 1; s <= c.highest_split - '0'; ++s) {
            if (split_check_balance(e, s) > kCent) {
                current = static_cast<std::int16_t>(s);
                break;
            }
        }
    }
    return split_check_balance(e, current);
}

std::int16_t check_tender_amount(Engine& e, double& amount) {
    TenderEntry& t = e.state.tender.entry;
    std::int16_t limits = kWithinLimits;
    check_tender_limits(e, amount, limits);
    if (limits == kOverAllowance) return tm::kExcess;
    if (limits == kOverCreditLimit) return tm::kCreditLimit;
    t.food_stamp_change = 0;
    if (t.kind == 3) {
        const double excess = amount - e.state.check_totals.display.food_stamp_eligible_due;
        if (excess > 0.99) {
            t.food_stamp_change = std::floor(excess + kCent);
            amount -= t.food_stamp_change;
        }
    }
    const double after = current_check_balance(e) - amount;
    switch (t.tender_class) {
        case 1:
            if (t.documents < 2 || after > -kCent) {
                if (after > kCent) sound_beep(e);
                const double limit =
                    e.state.tender.settings.large_change == 2 ? kLargeChangeLimit : kChangeLimit;
                if (after < limit && !level_nine(e)) return tm::kExcessChange;
            } else if (after < -kCent && t.kind < 8) {
                return tm::kExcess;
            }
            return 0;
        case 3:
            return after < -kCent ? tm::kExcess : 0;
        default:
            return after > kCent ? tm::kExcess : 0;
    }
}

namespace tender {

void tender_payment(Engine& e, std::uint16_t& status) {
    TenderScreen screen(e);
    status = screen.run();
    screen.leave();
}

}  // namespace tender

}  // namespace pos::engine
