// NONSET.tkv: the fresh file, the transaction numbers, the posting of closed orders, the older
// format and report 08.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "fileserver/business/shared/base40.h"
#include "fileserver/business/totals/nonset_totals.h"
#include "fileserver/service/queues/business_hooks_recorder.h"
#include "fileserver/service/queues/tests/queue_test_support.h"

namespace pos::biz {

namespace {

using queues::testing::order_header;
using queues::testing::QueueSite;
using queues::testing::Rec;

// Builds the string byte by byte, so zero bytes stay in it; a plain C string literal would end at
// the first one.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
}

// A record of a new file on 14 March 2024 at 10:30:15, by the layout table.
std::string new_record() {
    // The pieces add up to the layout's offsets: 7 + 3 puts the tax at 10, the next 7 + 3 the
    // number at 20, then 4 + 6 the time at 30, 6 + 4 the date at 40, 6 + 15 the X-sales at 61 and
    // 7 + 57 the Z at 125.
    std::string zeros(7, '\0');
    return zeros + "   " + zeros + "   " + bytes({1, 0, 0, 0}) + std::string(6, ' ') + "103015" +
           std::string(4, ' ') + "031424" + std::string(15, ' ') + zeros + std::string(57, ' ') + "Z\r\n";
}

// Each test starts with NONSET.tkv newly created and open. Tests that need other contents close
// it, write the whole file and open it again, so that the opening code reads what they wrote.
class NonsetTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(nonset.update_nonset_totals(0, nullptr), 0); }
    std::string file() const { return site.file("NONSET.tkv"); }
    void set_number(std::uint32_t n) {
        std::string f = file();
        // Low byte first at bytes 20-23 of record 0: 999999 is 0x0F423F and is stored as 3F 42 0F
        // 00.
        for (int i = 0; i < 4; ++i) f[20 + i] = static_cast<char>(n >> (8 * i));
        // Closed before the file is replaced, so the totals do not go on working with the old one.
        nonset.update_nonset_totals(2, nullptr);
        site.root.write("C/Pos/NONSET.tkv", f);
        ASSERT_EQ(nonset.update_nonset_totals(0, nullptr), 0);
    }
    // Must stay declared before nonset, which takes its context from it; members are built in the
    // order of declaration.
    QueueSite site;
    NonsetTotals nonset{*site.ctx};
};

TEST_F(NonsetTest, FreshFileHas71IdenticalRecords) {
    std::string f = file();
    // Checks the expected record itself first, so a slip in its padding is not taken for a wrong
    // file.
    ASSERT_EQ(new_record().size(), 128u);
    ASSERT_EQ(f.size(), 71u * 128);
    for (int n = 0; n < 71; ++n) EXPECT_EQ(f.substr(n * 128, 128), new_record()) << n;
}

TEST(Base40, WritesTheNumbersAsThePartsExamplesSay) {
    struct Case {
        std::int32_t n;
        const char* text;
    };
    // Each character is '0' plus a digit of 0 to 39, most significant first. 999999 = 15 * 64000 +
    // 24 * 1600 + 39 * 40 + 39, which gives ?, H, W, W.
    for (const Case& c : {Case{64000, "1000"}, Case{39, "000W"}, Case{1, "0001"}, Case{40, "0010"},
                          Case{999999, "?HWW"}}) {
        char t[4];
        number_to_base40_text(c.n, t);
        EXPECT_EQ(std::string(t, 4), c.text) << c.n;
        EXPECT_EQ(base40_text_to_number(t), c.n);
    }
    // Exactly six bytes with leading zeros and no terminator, so the text is compared by length.
    char d[6];
    number_to_decimal6_text(4711, d);
    EXPECT_EQ(std::string(d, 6), "004711");
    EXPECT_EQ(decimal6_text_to_number(d), 4711);
}

TEST_F(NonsetTest, TransactionNumbersCountUpAndWrapAfter999999) {
    char t[4];
    ASSERT_EQ(nonset.assign_nonset_number(t), 0);
    EXPECT_EQ(std::string(t, 4), "0001");
    ASSERT_EQ(nonset.assign_nonset_number(t), 0);
    EXPECT_EQ(std::string(t, 4), "0002");
    // The file holds the next number to hand out, not the last one used. 999999 is therefore still
    // given out, and the count goes on at 1, never 0.
    set_number(999999);
    ASSERT_EQ(nonset.assign_nonset_number(t), 0);
    EXPECT_EQ(base40_text_to_number(t), 999999);
    ASSERT_EQ(nonset.assign_nonset_number(t), 0);
    EXPECT_EQ(std::string(t, 4), "0001");
    // Number 1 was handed out just before, so the file must already hold 2.
    EXPECT_EQ(file().substr(20, 4), bytes({2, 0, 0, 0}));

    nonset.update_nonset_totals(2, nullptr);
    // The dots show that a refused call leaves the caller's field alone.
    std::memcpy(t, "....", 4);
    EXPECT_EQ(nonset.assign_nonset_number(t), -1);
    EXPECT_EQ(std::string(t, 4), "....");
}

TEST_F(NonsetTest, ClosedOrderAddsSalesAndSubtractsANegativeTax) {
    Rec h = order_header("001234", 0);
    // Byte 39 set to '1' marks the order as closed; the sales stand at byte 45 and the tax at 53,
    // both as text with a decimal point.
    h.set(39, '1').at(45, "  123.45").at(53, "   -2.50");
    std::memcpy(site.ctx->order.header, h.b.data(), 128);
    nonset.update_nonset_totals(1, h.b.data());
    std::string f = file();
    EXPECT_EQ(f.substr(0, 7), bytes({0, 0, 0, 0, 0x01, 0x23, 0x45}));
    // A negative total is kept as its ten's complement in 14 digits: 10^14 - 250 = 99999999999750.
    // Adding then works the same for both signs.
    EXPECT_EQ(f.substr(10, 7), bytes({0x99, 0x99, 0x99, 0x99, 0x99, 0x97, 0x50}));

    // The same order posted again is added again, giving 246.90; nothing here recognises a
    // repeated order.
    nonset.update_nonset_totals(1, h.b.data());
    EXPECT_EQ(file().substr(0, 7), bytes({0, 0, 0, 0, 0x02, 0x46, 0x90}));
    Rec open = h;
    open.set(39, '0');
    std::memcpy(site.ctx->order.header, open.b.data(), 128);
    nonset.update_nonset_totals(1, open.b.data());
    // The replay state is tested with the closed header, so that only the state can be what stops
    // the posting.
    site.ctx->posting_state = queues::kPostingReplay;
    std::memcpy(site.ctx->order.header, h.b.data(), 128);
    nonset.update_nonset_totals(1, h.b.data());
    EXPECT_EQ(file().substr(0, 7), bytes({0, 0, 0, 0, 0x02, 0x46, 0x90})) << "open orders and the replay add nothing";
}

TEST_F(NonsetTest, OlderFormatIsConvertedAtOpen) {
    nonset.update_nonset_totals(2, nullptr);
    std::string f = file();
    std::string old = f.substr(3 * 128, 128);
    // The older format holds a total as five 16-bit numbers, low byte first, each one a group of
    // decimal digits with the cents last. 12, 345 and 67 read as 12345.67, and 0x0159 is the 345.
    std::string groups = bytes({0, 0, 0, 0, 12, 0, 0x59, 0x01, 67, 0});  // 0, 0, 12, 345, 67
    old.replace(0, 10, groups);
    // The cents group 5 has to become the two digits 05, so 1 and 5 give 1.05 and not 1.5.
    old.replace(10, 10, bytes({0, 0, 0, 0, 0, 0, 1, 0, 5, 0}));  // 0, 0, 0, 1, 5
    // Any mark but Z would do for the test; here a blank at byte 125 makes record 3 the older
    // format. The other records keep their Z, so the conversion must go by each record's own mark.
    old[125] = ' ';
    f.replace(3 * 128, 128, old);
    site.root.write("C/Pos/NONSET.tkv", f);
    // The opening loads the X-sale table too. Blanks, a line feed and a carriage return with line
    // feed all have to separate its numbers.
    site.root.write("C/Pos/xsale.tab", "1005 2003\n 7\r\n");
    ASSERT_EQ(nonset.update_nonset_totals(0, nullptr), 0);
    std::string r = file().substr(3 * 128, 128);
    // The packed total takes 7 of the 10 old bytes; the 3 left over are zeroed, where a new record
    // has blanks.
    EXPECT_EQ(r.substr(0, 10), bytes({0, 0, 0, 0x01, 0x23, 0x45, 0x67, 0, 0, 0}));
    EXPECT_EQ(r.substr(10, 10), bytes({0, 0, 0, 0, 0, 0x01, 0x05, 0, 0, 0}));
    EXPECT_EQ(r[125], 'Z');
    EXPECT_EQ(nonset.xsale_table(), (std::vector<std::int16_t>{1005, 2003, 7}));
}

TEST_F(NonsetTest, Report08ShowsTheGrandTotalsAndTheRequestersRecord) {
    queues::RecordingBusinessHooks hooks;
    site.ctx->business = &hooks;
    std::string f = file();
    f.replace(0, 7, bytes({0, 0, 0, 0, 0x01, 0x23, 0x45}));
    f.replace(10, 7, bytes({0x99, 0x99, 0x99, 0x99, 0x99, 0x97, 0x50}));
    // Record 4 belongs to terminal address 5, which asks for the report. Record 6, address 7,
    // holds 20.00 that must not show up with all_switch 1.
    f.replace(4 * 128, 7, bytes({0, 0, 0, 0, 0, 0x10, 0x00}));
    f.replace(6 * 128, 7, bytes({0, 0, 0, 0, 0, 0x20, 0x00}));
    nonset.update_nonset_totals(2, nullptr);
    site.root.write("C/Pos/NONSET.tkv", f);
    ASSERT_EQ(nonset.update_nonset_totals(0, nullptr), 0);
    site.ctx->requesting_address = 5;
    nonset.nonset_report(1);
    std::vector<std::string> lines;
    auto calls = hooks.named("report_line_out");
    // Guards front() and back() below; the first call opens the report (mode 0) and the last ends
    // it (mode 2), so neither is a printed line.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front().mode, 0);
    EXPECT_EQ(calls.back().mode, 2);
    for (std::size_t i = 1; i + 1 < calls.size(); ++i) {
        EXPECT_EQ(calls[i].number, 5);
        lines.push_back(calls[i].category);
    }
    // The amounts show all 14 digits with the point before the last two, and the complement in the
    // tax comes out as -2.50. The terminal's lines end in its address, 05.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         " 08  NON-Resettable TOTALS            ", std::string(38, ' '),
                         " GT Sales   000000000123.45 Gross       ", " GT X-Sales 000000000000.00 Gross       ",
                         " GT Tax    -000000000002.50 Collected   ", " ",
                         " TT Sales   000000000010.00 Gross     05", " TT X-Sales 000000000000.00 Gross     05",
                         " TT Tax     000000000000.00 Collected 05", " "}));
}

// ---- a damaged NONSET.tkv ----

std::string packed(std::initializer_list<int> b) { return bytes(b); }

// A file written by hand from the layout: record 0 with sales 123.45, tax 2.50 and next number
// 4711, created at 09:00:00 on 1 February 2023; record 4 with sales 10.00; the others new.
std::string sound_file() {
    // The next number 4711 is 0x1267, stored as 67 12 00 00. The creation time differs from the
    // one a new record gets, so a recovered stamp can be told from a fresh one.
    std::string r0 = packed({0, 0, 0, 0, 0x01, 0x23, 0x45}) + "   " + packed({0, 0, 0, 0, 0, 0x02, 0x50}) + "   " +
                     bytes({0x67, 0x12, 0, 0}) + std::string(6, ' ') + "090000" + std::string(4, ' ') + "020123" +
                     std::string(15, ' ') + std::string(7, '\0') + std::string(57, ' ') + "Z\r\n";
    std::string f = r0;
    for (int n = 1; n < 71; ++n) f += new_record();
    f.replace(4 * 128, 7, packed({0, 0, 0, 0, 0, 0x10, 0x00}));
    return f;
}

class NonsetRepairTest : public NonsetTest {
protected:
    int reopen_with(const std::string& f) {
        nonset.update_nonset_totals(2, nullptr);
        site.root.write("C/Pos/NONSET.tkv", f);
        // Log and alerts are cleared just before the opening, so the checks see only what the
        // opening itself reports.
        site.log.clear();
        site.status.texts.clear();
        return nonset.update_nonset_totals(0, nullptr);
    }
    bool logged(const std::string& line) const {
        return std::find(site.log.begin(), site.log.end(), line) != site.log.end();
    }
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const auto& t : site.status.texts) out.push_back(t.text);
        return out;
    }
};

// Each damage: the file is kept aside byte for byte, rebuilt from what can be read, and the
// alert says what was wrong and what was taken over.
TEST_F(NonsetRepairTest, DamagedFileIsKeptAsideAndRebuiltFromWhatCanBeRead) {
    const std::string good = sound_file();
    std::string wiped_record0 = new_record() + good.substr(128);  // a record 0 as a new file has it
    std::string tax_lost = good;
    tax_lost.replace(10, 7, packed({0, 0, 0, 0, 0, 0, 0}));
    struct Case {
        const char* what;
        std::string damaged;
        std::string rebuilt;
        std::string fault_and_fields;
    };
    std::string bad_tax = good;
    // Byte 12 lies inside the packed tax, and the halves A and B are no decimal digits. The sales
    // and the other fields stay readable, so only the tax goes back to zero.
    bad_tax[12] = '\xAB';
    bad_tax[126] = ' ';
    bad_tax[127] = ' ';
    // 700 bytes are five whole records and 60 bytes of record 5: records 1-4 are kept and the
    // partial one is rebuilt. Records with no byte left are filled in as new but not counted, so
    // the empty file reports 0 kept, 0 rebuilt.
    const Case cases[] = {
        {"cut short", good.substr(0, 700), good,
         "size 700 bytes, not 9088): kept as NONSET.B01, rebuilt; record 0 recovered: sales, tax, X-sales, next "
         "number, created; set as new: none; records 1-70: 4 kept, 1 rebuilt"},
        {"too long", good + std::string(50, 'x'), good,
         "size 9138 bytes, not 9088): kept as NONSET.B01, rebuilt; record 0 recovered: sales, tax, X-sales, next "
         "number, created; set as new: none; records 1-70: 70 kept, 0 rebuilt"},
        {"record 0 wiped", std::string(128, '\0') + good.substr(128), wiped_record0,
         "record 0 damaged): kept as NONSET.B01, rebuilt; record 0 recovered: none; set as new: sales, tax, "
         "X-sales, next number, created; records 1-70: 70 kept, 0 rebuilt"},
        {"tax and line end damaged", bad_tax, tax_lost,
         "record 0 damaged): kept as NONSET.B01, rebuilt; record 0 recovered: sales, X-sales, next number, "
         "created; set as new: tax; records 1-70: 70 kept, 0 rebuilt"},
        {"empty", "", new_record() + good.substr(128).replace(4 * 128 - 128, 7, std::string(7, '\0')),
         "size 0 bytes, not 9088, record 0 damaged): kept as NONSET.B01, rebuilt; record 0 recovered: none; set "
         "as new: sales, tax, X-sales, next number, created; records 1-70: 0 kept, 0 rebuilt"},
    };
    for (const Case& c : cases) {
        // Frees the side name of the previous case; otherwise this one would be kept under the
        // next number.
        std::filesystem::remove(site.pos("NONSET.B01"));
        ASSERT_EQ(reopen_with(c.damaged), 0) << c.what;
        EXPECT_EQ(site.file("NONSET.B01"), c.damaged) << c.what;
        EXPECT_EQ(file(), c.rebuilt) << c.what;
        // The alert stays short, while the log line names the fault, the fields recovered and the
        // record counts.
        EXPECT_EQ(errors(), std::vector<std::string>{"NONSET.tkv damaged: kept as NONSET.B01, rebuilt"}) << c.what;
        EXPECT_TRUE(logged("[update_nonset_totals] NONSET.tkv damaged (" + c.fault_and_fields)) << c.what;
    }
}

// Posting and the transaction numbers go on from the numbers recovered, not from a new file.
TEST_F(NonsetRepairTest, PostingGoesOnFromTheRecoveredNumbers) {
    // The cut leaves record 0 whole, so the next number is 4711, the sales go from 123.45 to
    // 124.45 and the tax from 2.50 to 2.60.
    ASSERT_EQ(reopen_with(sound_file().substr(0, 700)), 0);
    char t[4];
    ASSERT_EQ(nonset.assign_nonset_number(t), 0);
    EXPECT_EQ(base40_text_to_number(t), 4711);
    Rec h = order_header("001234", 0);
    h.set(39, '1').at(45, "    1.00").at(53, "    0.10");
    std::memcpy(site.ctx->order.header, h.b.data(), 128);
    nonset.update_nonset_totals(1, h.b.data());
    EXPECT_EQ(file().substr(0, 7), packed({0, 0, 0, 0, 0x01, 0x24, 0x45}));
    EXPECT_EQ(file().substr(10, 7), packed({0, 0, 0, 0, 0, 0x02, 0x60}));
}

TEST_F(NonsetRepairTest, ASoundFileOpensWithoutAlertAndASideNameIsNeverReused) {
    ASSERT_EQ(reopen_with(sound_file()), 0);
    EXPECT_TRUE(errors().empty());
    EXPECT_FALSE(std::filesystem::exists(site.pos("NONSET.B01")));
    // Opening a sound file must not change a byte of it.
    EXPECT_EQ(file(), sound_file());

    site.root.write("C/Pos/NONSET.B01", "an earlier damaged file");
    ASSERT_EQ(reopen_with(std::string(100, 'x')), 0);
    EXPECT_EQ(site.file("NONSET.B01"), "an earlier damaged file");
    EXPECT_EQ(site.file("NONSET.B02"), std::string(100, 'x'));
    EXPECT_EQ(errors(), std::vector<std::string>{"NONSET.tkv damaged: kept as NONSET.B02, rebuilt"});
}

// With no side name left the file is not rebuilt, not opened and not posted on.
TEST_F(NonsetRepairTest, ADamagedFileThatCannotBeKeptAsideIsNotPostedOn) {
    // Takes all the side names, B01 to B99.
    for (int k = 1; k <= 99; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "C/Pos/NONSET.B%02d", k);
        site.root.write(name, "taken");
    }
    const std::string damaged = sound_file().substr(0, 700);
    EXPECT_EQ(reopen_with(damaged), -1);
    EXPECT_EQ(errors(), std::vector<std::string>{"NONSET.tkv damaged: cannot keep it aside, not opened"});
    EXPECT_TRUE(logged("[update_nonset_totals] NONSET.tkv damaged (size 700 bytes, not 9088): cannot keep it "
                       "aside, not opened"));
    char t[4];
    EXPECT_EQ(nonset.assign_nonset_number(t), -1);
    Rec h = order_header("001234", 0);
    h.set(39, '1').at(45, "    1.00");
    std::memcpy(site.ctx->order.header, h.b.data(), 128);
    nonset.update_nonset_totals(1, h.b.data());
    // The damaged file is the only copy left, so neither the failed opening nor the calls after it
    // may write to it.
    EXPECT_EQ(file(), damaged);
}

}  // namespace
}  // namespace pos::biz
