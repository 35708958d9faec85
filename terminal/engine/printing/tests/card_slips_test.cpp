// The card paperwork of a closing block: the card detail block of a card tender, its signature
// slips, and the room, account and comp charge slips with the customer's name and address.
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "terminal/engine/core/built_in_messages.h"
#include "terminal/engine/printing/card_paperwork.h"
#include "terminal/engine/printing/receipt_lines.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/testsupport/engine_fixture.h"
#include "terminal/engine/testsupport/fake_host.h"
#include "terminal/engine/testsupport/print_tape.h"

namespace pos::engine {
namespace {

using namespace tape_bytes;

// The count must not be negative: the cast would turn it into a huge size and the string
// constructor would throw. l40 relies on this, so its text may have at most 40 characters.
std::string sp(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}
// One printed line of 40 characters: the text, blank padded.
std::string l40(const std::string& text) {
    return CRLF + text + sp(40 - static_cast<int>(text.size()));
}
// A spacer line is a new line and a single blank, not 40 blanks. An empty field printed with
// l40("") therefore looks different on the tape, and the expected tapes keep the two apart.
const std::string kBlank = CRLF + " ";

// The decoded golden tape, kept under test-artifacts/card_slips for a person to read.
void keep_decoded(const std::string& name, const std::string& tape) {
    keep_decoded_tape("card_slips", name, decode_tape(tape));
}
// Two new lines before the cut command. The signature slip tests search for this whole string to
// count cuts and to find where one card line's paper ends.
const std::string kCut = CRLF + CRLF + ESC + "8";

// A card tender line: 37-44 description, 46-61 card number, 64 card kind, 65 alternate id,
// 66-69 sequence, 70-77 amount, 80 '6', 83-88 code, 89-90 entry, 108 keyed.
struct Card {
    // The defaults describe a swiped VISA line, and each test changes only the fields it is about.
    // The texts must fill their fields exactly (8, 16 and 2 characters), since card_line puts them
    // in by replacement and a shorter text would shift the columns behind it. A fifteen-digit
    // number therefore carries a trailing blank.
    const char* description = "VISA    ";
    const char* number = "4111111111111111";
    char kind = 'V';
    char alternate = ' ';
    const char* entry = "  ";
    char keyed = ' ';
};
// Offsets here count from 0 while the columns named above count from 1: l[63] is column 64, the
// card kind. The first 30 characters do not depend on the Card, so two lines built here share the
// same reply key unless a test changes it.
std::string card_line(const Card& c) {
    std::string l(128, ' ');
    l[8] = '1';
    l[26] = '1';
    l.replace(30, 5, "91002");
    l.replace(36, 8, c.description);
    l.replace(45, 16, c.number);
    l[63] = c.kind;
    l[64] = c.alternate;
    l.replace(65, 4, "0042");
    l.replace(69, 8, "   25.50");
    l[79] = '6';
    l.replace(82, 6, "123456");
    l.replace(88, 2, c.entry);
    l[107] = c.keyed;
    return l;
}
// The stored reply of a line: its first 30 characters, 122-147 the name, 153-157 the expiry,
// 205-212 the date, 214-218 the time, 232-246 the terminal identifier.
std::string reply_for(const std::string& line) {
    // The copied first 30 characters are what ties a reply to its card line. Tests change one of
    // them, such as r[0] or r[5], to make a reply that belongs to no listed line.
    std::string r(256, ' ');
    r.replace(0, 30, line.substr(0, 30));
    r.replace(121, 26, "JANE Q CUSTOMER           ");
    r.replace(152, 5, "12/28");
    r.replace(204, 8, "12/14/26");
    r.replace(213, 5, "16:31");
    r.replace(231, 15, "MERCHANT0000042");
    return r;
}

// Fixture for the card paperwork: it loads the messages and print templates, then lets a test list
// card lines with their replies, run one print call and compare the tape byte for byte. The charge
// slip fixtures below build on it and add a record server.
class CardSlipsTest : public EngineTest {
  protected:
    CardSlipsTest() {
        load_messages_1_300(engine);
        load_messages_301_493(engine);
        load_messages_495_898(engine);
        // Set after the message tables are loaded, so that loading them cannot replace the row of
        // stars the banner expectations use.
        set_message(247, std::string(40, '*'));
        load_print_templates(engine);
        // No template header: the slips' own lines follow the header's closing banners.
        const std::string blank(40, ' ');
        for (int n = 10; n <= 12; ++n) engine.state.tables.write(Role::kPrintTemplates, n, blank.data());
        std::memset(engine.state.order.header, ' ', kOrderHeaderSize);
        std::memcpy(r().settings.store_number, "017", 3);
        std::memcpy(r().settings.lane_number, "03", 2);
        r().settings.masking_mode = 1;  // "never mask": the slips still show the last four only
    }
    ReceiptPrint& r() { return engine.state.receipt; }

    // The card-voucher list: the lines at check lines 1.., each with its stored reply.
    void list(const std::vector<std::string>& lines, const std::vector<std::string>& replies) {
        // Line n, its list entry and its reply all get the same number n, counted from 1. There
        // must be at least as many replies as lines, because replies[n - 1] is read without a
        // check.
        std::int16_t n = 0;
        for (const std::string& l : lines) {
            engine.state.tables.write(Role::kCheckLines, ++n, l.data());
            r().state.voucher_lines[n - 1] = n;
            engine.state.tables.write(Role::kCardReplies, n, replies[n - 1].data());
        }
        engine.state.check.line_count = n;
        r().state.voucher_count = n;
    }
    // Prints the details of a single card line. The line goes into the list, where its reply is
    // found, and also into the working line, which is the card that print_card_details prints.
    std::string details_of(const std::string& line, const std::string& reply) {
        list({line}, {reply});
        std::memcpy(engine.state.check.working_line, line.data(), 128);
        bridge.clear_calls();
        print_card_details(engine);
        return print_tape(bridge);
    }
};

// ---- Card details ----

TEST_F(CardSlipsTest, CardDetailsOfEachKindOfCardLine) {
    // One card per branch of the detail block. The kind picks the short name: V, C, A and D have
    // their own, while both M and X come out as M/C. The other fields pick the entry code, the
    // alternate identifier and the manual wording.
    Card visa;
    Card debit;
    debit.description = "DEBIT   ";
    debit.kind = 'M';
    debit.entry = "D ";
    Card check;
    check.description = "CHECK   ";
    check.number = "0012345678901234";
    check.kind = 'C';
    Card atm;
    atm.description = "ATM CARD";
    atm.kind = 'A';
    atm.keyed = '1';
    Card alternate;
    alternate.alternate = 'A';
    Card amex;
    amex.description = "AMEX    ";
    amex.number = "371234567891234 ";
    amex.kind = 'X';
    Card discover;
    discover.description = "DISCOVER";
    discover.kind = 'D';
    discover.entry = "O1";

    // Lines shared by the expected tapes. The check case uses neither of them, because its block
    // stops after the account line.
    const std::string name = l40(" Account Name JANE Q CUSTOMER");
    const std::string authorized = l40(" AUTH: 12/14/26  16:31  Entered Account") + kBlank;
    struct Case {
        const char* what;
        Card card;
        std::string expected;
    };
    // The entry code takes up blanks between "Pur" and the amount, so the amount stays in its
    // columns: 16 blanks for the plain card, and 6 blanks, "D" and 9 blanks for the debit card.
    // The debit block shows only the first four characters of the authorization 123456 as its
    // code. Its diagnostic text is read from the same reply columns as the date and time, which is
    // why it reads 12/14/26 16:31 here.
    const std::vector<Case> cases = {
        {"credit card", visa,
         kBlank + l40(" VISA     VISA Pur" + sp(13) + "   25.50") + kBlank + name +
             l40(" Account# xxxxxxxxxxxx1111 Expire 12/28") +
             l40(" Seq:0042 Auth:123456 ID:MERCHANT0000042") + authorized},
        {"debit: TERM with store and lane, the diagnostic, the bank's notice", debit,
         kBlank + l40(" DEBIT    M/C  Pur      D" + sp(9) + "25.50") + kBlank + name +
             l40(" Account# xxxxxxxxxxxx1111 Expire 12/28") + l40(" Seq:0042 Code:1234       TERM:  201703") +
             l40(" Diagnostic: 12/14/26 16:31             ") + l40("  CONTACT YOUR financial INSTITUTION") +
             authorized},
        {"check: no name, account and expiry blanked, nothing after", check,
         kBlank + l40(" CHECK    CHK  Pur" + sp(13) + "   25.50") + kBlank +
             l40(" Account#" + sp(10) + "xxx1234")},
        {"ATM keyed by hand: TERM over the identifier, Manual Account kept", atm,
         kBlank + l40(" ATM CARD ATM  Pur" + sp(13) + "   25.50") + kBlank + name +
             l40(" Account# xxxxxxxxxxxx1111 Expire 12/28") + l40(" Seq:0042 Auth:123456     TERM:  201703") +
             l40(" AUTH: 12/14/26  16:31   Manual Account") + kBlank},
        {"alternate identifier", alternate,
         kBlank + l40(" VISA     VISA Pur" + sp(13) + "   25.50") + kBlank + name +
             l40(" Account# xxxxxxxxxxxx1111 ALT. ID#") + l40(" Seq:0042 Auth:123456 ID:MERCHANT0000042") +
             authorized},
        {"fifteen-digit number: 'x' over all but its last four", amex,
         kBlank + l40(" AMEX     M/C  Pur" + sp(13) + "   25.50") + kBlank + name +
             l40(" Account# xxxxxxxxxxx1234  Expire 12/28") +
             l40(" Seq:0042 Auth:123456 ID:MERCHANT0000042") + authorized},
        {"Discover with entry columns 89-90", discover,
         kBlank + l40(" DISCOVER DISC Pur      O1        25.50") + kBlank + name +
             l40(" Account# xxxxxxxxxxxx1111 Expire 12/28") +
             l40(" Seq:0042 Auth:123456 ID:MERCHANT0000042") + authorized},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string line = card_line(c.card);
        // Both tapes are decoded before they are compared, so a failure shows readable text in
        // place of control bytes.
        EXPECT_EQ(decode_tape(details_of(line, reply_for(line))), decode_tape(c.expected));
        // Keeps the expected tape, not the printed one. EXPECT_EQ does not end the test, so the
        // file is written even when the case fails.
        keep_decoded(std::string("details ") + c.what, c.expected);
    }
}

TEST_F(CardSlipsTest, CardDetailsTakeTheSecondDateAndTheReplyOfTheirOwnLine) {
    Card visa;
    const std::string line = card_line(visa);
    std::string reply = reply_for(line);
    // A 'D' in column 202 makes the block take its date and time from the second pair, at columns
    // 237-244 and 246-250.
    reply[201] = 'D';
    reply.replace(236, 8, "12/15/26");
    reply.replace(245, 5, "00:05");
    // Another card line's reply comes first in the list.
    Card other;
    other.number = "5111111111112222";
    std::string other_line = card_line(other);
    // The two lines differ only in the card number, which lies outside the first 30 characters.
    // Without this change the other line's reply, first in the list, would match the printed line
    // as well.
    other_line.replace(0, 8, "OTHERLN ");
    list({other_line, line}, {reply_for(other_line), reply});
    // The working line selects the second list entry, so the print has to pass over the first
    // reply to find its own.
    std::memcpy(engine.state.check.working_line, line.data(), 128);
    bridge.clear_calls();
    print_card_details(engine);
    const std::string tape = print_tape(bridge);
    EXPECT_NE(tape.find(l40(" AUTH: 12/15/26  00:05  Entered Account")), std::string::npos)
        << decode_tape(tape);
    EXPECT_NE(tape.find(l40(" Account# xxxxxxxxxxxx1111 Expire 12/28")), std::string::npos)
        << decode_tape(tape);
    // The identifier field holds the second date now.
    EXPECT_NE(tape.find(l40(" Seq:0042 Auth:123456 ID:MERCH12/15/2640")), std::string::npos)
        << decode_tape(tape);
}

// The closing block's tip lines for each listed card line with its stored reply, then the trailer.
TEST_F(CardSlipsTest, TipAndTotalLinesPrintTheCardDetailsOfEachListedCardLine) {
    Card visa;
    const std::string line = card_line(visa);
    std::string stale = reply_for(line);
    // Both card lines have the same first 30 characters, so the second reply would fit the first
    // line too. That only the second card prints shows that a line is compared with the reply of
    // its own list entry.
    stale[0] = 'Z';  // a reply of another line: no tip block
    Card second;
    second.number = "5111111111112222";
    second.kind = 'M';
    const std::string line2 = card_line(second);
    list({line, line2}, {stale, reply_for(line2)});
    bridge.clear_calls();
    print_tip_and_total_lines(engine);
    const std::string expected =
        l40(sp(20) + "Tip   _____________") + kBlank + l40(sp(20) + "TOTAL _____________") + kBlank +
        l40(" VISA     M/C  Pur" + sp(13) + "   25.50") + kBlank + l40(" Account Name JANE Q CUSTOMER") +
        l40(" Account# xxxxxxxxxxxx2222 Expire 12/28") + l40(" Seq:0042 Auth:123456 ID:MERCHANT0000042") +
        l40(" AUTH: 12/14/26  16:31  Entered Account") + kBlank;
    const std::string tape = print_tape(bridge);
    // Only the start of the tape is compared, because the closing block's trailer follows the card
    // lines.
    EXPECT_EQ(decode_tape(tape.substr(0, expected.size())), decode_tape(expected));
    // The first card ends in 1111 and the second in 2222, so this proves that the unmatched line
    // left nothing behind.
    EXPECT_EQ(tape.find("1111"), std::string::npos);
    // With entries in the card-voucher list the closing block prints card details in place of a
    // charge slip; the empty-list case is tested at the end of the charge slips.
    EXPECT_EQ(engine.seams.log.count("print_charge_slip"), 0);
}

// ---- Signature slips ----

TEST_F(CardSlipsTest, ASettlementLineGetsAStoreAndAnOfficeSlipAndOneCut) {
    Card visa;
    // An 'O' in column 89 makes this a settlement line, and that is what adds the office copy to
    // the store copy.
    visa.entry = "O ";
    const std::string line = card_line(visa);
    list({line}, {reply_for(line)});
    bridge.clear_calls();
    print_signature_slips(engine);
    const std::string stars = l40(std::string(40, '*'));
    // Both copies carry the same detail block. They differ in the banner before it and in the sign
    // line after it, which only the store copy has.
    const std::string details = kBlank + l40(" VISA     VISA Pur      O         25.50") + kBlank +
                                l40(" Account Name JANE Q CUSTOMER") +
                                l40(" Account# xxxxxxxxxxxx1111 Expire 12/28") +
                                l40(" Seq:0042 Auth:123456 ID:MERCHANT0000042") +
                                l40(" AUTH: 12/14/26  16:31  Entered Account") + kBlank;
    // The header of the store copy ends in the guest receipt banner; the office copy's in none.
    const std::string store = "  " + kBlank + stars + l40(" ********* G U E S T  Receipt **********") +
                              stars + details + kBlank + kBlank +
                              l40("  Sign --------------------------------");
    const std::string office = kBlank + kBlank + "  " + details + kBlank;
    EXPECT_EQ(decode_tape(print_tape(bridge)), decode_tape(store + office + kCut));
    keep_decoded("signature slips of a settlement line", store + office + kCut);
    // The state left behind: the settlement mark is set, the copy kind went from 2 to 4 with the
    // two slips, and the card-voucher list is empty.
    EXPECT_EQ(r().state.settlement, 1);
    EXPECT_EQ(r().state.copy_kind, 4);
    EXPECT_EQ(r().state.voucher_count, 0);
}

TEST_F(CardSlipsTest, ChecksDebitLinesAndUnmatchedRepliesGetNoSlipATMNoSignLine) {
    // Four lines, of which three must be passed over: a check by its kind 'C', a debit line by its
    // entry 'D', and the last VISA line because its reply does not match. The ATM card alone has a
    // number ending in 3333, so a 1111 on the tape would betray one of the others.
    Card check;
    check.kind = 'C';
    Card debit;
    debit.entry = "D ";
    Card atm;
    atm.kind = 'A';
    atm.number = "6011000000003333";
    Card visa;
    const std::string lines[] = {card_line(check), card_line(debit), card_line(atm), card_line(visa)};
    std::string stale = reply_for(lines[3]);
    // One changed character within the first 30 is enough to part the reply from its line.
    stale[5] = '#';
    list({lines[0], lines[1], lines[2], lines[3]},
         {reply_for(lines[0]), reply_for(lines[1]), reply_for(lines[2]), stale});
    // A pattern no card line has. The slips load each listed line into the working line, and the
    // last check of this test shows that the caller's content is put back.
    std::memset(engine.state.check.working_line, 'w', 128);
    bridge.clear_calls();
    print_signature_slips(engine);
    const std::string tape = print_tape(bridge);
    // One slip, the ATM card's, without a sign line; one cut.
    EXPECT_NE(tape.find(" VISA     ATM  Pur"), std::string::npos) << decode_tape(tape);
    EXPECT_EQ(tape.find("Sign"), std::string::npos) << decode_tape(tape);
    EXPECT_EQ(tape.find("CHK "), std::string::npos);
    EXPECT_EQ(tape.find("DEBIT"), std::string::npos);
    EXPECT_EQ(tape.find("Diagnostic"), std::string::npos);
    EXPECT_EQ(tape.find("1111"), std::string::npos);
    // The tape ends with the details, two spacer lines and the cut; on a signed store copy the
    // sign line would stand before the cut.
    EXPECT_TRUE(tape.ends_with(l40(" AUTH: 12/14/26  16:31  Entered Account") + kBlank + kBlank + kCut))
        << decode_tape(tape);
    // The header counter rises by one per slip, so 1 confirms that only the ATM card got one. The
    // settlement mark stays 0 because no slip came from an 'O' line.
    EXPECT_EQ(r().state.header_counter, 1);
    EXPECT_EQ(r().state.settlement, 0);
    EXPECT_EQ(r().state.voucher_count, 0);
    EXPECT_EQ(std::string(engine.state.check.working_line, 128), std::string(128, 'w'));
}

// Each card line's slips end with their own cut; the copy kind starts again at 2 for each line.
TEST_F(CardSlipsTest, TwoCardLinesEachGetTheirSlipsAndACut) {
    Card settled;
    settled.entry = "O ";
    Card plain;
    plain.number = "5111111111112222";
    plain.kind = 'M';
    const std::string first = card_line(settled);
    std::string second = card_line(plain);
    // Gives the second line a reply key of its own. As card_line built them, both lines would have
    // the same first 30 characters, and a lookup by key could not tell their replies apart.
    second.replace(0, 8, "SECONDLN");
    list({first, second}, {reply_for(first), reply_for(second)});
    bridge.clear_calls();
    print_signature_slips(engine);
    const std::string tape = print_tape(bridge);
    // Counts occurrences by searching again one character after each hit.
    auto count = [&](const std::string& what) {
        int n = 0;
        for (std::size_t at = tape.find(what); at != std::string::npos; at = tape.find(what, at + 1)) ++n;
        return n;
    };
    // Three slips but two cuts: the settled line's store and office copies share one cut, and the
    // plain line's store copy has the other.
    EXPECT_EQ(count(kCut), 2) << decode_tape(tape);
    EXPECT_EQ(count("G U E S T"), 2) << "a store copy per line";
    EXPECT_EQ(count("  Sign ----"), 2) << "the store copies sign, the office copy does not";
    // Two slips for the settled line and one for the plain line.
    EXPECT_EQ(r().state.header_counter, 3);
    const std::size_t first_cut = tape.find(kCut);
    // The last mention of the first card comes before the first cut and the first mention of the
    // second card after it, so no slip ends up on the other card's paper.
    EXPECT_LT(tape.rfind("xxxxxxxxxxxx1111"), first_cut);
    EXPECT_GT(tape.find("xxxxxxxxxxxx2222"), first_cut);
    EXPECT_TRUE(tape.ends_with(l40("  Sign --------------------------------") + kCut)) << decode_tape(tape);
    // Started again at 2 for the second line and raised once by its single slip. Without the new
    // start it would have gone on from the 4 of the first line.
    EXPECT_EQ(r().state.copy_kind, 3);
}

// ---- Charge slips ----

class ChargeSlipTest : public CardSlipsTest {
  protected:
    ChargeSlipTest() { bridge.set_host(&server); }
    // Header columns: 36 order kind, 37-39 and 80-84 the account, 40, 43, 79, 89-90 tender kind.
    void header(const char* tender, char order_kind, const char* head = "A12", const char* tail = "34567") {
        char* h = engine.state.order.header;
        std::memcpy(h + 88, tender, 2);
        h[35] = order_kind;
        std::memcpy(h + 36, head, 3);
        std::memcpy(h + 79, tail, 5);
    }
    // Sets the amount due first, because the charge slip decides from it whether tip lines print
    // and, for some tenders, whether there is a slip at all.
    std::string slip(double due) {
        engine.state.check_totals.totals.AmountDue = due;
        bridge.clear_calls();
        print_charge_slip(engine);
        return print_tape(bridge);
    }
    testing::RecordServer server;
};

// Parts of the expected slips, joined in the order tip, agreement, sign. kAgree and kSign bring
// their own leading spacer line and kTip does not, so a kBlank is written before kTip where the
// slip has one.
const std::string kTip = l40(sp(20) + "Tip   _____________") + kBlank + l40(sp(20) + "TOTAL _____________");
const std::string kAgree =
    kBlank + l40(" I agree to pay above total AMOUNT") + l40(" according to card issuer agreement.");
const std::string kSign = kBlank + l40("  Sign      _________________________") + kBlank;

TEST_F(ChargeSlipTest, CompAccountAndRoomSlips) {
    // The room form is used by tender kind 37 and by the 3x kinds without a form of their own,
    // here 38.
    const std::string room = l40("Room# A1234567 Print Room#______________") + kBlank +
                             l40("Print Name _____________________________");
    struct Case {
        const char* what;
        const char* tender;
        char order_kind;
        char column40;
        char column43;
        double due;
        std::string expected;
    };
    // Tender kinds 35 and 36 print their slip whatever is due. Kind 37 needs an amount due or a
    // '5' in column 43, and a '1' in column 40 suppresses it unless that '5' is there. Kind 38
    // ignores both columns and goes by the amount alone. A negative amount such as -3.25 counts as
    // due. Order kind '6' drops the agreement.
    const std::vector<Case> cases = {
        {"comp", "35", '4', ' ', ' ', 0, kBlank + l40("Comp Slip# A1234567") + kSign},
        {"account", "36", '4', ' ', ' ', 12.5,
         kBlank + l40("Acct# A1234567Print Name________________") + kSign},
        {"room with '5' at 43: no tip lines", "37", '4', '1', '5', 0, room + kSign},
        {"room with an amount due", "37", '4', ' ', ' ', -3.25, room + kBlank + kTip + kAgree + kSign},
        {"room of a delivery order: no agreement", "37", '6', ' ', ' ', 3.25, room + kBlank + kTip + kSign},
        {"room with '1' at 40", "37", '4', '1', ' ', 3.25, ""},
        {"room settled", "37", '4', ' ', ' ', 0, ""},
        {"another 3x kind with an amount due", "38", '4', '1', ' ', 3.25,
         room + kBlank + kTip + kAgree + kSign},
        {"another 3x kind settled", "38", '4', ' ', '5', 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // header() leaves columns 40 and 43 as they were, so they are set for every case;
        // otherwise a '1' or '5' would carry over into the next one.
        header(c.tender, c.order_kind);
        engine.state.order.header[39] = c.column40;
        engine.state.order.header[42] = c.column43;
        EXPECT_EQ(decode_tape(slip(c.due)), decode_tape(c.expected));
        keep_decoded(std::string("charge slip ") + c.what, c.expected);
    }
    EXPECT_EQ(server.requests_by_function[2], 0) << "house charges read no customer record";
}

TEST_F(ChargeSlipTest, AccountSlipFromTheCustomerRecordAndItsSubRecord) {
    // A customer record is keyed by "16" and the account; its sub-record has the account padded
    // with blanks and then 0001. The record text is made of 24-character fields, which is why the
    // names are padded: each field becomes one address line, indented by ten.
    server.put("16A1234567",
               "JANE Q CUSTOMER         12 ELM STREET           SPRINGFIELD             555-0100", 40);
    server.put("16A1234567        0001", "BACK DOOR               RING TWICE", 41);
    server.put("16712345", "JOHN ROE                9 OAK LANE", 42);
    const std::string address = l40(sp(10) + "JANE Q CUSTOMER") + l40(sp(10) + "12 ELM STREET") +
                                l40(sp(10) + "SPRINGFIELD") + l40(sp(10) + "555-0100");
    const std::string sub = l40(sp(10) + "BACK DOOR") + l40(sp(10) + "RING TWICE");
    struct Case {
        const char* what;
        char order_kind;
        const char* tail;
        std::int16_t document_mode;
        std::int16_t delivery_mark;
        double due;
        std::string expected;
    };
    // After the address the order kind decides. Kinds 4 and 5 end there, and so does kind 6 when
    // the delivery mark shows that a voucher has already printed the tip lines. Kinds 1 and 2 go
    // on to the agreement and sign lines, with tip lines before them only if an amount is due and
    // document mode is off. Kind 1 leaves out the sub-record.
    const std::vector<Case> cases = {
        {"delivery", '6', "34567", 0, 0, 12.5,
         l40(" Account # A1234567 6      DELIVERY") + kBlank + address + sub + kBlank + kTip + kSign},
        {"delivery after the voucher's tip lines", '6', "34567", 0, 1, 12.5,
         l40(" Account # A1234567 6      DELIVERY") + kBlank + address + sub + kBlank},
        {"eat in ends after the address", '4', "34567", 0, 0, 12.5,
         l40(" Account # A1234567 4      EAT  In") + kBlank + address + sub + kBlank},
        {"pick up ends after the address", '5', "34567", 0, 0, 12.5,
         l40(" Account # A1234567 5      PICK Up") + kBlank + address + sub + kBlank},
        {"kind 1 with an amount due: no sub-record, tip and agreement", '1', "34567", 0, 0, 12.5,
         l40(" Account # A1234567 1") + kBlank + address + kBlank + kTip + kAgree + kSign},
        {"kind 1 settled: agreement and sign only", '1', "34567", 0, 0, 0,
         l40(" Account # A1234567 1") + kBlank + address + kBlank + kAgree + kSign},
        {"kind 2 in document mode: agreement and sign only", '2', "34567", 1, 0, 12.5,
         l40(" Account # A1234567 2") + kBlank + address + sub + kBlank + kAgree + kSign},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        header("10", c.order_kind, "A12", c.tail);
        // Both are set for every case, since document mode and the delivery mark each change which
        // lines follow the address.
        r().settings.document_mode = c.document_mode;
        r().state.delivery_slip = c.delivery_mark;
        EXPECT_EQ(decode_tape(slip(c.due)), decode_tape(c.expected));
        keep_decoded(std::string("account slip ") + c.what, c.expected);
    }

    // The account left-justified in the key; blank columns 80-84 end the slip after the address.
    header("10", '2', "  7", "12345");
    // The last case of the loop left document mode on, which would suppress the tip lines expected
    // here.
    r().settings.document_mode = 0;
    r().state.delivery_slip = 0;
    // The record has only two fields. The other two address lines are still printed, as 40 blanks
    // each, so the address block keeps four lines.
    EXPECT_EQ(decode_tape(slip(12.5)),
              decode_tape(l40(" Account # 712345   2") + kBlank + l40(sp(10) + "JOHN ROE") +
                          l40(sp(10) + "9 OAK LANE") + l40("") + l40("") + kBlank + kTip + kAgree + kSign));
    server.put("16A12", "ANN LEE", 43);
    // The same order kind and amount as before, but with columns 80-84 blank. The record for A12
    // is found and its address printed, yet no tip, agreement or sign lines follow.
    header("10", '2', "A12", "     ");
    EXPECT_EQ(decode_tape(slip(12.5)),
              decode_tape(l40(" Account # A12      2") + kBlank + l40(sp(10) + "ANN LEE") + l40("") +
                          l40("") + l40("") + kBlank));
}

TEST_F(ChargeSlipTest, NoCustomerRecordOrNoCustomerPrintsNothing) {
    // An account the server does not have. One request is made and nothing is printed, not even
    // the account line.
    header("10", '6', "B99", "00001");
    EXPECT_EQ(slip(12.5), "");
    EXPECT_EQ(server.requests_by_function[2], 1);
    // Neither an order kind nor column 79: no record is asked for.
    header("10", ' ');
    EXPECT_EQ(slip(12.5), "");
    EXPECT_EQ(server.requests_by_function[2], 1);
    // Column 79 alone asks.
    engine.state.order.header[78] = '1';
    EXPECT_EQ(slip(12.5), "");
    EXPECT_EQ(server.requests_by_function[2], 2);
}

// Where the program calls it: the closing block with an empty card-voucher list.
TEST_F(ChargeSlipTest, ADeliveryOrderAfterAnEarlierVoucherStillGetsItsTipAndSignLines) {
    server.put("16A1234567", "JANE Q CUSTOMER", 40);
    header("10", '6');
    // Set directly and not through slip(), because here the closing block itself has to call the
    // charge slip.
    engine.state.check_totals.totals.AmountDue = 12.5;
    r().state.delivery_slip = 1;  // as an earlier order's card purchase voucher left it
    bridge.clear_calls();
    print_tip_and_total_lines(engine);
    const std::string expected = l40(" Account # A1234567 6      DELIVERY") + kBlank +
                                 l40(sp(10) + "JANE Q CUSTOMER") + l40("") + l40("") + l40("") + kBlank +
                                 kTip + kSign;
    const std::string tape = print_tape(bridge);
    // Only the start is compared; the closing block prints its trailer after the slip.
    EXPECT_EQ(decode_tape(tape.substr(0, expected.size())), decode_tape(expected));
    // The mark is cleared on the way. Had it still been 1 when the slip was printed, the slip
    // would have ended after the address, as in the marked delivery case above.
    EXPECT_EQ(r().state.delivery_slip, 0);
}

}  // namespace
}  // namespace pos::engine

namespace pos::engine {
namespace {

// Cases written from the printed forms' description alone: store 012, lane 04, sequence 0007,
// amount 28.95, name PEREZ/JUAN, terminal identifier TERMID000000001.
class CardSlipCasesTest : public ChargeSlipTest {
  protected:
    // Runs after the base fixture's constructor and so replaces its store 017 and lane 03. The
    // debit line's TERM field then reads 201204 where the earlier cases have 201703.
    CardSlipCasesTest() {
        std::memcpy(r().settings.store_number, "012", 3);
        std::memcpy(r().settings.lane_number, "04", 2);
    }
    static std::string line_of(char kind, const char* entry, char alternate = ' ', char keyed = ' ',
                               const char* description = "VISA    ") {
        // The initializers follow the member order of Card: description, number, kind, alternate,
        // entry, keyed. Reordering that struct would put these values into the wrong fields.
        std::string l = card_line({description, "4111111111111111", kind, alternate, entry, keyed});
        l.replace(65, 4, "0007");
        l.replace(69, 8, "   28.95");
        return l;
    }
    static std::string reply_of(const std::string& line, const char* diagnostic = nullptr,
                                bool second = false) {
        std::string r(256, ' ');
        r.replace(0, 30, line.substr(0, 30));
        r.replace(121, 10, "PEREZ/JUAN");
        r.replace(152, 5, "12/28");
        // The diagnostic is a 24-character text starting at the date's column, so it goes in
        // before the date and time, which then overwrite its beginning. Its tail, such as "TRANS
        // OK", lies beyond them and survives.
        if (diagnostic) r.replace(204, 24, diagnostic);
        r.replace(204, 8, "12/14/26");
        r.replace(213, 5, "13:05");
        r.replace(231, 15, "TERMID000000001");
        // Must come after the identifier, because the second date and time overwrite part of it:
        // TERMID000000001 becomes TERMI12/15/2600.
        if (second) {
            r[201] = 'D';
            r.replace(236, 8, "12/15/26");
            r.replace(245, 5, "00:10");
        }
        return r;
    }
};

TEST_F(CardSlipCasesTest, CardDetailLinesByInput) {
    const std::string name = l40(" Account Name PEREZ/JUAN");
    const std::string account = l40(" Account# xxxxxxxxxxxx1111 Expire 12/28");
    const std::string auth = l40(" Seq:0007 Auth:123456 ID:TERMID000000001");
    const std::string entered = l40(" AUTH: 12/14/26  13:05  Entered Account") + kBlank;
    struct Case {
        const char* what;
        std::string line;
        std::string reply;
        std::string expected;
    };
    const std::string visa = line_of('V', "  ");
    const std::string mc = line_of('M', "  ");
    const std::string debit = line_of('V', "D ", ' ', ' ', "DEBITO  ");
    const std::string alt = line_of('V', "  ", 'A');
    const std::string keyed = line_of('V', "O ", ' ', '1');
    const std::string check = line_of('C', "  ");
    // The diagnostic shares its first characters with the date and time.
    const char* diagnostic = "12/14/26 13:05 TRANS OK ";
    // The debit case shows the whole diagnostic, tail included, where the earlier fixture had only
    // the date and time to show. The keyed case combines three inputs: the 'O' entry, the manual
    // wording and the second date.
    const std::vector<Case> cases = {
        {"visa", visa, reply_of(visa),
         kBlank + l40(" VISA     VISA Pur                28.95") + kBlank + name + account + auth + entered},
        {"other kind", mc, reply_of(mc),
         kBlank + l40(" VISA     M/C  Pur                28.95") + kBlank + name + account + auth + entered},
        {"debit", debit, reply_of(debit, diagnostic),
         kBlank + l40(" DEBITO   VISA Pur      D         28.95") + kBlank + name + account +
             l40(" Seq:0007 Code:1234       TERM:  201204") + l40(" Diagnostic: 12/14/26 13:05 TRANS OK") +
             l40("  CONTACT YOUR financial INSTITUTION") + entered},
        {"alternate id", alt, reply_of(alt),
         kBlank + l40(" VISA     VISA Pur                28.95") + kBlank + name +
             l40(" Account# xxxxxxxxxxxx1111 ALT. ID#") + auth + entered},
        {"keyed settlement, second date", keyed, reply_of(keyed, nullptr, true),
         kBlank + l40(" VISA     VISA Pur      O         28.95") + kBlank + name + account +
             l40(" Seq:0007 Auth:123456 ID:TERMI12/15/2600") +
             l40(" AUTH: 12/15/26  00:10   Manual Account") + kBlank},
        {"check", check, reply_of(check),
         kBlank + l40(" VISA     CHK  Pur                28.95") + kBlank +
             l40(" Account#          xxx1111")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decode_tape(details_of(c.line, c.reply)), decode_tape(c.expected));
    }
}

TEST_F(CardSlipCasesTest, ChargeSlipsByTenderKindAndAmountDue) {
    server.put("1612345678",
               "PEREZ JUAN              CALLE REFORMA 100       COL CENTRO              55 1234 5678", 50);
    const std::string room = l40("Room# 12345678 Print Room#______________") + kBlank +
                             l40("Print Name _____________________________");
    const std::string address = l40(sp(10) + "PEREZ JUAN") + l40(sp(10) + "CALLE REFORMA 100") +
                                l40(sp(10) + "COL CENTRO") + l40(sp(10) + "55 1234 5678");
    struct Case {
        const char* tender;
        char order_kind;
        char column40;
        char column43;
        double due;
        std::string expected;
    };
    // The pair 0.009 and 0.01 fixes the limit: less than one cent counts as settled and prints no
    // room slip, one cent prints it in full. Kind 34 behaves like 38 above. Under tender 10, order
    // kind 3 loses only its tip lines when nothing is due and keeps agreement and sign.
    const std::vector<Case> cases = {
        {"35", '4', ' ', ' ', 28.95, kBlank + l40("Comp Slip# 12345678") + kSign},
        {"36", '4', ' ', ' ', 28.95, kBlank + l40("Acct# 12345678Print Name________________") + kSign},
        {"37", '4', ' ', '5', 0, room + kSign},
        {"37", '4', ' ', ' ', 28.95, room + kBlank + kTip + kAgree + kSign},
        {"37", '6', ' ', ' ', 28.95, room + kBlank + kTip + kSign},
        {"37", '4', '1', ' ', 28.95, ""},
        {"37", '4', ' ', ' ', 0.009, ""},
        {"37", '4', ' ', ' ', 0.01, room + kBlank + kTip + kAgree + kSign},
        {"34", '4', ' ', ' ', 1.00, room + kBlank + kTip + kAgree + kSign},
        {"34", '4', ' ', ' ', 0, ""},
        {"10", '4', ' ', ' ', 28.95, l40(" Account # 12345678 4      EAT  In") + kBlank + address + kBlank},
        {"10", '6', ' ', ' ', 28.95,
         l40(" Account # 12345678 6      DELIVERY") + kBlank + address + kBlank + kTip + kSign},
        {"10", '3', ' ', ' ', 28.95,
         l40(" Account # 12345678 3") + kBlank + address + kBlank + kTip + kAgree + kSign},
        {"10", '3', ' ', ' ', 0, l40(" Account # 12345678 3") + kBlank + address + kBlank + kAgree + kSign},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tender) + " kind " + c.order_kind + " due " + std::to_string(c.due));
        // The parts "123" and "45678" form account 12345678, the number in the server's record key
        // after the leading 16.
        header(c.tender, c.order_kind, "123", "45678");
        engine.state.order.header[39] = c.column40;
        engine.state.order.header[42] = c.column43;
        EXPECT_EQ(decode_tape(slip(c.due)), decode_tape(c.expected));
    }
}

}  // namespace
}  // namespace pos::engine
