// The helpers shared by the business routines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fileserver/business/shared/biz_shared.h"
#include "fileserver/business/shared/biz_shared_numbers.h"
#include "fileserver/service/document/later_routines_recorder.h"
#include "platform/testsupport/temp_site.h"

namespace pos::biz {

namespace {

// One call of format_real_field with the field text and overflow flag it must leave.
struct FormatCase {
    float value;
    int d;
    int w;
    std::string text;
    bool overflow;
};

TEST(BizNumbers, FormatRealField) {
    // A true zero and a value out of range both show as ".00", so only the overflow flag tells
    // them apart.
    const FormatCase cases[] = {
        {12.345f, 2, 8, "   12.35", false},
        {-5.0f, 0, 4, "  -5", false},
        {10000000.0f, 2, 8, "     .00", true},
        {9999999.0f, 0, 8, " 9999999", false},
        {-9999999.0f, 2, 8, "     .00", true},
        {0.0f, 2, 8, "     .00", false},
        {-1.5f, 2, 8, "   -1.50", false},
    };
    for (const FormatCase& c : cases) {
        // A new area for each case keeps a flag set by one from reaching the next.
        ReportArea area;
        char out[16] = {};
        format_real_field(area, c.value, c.d, c.w, out);
        // Exactly w characters are compared, so the result does not depend on a terminator.
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(c.w)), c.text) << c.value;
        EXPECT_EQ(area.overflow, c.overflow) << c.value;
    }
}

TEST(BizNumbers, DecimalTexts) {
    ReportArea area;
    std::int32_t whole = 0;
    std::int16_t thousandths = 0;
    parse_decimal_thousandths(area, " 12.5 ", 6, &whole, &thousandths);
    EXPECT_EQ(whole, 12);
    EXPECT_EQ(thousandths, 500);
    EXPECT_TRUE(area.decimal_point);
    parse_decimal_thousandths(area, "-3.25", 5, &whole, &thousandths);
    EXPECT_EQ(whole, -3);
    EXPECT_EQ(thousandths, 250);
    // This text has no point, so the flag left set by the calls before must be cleared.
    parse_decimal_thousandths(area, "  7  ", 5, &whole, &thousandths);
    EXPECT_FALSE(area.decimal_point);
    EXPECT_FLOAT_EQ(parse_decimal_real(" -2.75", 6), -2.75f);
    // A bad character voids the whole value; the -12 read before it is not kept.
    EXPECT_FLOAT_EQ(parse_decimal_real("-12x5", 5), 0.0f);
}

TEST(BizNumbers, CountersTimesAndCents) {
    std::uint8_t counter[6] = {0x7F, 0x96, 0x98, 0x00, 0xE7, 0x03};  // 9 999 999 and 999
    // 999 + 1 thousandths carry into the whole part, and 9 999 999 + 1 wraps to 0, so all six
    // bytes become zero.
    add_to_counter(counter, 0, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(counter, counter + 6), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0}));
    // From 22:30 to midnight is 90 minutes and on to 01:15 another 75; 165 minutes are 2:45.
    EXPECT_EQ(elapsed_hhmm("010104", 2230, "010204", 115), 245);
    std::int32_t t = 130;
    // 1:30 plus 45 minutes is 135 minutes, or 2:15; taking off 3:00 then leaves minus 45 minutes.
    add_hhmm(t, 45);
    EXPECT_EQ(t, 215);
    add_hhmm(t, -300);
    EXPECT_EQ(t, -45);
    float a = 1.10f;
    // 1.10 + 2.236 is 3.336, which rounds up to 3.34.
    add_round_cents(a, 2.236f);
    EXPECT_FLOAT_EQ(a, 3.34f);
    // The 0 of "10" has no blank before it, so that count must survive.
    char line[] = "A 0 B 0.00 C .00 D 10 ";
    blank_zero_counts(line, 22);
    blank_zero_amounts(line, 22);
    EXPECT_STREQ(line, "A   B      C     D 10 ");
}

TEST(BizShared, MemorySlotsAndFileUnits) {
    testsupport::TempSiteRoot site;
    site.mkdir("C/Pos");
    queues::ServerContext ctx;
    fs::LaterRoutinesRecorder later(ctx);
    BizShared s(ctx, later);
    std::uint8_t record[256];
    std::memset(record, 'k', sizeof record);
    // What is written to these two slots must not come back: the first byte read is 0, not 'k'.
    // The token slot below returns all 256 bytes.
    for (int slot : {100, 103}) {
        access_shared_record_slot(s, 'W', slot, record);
        std::uint8_t out[256] = {};
        access_shared_record_slot(s, 'R', slot, out);
        EXPECT_EQ(out[0], 0) << slot;
    }
    access_shared_record_slot(s, 'W', kMemorySlotTokens, record);
    std::uint8_t out[256] = {};
    access_shared_record_slot(s, 'R', kMemorySlotTokens, out);
    EXPECT_EQ(std::memcmp(out, record, 256), 0);

    // Ten units, 11 to 20; the same name keeps its unit.
    for (int k = 0; k < kFileUnits; ++k) {
        char name[12];
        std::snprintf(name, sizeof name, "FILE%02d  DAT", k);
        EXPECT_EQ(assign_file_unit(s, name), kFirstUnit + k);
    }
    // FILE03 was the fourth name, so it holds unit 11 + 3 = 14.
    EXPECT_EQ(assign_file_unit(s, "FILE03  DAT"), 14);
    // With all ten units taken a new name gets 0; once unit 14 is released, the same name receives
    // it.
    EXPECT_EQ(assign_file_unit(s, "FULL    DAT"), 0);
    release_file_unit(s, 14);
    EXPECT_EQ(assign_file_unit(s, "FULL    DAT"), 14);
}

TEST(BizShared, DirectFileRecordsLieAtTheirOffsets) {
    testsupport::TempSiteRoot site;
    site.mkdir("C/Pos");
    queues::ServerContext ctx;
    fs::LaterRoutinesRecorder later(ctx);
    BizShared s(ctx, later);
    char descriptor[12] = {};
    // Starts at 9, so the 0 expected below has to come from the call.
    int status = 9;
    access_direct_file(s, 0, descriptor, "FUEL    QUE", 0, nullptr, &status);
    EXPECT_EQ(status, 0);
    std::uint8_t rec[128];
    std::memset(rec, 'z', sizeof rec);
    // Record 3 is written while records 1 and 2 have not been, so the file must grow to reach it.
    access_direct_file(s, 2, descriptor, "FUEL    QUE", 3, rec, &status);
    EXPECT_EQ(status, 0);
    std::uint8_t back[128] = {};
    access_direct_file(s, 1, descriptor, "FUEL    QUE", 4, back, &status);
    EXPECT_EQ(status, 1);  // past the end
    access_direct_file(s, 1, descriptor, "FUEL    QUE", 3, back, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(std::memcmp(back, rec, 128), 0);
    access_direct_file(s, 4, descriptor, "FUEL    QUE", 0, nullptr, &status);
    std::string bytes = site.read("C/Pos/FUEL.QUE");
    // Records count from 1: three of 128 bytes make 384, and the third starts at 2 * 128 = 256.
    ASSERT_EQ(bytes.size(), 384u);
    EXPECT_EQ(bytes.substr(256, 128), std::string(128, 'z'));
}

}  // namespace
}  // namespace pos::biz
