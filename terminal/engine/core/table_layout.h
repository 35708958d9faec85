// Which records of the ten working tables hold what. Every routine names a record range by its
// role here instead of by number. Where two roles used to share records (working copies written
// over check lines, documents over the whole check table, modifier lines running into the pole
// lines, ...), the later one has storage of its own, and check_layout() proves at compile time
// that no two roles that share storage overlap at their largest sizes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/records/record_table.h"

namespace pos::engine {

// Where a role's records live: one of the ten tables, or a store of its own with the record
// length of the table the role belongs to.
enum class Store : std::uint8_t {
    kTable1 = 1,
    kTable2,
    kTable3,
    kTable4,
    kTable5,
    kTable6,
    kTable7,
    kTable8,
    kTable9,
    kTable10,
    kMessageProtection,
    kCheckWorkCopies,
    kDiscountDefinitions,
    kPendingCredits,
    kDocumentLines,
    kModifierLines,
    kPairEntries,
    kSavingsLines,
    kRemoteOrderCopy,
    kReviewCopies,
    kReopenCopies,
    kListedHeaders,
    kSplitEntry,
};
inline constexpr int kStoreCount = 23;
inline constexpr int kSideStoreCount = kStoreCount - shell::kRecordTableCount;

struct StoreShape {
    int record_length;
    int record_count;
};

// The shapes of the stores of their own, in Store order from kMessageProtection.
inline constexpr std::array<StoreShape, kSideStoreCount> kSideStoreShapes{{
    {1, 1000},   // message protection codes
    {128, 790},  // working copies of the check lines
    {128, 100},  // discount definitions
    {128, 100},  // pending item credits
    {128, 901},  // lines of a mail or specials document
    {40, 100},   // modifier, seat and note lines of the item being entered
    {40, 100},   // member savings pair entries
    {40, 400},   // savings lines of a printed check (over the promotions in table 9)
    {128, 390},  // the last remote order printed (over the check lines from 501)
    {128, 790},  // the transaction review's answer lines (over the check lines from 501)
    {128, 790},  // a re-opened order's old lines (over the check lines from 401)
    {128, 200},  // the headers of the open orders listed by kind (over the check lines from 401)
    {256, 1},    // the entry kept for a split (over the card replies from 211)
}};

constexpr bool is_table_store(Store s) { return static_cast<int>(s) <= shell::kRecordTableCount; }

constexpr StoreShape store_shape(Store s) {
    int i = static_cast<int>(s);
    if (i <= shell::kRecordTableCount) {
        const auto& t = shell::kRecordTableShapes[static_cast<std::size_t>(i - 1)];
        return {t.record_length, t.record_count};
    }
    return kSideStoreShapes[static_cast<std::size_t>(i - shell::kRecordTableCount - 1)];
}

enum class Role : std::uint8_t {
    kLineMarks,
    kMessageProtection,
    kMessages,
    kPrintTemplates,
    kPluIndex,
    kPresetKeys,
    kCardFormats,
    kItems,
    kCheckLines,
    kCheckWorkCopies,
    kDiscountDefinitions,
    kPendingCredits,
    kSavedHeaders,
    kFunctionKeyMenu,
    kDocumentLines,
    kCustomerHistory,
    kModifierLines,
    kPoleLines,
    kPromotions,
    kMatchCodes,
    kPairEntries,
    kEntryState,
    kQuantityEntry,
    kDeals,
    kManagerSignInSave,
    kCardTerminalStatus,
    kCardTerminalData,
    kAgeCheckFlags,
    kTenderTexts,
    kSavingsLines,
    kCardReplies,
    kRemoteOrderCopy,
    kReviewCopies,
    kReopenCopies,
    kListedHeaders,
    kListMark,
    kClientRecord,
    kClientItems,
    kStatementLines,
    kSplitEntry,
};
inline constexpr int kRoleCount = 40;

// A role: `count` records of table `table` that the routines number 1..count and that the
// original program kept from record `first` of that table; they live in `store` from record
// `store_first`.
struct TableRole {
    const char* name;
    int table;
    int first;
    int count;
    Store store;
    int store_first;
};

// Largest sizes of the roles whose size a routine decides.
inline constexpr int kMaxCheckLines = 790;
inline constexpr int kItemCapacity = 3350;
inline constexpr int kMaxDocumentLines = 901;
inline constexpr int kMaxDiscountDefinitions = 100;
inline constexpr int kFirstPoleLine = 51;
inline constexpr int kLastPoleLine = 91;
inline constexpr int kMaxListedOrders = 200;

inline constexpr std::array<TableRole, kRoleCount> kTableRoles{{
    // Table 1: one byte per check line ('1' changed, 'c' couponed); the protection code of each
    // message ('1', '9' protected) is kept apart so that a check never wipes it.
    {"line marks", 1, 1, kMaxCheckLines, Store::kTable1, 1},
    {"message protection", 1, 1, 1000, Store::kMessageProtection, 1},
    {"messages", 2, 1, 900, Store::kTable2, 1},
    {"print templates", 3, 1, 20, Store::kTable3, 1},
    {"PLU index", 4, 1, kItemCapacity, Store::kTable4, 1},
    {"preset keys", 4, kItemCapacity + 1, 150, Store::kTable4, kItemCapacity + 1},
    {"card formats", 4, kItemCapacity + 151, 6, Store::kTable4, kItemCapacity + 151},
    {"items", 5, 1, kItemCapacity, Store::kTable5, 1},
    {"check lines", 6, 1, kMaxCheckLines, Store::kTable6, 1},
    {"check working copies", 6, 401, kMaxCheckLines, Store::kCheckWorkCopies, 1},
    {"discount definitions", 6, 701, kMaxDiscountDefinitions, Store::kDiscountDefinitions, 1},
    {"pending item credits", 6, 701, 100, Store::kPendingCredits, 1},
    {"saved headers", 6, 796, 4, Store::kTable6, 796},
    {"function-key menu line", 6, 800, 1, Store::kTable6, 800},
    {"document lines", 6, 1, kMaxDocumentLines, Store::kDocumentLines, 1},
    {"customer history", 7, 1, 2, Store::kTable7, 1},
    {"modifier lines", 8, 1, 100, Store::kModifierLines, 1},
    {"pole lines", 8, kFirstPoleLine, kLastPoleLine - kFirstPoleLine + 1, Store::kTable8, kFirstPoleLine},
    {"promotions", 9, 1, 400, Store::kTable9, 1},
    {"match codes", 9, 401, 400, Store::kTable9, 401},
    {"pair entries", 9, 401, 100, Store::kPairEntries, 1},
    {"entry state", 9, 1001, 3, Store::kTable9, 1001},
    {"quantity entry", 9, 1010, 1, Store::kTable9, 1010},
    {"deals", 9, 1011, 50, Store::kTable9, 1011},
    // Table 10 holds byte areas: a role's records are the area's bytes.
    {"manager sign-in save", 10, 30001, 432, Store::kTable10, 30001},
    {"card-terminal status", 10, 30433, 14, Store::kTable10, 30433},
    {"card-terminal data", 10, 30447, 450, Store::kTable10, 30447},
    {"age-check flags", 10, 30897, 4, Store::kTable10, 30897},
    // The tender screen's three text blocks (from 24000, 26400 and 28000).
    {"tender texts", 10, 24000, 6000, Store::kTable10, 24000},
    {"savings lines", 9, 1, 400, Store::kSavingsLines, 1},
    {"card replies", 7, 211, 20, Store::kTable7, 211},
    {"remote order copy", 6, 501, 390, Store::kRemoteOrderCopy, 1},
    // The review keeps its answer lines while the order it loads takes the check lines.
    {"review copies", 6, 501, kMaxCheckLines, Store::kReviewCopies, 1},
    // A re-open keeps the old lines across its tender and send, whose sort of the check uses
    // the working copies.
    {"re-open copies", 6, 401, kMaxCheckLines, Store::kReopenCopies, 1},
    // The order lists fetch the header of each open order the server reports (record 400 + n),
    // which the check lines, their working copies and a re-open's lines must outlive.
    {"listed order headers", 6, 401, kMaxListedOrders, Store::kListedHeaders, 1},
    // A 2-byte word the order lists clear when they start.
    {"order list mark", 10, 30999, 2, Store::kTable10, 30999},
    // The client record a charge account selection took, with the number of the order it was taken
    // for (kept for its update after the charge), and the client's short-form record with the
    // charged check's items.
    {"client record", 10, 31001, 264, Store::kTable10, 31001},
    {"client items record", 10, 31301, 258, Store::kTable10, 31301},
    // The client statement's 43 lines of 40 characters.
    {"statement lines", 8, 1, 43, Store::kTable8, 1},
    // The entry a split looks for again: 64 characters and the line count after them.
    {"split entry", 7, 221, 1, Store::kSplitEntry, 1},
}};

constexpr const TableRole& table_role(Role r) { return kTableRoles[static_cast<std::size_t>(r)]; }

// The outcome of check_layout: sound, or the first two roles that share records (b is -1 when
// role a alone does not fit its store or has the wrong record length).
struct LayoutCheck {
    bool sound;
    int a;
    int b;
};

template <std::size_t N>
constexpr LayoutCheck check_layout(const std::array<TableRole, N>& roles) {
    for (std::size_t i = 0; i < N; ++i) {
        const TableRole& r = roles[i];
        StoreShape shape = store_shape(r.store);
        int table_length = shell::kRecordTableShapes[static_cast<std::size_t>(r.table - 1)].record_length;
        if (r.count < 1 || r.store_first < 1 || r.store_first + r.count - 1 > shape.record_count ||
            shape.record_length != table_length)
            return {false, static_cast<int>(i), -1};
    }
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = i + 1; j < N; ++j) {
            const TableRole& x = roles[i];
            const TableRole& y = roles[j];
            if (x.store != y.store) continue;
            bool apart = x.store_first + x.count <= y.store_first || y.store_first + y.count <= x.store_first;
            if (!apart) return {false, static_cast<int>(i), static_cast<int>(j)};
        }
    }
    return {true, -1, -1};
}

static_assert(check_layout(kTableRoles).sound, "two roles of the working tables share records");
static_assert(table_role(Role::kAgeCheckFlags).first == 30897 && table_role(Role::kDeals).first == 1011,
              "kTableRoles is in Role order");

}  // namespace pos::engine
