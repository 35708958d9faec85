// The blocks of the engine state that the item road keeps beside the item tables of the load
// (load_state.h): the state of one item entry and its key list, the preset pages, the check-line
// writer's modes, the check totals with their deal and send counts, the discount-group sums and
// the tender option flags.
#pragma once

#include <cstdint>

#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/table_layout.h"

namespace pos::engine {

inline constexpr int kItemKeyListSize = 100;
inline constexpr int kDigitsField = 22;
inline constexpr int kKeyEntry = 27;

// The ten buttons' worth of keys the type-ahead search offers (at most 100).
struct ItemKeyList {
    char codes[kItemKeyListSize][5];
    char captions[kItemKeyListSize][8];
    std::int16_t count = 0;
    std::int16_t visible = 0;
    char last_prefix[2] = {' ', ' '};
    char last_code[5] = {' ', ' ', ' ', ' ', ' '};
    std::int16_t shown = 0;  // 1 once a top-level listing is on the panel
    ItemKeyList();
};

// One item entry: the entry record and the state that lives between the calls of item entry.
struct ItemEntryState {
    char entry[ItemEntryRecord::kSize];
    char digits[kDigitsField];  // the typed code; after a find the code and the short name
    char work_code[5];
    char key_entry[kKeyEntry];
    char highest_digit = '9';
    std::int16_t kind = 0;
    std::int16_t last_kind = 0;
    std::int16_t listing_state = 0;  // 1 after a reset listing, 2 while a code is typed
    std::int16_t listing_kind = 0;   // the kind of the listing in progress (13 and up: quick list)
    // Remembered positions.
    std::int16_t second_level_position = 0;
    std::int16_t third_level_position = 0;
    std::int16_t first_match = 0;
    std::int16_t header_position = 0;
    std::int16_t found_entry = 0;
    char last_found[5];
    // Prefix items.
    std::int16_t pending_size_level = -1;
    char pending_size_name[8];
    std::int16_t pending_number = 0;
    // The current item.
    std::int16_t price_level = 1;
    char level_digits[2] = {' ', '1'};
    std::int16_t current_group = 0;
    std::int16_t current_entry = 0;  // its PLU index entry (0 after a refused price)
    std::int16_t function_number = 0;
    char options[8];
    std::int16_t start_entry = 0;  // item bytes 42-43
    char attributes[8];
    char attribute_digit = ' ';
    char seat_page = ' ';  // item byte 40, kept for the seat loop
    std::int16_t slip_flags[2] = {0, 0};
    std::int16_t sign_word = 0;  // -1: the line becomes negative
    std::int16_t skip_modifiers = 0;
    std::int16_t limit_answer = 0;  // a kind-8 item met a special-function answer 1
    // What the limit text shows: the amount and the limit computed last.
    double limit_amount = 0;
    double limit_value = 0;
    // Modes that other routines set.
    std::int16_t double_flag = 0;      // *Dbl: the next item's amount is doubled
    std::int16_t out_of_stock_edit = 0;  // *E86
    char tax_level = ' ';              // *Tx^: a digit replaces the item's tax code
    std::int16_t inventory_view = 0;   // *Vie
    std::int16_t sku_lookup = 0;
    std::int16_t upc_lookup = 0;
    std::int16_t plu_lookup = 0;  // the look-up prompt asks for a PLU code
    char prompt_panel_text[12];
    char pushed_prompt_text[6];
    // The modifier loop's line counter: modifier lines 1 to n wait in table 8 for the writer.
    std::int16_t modifier_lines = 0;
    // Quantity and price entry.
    std::int16_t pending_quantity = 0;  // 1 a quantity line waits, 2 the caller shows it
    char pending_quantity_line[quantity_result::kLineLength];
    std::int16_t scale_quantity = 0;    // the quantity came from the scale
    // A weighed item's units prompt is being read: the one field that takes the scale's weight
    // (other digit fields, such as the count sheets' counts, never ask the scale).
    bool units_prompt = false;
    std::int16_t tare_selection = 0;    // 2 or 3 from the tare keys
    std::int32_t chosen_tare = 0;
    std::int16_t deposit_override = 0;
    std::int16_t flag_word = 0;
    ItemEntryState();
};

// What the preset panel shows; the panel table and the built pages are the panels' (PanelState).
struct PresetPageState {
    std::int16_t page_set = 1;
    // 1 columns 1-5, 2 columns 6-10, 3 type-ahead keys, 4 an item group; 0 none shown. It is also
    // the main loop's preset page toggle, which the page keys flip between 1 and 2.
    std::int16_t half = 0;
    std::int16_t group_position = 0;  // the item group shown last (1-60)
};

// The check-line writer's modes, kept by the routines that switch them.
struct CheckWriterState {
    std::int16_t replay = 0;            // lines are being rebuilt: nothing is written
    std::int16_t pending_negative = 0;  // the next item entry is consumed
    std::int16_t display_only = 0;      // items are only shown
    std::int16_t line_edit = 0;         // an entry selects a line for its line action
    std::int16_t check_type = 1;
    std::int16_t seat = 0;
    std::int16_t combine_delete = 0;  // the delete mode of the combining routine
    std::int16_t override_seen = 0;   // some line carries the tax override code
    // The stored and the effective tax code of each line.
    std::int16_t line_tax[kMaxCheckLines][2] = {};
};

// The tender options 1-20 (one byte each, non-zero = on).
struct TenderOptions {
    std::uint8_t flags[20] = {};
    bool on(int option) const { return option >= 1 && option <= 20 && flags[option - 1] != 0; }
};
inline constexpr int kOptionFoodStampExempt = 14;  // "FSx"
inline constexpr int kOptionFoodStampPayable = 15;  // "FSp"
inline constexpr int kOptionTaxExempt = 16;        // "TXx"
inline constexpr int kOptionTaxable = 17;          // "TXp"
inline constexpr int kOptionReturn = 18;           // "Rtr"
inline constexpr int kOptionRefund = 19;           // "DRf"
inline constexpr int kOptionVoid = 20;             // "Vod"

// The check's totals: thirty reals in the order the receipts and the tender screen read them.
struct CheckTotals {
    double SubTotal = 0;
    double TaxTotal = 0;
    double DiscountTotal = 0;
    double AmountDue = 0;
    double ChargeTotal = 0;
    double FoodStampChange = 0;
    double SalesByTaxClass[6] = {};
    double DiscountByTaxClass[6] = {};
    double EligibleByTaxClass[6] = {};  // [5] is then FoodStampEligibleDue
    double FoodStampTenderByTaxClass[6] = {};  // [5] is then the eligible sum of classes 2-5
    double& FoodStampEligibleDue() { return EligibleByTaxClass[5]; }
    double& eligible_sum() { return FoodStampTenderByTaxClass[5]; }
};
static_assert(sizeof(CheckTotals) == 30 * sizeof(double));

struct SplitCheckTotals {
    double sub_total = 0;
    double tax = 0;
    double discount = 0;
    double due = 0;
    double charge = 0;
};

struct DisplayTotals {
    double due = 0;
    double sub_total = 0;
    double tax = 0;
    double discount = 0;
    double charge = 0;
    double food_stamp_eligible_due = 0;
    double eligible_sum = 0;
    double food_stamp_change = 0;
};

inline constexpr int kDealSlots = 50;
inline constexpr int kDealThreshold = 5;

struct DealState {
    std::int16_t count = 0;
    std::int16_t voided = 0;
    std::int16_t collected = 0;
    std::int16_t lines[kDealSlots] = {};
    std::int16_t threshold = kDealThreshold;
    std::int16_t last_count = 0;
    std::int16_t last_voided = 0;
};

struct PendingSendCounts {
    std::int16_t not_sent = 0;
    std::int16_t changed = 0;
};

// The totals pass's accumulators and what it keeps for the receipts, tender and order send.
struct CheckTotalsState {
    CheckTotals totals;
    SplitCheckTotals split[9];
    double SplitSalesByTaxClass[9][6] = {};
    double SplitDiscountByTaxClass[9][6] = {};
    double SplitClassSales[9][2] = {};
    std::int16_t split_item_count[9] = {};
    double DeductionByType[10] = {};
    double GroupDiscountTotal = 0;
    double GroupDiscountByTaxClass[9] = {};
    double GroupDiscountBySplit[9] = {};
    std::int16_t ItemCount = 0;
    std::int16_t small_b_count = 0;
    std::int16_t big_b_count = 0;
    double TenderTotal = 0;
    double NetSalesForServer = 0;
    double ClassEightTotal = 0;
    double SavingsAtListPrice = 0;
    double CouponSavingsAtListPrice = 0;
    double CouponTotal = 0;
    std::int16_t MemberModeCount = 0;
    std::int16_t HasDeductions = 0;
    char special_lines = ' ';  // 't' once the check has a deduction or tender line
    DisplayTotals display;
    DealState deals;
    PendingSendCounts send;
    // Kept by the member savings promotions.
    double member_savings_total = 0;
    double member_tax_credit = 0;
    // The check's state that the pass reads.
    char member_account[12];
    char tax_state = ' ';  // '1' every item at tax code 1, '2' no tax
    std::int16_t check_mode = 0;
    std::int16_t send_voids = 0;  // voided lines are counted for sending
    std::int16_t signed_on_server = 0;
    CheckTotalsState();
};

inline constexpr int kDiscountDefinitions = 100;

// The automatic discount groups: the sums of the totals pass per definition and what turns the
// sums into discounts. The definitions, their count, item codes and requirement blocks are the
// definitions load's (DocumentState): one list that the load fills and the totals pass reads.
struct DiscountGroups {
    std::int16_t off = 0;  // suspended (the loyalty exchange)
    std::int16_t override_on = 0;  // the override counts replace the computed multiples
    std::int16_t current = 0;      // the definition found last (1-based), 0 none
    double amount[kDiscountDefinitions] = {};
    double quantity[kDiscountDefinitions] = {};
    std::int16_t tax_code[kDiscountDefinitions] = {};
    std::int16_t active[kDiscountDefinitions] = {};  // the definition's number once presented, else 0
    double override_count[kDiscountDefinitions] = {};
    double discount[kDiscountDefinitions] = {};
};

}  // namespace pos::engine
