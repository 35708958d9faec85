// The request frames each processor's host receives from the real credit program, byte for byte,
// and the answers a terminal reads back from the host's answer texts: American Express (split
// dialling, next to the CES host), NDC, NOVA and VisaNet, one site each, the rows worked one
// after the other. The frames are written out here field by field from the hosts' layouts with
// the fixture's settings (credit_site.cpp); the check byte comes from framed().
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "creditauth/program/tests_e2e/credit_answer_checks.h"
#include "creditauth/program/tests_e2e/credit_site.h"
#include "creditauth/program/tests_e2e/host_rows.h"
#include "platform/clock.h"

namespace pos::cr::e2e::host_tests {
namespace {

using modemsim::HostKind;
using modemsim::HostScenario;

const std::string FS = "\x1c";
const std::string RS = "\x1e";

const std::string kVisa = "4012888888881881";
const std::string kVisaTrack = "4012888888881881=27121015432198765";
const std::string kMasterCard = "5454545454545454";
const std::string kAmex = "378282246310005";
const std::string kAmexTrack = "378282246310005=2712101543210";

CardRequest keyed(const std::string& account, const std::string& expiry, const std::string& amount,
                  const std::string& address = "") {
    CardRequest r = CardRequest::keyed(account, expiry, amount);
    r.address = address;
    return r;
}

CardRequest swiped(const std::string& track, const std::string& amount) {
    return CardRequest::swiped_card(track, amount);
}

ExpectedAnswer answer_of(const std::string& code, const std::string& text, const std::string& approval,
                         const std::string& card_type, int input_type, const std::string& date = "",
                         const std::string& time = "") {
    return {code, text, approval, input_type, card_type, date, time};
}

// ---- American Express, split dialling from a CES site ----

// "15", the AMX "Merchant Nbr" at 10, FS, the card, FS, the amount with its point.
std::vector<HostRow> amex_rows() {
    const std::string head =
        "15"
        "0001234567" +
        FS;
    return {
        {.name = "AmexSwiped",
         .terminal = 4,
         .request = swiped(kAmexTrack, "    25.00"),
         .scenario = HostScenario::raw("APPROVED 246801"),
         .answer = answer_of("AP", "APPROVED 246801", "246801", "AX", 1),
         .frames = {framed(head + "A" + kAmexTrack + FS + "25.00")},
         .dials = {kAmexPhone1},
         .host = HostKind::kAmex,
         .status_lines = {"Dial: ATDT5557001 (Amex Nbr1), Modem: 1"}},
        {.name = "AmexKeyed",
         .terminal = 5,
         .request = keyed(kAmex, "1227", "    18.40", "12345"),
         .scenario = HostScenario::raw("APPROVAL 493817"),
         .answer = answer_of("AP", "APPROVAL 493817", "493817", "AX", 2),
         .frames = {framed(head + "@" + kAmex + FS + "1227" + FS + "18.40")},
         .dials = {kAmexPhone1},
         .host = HostKind::kAmex},
        // "AP" in either case; the host's text trimmed.
        {.name = "AmexLowerCaseApproval",
         .terminal = 6,
         .request = keyed(kAmex, "1227", "     7.05"),
         .scenario = HostScenario::raw("  approved 135790 "),
         .answer = answer_of("AP", "approved 135790", "135790", "AX", 2),
         .frames = {framed(head + "@" + kAmex + FS + "1227" + FS + "7.05")},
         .dials = {kAmexPhone1},
         .host = HostKind::kAmex},
        // Sixteen characters are no approval: the text is the message.
        {.name = "AmexSixteenCharacters",
         .terminal = 7,
         .request = keyed(kAmex, "1227", "    18.40"),
         .scenario = HostScenario::raw("APPROVED 1357902"),
         .answer = answer_of("ER", "APPROVED 1357902", "      ", "AX", 2),
         .frames = {framed(head + "@" + kAmex + FS + "1227" + FS + "18.40")},
         .dials = {kAmexPhone1},
         .host = HostKind::kAmex},
        // Any other card goes to the Service's host on its numbers.
        {.name = "VisaToTheCesHost",
         .terminal = 8,
         .request =
             [] {
                 CardRequest r = keyed(kVisa, "1227", "    25.00", "12345");
                 r.cvv = "123";
                 return r;
             }(),
         .scenario = HostScenario::approve(),
         .answer = approval_of("VI", 2),
         .frames = {framed("E."
                           "123456789012"
                           "000001" +
                           FS + "l@HO@H@@" + FS + "11" + FS + "2500" + FS + kVisa + FS + "1227" + FS +
                           "A014Y" + std::string(21, ' ') + std::string(24, '0') + FS + "01" + FS + "2" + FS +
                           "71" + FS + "12345    " + std::string(20, ' '))},
         .dials = {kPhone1},
         .host = HostKind::kCes,
         .status_lines = {"Dial: ATDT5551234 (Nbr1), Modem: 1"}},
    };
}

TEST(CreditHosts, AmericanExpressCardsDialTheAmexNumbersOtherCardsTheServiceHost) {
    CreditSite site;
    ASSERT_TRUE(site.prepare());
    site.use_amex_split_dial();
    const std::int64_t began = platform::monotonic_ms();
    ASSERT_TRUE(site.start());
    work_rows(site, amex_rows(), began);
    // Every American Express request is a call of its own, ended by the host's EOT.
    for (const auto& call : site.modem().calls()) {
        if (call.host == HostKind::kAmex) {
            EXPECT_EQ(call.answers_acknowledged, 1) << call.number;
        }
    }
}

// ---- CES amounts ----

// A keyed Visa card of the fixture's CES site ("E.", merchant, terminal) for `cents`, without
// an address text.
std::string ces_keyed_visa(const std::string& cents) {
    return framed("E."
                  "123456789012"
                  "000001" +
                  FS + "l@HO@H@@" + FS + "11" + FS + cents + FS + kVisa + FS + "1227" + FS + "A014Y" +
                  std::string(21, ' ') + std::string(24, '0') + FS + "01" + FS + "2" + FS + "71");
}

// The CES request knows no refund: a refund is refused before anything is dialled, never sent
// as the sale its digits would make. Amounts that are not money as typed (digits and one point)
// and amounts above the site's bound (9 999.99 unless set) are refused the same way; the bound
// itself is sent. An approval without its code, six digits, is no approval.
std::vector<HostRow> ces_amount_rows() {
    auto unsent = [](const char* name, int terminal, const char* amount, const char* text) {
        return HostRow{.name = name,
                       .terminal = terminal,
                       .request = keyed(kVisa, "1227", amount),
                       .scenario = HostScenario::approve(),
                       .answer = refusal_of(text, "VI", 2),
                       .frames = {},
                       .dials = {}};
    };
    // The host's answer with `field_a` as its first field after "E." and an FS.
    auto answered = [](const char* name, int terminal, const std::string& field_a, ExpectedAnswer answer) {
        return HostRow{.name = name,
                       .terminal = terminal,
                       .request = keyed(kVisa, "1227", "    25.00"),
                       .scenario = HostScenario::raw("E." + FS + field_a + FS + "0314"),
                       .answer = std::move(answer),
                       .frames = {ces_keyed_visa("2500")}};
    };
    return {
        unsent("CesRefund", 4, "   -25.00", "Refund Not Accepted"),
        unsent("CesAmountWithoutPoint", 5, "     2500", "Invalid Amount"),
        unsent("CesNineNines", 6, "999999999", "Invalid Amount"),
        unsent("CesAboveTheBound", 7, " 10000.00", "Amount Over Limit"),
        {.name = "CesTheBoundItself",
         .terminal = 8,
         .request = keyed(kVisa, "1227", "  9999.99"),
         .scenario = HostScenario::approve(),
         .answer = approval_of("VI", 2),
         .frames = {ces_keyed_visa("999999")}},
        {.name = "CesApprovalWithoutCode",
         .terminal = 9,
         .request = keyed(kVisa, "1227", "    25.00"),
         .scenario = HostScenario::raw("E.AP" + FS + "0314"),
         .answer = answer_of("ER", "Approval Without Code", "      ", "VI", 2),
         .frames = {ces_keyed_visa("2500")}},
        // The approval code is six digits after "AP"; anything else after it is no code.
        answered("CesApprovalOfTwoDigits", 10, "AP12",
                 answer_of("ER", "Approval Without Code", "      ", "VI", 2)),
        answered("CesApprovedSpeltOut", 11, "APPROVED",
                 answer_of("ER", "Approval Without Code", "      ", "VI", 2)),
        answered("CesApprovalWithABlank", 12, "AP 23456",
                 answer_of("ER", "Approval Without Code", "      ", "VI", 2)),
        answered("CesApprovalOfSixDigits", 13, "AP654321", answer_of("AP", "APPROVED", "654321", "VI", 2)),
    };
}

TEST(CreditHosts, CesAmountsThatMustNotGoAsSalesAndApprovalsWithoutCode) {
    CreditSite site;
    ASSERT_TRUE(site.prepare());
    const std::int64_t began = platform::monotonic_ms();
    ASSERT_TRUE(site.start());
    work_rows(site, ces_amount_rows(), began);
}

// A check of 11.91 keyed on the check verification form (routing 021000021, account 123456789),
// its request as the form writes it: card input 0 (keyed), transaction code "10", no account or
// expiry of a card, the service "C0" and the magnetic line "T" routing "T " account "U" in the
// track field, the check amount, the order 000014, the line's server 0101 and the sale amount.
// The CES host gets the check's whole line as the track data of its request: "p@@N" (fields 3,
// 4, 29, 30 and 31), the amount 1191, the track field, entry "01" (keyed), "2", "00".
TEST(CreditHosts, CesCheckKeyedOnTheFormGoesWithItsRoutingAndAccountNumbers) {
    CreditSite site;
    ASSERT_TRUE(site.prepare());
    const std::int64_t began = platform::monotonic_ms();
    ASSERT_TRUE(site.start());
    CardRequest check;
    check.transaction_code = std::string("10\0", 3);
    check.track = "C0T021000021T 123456789U";
    check.amount = "   11.91";
    check.tail = std::string(9, '\0') + "000014" + std::string(1, '\0') + "0101" + std::string(3, '\0') + "   11.91";
    work_rows(site,
              {{.name = "CesKeyedCheck",
                .terminal = 4,
                .request = check,
                .scenario = HostScenario::approve(),
                .answer = approval_of("C0", 2),
                .frames = {framed("E."
                                  "123456789012"
                                  "000001" +
                                  FS + "p@@N" + FS + "11" + FS + "1191" + FS + "C0T021000021T 123456789U" + FS + "01" +
                                  FS + "2" + FS + "00")}}},
              began);
}

// ---- NDC ----

// The fixture's NDC settings: bank "095000", merchant "4445556667", terminal type "SN2", industry
// "R", duplicates allowed ("5").
const std::string kNdcPurchase = "*02PURCHASE REQ" + FS +
                                 "095000"
                                 "4445556667" +
                                 FS + "SN2";
const std::string kNdcReturn = "*02RETURN REQ" + FS +
                               "095000"
                               "4445556667" +
                               FS + "SN2";

// An NDC answer by its FS fields: 1 (ours), 2 the message, 6 date, time, two of ours and the
// result, 8 the approval.
std::string ndc_answer(const std::string& message, const std::string& field6, const std::string& approval) {
    return "A" + FS + message + FS + FS + FS + FS + field6 + FS + FS + approval;
}

std::vector<HostRow> ndc_rows() {
    const std::string visa_purchase = framed(kNdcPurchase +
                                             "17"
                                             "30"
                                             "5"
                                             "0" +
                                             FS +
                                             "200100"
                                             "7"
                                             "00000" +
                                             FS + kVisa + FS + "2712" + FS + "2500" + FS + FS + "aY" + FS +
                                             "12345" + FS + "aR" + FS + FS + FS + FS + FS);
    return {
        // Entry code "17", "aY" and the address text for a keyed Visa card with one.
        {.name = "VisaPurchaseApproved",
         .terminal = 4,
         .request = keyed(kVisa, "1227", "    25.00", "12345"),
         .scenario = HostScenario::raw(ndc_answer(" APPROVED ",
                                                  "031324"
                                                  "1017"
                                                  "00"
                                                  "000",
                                                  "654321")),
         .answer = answer_of("AP", "APPROVED", "654321", "VI", 2, "031324", "1017"),
         .frames = {visa_purchase},
         .host = HostKind::kNdc,
         .status_lines = {"Send Auth Request"}},
        // A MasterCard: "00", no "aY", no address text even when the terminal gave one.
        {.name = "MasterCardPurchaseIdentify",
         .terminal = 5,
         .request = keyed(kMasterCard, "1227", "    18.40", "12345"),
         .scenario = HostScenario::raw(ndc_answer("CALL CENTER",
                                                  "031324"
                                                  "1018"
                                                  "00"
                                                  "008",
                                                  "111222")),
         .answer = answer_of("ID", "CALL CENTER", "111222", "MC", 2, "031324", "1018"),
         .frames = {framed(kNdcPurchase +
                           "00"
                           "30"
                           "5"
                           "0" +
                           FS +
                           "200100"
                           "7"
                           "00000" +
                           FS + kMasterCard + FS + "2712" + FS + "1840" + FS + FS + FS + FS + "aR" + FS + FS +
                           FS + FS + FS)},
         .host = HostKind::kNdc},
        // A return: "20", four FS, no trailing FS; the expiry 0805 (the site's test card, which
        // never expires) goes out as 0508.
        {.name = "ReturnDeclined",
         .terminal = 6,
         .request = keyed("372700998251008", "0805", "   -25.00"),
         .scenario = HostScenario::raw(ndc_answer("DECLINED",
                                                  "031324"
                                                  "1019"
                                                  "00"
                                                  "005",
                                                  "777888")),
         .answer = answer_of("ER", "DECLINED", "777888", "AX", 2, "031324", "1019"),
         .frames = {framed(kNdcReturn +
                           "20"
                           "30"
                           "5"
                           "0" +
                           FS +
                           "200100"
                           "7"
                           "00000" +
                           FS + "372700998251008" + FS + "0508" + FS + "2500" + FS + FS + FS + FS + FS + FS +
                           FS + "aR" + FS + FS + FS + FS)},
         .host = HostKind::kNdc},
        // Fourteen characters in field 6: no approval, whatever field 8 holds, and neither the
        // host's date nor its time.
        {.name = "SixthFieldOfFourteen",
         .terminal = 7,
         .request = keyed(kVisa, "1227", "    25.00", "12345"),
         .scenario = HostScenario::raw(ndc_answer("APPROVED",
                                                  "031324"
                                                  "1017"
                                                  "00"
                                                  "00",
                                                  "654321")),
         .answer = answer_of("ER", "APPROVED", "654321", "VI", 2),
         .frames = {visa_purchase},
         .host = HostKind::kNdc},
        // An answer of two fields: the message, and the local date and time.
        {.name = "NoDateAndTime",
         .terminal = 8,
         .request = keyed(kVisa, "1227", "    25.00", "12345"),
         .scenario = HostScenario::raw("A" + FS + "HOST BUSY"),
         .answer = answer_of("ER", "HOST BUSY", "      ", "VI", 2),
         .frames = {visa_purchase},
         .host = HostKind::kNdc},
    };
}

TEST(CreditHosts, NdcPurchasesAndReturnsAndTheirAnswers) {
    CreditSite site;
    ASSERT_TRUE(site.prepare());
    site.use_ndc();
    site.set_credit("Test Card Never Expires", "YES");
    const std::int64_t began = platform::monotonic_ms();
    ASSERT_TRUE(site.start());
    work_rows(site, ndc_rows(), began);
}

// ---- NOVA ----

// "*" or "#", "A", "NV", "000", "0", the transaction code, the dial digit, "NB", the vendor "K7",
// "V" and the segment, "T ", the bank "401205", the terminal "99977776", FS.
std::string nova_head(char first, const std::string& code, char digit, char segment) {
    return std::string(1, first) +
           "A"
           "NV"
           "000"
           "0" +
           code + std::string(1, digit) +
           "NB"
           "K7"
           "V" +
           std::string(1, segment) +
           "T "
           "401205"
           "99977776" +
           FS;
}

// "AA", three of ours, the approval at position 6, date at 12, time at 18, FS fields with the
// message between the second and the third, an RS.
std::string nova_answer(const std::string& aa, const std::string& approval, const std::string& message) {
    return aa + "XYZ" + approval +
           "031324"
           "101700" +
           FS + "A1" + FS + " " + message + " " + FS + "B2" + RS + "R";
}

// Segment "R": the further data "0012", "0" (no American Express card), "0", "000000".
const std::string kNovaTail = FS + "000" + FS +
                              "0012"
                              "0"
                              "0"
                              "000000" +
                              FS + RS;

std::vector<HostRow> nova_rows() {
    const std::string tail = tail_with("0004711", "0012");
    CardRequest swiped_sale = swiped(kVisaTrack, "    18.40");
    swiped_sale.tail = tail;
    CardRequest keyed_sale = keyed(kVisa, "1227", "    25.00", "12345");
    keyed_sale.tail = tail;
    CardRequest swiped_return = swiped(kVisaTrack, "   -18.40");
    swiped_return.tail = tail;
    CardRequest keyed_return = keyed(kVisa, "1227", "   -25.00");
    keyed_return.tail = tail;
    return {
        {.name = "SwipedSale",
         .terminal = 4,
         .request = swiped_sale,
         .scenario = HostScenario::raw(nova_answer("AA", "654321", "APPROVED")),
         .answer = answer_of("AP", "APPROVED", "654321", "VI", 1, "031324", "1017"),
         .frames = {framed(nova_head('*', "00", '0', 'R') + kVisaTrack + FS + "1840" + kNovaTail + "0" + RS)},
         .host = HostKind::kNova},
        // The address indicator "3" and the text.
        {.name = "KeyedSaleLowerCaseAa",
         .terminal = 5,
         .request = keyed_sale,
         .scenario = HostScenario::raw(nova_answer("aa", "654322", "DECLINED")),
         .answer = answer_of("ER", "DECLINED", "654322", "VI", 2, "031324", "1017"),
         .frames = {framed(nova_head('*', "01", '0', 'R') + kVisa + "=1227" + FS + "2500" + kNovaTail + "3" +
                           FS + "12345" + RS)},
         .host = HostKind::kNova},
        // Ten characters: a short answer, its text the message, no approval, date or time.
        {.name = "SwipedReturnShortAnswer",
         .terminal = 6,
         .request = swiped_return,
         .scenario = HostScenario::raw("CALL 12345"),
         .answer = answer_of("ER", "CALL 12345", "      ", "VI", 1, "      ", "    "),
         .frames = {framed(nova_head('*', "06", '0', 'R') + kVisaTrack + FS + "1840" + kNovaTail + "0" + RS)},
         .host = HostKind::kNova},
        {.name = "KeyedReturn",
         .terminal = 7,
         .request = keyed_return,
         .scenario = HostScenario::raw(nova_answer("AA", "112233", "RETURN OK")),
         .answer = answer_of("AP", "RETURN OK", "112233", "VI", 2, "031324", "1017"),
         .frames = {framed(nova_head('*', "07", '0', 'R') + kVisa + "=1227" + FS + "2500" + kNovaTail + "0" +
                           RS)},
         .host = HostKind::kNova},
    };
}

// The deposit writer looks for the card after the first backslash of a request's journal text,
// up to four characters after its "=".
void expect_card_after_first_backslash(const std::vector<JournalMessage>& messages,
                                       const std::vector<std::string>& cards) {
    std::vector<std::string> found;
    for (const JournalMessage& m : messages) {
        if (m.direction != '1') continue;
        const std::size_t slash = m.text.find('\\');
        const std::size_t eq = m.text.find('=', slash == std::string::npos ? 0 : slash);
        found.push_back(slash == std::string::npos || eq == std::string::npos
                            ? m.text
                            : m.text.substr(slash + 1, eq + 5 - (slash + 1)));
    }
    EXPECT_EQ(found, cards);
}

// The journal holds every exchange as sent and received, FS as "\" and RS as "~".
std::string journal_form(std::string text) {
    for (char& c : text) {
        if (c == '\x1c') c = '\\';
        if (c == '\x1e') c = '~';
    }
    return text;
}

// The text between STX and ETX of a frame.
std::string text_of(const std::string& frame) {
    return frame.substr(1, frame.size() - 3);
}

TEST(CreditHosts, NovaSalesAndReturnsSwipedAndKeyedAndTheirAnswers) {
    CreditSite site;
    ASSERT_TRUE(site.prepare());
    site.use_nova();
    const std::int64_t began = platform::monotonic_ms();
    ASSERT_TRUE(site.start());
    const auto rows = nova_rows();
    work_rows(site, rows, began);

    std::vector<JournalMessage> expected;
    for (const HostRow& row : rows) {
        expected.push_back({'1', journal_form(text_of(row.frames[0]))});
        expected.push_back({'2', journal_form(row.scenario.raw_answer)});
    }
    const auto messages = journal_messages(journal_records_once(site, 2 * rows.size()));
    EXPECT_EQ(messages, expected);
    expect_card_after_first_backslash(messages,
                                      {kVisa + "=2712", kVisa + "=1227", kVisa + "=2712", kVisa + "=1227"});
}

// Number #1 busy: the call runs on number #2 (dial digit "1"); two requests waiting ("#" on the
// first, the line kept for the second); segment "G" sends the order number.
TEST(CreditHosts, NovaOnTheSecondNumberWithTwoWaitingAndTheOrderNumber) {
    CreditSite site;
    ASSERT_TRUE(site.prepare());
    site.use_nova();
    site.set_nova("Market Segment", "G - Grocery");
    modemsim::NumberBehaviour busy;
    busy.outcome = modemsim::DialOutcome::kBusy;
    site.modem().set_number(kPhone1, busy);
    // The calls are held until both requests wait, so that both wait before the first is built.
    site.modem().set_scenario(HostScenario::raw(nova_answer("AA", "654321", "APPROVED")));
    const std::int64_t began = platform::monotonic_ms();
    ASSERT_TRUE(site.start());

    CardRequest first = keyed(kVisa, "1227", "    25.00");
    first.tail = tail_with("4711", "");
    CardRequest second = swiped(kVisaTrack, "    18.40");
    second.tail = tail_with("4712", "");
    std::vector<Record> posted;
    ASSERT_TRUE(post_all_before_the_call(site, {{4, first}, {5, second}}, posted));
    const Record& posted_first = posted[0];
    const Record& posted_second = posted[1];
    const ExpectedAnswer approved = answer_of("AP", "APPROVED", "654321", "VI", 2, "031324", "1017");
    EXPECT_TRUE(answered_as(site.answer(4), posted_first, approved, ms_since(began))) << site.diagnostics();
    ExpectedAnswer approved_swiped = approved;
    approved_swiped.input_type = 1;
    EXPECT_TRUE(answered_as(site.answer(5), posted_second, approved_swiped, ms_since(began)))
        << site.diagnostics();

    const auto calls = calls_since(site.modem(), 0);
    EXPECT_EQ(dialled_numbers(calls), (std::vector<std::string>{kPhone1, kPhone2})) << site.diagnostics();
    // Segment "G": four blanks and the order number in "%8.8s".
    const std::string g_tail = FS + "000" + FS +
                               "    "
                               "    4711" +
                               FS + RS + "0" + RS;
    const std::string g_tail2 = FS + "000" + FS +
                                "    "
                                "    4712" +
                                FS + RS + "0" + RS;
    EXPECT_EQ(request_frames(calls),
              (std::vector<std::string>{
                  framed(nova_head('#', "01", '1', 'G') + kVisa + "=1227" + FS + "2500" + g_tail),
                  framed(nova_head('*', "00", '1', 'G') + kVisaTrack + FS + "1840" + g_tail2),
              }))
        << site.diagnostics();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].answers_acknowledged, 2);
    EXPECT_TRUE(site.ts_log_shows("Dial: ATDT5559876 (Nbr2), Modem: 1")) << site.diagnostics();
}

// ---- VisaNet ----

// The request up to the card: "K0." or "K2.", BIN "123456", merchant "987654321098", store
// "0001", terminal "0042", device "Q", industry "R", currency "840", country "124", ZIP "44113"
// held as "441130000", "00", time zone "705", category "5812", ACI "Y", the transaction number,
// "54", "@".
std::string visanet_head(const std::string& k, const std::string& number) {
    return k +
           "123456"
           "987654321098"
           "0001"
           "0042"
           "Q"
           "R"
           "840"
           "124"
           "441130000"
           "00"
           "705"
           "5812"
           "Y" +
           number +
           "54"
           "@";
}

const std::string kSixFs = FS + FS + FS + FS + FS + FS;

// 17 characters of the host's own, the result at position 18, the approval at 20, date at 26,
// time at 32, the message of 16 at 38.
std::string visanet_answer(const std::string& result, const std::string& approval,
                           const std::string& message) {
    std::string m = message;
    m.resize(16, ' ');
    return "VISANETRESP000001" + result + approval +
           "031324"
           "101700" +
           m;
}

TEST(CreditHosts, VisaNetRequestsTheirTransactionNumbersAndAnswers) {
    CreditSite site;
    ASSERT_TRUE(site.prepare());
    site.use_visanet();
    // The counter holds the number last taken: the next request takes 999, the one after it 1.
    site.set_credit("Next Transaction Nbr", "998");
    const std::int64_t began = platform::monotonic_ms();
    ASSERT_TRUE(site.start());

    const std::string swiped_frame =
        framed(visanet_head("K0.", "0999") + "D" + kVisaTrack + FS + FS + FS + "1840" + kSixFs);
    work_rows(site,
              {{.name = "SwipedAlone",
                .terminal = 4,
                .request = swiped(kVisaTrack, "    18.40"),
                .scenario = HostScenario::raw(visanet_answer("00", "654321", "APPROVED")),
                .answer = answer_of("AP", "APPROVED", "654321", "VI", 1, "031324", "1017"),
                .frames = {swiped_frame},
                .host = HostKind::kVisaNet}},
              began);

    // Two waiting: "K2." and the line kept for the second, "K0.". The call is held until both
    // wait.
    site.modem().set_scenario(HostScenario::raw(visanet_answer("85", "112233", "NO REASON TO DEC")));
    const std::size_t before = site.modem().calls().size();
    std::vector<Record> posted;
    ASSERT_TRUE(post_all_before_the_call(
        site, {{5, keyed(kVisa, "1227", "    25.00")}, {6, keyed(kMasterCard, "1227", "    33.00")}},
        posted));
    const Record& visa = posted[0];
    const Record& master_card = posted[1];
    EXPECT_TRUE(answered_as(site.answer(5), visa,
                            answer_of("AP", "NO REASON TO DEC", "112233", "VI", 2, "031324", "1017"),
                            ms_since(began)))
        << site.diagnostics();
    EXPECT_TRUE(answered_as(site.answer(6), master_card,
                            answer_of("AP", "NO REASON TO DEC", "112233", "MC", 2, "031324", "1017"),
                            ms_since(began)))
        << site.diagnostics();
    const auto calls = calls_since(site.modem(), before);
    ASSERT_EQ(calls.size(), 1u) << site.diagnostics();
    const std::vector<std::string> kept_frames = {
        framed(visanet_head("K2.", "0001") + "T" + kVisa + FS + "1227" + FS + FS + FS + FS + "2500" + kSixFs),
        framed(visanet_head("K0.", "0002") + "T" + kMasterCard + FS + "1227" + FS + FS + FS + FS + "3300" +
               kSixFs),
    };
    EXPECT_EQ(calls[0].requests, kept_frames);
    EXPECT_EQ(calls[0].answers_acknowledged, 2);

    const std::string declined_frame =
        framed(visanet_head("K0.", "0003") + "T" + kVisa + FS + "1227" + FS + FS + FS + FS + "2500" + kSixFs);
    work_rows(site,
              {{.name = "OtherResultDeclined",
                .terminal = 7,
                .request = keyed(kVisa, "1227", "    25.00"),
                .scenario = HostScenario::raw(visanet_answer("05", "000000", "DECLINED")),
                .answer = answer_of("ER", "DECLINED", "000000", "VI", 2, "031324", "1017"),
                .frames = {declined_frame},
                .host = HostKind::kVisaNet}},
              began);

    // The journal: the answers as their text, "<03>" and the check byte in hex; the deposit
    // writer finds each request's card number at byte 85 of its first record.
    const auto records = journal_records_once(site, 8);
    std::vector<std::string> cards;
    for (const QueueRecord& r : records) {
        if (r[18] == '1' && r[19] == '0') cards.push_back(r.substr(85, 16));
    }
    EXPECT_EQ(cards, (std::vector<std::string>{kVisa, kVisa, kMasterCard, kVisa}));
    const std::string declined = visanet_answer("05", "000000", "DECLINED");
    char check[8];
    std::snprintf(check, sizeof check, "<%02x>", static_cast<unsigned char>(framed(declined).back()));
    const auto messages = journal_messages(records);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), (JournalMessage{'2', declined + "<03>" + check}));
    EXPECT_EQ(messages[messages.size() - 2], (JournalMessage{'1', journal_form(text_of(declined_frame))}));
}

}  // namespace
}  // namespace pos::cr::e2e::host_tests
