// The writer reads what the credit program journals: requests built by the NOVA link itself and
// journaled with the journal's own record maker (FS as '\', RS as '~', long texts in pieces).
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "batchtools/nova/tests/nova_test_records.h"
#include "creditauth/exchange/exchange_journal.h"
#include "common/hostline/lrc.h"
#include "creditauth/exchange/tests/test_request.h"
#include "creditauth/processors/nova_message.h"

namespace pos::batch::nova_test {
namespace {

std::vector<std::string> Journaled(std::string_view framed, char direction) {
    std::tm when{};
    when.tm_year = 124;
    when.tm_mon = 2;
    when.tm_mday = 14;
    when.tm_hour = 14;
    when.tm_min = 1;
    std::vector<std::string> out;
    for (const cr::ExchangeJournalRecord& r :
         cr::MakeJournalRecords(cr::MessageText(framed), direction, when, {.rs_as_tilde = true})) {
        std::string bytes(sizeof r, ' ');
        std::memcpy(bytes.data(), &r, sizeof r);
        out.push_back(bytes);
    }
    return out;
}

// A site with the longest terminal number, so that a long track makes the request two records.
cr::CNovaSettings LongTerminal() {
    cr::CNovaSettings s = Settings();
    s.terminal_nbr = "0000000000000001";
    return s;
}

std::string LinkRequest(const cr::testing::TestRequest& t, std::string_view card_type) {
    const auto record = cr::testing::MakeRequestRecord(t);
    std::string framed, message;
    EXPECT_EQ(cr::FormatNovaRequest(LongTerminal(), record.data(), {.card_type = card_type}, framed, message),
              1);
    return framed;
}

TEST(NovaLinkJournal, SalesCarryTheJournaledAuthorization) {
    cr::testing::TestRequest swiped;
    swiped.card_input = 1;
    swiped.account = "4111111111111111";
    swiped.track = "4111111111111111=2812101123456789012345";
    swiped.amount = "10014.50";
    cr::testing::TestRequest keyed;
    keyed.account = "5500000000000004";
    keyed.expiry = "1228";
    keyed.address = "55401";
    keyed.amount = "30.00";

    const auto visa_request = Journaled(LinkRequest(swiped, "VI"), '1');
    const auto visa_answer = Journaled(cr::FrameMessage("AAC00654321031424140155000Y\x1cR1\x1c"
                                                        "APPROVED\x1cV15\x1cXYZ789\x1e"
                                                        "1"),
                                       '2');
    const auto master_request = Journaled(LinkRequest(keyed, "MC"), '1');
    const auto master_answer = Journaled(cr::FrameMessage("AAC00777777031424140155000Y\x1cR1\x1c"
                                                          "APPROVED\x1cV16\x1cXYZ\x1e"
                                                          "1"),
                                         '2');
    // 108 characters: the further data's last "00", the FS and what follows are piece 1.
    ASSERT_EQ(visa_request.size(), 2u);

    std::vector<std::string> records = {QueueHeaderRecord()};
    records.insert(records.end(), visa_request.begin(), visa_request.end());
    records.insert(records.end(), visa_answer.begin(), visa_answer.end());
    records.push_back(Charge("4111111111111111", "10012.50", "    2.00", "654321").b);
    records.insert(records.end(), master_request.begin(), master_request.end());
    records.insert(records.end(), master_answer.begin(), master_answer.end());
    records.push_back(Charge("5500000000000004", "   30.00", "    0.00", "777777").at(107, "2").b);
    records.push_back(FillRecord());

    WriterRun w;
    w.run.config.nova = LongTerminal();
    w.WriteCharges(records);
    ASSERT_EQ(w.Write(), 2);
    // Swiped (N4 "0"): N9 from the track with the answer's "XYZ789"; N12 the further data
    // "WXYZ", "0" (not American Express), "0", "000000"; N14 the authorized 10014.50.
    const std::string visa = RS + "5" + "0314" + "1402" + "0" + "C" + "Y" + " " + "@" +
                             "4111111111111111=2812=XYZ789" + FS + "1" + FS + "654321" + FS + "WXYZ00000000" +
                             FS + "1001250" + FS + "1001450" + FS + "V15" + FS;
    // Keyed (N4 "2"): the account and expiry as sent, nothing appended.
    const std::string master = RS + "5" + "0314" + "1402" + "2" + "C" + "Y" + " " + "@" +
                               "5500000000000004=1228" + FS + "2" + FS + "777777" + FS + "WXYZ00000000" + FS +
                               "3000" + FS + "3000" + FS + "V16" + FS;
    const std::string site = "0NBZKVRT 1234560000000000000001" + FS;
    EXPECT_EQ(w.Deposit(),
              CrLfLines({"@ENV000092" + site + FS + "4" + FS + "1004250" + FS + "200",
                         "@ENV000094" + site + visa + master,
                         "@ENV000096" + site + FS + "0315" + FS + "4" + FS + "1004250" + FS + "1004250"}));
}

}  // namespace
}  // namespace pos::batch::nova_test
