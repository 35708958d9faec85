// Discounts and comps of the open check: the level discount (*Dis), the comp by type and
// percentage (*Cmp), the percentage off the last item (*CMP), the discount choice for one item,
// and the tender screen's comp against the amount due. The three screens work on the check's
// working copies and write them back only after a manager approves.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// Messages and keys of these screens.
inline constexpr std::int16_t kDiscountPrompt = 33;
inline constexpr std::int16_t kNotAcceptable = 35;
inline constexpr std::int16_t kSeeManager = 38;
inline constexpr std::int16_t kExcessTendering = 44;
inline constexpr std::int16_t kCardRequired = 65;
inline constexpr std::int16_t kNoDiscount = 75;
inline constexpr std::int16_t kDiscountsTitle = 140;
inline constexpr std::int16_t kManagerCardPrompt = 207;
inline constexpr std::int16_t kLevelCaptions = 329;  // + level 1-8
inline constexpr std::int16_t kEnterPercent = 643;
inline constexpr std::int16_t kEnterDiscount = 644;
inline constexpr std::int16_t kEnterIncrease = 870;
inline constexpr std::int16_t kCompTypeCaptions = 800;  // 800-808: comp types 1-9
inline constexpr std::int16_t kDiscountSoftKeys = 18;
inline constexpr std::uint8_t kDiscountFinish = 33;
inline constexpr std::uint8_t kDiscountReset = 34;
inline constexpr std::uint8_t kDiscountAll = 35;
inline constexpr std::int16_t kCompPercentKeys = 32;  // show_comp_keys: the percentages
// Check types that allow a discount of a line chosen from the list and *CMP.
inline constexpr std::int16_t kDiscountCheckTypeA = 5;
inline constexpr std::int16_t kDiscountCheckTypeB = 9;

// Columns (from 0) of a discounted line beside CheckLine's.
inline constexpr int kDiscountDigitColumn = 108;  // the level, percentage digit or key chosen
inline constexpr int kTenderCompColumn = 110;     // the tender screen's comp in a working copy, 8 characters
inline constexpr int kFuelVolumeColumn = 45;      // 7 characters
inline constexpr int kFuelUnitPriceColumn = 59;   // 5 characters, 3 decimals
inline constexpr std::uint8_t kDiscountClear = 20;

// An amount field's value.
double discount_field_amount(Engine& e, const char* field, int n);

// Levels 1-9 in tenths of a percent; a level is usable at 1-1000.
std::int16_t discount_level_percent(const Engine& e, int level);
bool discount_level_usable(const Engine& e, int level);

// choose_item_discount modes.
inline constexpr std::int16_t kDiscountEnteredItem = 1;
inline constexpr std::int16_t kDiscountListLine = 2;
inline constexpr std::int16_t kDiscountTender = 3;

// What choose_item_discount hands to the tender screen (mode 3) instead of changing a line.
struct TenderDiscountChoice {
    char key = ' ';           // the key chosen; ' ' nothing (CLEAR)
    std::int16_t percent = 0;  // tenths of a percent off the check
    double amount = 0;         // an amount off (negative: an increase)
};

bool discount_by_level_screen(Engine& e);
void comp_items_screen(Engine& e);
void percent_off_last_item_entry(Engine& e);
// mode: kDiscountEnteredItem, kDiscountListLine (the line MainLoopState::pending_line_edit) or
// kDiscountTender (the choice goes to `tender` instead).
void choose_item_discount_for(Engine& e, std::int16_t mode, TenderDiscountChoice* tender);
// The tender screen's comp: comp_amount gets the comp total the tender screen takes; result 1
// when no comp was given (CLEAR, nothing chosen or a total of 0).
void select_check_discount(Engine& e, double& comp_amount, std::int16_t& result);
void show_discount_keys(Engine& e);
void show_comp_keys(Engine& e, std::int16_t mode);

}  // namespace pos::engine
