// The packing of transactions into detail lines at the 512-character limit, and the amounts as
// the host takes them.
#include "batchtools/ndc/ndc_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batchtools/ndc/ndc_transaction.h"
#include "batchtools/ndc/tests/ndc_test_records.h"
#include "common/cardsettings/credit_auth_config.h"

namespace pos::batch::ndc_test {
namespace {

cr::CNdcSettings PackerSettings() {
    cr::CNdcSettings s;
    s.bank_id = "000123";
    s.merchant_nbr = "987654321012";
    s.terminal_type = "001";
    return s;
}

// The block header "*02", FS, "000123987654321012", FS, "001A80001", FS, "1" is 34 characters; a
// slot of 200 makes the line 235, and a second slot joins while 235 + 1 + its length < 512.
TEST(NdcBlockPacking, ASlotJoinsWhileTheLineStaysUnder512) {
    const std::string first(200, 'x');
    {
        ndc::NdcBlockPacker packer(PackerSettings());
        packer.Add(first);
        packer.Add(std::string(275, 'y'));
        packer.Finish();
        ASSERT_EQ(packer.lines().size(), 1u);
        EXPECT_EQ(packer.lines()[0], Block("A80000", "1", {first, std::string(275, 'y')}));
        EXPECT_EQ(packer.lines()[0].size(), 512u);  // 511 and the free slot's FS
    }
    {
        ndc::NdcBlockPacker packer(PackerSettings());
        packer.Add(first);
        packer.Add(std::string(276, 'y'));
        packer.Finish();
        EXPECT_EQ(packer.lines(), (std::vector<std::string>{Block("A80001", "1", {first}),
                                                            Block("A80000", "2", {std::string(276, 'y')})}));
    }
}

TEST(NdcBlockPacking, TheBlockNumberAfter3333Is1) {
    ndc::NdcBlockPacker packer(PackerSettings());
    for (int n = 0; n < 3334 * 3; ++n) packer.Add("T");
    packer.Finish();
    ASSERT_EQ(packer.lines().size(), 3334u);
    EXPECT_EQ(packer.lines()[3332], Block("A80001", "3333", {"T", "T", "T"}));
    EXPECT_EQ(packer.lines()[3333], Block("A80000", "1", {"T", "T", "T"}));
}

TEST(NdcAmountDigits, UnitsWithoutLeadingZerosThenCents) {
    const struct {
        const char* text;
        const char* digits;
    } cases[] = {
        {"   12.34", "1234"}, {"    0.05", "05"}, {"  -12.34", "1234"},  {"00012.34", "1234"},
        {"    5.00", "500"},  {"    0.00", "00"}, {"  100.00", "10000"}, {"1234", "1234"},
        {"5", "05"},          {"12", "12"},       {"12.5", "1205"},
    };
    for (const auto& c : cases) EXPECT_EQ(ndc::AmountDigits(c.text), c.digits) << '"' << c.text << '"';
}

}  // namespace
}  // namespace pos::batch::ndc_test
