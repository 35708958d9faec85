// The NDC link against a scripted host whose seconds pass without waiting: the requests it sends,
// the line it keeps, the reasons it gives for a request it cannot build, and the answers it stores.
#include <gtest/gtest.h>

#include "creditauth/processors/ndc_authorization.h"
#include "creditauth/processors/tests/common_exchange_fixture.h"

namespace pos::cr {
namespace {

using namespace testing;

// STX, the text, ETX and the check byte: the XOR of the low seven bits of every byte after STX
// through ETX.
std::string NdcFramed(const std::string& text) {
    // Starting from 0x03 counts the ETX in advance, which is allowed because XOR does not depend
    // on order. For the text "A" the check byte is 0x03 ^ 0x41 = 0x42.
    std::uint8_t x = 0x03;
    for (char c : text) x ^= static_cast<std::uint8_t>(c) & 0x7F;
    return STX + text + ETX + static_cast<char>(x);
}

const std::string NdcFourFs = FS + FS + FS + FS;

// The keyed Visa purchase of 25.00 with the address "12345", more-requests `more`.
std::string NdcVisaPurchase(char more) {
    // The request's expiry "1227" goes out as "2712", year first, and the amount without its
    // point. The digit before `more` is "5" while duplicates are allowed and "0" when they are
    // not.
    return "*02PURCHASE REQ" + FS + "095000" + "2929" + FS + "SN2" + "17" + "30" + "5" + more + FS +
           "200100" + "7" + "00000" + FS + "4111111111111111" + FS + "2712" + FS + "2500" + FS + FS + "aY" +
           FS + "12345" + FS + "aF" + NdcFourFs + FS;
}

// Purchase answer: message in field 2, date, time and result in field 6, approval in field 8.
std::string NdcPurchaseAnswer(const std::string& result, const std::string& approval) {
    // Fields are counted from 1 and parted by FS, so 3, 4, 5 and 7 are empty here. With result
    // "000", field 6 reads "030725091500000": six characters of date, four of time, "00", then the
    // result.
    return NdcFramed("01" + FS + " APPROVED " + FS + FS + FS + FS + "030725" + "0915" + "00" + result + FS +
                     FS + approval);
}

// The amount is left at TestRequest's default, which the expected message carries as "2500".
TestRequest NdcKeyedVisa(int terminal = 4) {
    TestRequest t;
    t.terminal = terminal;
    t.account = "4111111111111111";
    t.expiry = "1227";
    t.address = "12345";
    return t;
}

TestRequest NdcKeyedAmex(int terminal) {
    TestRequest t = NdcKeyedVisa(terminal);
    // Only the account differs from the Visa request, so the card type is all that can set the two
    // apart in the queue.
    t.account = "378282246310005";
    return t;
}

TestRequest NdcCheckRequest(const std::string& micr, const std::string& amount) {
    TestRequest t;
    t.card_input = 1;
    // A check travels in the swiped track field: the MICR line takes the place of the track, with
    // card input 1.
    t.track = micr;
    t.amount = amount;
    return t;
}

class Ndc : public LinkFixture {
  protected:
    Ndc() {
        // The link member is already built when this body runs. These settings, and those a test
        // changes later, take effect because the link reads config when it formats a request, not
        // when it is constructed.
        config.ndc.bank_id = "095000";
        config.ndc.merchant_nbr = "2929";
        config.ndc.terminal_type = "SN2";
        config.ndc.industry_code = "F";
        config.ndc.allow_duplicates = true;
        config.ndc.check_bank_id = "095000";
        config.ndc.check_merchant_nbr = "4113";
        config.ndc.check_terminal_type = "SN2";
        config.ndc.check_service = "NONE";
        config.check_verification_accepted = true;
    }

    // Queues the requests; the first is the one in hand.
    CAuthRequest* QueueAll(const std::vector<TestRequest>& requests) {
        for (const auto& t : requests) {
            const auto reply = MakeReply(t);
            queues.AddAuthRequest(connection, reply.data());
        }
        return queues.GetNextAuthRequest();
    }

    std::string Build(const std::vector<TestRequest>& requests) {
        // The list must not be empty, since the request is used without a null check. The
        // formatter also sets the link's keep_line, which a test can read after this call.
        CAuthRequest* request = QueueAll(requests);
        std::string framed, message;
        EXPECT_EQ(link.FormatAuthRequestMsg(request->record(), framed, message), 1) << message;
        return framed;
    }

    // Must stay declared before link: members are built in declaration order, and link's
    // initializer uses line.
    ScriptedLine line;
    CNdcGlobalPaymentsAuthorization link{LinkContext{queues, config, line}};
};

TEST_F(Ndc, ApprovedPurchaseIsStoredAndTheCallEndsWithTheHostsEot) {
    CAuthRequest* request = QueueAll({NdcKeyedVisa()});
    // The script is the whole call: the host's ENQ, the request, the answer, the link's ACK, then
    // the host's EOT. The link therefore writes exactly twice.
    line.Send(ENQ).Reply(NdcPurchaseAnswer("000", "123456")).Reply(EOT);
    // Filled beforehand to show that a successful call empties the message.
    std::string message = "stale";
    EXPECT_EQ(link.Authorize(*request, message), 0);
    EXPECT_EQ(message, "");
    EXPECT_EQ(line.writes(), (std::vector<std::string>{NdcFramed(NdcVisaPurchase('0')), ACK}));
    EXPECT_EQ(TakeAnswer(), AnswerBytes("AP", "APPROVED", "123456", "030725", "0915", '\x02', "VI"));
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"Waiting ENQ", "Send Auth Request",
                                                       "Rcv Auth Response", "Waiting EOT", "Hanging Up"}));
    // The journal holds the text without STX, ETX and check byte, and shows each FS as a
    // backslash. "10:" marks what was sent and "20:" what was received.
    EXPECT_EQ(JournalTexts(),
              (std::vector<std::string>{
                  "10:*02PURCHASE REQ\\0950002929\\SN2173050\\200100700000\\4111111111111111\\"
                  "2712\\2500\\\\aY\\12345\\aF\\\\\\\\\\",
                  "20:01\\ APPROVED \\\\\\\\0307250915"
                  "00000\\\\123456"}));
}

TEST_F(Ndc, AnAddressFillingItsFieldSendsNothingOfTheCardVerificationAfterIt) {
    TestRequest t = NdcKeyedVisa();
    t.address = "12 MAIN ST9";  // all eleven bytes, no NUL before the verification text
    t.cvv = "737";
    const std::string framed = Build({t});
    EXPECT_NE(framed.find(FS + "12 MAIN ST9" + FS), std::string::npos);
    // No other field of this request contains "737", so finding it anywhere would mean the value
    // had been sent.
    EXPECT_EQ(framed.find("737"), std::string::npos) << "the card-verification value must not leave";
}

TEST_F(Ndc, TwoOfAKindWaitingAskTheHostToKeepTheLine) {
    CAuthRequest* request = QueueAll({NdcKeyedVisa(4), NdcKeyedVisa(5)});
    // The script has no EOT on purpose: with another request of the kind waiting, the link must
    // return 1 after its ACK instead of waiting for the host to end the call.
    line.Send(ENQ).Reply(NdcPurchaseAnswer("000", "123456"));
    std::string message;
    EXPECT_EQ(link.Authorize(*request, message), 1);
    EXPECT_EQ(line.writes(), (std::vector<std::string>{NdcFramed(NdcVisaPurchase('1')), ACK}));
    const auto lines = StatusLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Waiting EOT"), 0);
}

TEST_F(Ndc, AnAmericanExpressRequestWaitingIsNotOfAVisasKind) {
    EXPECT_EQ(Build({NdcKeyedVisa(4), NdcKeyedAmex(5)}), NdcFramed(NdcVisaPurchase('0')));
    EXPECT_EQ(link.keep_line(), 0);
}

TEST_F(Ndc, ReturnSendsNoAddressAndItsExpiryYearFirst) {
    TestRequest t = NdcKeyedVisa();
    t.account = "5500000000000004";
    t.expiry = "0805";
    // The minus sign selects the return and is then dropped, so "-12.50" is sent as "1250". The
    // address set by NdcKeyedVisa is still in the record but must not appear.
    t.amount = "-12.50";
    EXPECT_EQ(Build({t}), NdcFramed("*02RETURN REQ" + FS + "0950002929" + FS + "SN2" + "20" + "30" + "50" +
                                    FS + "200100700000" + FS + "5500000000000004" + FS + "0508" + FS +
                                    "1250" + FS + FS + NdcFourFs + FS + "aF" + NdcFourFs));
}

TEST_F(Ndc, SwipedMasterCardSendsItsTrackWithoutDuplicates) {
    config.ndc.allow_duplicates = false;
    // Longer than the six characters sent, so the last six, "345678", go out. Likewise the track
    // loses its trailing blank, and "7.5" is filled up to two decimals as "750".
    config.ndc.bank_id = "12345678";
    TestRequest t;
    t.card_input = 1;
    t.track = "5500000000000004=28061010000000000 ";
    t.amount = "7.5";
    EXPECT_EQ(Build({t}), NdcFramed("*02PURCHASE REQ" + FS + "3456782929" + FS + "SN2" + "00" + "30" + "00" +
                                    FS + "200100200000" + FS + "5500000000000004=28061010000000000" + FS +
                                    "750" + FS + FS + FS + FS + "aF" + NdcFourFs + FS));
}

TEST_F(Ndc, CheckRequestCarriesTheMicrNumbersAndTodaysDate) {
    // A short bank id is filled with zeros on the left, "77" to "000077". The MICR line splits
    // into transit 021000021 and account 123456789, sent as one field, and check number 1001, sent
    // near the end.
    config.ndc.check_bank_id = "77";
    config.ndc.check_service = "global payayments check";
    EXPECT_EQ(Build({NdcCheckRequest("C1T021000021T123456789T1001", "40.00")}),
              NdcFramed("*02CHECK VERIFY REQ" + FS + "000077" + "4113" + FS + "SN2" + "03640" + "0" + FS +
                        "200100200000" + FS + "021000021123456789" + FS + "99" + FS + "030725" + FS + "4000" +
                        NdcFourFs + "2" + FS + "1001" + FS));
}

struct NdcRefusedRequest {
    const char* name;
    TestRequest request;
    bool checks_accepted;
    const char* reason;
};

TEST_F(Ndc, ARequestThatCannotBeBuiltEndsWithTheFormattersReason) {
    TestRequest no_point = NdcKeyedVisa();
    // Without a point the amount is refused; it is not read as whole dollars or as cents.
    no_point.amount = "2500";
    const NdcRefusedRequest cases[] = {
        {"no point", no_point, true, "Invalid Amount"},
        {"check without point", NdcCheckRequest("C0T021000021T123456789T1001", "40"), true, "Invalid Amount"},
        {"checks off", NdcCheckRequest("C0T021000021T123456789T1001", "40.00"), false,
         "Check Auth Not Allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The status lines are compared whole below, so none from an earlier case may remain.
        Clear();
        config.check_verification_accepted = c.checks_accepted;
        // Each case has its own host and link, because every call needs a fresh ENQ and must start
        // without link state from the case before.
        ScriptedLine host;
        host.Send(ENQ);
        CNdcGlobalPaymentsAuthorization ndc{LinkContext{queues, config, host}};
        CAuthRequest* request = QueueAll({c.request});
        std::string message;
        // The request is formatted only after the ENQ has come. A refusal therefore shows "Waiting
        // ENQ" but no send, writes nothing to the host and completes no request.
        EXPECT_EQ(ndc.Authorize(*request, message), -1);
        EXPECT_EQ(message, c.reason);
        EXPECT_TRUE(host.writes().empty());
        EXPECT_EQ(StatusLines(), std::vector<std::string>{"Waiting ENQ"});
        EXPECT_EQ(queues.GetCompletedCount(), 0u);
    }
}

TEST_F(Ndc, CheckAnswerIsReadFromItsOwnFields) {
    CAuthRequest* request = QueueAll({NdcCheckRequest("C0T021000021T123456789T1001", "40.00")});
    // A check answer has its date, time and result in field 3 and its approval in field 4, where a
    // purchase answer has them in 6 and 8. The stored type "C0" is the start of the MICR line.
    line.Send(ENQ)
        .Reply(NdcFramed("01" + FS + "CHECK OK" + FS + "030725091500008" + FS + "654321"))
        .Reply(EOT);
    std::string message;
    EXPECT_EQ(link.Authorize(*request, message), 0);
    EXPECT_EQ(TakeAnswer(), AnswerBytes("ID", "CHECK OK", "654321", "030725", "0915", '\x01', "C0"));
}

TEST_F(Ndc, RefusalWithoutDateKeepsNothingOfTheRequest) {
    CAuthRequest* request = QueueAll({NdcKeyedVisa()});
    // The answer ends after field 2, so there is no date or approval to read. The stored time 0905
    // comes from the clock; the host's answers in the other tests say 0915.
    line.Send(ENQ).Reply(NdcFramed("01" + FS + "DECLINED")).Reply(EOT);
    std::string message;
    EXPECT_EQ(link.Authorize(*request, message), 0);
    // Local time and the looked-up type stand where the address and card check value were.
    EXPECT_EQ(TakeAnswer(), AnswerBytes("ER", "DECLINED", "", "030725", "0905", '\x02', "VI"));
}

TEST(NdcCheck, IsTheTrackFieldsKind) {
    // A check needs a C in either case followed by 0 or 1. "C2" fails on the digit, and "C" alone
    // has no digit to read.
    const struct {
        const char* track;
        bool check;
    } cases[] = {{"C0T1T2T3", true},
                 {"c1T1T2T3", true},
                 {"C2T1T2T3", false},
                 {"4111111111111111=2712", false},
                 {"C", false}};
    for (const auto& c : cases) {
        TestRequest t;
        t.card_input = 1;
        t.track = c.track;
        EXPECT_EQ(IsNdcCheck(MakeRequestRecord(t).data()), c.check) << c.track;
    }
}

}  // namespace
}  // namespace pos::cr
