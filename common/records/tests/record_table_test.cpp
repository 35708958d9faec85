/*
 * Writes byte patterns into a RecordTable through access_record_table or store_message_records,
 * reads them back and compares the bytes. Reads go into a 300-byte buffer pre-filled with 0xEE, so
 * a check can tell copied bytes from bytes left alone. Record and table numbers start at 1, so the
 * shape of table n sits at index n - 1. Each test builds its own RecordTable, and no state passes
 * from one to the next.
 */
#include "common/records/record_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pos::shell {
namespace {

// Byte i is seed + 7 * i modulo 256, so seed 3 gives 3, 10, 17. Two different seeds differ at
// every position, so a record that landed in the wrong place shows up at once.
std::vector<std::uint8_t> pattern(int length, std::uint8_t seed) {
    std::vector<std::uint8_t> v(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) v[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(seed + i * 7);
    return v;
}

// Returns the whole buffer, not just the record: what the read leaves alone keeps the fill value.
// Records must stay shorter than 300 bytes, since the tests also look at the byte after the
// record.
std::vector<std::uint8_t> read_record(RecordTable& t, int record, int table, std::uint8_t fill = 0xEE) {
    std::vector<std::uint8_t> v(300, fill);
    access_record_table(t, kTableRead, record, table, v.data());
    return v;
}

TEST(RecordTable, EveryTableKeepsItsFirstAndLastRecordApart) {
    RecordTable t;
    // All tables are written before the first is read, so storage shared by two tables would
    // already be overwritten when it is checked.
    for (int table = 1; table <= kRecordTableCount; ++table) {
        const auto shape = kRecordTableShapes[static_cast<std::size_t>(table - 1)];
        auto first = pattern(shape.record_length, static_cast<std::uint8_t>(table));
        // Table 3 uses seeds 3 and 103; the offset keeps the first and last patterns of all tables
        // distinct.
        auto last = pattern(shape.record_length, static_cast<std::uint8_t>(100 + table));
        access_record_table(t, kTableWrite, 1, table, first.data());
        access_record_table(t, kTableWrite, shape.record_count, table, last.data());
    }
    for (int table = 1; table <= kRecordTableCount; ++table) {
        const auto shape = kRecordTableShapes[static_cast<std::size_t>(table - 1)];
        auto len = static_cast<std::size_t>(shape.record_length);
        auto got = read_record(t, 1, table);
        EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.begin() + static_cast<long>(len)),
                  pattern(shape.record_length, static_cast<std::uint8_t>(table)))
            << table;
        // A read copies exactly one record.
        EXPECT_EQ(got[len], 0xEE) << table;
        got = read_record(t, shape.record_count, table);
        EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.begin() + static_cast<long>(len)),
                  pattern(shape.record_length, static_cast<std::uint8_t>(100 + table)))
            << table;
        // The record after the first was never written: allocation zeroes it.
        if (shape.record_count > 2) {
            // With a count of 2, record 2 would be the last one and hold a pattern, hence the
            // guard.
            EXPECT_EQ(read_record(t, 2, table)[0], 0) << table;
        }
    }
}

TEST(RecordTable, OutOfRangeRequestsAreIgnored) {
    RecordTable t;
    auto rec = pattern(20, 3);
    // Record 900 is the last of table 2. Filling it gives the ignored requests real data next to
    // them, and the final check compares it again.
    access_record_table(t, kTableWrite, 900, 2, rec.data());

    struct Request {
        const char* what;
        char op;
        int record;
        int table;
    };
    const Request ignored[] = {
        {"record above the count", kTableRead, 901, 2},
        {"record 0", kTableRead, 0, 2},
        {"negative record", kTableRead, -1, 2},
        {"table 0", kTableRead, 1, 0},
        {"table 11", kTableRead, 1, 11},
        {"unknown op", 'X', 900, 2},
    };
    for (const auto& r : ignored) {
        std::vector<std::uint8_t> buf(300, 0xEE);
        access_record_table(t, r.op, r.record, r.table, buf.data());
        EXPECT_EQ(buf, std::vector<std::uint8_t>(300, 0xEE)) << r.what;
    }
    // Writes out of range touch nothing either (the record before stays as it was).
    std::vector<std::uint8_t> junk(300, 0x55);
    access_record_table(t, kTableWrite, 901, 2, junk.data());
    access_record_table(t, kTableWrite, 0, 2, junk.data());
    // Record and table are valid here, so the operation alone must cause the request to be
    // ignored.
    access_record_table(t, 'X', 900, 2, junk.data());
    auto got = read_record(t, 900, 2);
    EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.begin() + 20), rec);
}

TEST(RecordTable, ClearFreesAndTheNextCallAllocatesAfresh) {
    RecordTable t;
    EXPECT_FALSE(t.allocated());
    auto rec = pattern(128, 9);
    access_record_table(t, kTableWrite, 5, 6, rec.data());
    EXPECT_TRUE(t.allocated());
    // Record 0 and table 0 make a read do nothing, so the clear must not depend on them or on the
    // buffer.
    access_record_table(t, kTableClear, 0, 0, nullptr);
    EXPECT_FALSE(t.allocated());
    // A read is enough to allocate again, and it finds zeros where the pattern was.
    auto got = read_record(t, 5, 6);
    EXPECT_TRUE(t.allocated());
    EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.begin() + 128), std::vector<std::uint8_t>(128, 0));
}

// Fails the allocation of table 5 (3350 records of 85 bytes) only.
void* fail_table_5(std::size_t count, std::size_t size) {
    // These numbers must follow the shape of table 5; otherwise its allocation succeeds and the
    // read in the next test returns data.
    if (count == 3350 && size == 85) return nullptr;
    return std::calloc(count, size);
}

TEST(RecordTable, ATableWithoutMemoryIgnoresAccessAndTheOthersWork) {
    RecordTable t(&fail_table_5);
    auto rec = pattern(85, 1);
    access_record_table(t, kTableWrite, 1, 5, rec.data());
    std::vector<std::uint8_t> buf(300, 0xEE);
    access_record_table(t, kTableRead, 1, 5, buf.data());
    EXPECT_EQ(buf, std::vector<std::uint8_t>(300, 0xEE));

    auto other = pattern(16, 2);
    access_record_table(t, kTableWrite, 4096, 4, other.data());
    auto got = read_record(t, 4096, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.begin() + 16), other);
}

TEST(RecordTable, MessageRecordsGoToTable2AndLaterOnesReplace) {
    RecordTable t;
    std::string first = std::string("MSG ONE             ") + "MSG TWO             " + "MSG THREE           ";
    // The text is a run of 20-byte records without terminators: 60 characters from record 10 fill
    // 10, 11 and 12.
    store_message_records(t, first.data(), 10, 3);
    std::string second = "REPLACED TWO        ";
    store_message_records(t, second.data(), 11, 1);
    // Past the table's end: ignored, no overrun.
    store_message_records(t, first.data(), 899, 3);

    auto text = [&](int record) {
        auto r = read_record(t, record, kMessageTable);
        return std::string(r.begin(), r.begin() + kMessageRecordLength);
    };
    EXPECT_EQ(text(10), "MSG ONE             ");
    EXPECT_EQ(text(11), "REPLACED TWO        ");
    EXPECT_EQ(text(12), "MSG THREE           ");
    // Record 9 lies just before the first one stored, so a start that is off by one would fill it.
    EXPECT_EQ(text(9), std::string(20, '\0'));
    // Of the three records sent to 899, the first two are kept and the one for 901 is dropped; the
    // call is not refused as a whole.
    EXPECT_EQ(text(899), "MSG ONE             ");
    EXPECT_EQ(text(900), "MSG TWO             ");
}

}  // namespace
}  // namespace pos::shell
