// Byte layouts of the fuel data base FUEL.QUE and of the pump list record "009991" that the
// terminals share through memory slot 101. Offsets are 0-based and appear only here.
//
// FUEL.QUE: 128-byte records without a header, record n at byte (n - 1) x 128, CR LF in bytes
// 126-127. Records 1..648 count the sales of dispenser d and product p in record (d - 1) x 9 + p;
// 649..1021 are filler; 1022..1221 are the pumps' sale entries.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pos::biz::fuel {

inline constexpr std::size_t kRecordBytes = 128;
inline constexpr int kDispensers = 72;
inline constexpr int kProducts = 9;
inline constexpr int kCounterRecords = kDispensers * kProducts;  // 648
inline constexpr int kLastFiller = 1021;
inline constexpr int kSaleEntries = 200;
inline constexpr int kRecords = kLastFiller + kSaleEntries;      // 1221
static_assert(kRecords == 1221 && kCounterRecords == 648);

inline constexpr const char* kFileName = "FUEL.QUE";
inline constexpr const char* kFixedName = "FUEL.QUE   ";  // the direct file's 11-character name

// The counter record of dispenser d (1..72) and product p (1..9).
constexpr int counter_record(int d, int p) { return (d - 1) * kProducts + p; }

// ---- dispenser/product record ----
inline constexpr std::size_t kDate = 0;            // MMDDYY of creation
inline constexpr std::size_t kLastLine = 6;        // 8 characters of the last posted line
inline constexpr std::size_t kLastLineBytes = 8;
inline constexpr std::size_t kPosted = 14;         // 16-bit, 1 after the first posting
inline constexpr std::size_t kDispenser = 16;      // two digits
inline constexpr std::size_t kProduct = 18;        // two digits
inline constexpr std::size_t kSetup = 20;          // three 16-bit words from "001603"
inline constexpr std::size_t kBlend = 24;          // the third of them: blend percentage
inline constexpr std::size_t kCounterBytes = 6;    // add_to_counter's whole and thousandths
inline constexpr std::size_t kLineEnd = 126;

enum Period { kShift = 0, kDay = 1, kToDate = 2 };
inline constexpr int kPeriods = 3;
// Amount, amount less the blend part, blend part: 18 bytes a period from 26.
constexpr std::size_t amount_at(int period) { return 26 + 18 * static_cast<std::size_t>(period); }
constexpr std::size_t rest_at(int period) { return amount_at(period) + 6; }
constexpr std::size_t blend_at(int period) { return amount_at(period) + 12; }
constexpr std::size_t volume_at(int period) { return 80 + 6 * static_cast<std::size_t>(period); }
constexpr std::size_t count_at(int period) { return 98 + 6 * static_cast<std::size_t>(period); }
static_assert(amount_at(kToDate) == 62 && blend_at(kToDate) == 74 && volume_at(kToDate) == 92 && count_at(kToDate) == 110);

// ---- sale entries ----
inline constexpr int kPumpsWithTwoEntries = 100;
inline constexpr int kHighestPump = 136;
inline constexpr int kFirstEntry = kLastFiller + 1;  // 1022
// Pump n's current entry (n <= 100) and previous entry.
constexpr int current_entry(int n) { return n + kLastFiller; }
constexpr int previous_entry(int n) { return n + kLastFiller + kPumpsWithTwoEntries; }
// The one entry of a pump from 101 on (as the reading routines find it).
constexpr int single_entry(int n) { return n + kLastFiller - kPumpsWithTwoEntries; }
inline constexpr std::size_t kEntryKeyBytes = 22;
inline constexpr std::size_t kEntryOpenKey = 20;      // bytes 0-19 not blank: an entry is there
inline constexpr std::size_t kEntryReference = 34;    // compared with posted lines
inline constexpr std::size_t kEntryReferenceBytes = 16;
inline constexpr std::size_t kEntryCompletion = 39;   // blank while the sale is open
inline constexpr std::size_t kEntryCompletionBytes = 30;
inline constexpr std::size_t kEntryState = 77;        // 'F' completed
inline constexpr std::size_t kEntryCheckBytes = 50;   // what a cleared entry is read back for

// ---- pump list record "009991" ----
inline constexpr std::size_t kListBytes = 256;
inline constexpr const char* kListKey = "009991            0001";
inline constexpr int kListEntries = 72;
inline constexpr std::size_t kListStates = 22;
inline constexpr std::size_t kListValues = 94;
inline constexpr std::size_t kHistory = 238;        // three cells, newest first
inline constexpr std::size_t kHistoryCellBytes = 5; // pump (one byte), 32-bit thousandths
inline constexpr int kHistoryCells = 3;
inline constexpr std::size_t kLastPump = 253;
inline constexpr std::size_t kListCount = 254;
static_assert(kListValues + 2 * kListEntries == kHistory && kHistory + 3 * kHistoryCellBytes == kLastPump);

// ---- posted fuel line (an ORDER.QUE line record) ----
inline constexpr std::size_t kLnDate = 20;          // six characters
inline constexpr std::size_t kLnVoid = 29;          // 'V'
inline constexpr std::size_t kLnProduct = 34;       // one digit
inline constexpr std::size_t kLnPump = 36;          // three digits, also the dispenser
inline constexpr std::size_t kLnReference = 36;     // 16 characters, matched with the sale entry
inline constexpr std::size_t kLnAmount = 45;        // seven characters
inline constexpr std::size_t kLnVolume = 69;        // eight characters
inline constexpr std::size_t kLnKind = 79;          // 'F' a fuel line
inline constexpr std::size_t kLnOperator = 90;      // four characters
inline constexpr std::size_t kHdrCounted = 35;      // order header: '1' its fuel lines count

// ---- dispenser setup record "001603" (POS-R) ----
inline constexpr std::size_t kSetupProductDigit = 14;  // + 12 j for slot j = 1..9
inline constexpr std::size_t kSetupWord1 = 180;        // + 2 j
inline constexpr std::size_t kSetupWord2 = 200;
inline constexpr std::size_t kSetupWord3 = 220;

// ---- location record "001601": the pump release switch and window (HHMM) ----
inline constexpr std::size_t kReleaseSwitch = 242;
inline constexpr std::size_t kReleaseStart = 244;
inline constexpr std::size_t kReleaseEnd = 246;

}  // namespace pos::biz::fuel
