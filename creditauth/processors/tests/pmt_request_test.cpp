// The pieces of the Paymentech requests that the case tables meet only once: the head's fitting
// of the settings, a check's MICR text, a debit's cash back, and what the journal keeps.
#include "creditauth/processors/pmt_request.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "common/hostline/lrc.h"
#include "creditauth/processors/pmt_family_request.h"
#include "creditauth/processors/tests/common_exchange_fixture.h"
#include "creditauth/processors/tests/pmt_test_links.h"
#include "common/cardsettings/credit_auth_config.h"

namespace pos::cr::pmt_request_test {

using testing::FS, testing::STX, testing::ETX;

TEST(PmtHead, SettingsGoOutAtTheirWidths) {
    struct Row {
        const char* client;
        const char* merchant;
        const char* terminal;
        int number;
        const char* head;
    };
    const Row rows[] = {
        {"0123", "700000001234", "001", 7,
         "K.A020000123700000001234001"
         "1000007F"},
        // Held short with blanks (as the reader right-aligns them): the blanks go out.
        {"  12", "       98765", "  1", 42,
         "K.A02000  12       98765  1"
         "1000042F"},
        // Shorter than held (never from the reader): "0" in front; longer: the last characters.
        {"12", "98765", "1", 999,
         "K.A020000012000000098765001"
         "1000999F"},
        {"123456", "99700000001234", "0001", 1,
         "K.A020003456700000001234001"
         "1000001F"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.head);
        CPaymentechSettings s;
        s.client_nbr = r.client;
        s.merchant_nbr = r.merchant;
        s.terminal_nbr = r.terminal;
        EXPECT_EQ(PmtHead("K.", s, false, r.number), r.head);
    }
    CPaymentechSettings s{"0123", "700000001234", "001", "000"};
    EXPECT_EQ(PmtHead("L.", s, true, 10),
              "L.A020000123700000001234001"
              "2000010F");
}

TEST(PmtMicr, AccountAndTransit) {
    struct Row {
        const char* micr;
        const char* account;
        const char* transit;
    };
    const Row rows[] = {
        {"021000021T 1234567890U0101", "1234567890", "021000021"},
        {"021000021T 1234567890 0101", "", "021000021"},       // no "U"
        {"021000021TU1234567890", "", "021000021"},            // "U" before the account begins
        {"021000021T", "", "021000021"},                       // nothing after the "T"
        {"0210000211234567890U", "", "0210000211234567890U"},  // no "T": all of it is before one
        {"", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.micr);
        std::string account = "x", transit = "y";
        PmtMicrParts(r.micr, account, transit);
        EXPECT_EQ(account, r.account);
        EXPECT_EQ(transit, r.transit);
    }
}

TEST(PmtDebit, CashBackReadAsANumber) {
    struct Row {
        const char* text;  // at 163
        const char* sent;
    };
    const Row rows[] = {
        {"", "0.00"},    {"20", "20.00"},      {" 7.5", "7.50"},
        {"abc", "0.00"}, {"12.00xy", "12.00"}, {"123456789", "123456789.00"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        std::array<std::uint8_t, 258> record{};
        std::memcpy(record.data() + 163, r.text, std::strlen(r.text));
        EXPECT_EQ(PmtCashBack(record.data()), r.sent);
    }
}

class PmtJournal : public testing::LinkFixture {
  protected:
    PmtJournal() {
        config.paymentech = {"0123", "700000001234", "001", "000"};
        config.transaction_counter = 0;
    }
    // The request built for `record` and `answer`, as the journal gets them (between STX and ETX).
    template <typename Link>
    std::pair<std::string, std::string> JournaledAfter(const std::array<std::uint8_t, 258>& record,
                                                       const std::string& answer) {
        testing::ScriptedLine line;
        testing::OpenLink<Link> link{LinkContext{queues, config, line}};
        std::string framed, message;
        EXPECT_EQ(link.FormatAuthRequestMsg(record.data(), framed, message), 1) << message;
        std::string response = answer;
        link.JournaledTexts(framed, response);
        return {std::string(MessageText(framed)), std::string(MessageText(response))};
    }
};

TEST_F(PmtJournal, WhatTheJournalKeeps) {
    const std::string head = "K.A0200001237000000012340011000001F";
    testing::TestRequest keyed;
    keyed.account = "4111111111111111";
    keyed.expiry = "1227";
    const std::string keyed_card = "021024111111111111111" + FS + "1227" + FS + "25.00" + FS + "00000000" +
                                   FS + FS + FS + "0020000000200000.000000WXYZ" + FS + FS + FS + FS;

    keyed.cvv = "1234";
    auto [request, response] = JournaledAfter<CPaymentechAuthorization>(testing::MakeRequestRecord(keyed),
                                                                        STX + "A0123" + ETX + "x");
    EXPECT_EQ(request, head + keyed_card + FS + FS + "CVPI1VF4****" + FS);
    EXPECT_EQ(response, "A0123");

    // "CVPI2" carries no value: nothing to hide.
    keyed.cvv = "2";
    std::tie(request, response) =
        JournaledAfter<CPaymentechAuthorization>(testing::MakeRequestRecord(keyed), STX + "A" + ETX);
    EXPECT_EQ(request, "K.A0200001237000000012340011000002F" + keyed_card + FS + FS + "CVPI2" + FS);

    // A verification field left blank holds no value: no block at all.
    keyed.cvv = std::string(30, ' ');
    std::tie(request, response) =
        JournaledAfter<CPaymentechAuthorization>(testing::MakeRequestRecord(keyed), STX + "A" + ETX);
    EXPECT_EQ(request, "K.A0200001237000000012340011000003F" + keyed_card + FS + FS);

    // A check journals its cash back "0.00" after both texts.
    testing::TestRequest check;
    check.card_input = 1;
    check.track = "C0T021000021T 1234567890U0101";
    check.tender_kind = 'C';
    auto record = testing::MakeRequestRecord(check);
    std::memcpy(record.data() + 129, "40.00", 6);
    std::tie(request, response) = JournaledAfter<CPMTCheckVerify>(record, STX + "A0123" + ETX);
    EXPECT_EQ(request,
              "M.A0200001237000000012340011000004F"
              "3505CK1234567890\x1d"
              "021000021" +
                  FS + FS + FS + "000" + FS + "0000" + FS + "40.00" + FS + "25.00" + FS + "00000000" +
                  "0.00");
    EXPECT_EQ(response, "A01230.00");
}

}  // namespace pos::cr::pmt_request_test
