// Paymentech over the modem: the request frames the simulator's Paymentech host receives from the
// real credit program, byte for byte, and the answers the terminals read back. Credit cards on a
// site with the "Terminal Nbr" "001"; checks, debit and gift cards on a site whose numbers are
// held short ("02" takes the modem too). The frames are written out field by field from the
// request layouts with the fixture's settings; the check byte comes from framed().
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creditauth/program/tests_e2e/credit_answer_checks.h"
#include "creditauth/program/tests_e2e/credit_site.h"
#include "creditauth/program/tests_e2e/host_rows.h"
#include "creditauth/program/tests_e2e/paymentech_frames.h"
#include "platform/clock.h"

namespace pos::cr::e2e::paymentech_tests {
namespace {

using modemsim::HostKind;
using modemsim::HostScenario;

const std::string kVisa = "4012888888881881";
const std::string kVisaTrack = "4012888888881881=27121015432198765";
const std::string kMasterCard = "5454545454545454";
const std::string kGiftCard = "6035710000123456";
const std::string kGiftTrack = "6035710000123456=4912";

// FS "00000000" FS FS FS, then the fixed text and the further data, then four FS.
std::string credit_middle(const std::string& further = "") {
    return kFs + "00000000" + kFs + kFs + kFs + "0020000000200000.000000" + further + kFs + kFs + kFs + kFs;
}

// The journal holds every exchange as sent and received, FS as "\".
std::string journal_form(std::string text) {
    for (char& c : text) {
        if (c == '\x1c') c = '\\';
    }
    return text;
}

HostRow pmt_row(const char* name, int terminal, CardRequest request, const std::string& answer_text,
                ExpectedAnswer answer, std::string frame_text) {
    return {.name = name,
            .terminal = terminal,
            .request = std::move(request),
            .scenario = HostScenario::raw(answer_text),
            .answer = std::move(answer),
            .frames = {framed(frame_text)},
            .host = HostKind::kPaymentech};
}

CardRequest keyed(const std::string& account, const std::string& amount, const std::string& address,
                  const std::string& cvv) {
    CardRequest r = CardRequest::keyed(account, "1227", amount);
    r.address = address;
    r.cvv = cvv;
    return r;
}

// ---- credit cards, "Terminal Nbr" "001" ----

// The request text of each row (the frames take the check byte), in the order sent.
struct CreditRows {
    std::vector<HostRow> rows;
    std::vector<std::string> texts;
};

CreditRows credit_rows() {
    const std::string swiped_text = pmt_head("K.", kPmtNumbers001, '1', "041") + "02" + "1" + "03" +
                                    kVisaTrack + kFs + "25.00" + credit_middle() + kFs + kFs;
    const std::string cvpi2_text = pmt_head("K.", kPmtNumbers001, '1', "042") + "02" + "1" + "02" + kVisa +
                                   kFs + "1227" + kFs + "18.40" + credit_middle() + "12345" + kFs + kFs +
                                   "CVPI2" + kFs;
    const std::string cvv3_text = pmt_head("K.", kPmtNumbers001, '1', "043") + "02" + "1" + "02" +
                                  kMasterCard + kFs + "1227" + kFs + "7.05" + credit_middle() + kFs + kFs +
                                  "CVPI1VF3987" + kFs;
    // A refund: kind "06", the amount without its sign; the further data after the fixed text.
    const std::string refund_text = pmt_head("K.", kPmtNumbers001, '1', "044") + "06" + "1" + "03" +
                                    kVisaTrack + kFs + "18.40" + credit_middle("0012") + kFs + kFs;
    CardRequest refund = CardRequest::swiped_card(kVisaTrack, "   -18.40");
    refund.tail = tail_with("0004711", "0012");

    const std::string approved = pmt_answer('A', "246801", "R0000001", "APPROVAL 246801", "VI");
    const std::string lower_case = pmt_answer('a', "135790", "R0000002", "  approved 135790  ", "VI");
    // The card type is the host's (61-62), not the card's own.
    const std::string declined = pmt_answer('E', "000000", "R0000003", "DECLINED", "DS");
    const std::string refunded = pmt_answer('A', "112233", "R0000004", "RETURN ACCEPTED", "VI");
    CreditRows out;
    out.rows = {
        pmt_row("SwipedSale", 4, CardRequest::swiped_card(kVisaTrack, "    25.00"), approved,
                {"AP", "APPROVAL 246801", "246801", 1, "VI"}, swiped_text),
        pmt_row("KeyedAddressCvpi2LowerCaseApproval", 5, keyed(kVisa, "    18.40", "12345", "2"), lower_case,
                {"AP", "approved 135790", "135790", 2, "VI"}, cvpi2_text),
        pmt_row("KeyedThreeDigitsDeclined", 6, keyed(kMasterCard, "     7.05", "", "987"), declined,
                {"ER", "DECLINED", "000000", 2, "DS"}, cvv3_text),
        pmt_row("SwipedRefund", 7, refund, refunded, {"AP", "RETURN ACCEPTED", "112233", 1, "VI"},
                refund_text),
    };
    out.texts = {swiped_text, cvpi2_text, cvv3_text, refund_text};
    return out;
}

TEST(CreditPaymentech, CreditCardsOnTheModemTheirAnswersAndTwoWaitingOnOneCall) {
    CreditSite site;
    ASSERT_TRUE(site.prepare());
    ASSERT_TRUE(site.use_paymentech("001"));
    // The counter holds the number last taken: the first request takes 041.
    site.set_credit("Next Transaction Nbr", "40");
    const std::int64_t began = platform::monotonic_ms();
    ASSERT_TRUE(site.start());
    const CreditRows credit = credit_rows();
    work_rows(site, credit.rows, began);

    // Two waiting: "2" on the first, the line kept for the second ("1"), both on one call. The
    // call is held until both wait, so that both wait before the first is built.
    const std::string answer_text = pmt_answer('A', "777001", "R0000005", "APPROVED", "VI");
    site.modem().set_scenario(HostScenario::raw(answer_text));
    const std::size_t before = site.modem().calls().size();
    std::vector<Record> posted;
    ASSERT_TRUE(post_all_before_the_call(site,
                                         {{8, CardRequest::keyed(kVisa, "1227", "    33.00")},
                                          {9, CardRequest::swiped_card(kVisaTrack, "    12.00")}},
                                         posted));
    const Record& first = posted[0];
    const Record& second = posted[1];
    EXPECT_TRUE(answered_as(site.answer(8), first, {"AP", "APPROVED", "777001", 2, "VI"}, ms_since(began)))
        << site.diagnostics();
    EXPECT_TRUE(answered_as(site.answer(9), second, {"AP", "APPROVED", "777001", 1, "VI"}, ms_since(began)))
        << site.diagnostics();
    const auto calls = calls_since(site.modem(), before);
    ASSERT_EQ(calls.size(), 1u) << site.diagnostics();
    const std::string first_text = pmt_head("K.", kPmtNumbers001, '2', "045") + "02" + "1" + "02" + kVisa +
                                   kFs + "1227" + kFs + "33.00" + credit_middle() + kFs + kFs;
    const std::string second_text = pmt_head("K.", kPmtNumbers001, '1', "046") + "02" + "1" + "03" +
                                    kVisaTrack + kFs + "12.00" + credit_middle() + kFs + kFs;
    EXPECT_EQ(calls[0].requests, (std::vector<std::string>{framed(first_text), framed(second_text)}));
    EXPECT_EQ(calls[0].answers_acknowledged, 2);

    // The journal: each request as sent but for the verification value, "*" for each of its
    // characters ("CVPI2" carries none), then the host's answer.
    std::vector<JournalMessage> expected;
    for (std::size_t i = 0; i < credit.rows.size(); ++i) {
        std::string text = credit.texts[i];
        const std::size_t at = text.find("CVPI1VF3987");
        if (at != std::string::npos) text.replace(at, 11, "CVPI1VF3***");
        expected.push_back({'1', journal_form(text)});
        expected.push_back({'2', credit.rows[i].scenario.raw_answer});
    }
    for (const std::string& text : {first_text, second_text}) {
        expected.push_back({'1', journal_form(text)});
        expected.push_back({'2', answer_text});
    }
    EXPECT_EQ(journal_messages(journal_records_once(site, journal_record_count(expected))), expected);
    // The trace log shows the request as sent, the verification value masked.
    const std::string log = site.cr_log();
    EXPECT_NE(log.find("CVPI1VF3***"), std::string::npos) << log;
    EXPECT_EQ(log.find("CVPI1VF3987"), std::string::npos) << log;
}

// ---- checks, debit and gift cards, numbers held short ----

// The numbers held short, right-aligned with blanks: client "77", merchant "12345", terminal "02"
// (held " 02": the modem road).
const std::string kShortNumbers =
    "  77"
    "       12345"
    " 02";

CardRequest swiped_with(const std::string& track, const std::string& amount, const std::string& code,
                        const PmtTail& tail) {
    CardRequest r = CardRequest::swiped_card(track, amount);
    r.transaction_code = code;
    r.tail = pmt_tail(tail);
    return r;
}

// "014", the order number and 17 zeros cut to 15, the further data right-aligned in 4 and ten
// zeros cut to 10.
const std::string kSvFixed = kFs + "00000000" + kFs + kFs + kFs;

struct OtherRows {
    std::vector<HostRow> rows;
    std::vector<std::string> texts;
};

OtherRows other_rows() {
    OtherRows out;
    auto add = [&](const char* name, int terminal, CardRequest request, const std::string& answer_text,
                   ExpectedAnswer answer, const std::string& text) {
        answer.from_79 = answer_at_79(answer_text);
        out.rows.push_back(pmt_row(name, terminal, std::move(request), answer_text, std::move(answer), text));
        out.texts.push_back(text);
    };
    // A check: MICR text from 59 (three characters into the track field): transit "021000021",
    // "T", a blank, account "0123456789", "U". The amounts of 129 and 97 differ. Its answer is
    // longer than 120 bytes: 79-198 take its first 120.
    const std::string check_answer =
        pmt_answer('A', "CK0001", "R0000010", "CHECK APPROVED", "CK", std::string(80, 'x'));
    add("Check", 10,
        swiped_with("C01021000021T 0123456789U1001", "    42.10", "01",
                    {.order_number = "0004710", .tender = 'C', .at_129 = "50.00"}),
        check_answer, {"AP", "CHECK APPROVED", "CK0001", 1, "CK"},
        pmt_head("M.", kShortNumbers, '1', "999") + "35" + "05" + "CK" + "0123456789" + kGs + "021000021" +
            kFs + kFs + kFs + "0" + "00" + kFs + "0000" + kFs + "50.00" + kFs + "42.10" + kFs + "00000000");
    out.rows.back().answer.from_79 = ("\x02" + check_answer).substr(0, 120);
    // Debit: the transaction code, "1", "03", the track; the two fields of 129 and 146 in 16
    // each, right-aligned; the cash back of 163.
    add("DebitWithCashBack", 11,
        swiped_with(
            kVisaTrack, "    30.00", "01",
            {.tender = 'D', .at_129 = "A1B2C3D4E5F60718", .at_146 = "FFFF9876543210", .at_163 = "10.00"}),
        pmt_answer('A', "DB0001", "R0000011", "DEBIT APPROVED", "DB"),
        {"AP", "DEBIT APPROVED", "DB0001", 1, "DB"},
        pmt_head("L.", kShortNumbers, '1', "001") + "01" + "1" + "03" + kVisaTrack + kFs + "30.00" + kFs +
            "00000000" + kFs + "A1B2C3D4E5F60718" + "  FFFF9876543210" + kFs + "10.00" + kFs);
    add("DebitWithoutCashBack", 14,
        swiped_with(kVisaTrack, "    12.50", "01", {.tender = 'D', .at_129 = "1122334455667788"}),
        pmt_answer('E', "000000", "R0000014", "INSUFFICIENT FUNDS", "DB"),
        {"ER", "INSUFFICIENT FUNDS", "000000", 1, "DB"},
        pmt_head("L.", kShortNumbers, '1', "002") + "01" + "1" + "03" + kVisaTrack + kFs + "12.50" + kFs +
            "00000000" + kFs + "1122334455667788" + std::string(16, ' ') + kFs + "0.00" + kFs);
    // Gift cards: "2", the card, the amount, the fixed fields, "014", the reference block, the
    // flag, "0101" for code 70, then the tail of the code.
    add("Gift70Swiped", 12,
        swiped_with(kGiftTrack, "    20.00", "70",
                    {.order_number = "0004711", .further_data = "12", .tender = 'G'}),
        pmt_answer('A', "SV0070", "R0000070", "ACTIVATED", "SV"), {"AP", "ACTIVATED", "SV0070", 1, "SV"},
        pmt_head("L.", kShortNumbers, '1', "003") + "70" + "2" + "03" + kGiftTrack + kFs + "20.00" +
            kSvFixed + "014" + "000471100000000" + "  12000000" + "N" + "0101" + kFs + kFs + kFs + kFs + kFs +
            kFs + kFs);
    add("Gift73WithY", 13,
        swiped_with(kGiftTrack, "    10.00", "73", {.order_number = "0004712", .tender = 'G', .flag = 'Y'}),
        pmt_answer('A', "SV0073", "R0000073", "RELOADED", "SV"), {"AP", "RELOADED", "SV0073", 1, "SV"},
        pmt_head("L.", kShortNumbers, '1', "004") + "73" + "2" + "03" + kGiftTrack + kFs + "10.00" +
            kSvFixed + "014" + "000471200000000" + "    000000" + "Y" + "0000" + kFs + kFs + kFs + kFs + kFs +
            kFs + kFs + "PRY" + kFs);
    // Code 78 on terminal 12 names terminal 12's last gift answer ("R0000070"), not the one
    // answered since on terminal 13; the text at 76 and the track field (up to its NUL).
    const std::string track_with_76 = kGiftCard + std::string(4, '\0') + "00001234";
    add("Gift78SameTerminal", 12,
        swiped_with(track_with_76, "    20.00", "78",
                    {.order_number = "0004713", .further_data = "12", .tender = 'G'}),
        pmt_answer('A', "SV0078", "R0000078", "VOIDED", "SV"), {"AP", "VOIDED", "SV0078", 1, "SV"},
        pmt_head("L.", kShortNumbers, '1', "005") + "78" + "R0000070" + kFs + "00001234" + kFs + kGiftCard +
            kFs + "014" + "000471300000000" + "1200000000" + "N0101");
    add("Gift74", 15,
        swiped_with(kGiftTrack, "    25.00", "74",
                    {.order_number = "0004714", .tender = 'G', .at_130 = "2500"}),
        pmt_answer('A', "SV0074", "R0000074", "REDEEMED", "SV"), {"AP", "REDEEMED", "SV0074", 1, "SV"},
        pmt_head("L.", kShortNumbers, '1', "006") + "74" + "2" + "03" + kGiftTrack + kFs + "25.00" +
            kSvFixed + "014" + "000471400000000" + "    000000" + "N" + "0000" + kFs + kFs + "  2500");
    add("Gift79", 16, swiped_with(kGiftTrack, "    15.00", "79", {.order_number = "0004715", .tender = 'G'}),
        pmt_answer('A', "SV0079", "R0000079", "BALANCE 15.00", "SV"),
        {"AP", "BALANCE 15.00", "SV0079", 1, "SV"},
        pmt_head("L.", kShortNumbers, '1', "007") + "79" + "2" + "03" + kGiftTrack + kFs + "0.00" + kSvFixed +
            kFs + kFs + "014" + "000471500000000" + "    000000" + "N" + "0000");
    // A keyed gift card: the number from the track field, FS, "1249", FS; no FS for a track.
    CardRequest keyed_gift = swiped_with(kGiftCard, "    40.00", "81",
                                         {.order_number = "0004716", .further_data = "34", .tender = 'G'});
    keyed_gift.swiped = false;
    add("Gift81Keyed", 17, keyed_gift, pmt_answer('A', "SV0081", "R0000081", "CASHED OUT", "SV"),
        {"AP", "CASHED OUT", "SV0081", 2, "SV"},
        pmt_head("L.", kShortNumbers, '1', "008") + "81" + "2" + "02" + kGiftCard + kFs + "1249" + kFs +
            "0.00" + kSvFixed + "014" + "000471600000000" + "  34000000" + "N" + "0000" + kFs + kFs + kFs +
            kFs + kFs + kFs);
    return out;
}

TEST(CreditPaymentech, ChecksDebitAndGiftCardsWithTheNumbersHeldShort) {
    CreditSite site;
    ASSERT_TRUE(site.prepare());
    ASSERT_TRUE(site.use_paymentech("02"));
    site.set_paymentech("Client Nbr", "77");
    site.set_paymentech("Merchant Nbr", "12345");
    // The next number is 999, the one after it 001.
    site.set_credit("Next Transaction Nbr", "998");
    const std::int64_t began = platform::monotonic_ms();
    ASSERT_TRUE(site.start());
    const OtherRows other = other_rows();
    work_rows(site, other.rows, began);

    // The check and debit links add their cash back to both journaled texts ("0.00" for checks).
    const std::vector<std::string> cash_back = {"0.00", "10.00", "0.00"};
    std::vector<JournalMessage> expected;
    for (std::size_t i = 0; i < other.rows.size(); ++i) {
        const std::string added = i < cash_back.size() ? cash_back[i] : "";
        expected.push_back({'1', journal_form(other.texts[i]) + added});
        std::string answer = other.rows[i].scenario.raw_answer + added;
        answer.erase(answer.find_last_not_of(' ') + 1);
        expected.push_back({'2', answer});
    }
    EXPECT_EQ(journal_messages(journal_records_once(site, journal_record_count(expected))), expected);
}

}  // namespace
}  // namespace pos::cr::e2e::paymentech_tests
