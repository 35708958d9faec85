/*
 * Checks where the engine's working records live and that no role can disturb another. The layout
 * tests run check_layout over the role table, first as it stands and then with one deliberate
 * fault at a time. The later tests write through WorkingTables by role and record number and read
 * back, looking at neighbours, limits, real numbers, freeing and a record table shared with the
 * window side. They rely on fresh stores reading as zeros, and on buffers filled beforehand with
 * 0xEE to tell an ignored read from an empty record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "terminal/engine/core/table_layout.h"
#include "terminal/engine/core/working_tables.h"

namespace pos::engine {
namespace {

std::size_t index_of(Role r) { return static_cast<std::size_t>(r); }

// A negative index means that no second role is involved, as when a role is too large for its
// store, and becomes "-" so that it can be compared like a name.
std::string name_of(const std::array<TableRole, kRoleCount>& roles, int i) {
    return i < 0 ? std::string("-") : std::string(roles[static_cast<std::size_t>(i)].name);
}

TEST(TableLayout, TheEngineLayoutIsSound) {
    // Being constexpr, the check has to be able to run at compile time. The pole lines run from 51
    // to 91, which is 41 records.
    constexpr LayoutCheck check = check_layout(kTableRoles);
    EXPECT_TRUE(check.sound);
    EXPECT_EQ(table_role(Role::kPoleLines).first, 51);
    EXPECT_EQ(table_role(Role::kPoleLines).first + table_role(Role::kPoleLines).count - 1, 91);
    EXPECT_EQ(table_role(Role::kFunctionKeyMenu).first, 800);
    EXPECT_EQ(table_role(Role::kCardFormats).first, 3501);
}

// Each change puts two roles back into shared records, as the original program had them, or
// makes one role larger than its store: the check must name the roles.
TEST(TableLayout, TheCheckFailsWhenRolesOverlap) {
    // Each change breaks one rule. For example, the saved headers start at record 796, right
    // behind the check lines, so a count of 796 reaches one record into them. The names are
    // expected in a fixed order whichever role was changed: moving the working copies still
    // reports the check lines first.
    struct Case {
        const char* what;
        void (*change)(std::array<TableRole, kRoleCount>&);
        const char* a;
        const char* b;
    } cases[] = {
        {"working copies over the check lines",
         [](auto& r) { r[index_of(Role::kCheckWorkCopies)] = {"check working copies", 6, 401, 300, Store::kTable6, 401}; },
         "check lines", "check working copies"},
        {"check lines into the saved headers",
         [](auto& r) { r[index_of(Role::kCheckLines)].count = 796; }, "check lines", "saved headers"},
        {"modifier lines into the pole lines",
         [](auto& r) { r[index_of(Role::kModifierLines)] = {"modifier lines", 8, 1, 51, Store::kTable8, 1}; },
         "modifier lines", "pole lines"},
        {"pair entries over the match codes",
         [](auto& r) { r[index_of(Role::kPairEntries)] = {"pair entries", 9, 401, 100, Store::kTable9, 401}; },
         "match codes", "pair entries"},
        {"protection codes in the line marks",
         [](auto& r) { r[index_of(Role::kMessageProtection)].store = Store::kTable1; }, "line marks",
         "message protection"},
        {"a document longer than its store",
         [](auto& r) { r[index_of(Role::kDocumentLines)].count = 902; }, "document lines", "-"},
        {"a role in a store of another record length",
         [](auto& r) { r[index_of(Role::kModifierLines)].store = Store::kCheckWorkCopies; }, "modifier lines", "-"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that the fault reported comes from this change and not
        // from an earlier one.
        auto roles = kTableRoles;
        c.change(roles);
        LayoutCheck check = check_layout(roles);
        EXPECT_FALSE(check.sound) << c.what;
        EXPECT_EQ(name_of(roles, check.a), c.a) << c.what;
        EXPECT_EQ(name_of(roles, check.b), c.b) << c.what;
    }
}

std::vector<std::uint8_t> record_of(int length, char fill) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(length), static_cast<std::uint8_t>(fill));
}

std::vector<std::uint8_t> read(WorkingTables& t, Role role, int n) {
    int length = store_shape(table_role(role).store).record_length;
    // The caller's buffer starts as 0xEE, so a read that the tables ignore stays visible and is
    // not taken for a record of zeros.
    std::vector<std::uint8_t> v(static_cast<std::size_t>(length), 0xEE);
    t.read(role, n, v.data());
    return v;
}

// Roles that shared records in the original keep their own now: writing one never changes the
// other, each at its largest size.
TEST(WorkingTables, RolesThatOverlappedKeepTheirRecords) {
    struct Pair {
        Role a;
        int a_record;
        Role b;
        int b_record;
    } pairs[] = {
        {Role::kCheckLines, 790, Role::kCheckWorkCopies, 390},   // both were table 6 record 790
        {Role::kCheckLines, 701, Role::kDiscountDefinitions, 1},  // record 701
        {Role::kDiscountDefinitions, 100, Role::kPendingCredits, 100},
        {Role::kCheckLines, 1, Role::kDocumentLines, 1},
        {Role::kFunctionKeyMenu, 1, Role::kDocumentLines, 800},
        {Role::kPoleLines, 1, Role::kModifierLines, 51},  // both were table 8 record 51
        {Role::kMatchCodes, 1, Role::kPairEntries, 1},    // both were table 9 record 401
        {Role::kLineMarks, 163, Role::kMessageProtection, 163},
    };
    WorkingTables t;
    for (const auto& p : pairs) {
        int la = store_shape(table_role(p.a).store).record_length;
        int lb = store_shape(table_role(p.b).store).record_length;
        t.write(p.a, p.a_record, record_of(la, 'A').data());
        t.write(p.b, p.b_record, record_of(lb, 'B').data());
        EXPECT_EQ(read(t, p.a, p.a_record), record_of(la, 'A')) << table_role(p.a).name << " / " << table_role(p.b).name;
        EXPECT_EQ(read(t, p.b, p.b_record), record_of(lb, 'B')) << table_role(p.a).name << " / " << table_role(p.b).name;
    }
}

TEST(WorkingTables, RecordsOutsideARoleAreIgnored) {
    WorkingTables t;
    auto line = record_of(128, 'L');
    t.write(Role::kDocumentLines, kMaxDocumentLines, line.data());
    EXPECT_EQ(read(t, Role::kDocumentLines, kMaxDocumentLines), line);  // the 901st line has a place
    // There are four saved headers, 796 to 799. A fifth would land on 800, the first record of the
    // function key menu, which must still be zeros.
    t.write(Role::kSavedHeaders, 5, line.data());                    // would be record 800
    EXPECT_EQ(read(t, Role::kFunctionKeyMenu, 1), record_of(128, 0));
    // Records count from 1, so record 0 is outside the role and the read leaves the buffer as it
    // was.
    auto before = read(t, Role::kSavedHeaders, 0);
    EXPECT_EQ(before, record_of(128, static_cast<char>(0xEE)));
}

TEST(WorkingTables, ByteAreasStopAtTheirEnd) {
    WorkingTables t;
    std::uint8_t bytes[16];
    std::memset(bytes, 'S', sizeof bytes);
    // The first 14 bytes are stored and the last two dropped. The next area must still begin with
    // 0, and since the variable starts as 0xEE, a 0 also shows that the read took place.
    t.write_bytes(Role::kCardTerminalStatus, 0, 16, bytes);  // 14 bytes long
    std::uint8_t next = 0xEE;
    t.read_bytes(Role::kCardTerminalData, 0, 1, &next);
    EXPECT_EQ(next, 0);
    std::uint8_t back[14];
    t.read_bytes(Role::kCardTerminalStatus, 0, 14, back);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 14), std::string(14, 'S'));
}

TEST(WorkingTables, RealsKeepTheirPrecisionBesideTheRecords) {
    WorkingTables t;
    // The comparison is exact, so the values must be kept as full doubles: 123456.78 stored as a
    // float would come back as 123456.78125.
    const double amounts[] = {65536.01, 123456.78, 0.1 + 0.2, -9999999.99};
    for (int i = 0; i < 4; ++i) t.set_real(Role::kDeals, i + 1, 12, amounts[i]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(t.real(Role::kDeals, i + 1, 12), amounts[i]);
    EXPECT_EQ(t.real(Role::kDeals, 1, 16), 0.0);
    EXPECT_EQ(t.real(Role::kPromotions, 1, 12), 0.0);
    t.set_real(Role::kDeals, 51, 12, 5.0);  // no such deal
    EXPECT_EQ(t.real(Role::kDeals, 51, 12), 0.0);
    // Clearing is per record: deal 2 goes back to 0 while deal 3 keeps its amount, until free_all
    // drops that as well.
    t.clear_reals(Role::kDeals, 2);
    EXPECT_EQ(t.real(Role::kDeals, 2, 12), 0.0);
    EXPECT_EQ(t.real(Role::kDeals, 3, 12), amounts[2]);
    t.free_all();
    EXPECT_EQ(t.real(Role::kDeals, 3, 12), 0.0);
}

TEST(WorkingTables, FreeingStartsEveryStoreAfresh) {
    WorkingTables t;
    t.write(Role::kCheckWorkCopies, 1, record_of(128, 'W').data());
    t.write(Role::kCheckLines, 1, record_of(128, 'C').data());
    t.free_all();
    // Freed records can still be read and come back as zeros, not as an untouched buffer.
    EXPECT_EQ(read(t, Role::kCheckWorkCopies, 1), record_of(128, 0));
    EXPECT_EQ(read(t, Role::kCheckLines, 1), record_of(128, 0));
}

// The program's tables, which the window side fills (file lines, order logs) and reads: once
// shared, a record the engine writes is in them and one written there is what the engine reads.
TEST(WorkingTables, SharedTablesAreTheProgramsOwn) {
    // Declared before the working tables that share it, so it is destroyed after them.
    shell::RecordTable program;
    WorkingTables tables;
    tables.share(program);
    std::string line(128, 'L');
    tables.write(Role::kCheckLines, 3, line.data());
    char back[128] = {};
    shell::access_record_table(program, shell::kTableRead, 3, 6, back);
    EXPECT_EQ(std::string(back, 128), line);
    // Exactly 20 characters with no terminator, which is why the text is copied in with memcpy.
    char message[20];
    std::memcpy(message, "Sending  In Process ", 20);
    shell::access_record_table(program, shell::kTableWrite, 78, 2, message);
    char read[20] = {};
    tables.read(Role::kMessages, 78, read);
    EXPECT_EQ(std::string(read, 20), "Sending  In Process ");
    EXPECT_EQ(&tables.record_tables(), &program);
}

}  // namespace
}  // namespace pos::engine
