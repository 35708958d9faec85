// The parameter records of the keyed data base that program load reads: the offsets of their
// fields in the 258-byte record image (the load's routines that copy them into FacilityParameters:
// load/parameter_records.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pos::engine {

struct Engine;

namespace parameter_record {
// File header "001600".
inline constexpr std::size_t kHeaderWords = 202;  // u16 words 202-248
inline constexpr int kHeaderWordCount = 24;
inline constexpr std::size_t kHeaderTotalsLineOff = 206;
inline constexpr std::size_t kHeaderSoundOff = 210;
inline constexpr std::size_t kHeaderMemberSavings = 214;
// One word, read by three routines each in its own way: the receipt's card setting (slip item
// lines), and the largest tip in whole currency units (0 none) for charged tips and tip items.
inline constexpr std::size_t kHeaderCardAndTipLimit = 216;
inline constexpr std::size_t kHeaderItemCount = 234;
// Location "001601".
inline constexpr std::size_t kLocationText = 22;
inline constexpr std::size_t kLocationTextSize = 48;
inline constexpr std::size_t kClockOption = 144;
inline constexpr std::size_t kEntryStyle = 150;
inline constexpr std::size_t kDiscountOptions = 152;  // 18 bytes
inline constexpr std::size_t kTaxRates = 180;         // five i16
inline constexpr std::size_t kTimePricing = 200;
inline constexpr std::size_t kLocationWord212 = 212;
inline constexpr std::size_t kCheckoutSlip = 214;
inline constexpr std::size_t kAmountMode = 216;
inline constexpr std::size_t kCurrencyDivisor = 218;  // u32
inline constexpr std::size_t kSalesClassOfKind = 226;  // eight i16
inline constexpr std::size_t kEmployeeSiteCode = 252;
// Terminal record "17ttt".
inline constexpr std::size_t kDigitOptions = 82;  // 82-93, one character each
inline constexpr int kDigitOptionCount = 12;
inline constexpr std::size_t kScannerPort = 84;
inline constexpr std::size_t kTareOption = 85;
inline constexpr std::size_t kCustomerDisplay = 86;
inline constexpr std::size_t kPrinterType = 88;
inline constexpr std::size_t kVoucherMode = 89;  // also the terminal mode digit of the main loop
inline constexpr std::size_t kKeyReaderOption = 92;
inline constexpr std::size_t kTerminalTimeRows = 94;  // nine rows of three u16
inline constexpr std::size_t kCheckPrintOptions = 148;  // 18 bytes; the first u16 the check lines' digit
inline constexpr std::size_t kTerminalWord166 = 166;
inline constexpr std::size_t kOwnPresetSet = 168;
inline constexpr std::size_t kTerminalWord170 = 170;
inline constexpr std::size_t kCheckServiceLevel = 172;
inline constexpr std::size_t kTerminalWord246 = 246;
inline constexpr std::size_t kServerOrderLines = 248;
inline constexpr std::size_t kTerminalWord252 = 252;
inline constexpr std::size_t kTerminalWord254 = 254;
// Terminal options "001602        tt": u16 words 150-254.
inline constexpr std::size_t kOptionWords = 150;
inline constexpr int kOptionWordCount = 53;
inline constexpr std::size_t kOptionWholeCheckTax = 152;
inline constexpr std::size_t kOptionPrinterSetup = 156;
inline constexpr std::size_t kOptionOrderStream = 158;
// Above 0: the order lists and the delivery charge are on; 1-3 is also the terminal's delivery
// zone. The delivery charge of zones 1-3 in cents.
inline constexpr std::size_t kOptionOrderLists = 198;
inline constexpr std::size_t kOptionDeliveryCharge[3] = {160, 168, 170};
inline constexpr std::size_t kOptionFeedPrefix = 252;  // as four digits: the order numbers' first digits
inline constexpr std::size_t kOptionToGo = 172;  // 1: to-go orders mark their items "To Go"
inline constexpr std::size_t kOptionPrinterNumber = 174;
inline constexpr std::size_t kOptionSoftKeysA = 176;
inline constexpr std::size_t kOptionScale = 188;
inline constexpr std::size_t kOptionCheckLimit = 194;  // also the maximum entry in cents
inline constexpr std::size_t kOptionCombine = 200;
// Above 0: the terminal serves drive-up lanes, and the order-open screen offers their waiting
// orders first; the value selects the lanes' tables (1000: tables 100-199).
inline constexpr std::size_t kOptionDriveUpLanes = 192;
inline constexpr std::size_t kOptionTableService = 204;
inline constexpr std::size_t kOptionSignOnDialog = 208;  // 1: operators sign on through the dialog
inline constexpr std::size_t kOptionPromptFile = 212;
inline constexpr std::size_t kOptionRetailMode = 216;
inline constexpr std::size_t kOptionKeyHandling = 222;
inline constexpr std::size_t kOptionPoleMode = 224;
inline constexpr std::size_t kOptionSoftKeysB = 226;
inline constexpr std::size_t kOptionAgeCheck = 228;
// 1: the terminal prints void chits: on its receipt printer, the chit of each line the line
// editor left void or on another check, and of each line a line action moves to a split check.
// (The records keep this word without a routine of their own; the chits take it.)
inline constexpr std::size_t kOptionVoidChits = 220;
inline constexpr std::size_t kOptionDisplayPort = 244;
// SKU records: 238 the editing mode (1 or 2: an unknown code may become a record; 2 also tries
// the code with "00" for its first two digits), 250 above 0 edits them in the window side's editor.
inline constexpr std::size_t kOptionSkuEditing = 238;
inline constexpr std::size_t kOptionSkuEditor = 250;
inline constexpr std::size_t kOptionReportViewer = 248;
// Client accounts, the card terminal and the loyalty host (words the other options leave free).
inline constexpr std::size_t kOptionChargeAccounts = 232;    // above 0: orders may be charged to client accounts
inline constexpr std::size_t kOptionLoyaltyProgram = 234;    // 1: each check is reported to the loyalty host
inline constexpr std::size_t kOptionCardTerminalPort = 236;  // 1-5: the card terminal's port slot; else none
inline constexpr std::size_t kOptionCardTerminalAppend = 240;  // 1: long messages carry the kept request
inline constexpr std::size_t kOptionFrequentShopper = 242;   // 1: "888" accounts are posted to the card terminal
inline constexpr std::size_t kOptionLaneNumber = 186;  // two digits on receipts and card records
// 1: the card amount verification after a card's approval asks for the tip charged on the card.
inline constexpr std::size_t kOptionChargedTips = 254;
inline constexpr std::size_t kOptionsLocationText = 118;  // 24 characters (19 tested)
// Both option records.
inline constexpr std::size_t kOptionsText = 22;  // 96 characters
inline constexpr std::size_t kOptionBytes = 142;  // 8 bytes
inline constexpr std::size_t kCheckHeaderWord2 = 164;
inline constexpr std::size_t kCheckHeaderWord3 = 166;
// Terminal extension "001607        tt".
inline constexpr std::size_t kTimeSchedules = 82;  // 168 bytes
// Card formats "0016019": six names of 12 characters and six groups of four words.
inline constexpr std::size_t kCardNames = 22;
inline constexpr std::size_t kCardWords = 142;
// Tender media "001603        tt": six names of 12 (8 used) and six codes of 6 (5 used).
inline constexpr std::size_t kMediaNames = 22;
inline constexpr std::size_t kMediaCodes = 106;
// Receipt texts "001604".
inline constexpr std::size_t kReceiptTexts[3] = {22, 46, 70};
// Print options "001606        tt".
inline constexpr std::size_t kPrintOptionsText = 22;
inline constexpr std::size_t kPrintOptionWords = 162;  // four u16
}  // namespace parameter_record

enum ParameterKind : std::int16_t {
    kLocationRecord = 1,
    kFileHeaderRecord = 2,
    kTerminalRecord = 3,
    kTerminalOptionsRecord = 4,
    kFacilityOptionsRecord = 5,
    kTerminalExtensionRecord = 6,
};

}  // namespace pos::engine
