// The answers the simulator lays into a terminal's credit record, and its poll of the token
// record against a file server kept in memory that sets tokens as the file server does.
#include "tools/creditsim/credit_answer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/clock.h"
#include "tools/creditsim/credit_poller.h"

namespace pos::creditsim {
namespace {

// The byte count comes from n and not from a terminator, so zero bytes and trailing blanks take
// part in the comparison. Like word and put, it checks no bounds: at + n must stay inside the
// image.
std::string text(const Image& r, std::size_t at, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(r.data() + at), n);
}
int word(const Image& r, std::size_t at) {
    return platform::get_u16(r.data() + at);
}
// Copies the characters without a terminator and leaves the bytes after them as they were. Tests
// rely on this to change one field of a finished record, such as the 16 digits of a card while
// "=2512101" stays behind them.
void put(Image& r, std::size_t at, const std::string& t) {
    std::memcpy(r.data() + at, t.data(), t.size());
}

// Terminal 4's record with a swiped card sale of 28.95, as the terminal writes it.
Image swiped_request() {
    Image r{};
    // Blanks go over bytes 0-255 only; the last two bytes, 256-257, hold the record number as a
    // binary word.
    std::memset(r.data(), ' ', 256);
    put(r, 0, "21004");
    // Word 22 is the status: 1 marks a posted request and 2 an answered one. The kind in byte 24
    // is likewise raised by 10 in an answer, so 3 here comes back as 13.
    platform::put_u16(r.data() + 22, 1);
    r[24] = 3;
    platform::put_u16(r.data() + 25, 1);
    put(r, 27, "10");
    put(r, 51, "1225");
    // The track is 24 characters and fills 56-79, which is why the zero that ends it stands at 80.
    put(r, 56, "4111111111111111=2512101");
    r[80] = 0;  // the track's end
    // The amount is eight characters, right-aligned in 97-104, with its decimal point written out;
    // read_facts turns it into 2895 cents.
    put(r, 97, "   28.95");
    put(r, 115, "001012");
    platform::put_u16(r.data() + 256, 57);
    return r;
}

const frames::CValidateCreditCard& types() {
    // Built on the first call and then shared by const reference, so the tests all look cards up
    // in the same table.
    static const frames::CValidateCreditCard t = [] {
        frames::CValidateCreditCard v(frames::CardTableMode::kCreditProgram);
        v.LoadFromText("");
        return v;
    }();
    return t;
}

// EXPECT_TRUE does not stop the test, so a line that fails to parse is reported with the parser's
// message and an empty Rule is returned instead of dereferencing a result that is not there.
Rule rule_of(const std::string& line) {
    std::string error;
    auto r = parse_rule(line, error);
    EXPECT_TRUE(r) << line << ": " << error;
    return r ? *r : Rule{};
}

// A fixed moment, so the date and time fields can be compared as literals: "061425" is month, day
// and two-digit year, "1830" is hours and minutes, and the 5 seconds do not appear.
std::time_t june_14_1830() {
    return platform::make_local_time(2025, 6, 14, 18, 30, 5);
}

// The answered fields lie directly one after another from 24 to 78, so they are checked in record
// order: a field written one byte too long would spoil the start of the next one.
TEST(CreditAnswer, AnApprovalFillsTwentyTwoToSeventyEightAndKeepsTheRest) {
    const Image request = swiped_request();
    const Image a = card_answer(request, rule_of("card * * approve 123456"), types(), june_14_1830());
    EXPECT_EQ(text(a, 0, 5), "21004");
    EXPECT_EQ(word(a, 22), 2);
    EXPECT_EQ(a[24], 13);
    EXPECT_EQ(text(a, 25, 2), "AP");
    EXPECT_EQ(text(a, 27, 30), "APPROVED                      ");
    EXPECT_EQ(text(a, 57, 6), "123456");
    EXPECT_EQ(text(a, 63, 6), "061425");
    EXPECT_EQ(text(a, 69, 4), "1830");
    EXPECT_EQ(a[73], 1);  // the byte, not the digit
    EXPECT_EQ(text(a, 74, 2), "VI");
    EXPECT_EQ(text(a, 76, 3), "000");
    // The range runs to the end of the image and so includes the record number at 256-257, which
    // the poller needs unchanged when it writes the answer back.
    for (std::size_t at = 79; at < 258; ++at) EXPECT_EQ(a[at], request[at]) << at;
}

TEST(CreditAnswer, ADeclineKeyedCardsChecksAndDebit) {
    // Declined: "ER", the text (cut at 30, padded with blanks), approval "000000".
    Image a =
        card_answer(swiped_request(), rule_of("card * * decline DENIED [755]"), types(), june_14_1830());
    EXPECT_EQ(text(a, 25, 2), "ER");
    EXPECT_EQ(text(a, 27, 30), "DENIED [755]                  ");
    EXPECT_EQ(text(a, 57, 6), "000000");
    // The text has 34 characters; the last four must be dropped, because the approval code starts
    // at 57, right behind the 30 bytes of text.
    a = card_answer(swiped_request(), rule_of("card * * decline 0123456789012345678901234567890123"), types(),
                    june_14_1830());
    EXPECT_EQ(text(a, 27, 30), "012345678901234567890123456789");
    EXPECT_EQ(text(a, 57, 6), "000000");

    // Keyed (word 0 at 25): the number at 30, input type 2; a Master Card.
    Image keyed = swiped_request();
    // With the input word at 0 the number is taken from 30. Zeros fill 30-50, up to the expiry
    // date at 51, so the number ends after its 16 digits; the track, 56-96, is emptied up to the
    // amount at 97.
    platform::put_u16(keyed.data() + 25, 0);
    std::memset(keyed.data() + 30, 0, 21);
    put(keyed, 30, "5500000000000004");
    std::memset(keyed.data() + 56, 0, 41);
    a = card_answer(keyed, rule_of("card * * approve 777777"), types(), june_14_1830());
    EXPECT_EQ(a[73], 2);
    EXPECT_EQ(text(a, 74, 2), "MC");

    // A check: its code at 56 is the card type; a debit card is "DB", kind 14.
    Image check = swiped_request();
    std::memset(check.data() + 56, 0, 41);
    put(check, 56, "C0T123456789T0012345");
    std::string number;
    // The record still has kind 3 like a card sale, so it is the code "C0" at the start of the
    // track field that makes it a check.
    EXPECT_EQ(read_facts(check, number).what, Want::kCheck);
    a = card_answer(check, rule_of("check * * approve"), types(), june_14_1830());
    EXPECT_EQ(text(a, 74, 2), "C0");
    Image debit = swiped_request();
    // Here the kind byte alone makes the sale a debit: the track still holds the number that gave
    // "VI" above, yet the card type becomes "DB".
    debit[24] = 4;
    a = card_answer(debit, rule_of("debit * * approve"), types(), june_14_1830());
    EXPECT_EQ(a[24], 14);
    EXPECT_EQ(text(a, 74, 2), "DB");
    // A number of no known range: two blanks.
    Image other = swiped_request();
    put(other, 56, "9111111111111111");
    a = card_answer(other, rule_of("card * * approve"), types(), june_14_1830());
    EXPECT_EQ(text(a, 74, 2), "  ");
}

TEST(CreditAnswer, TheFactsOfARequest) {
    // read_facts reports in two ways: it returns the facts and also fills this string with the
    // card number. The string is reused through the test, so later calls find an old number in it.
    std::string number;
    RequestFacts f = read_facts(swiped_request(), number);
    EXPECT_EQ(f.what, Want::kCard);
    EXPECT_EQ(f.cents, 2895);
    EXPECT_EQ(number, "4111111111111111");
    Image with_sentinel = swiped_request();
    // The start sentinel must not become part of the number. The track is now 25 characters, so
    // its last digit overwrites the zero at 80 and blanks follow; the number has to end at the '='
    // sign.
    put(with_sentinel, 56, ";4111111111111111=2512101");
    EXPECT_EQ(read_facts(with_sentinel, number).ending_of, "4111111111111111");

    Image room{};
    std::memset(room.data(), ' ', 256);
    put(room, 0, "21004");
    platform::put_u16(room.data() + 22, 1);
    // Kind 2 is a room charge and has a layout of its own: the room stands at 25 and the amount at
    // 79, where a card sale has its input word and its amount at 97.
    room[24] = 2;
    put(room, 25, "H/1234");
    put(room, 79, "   31.34");
    f = read_facts(room, number);
    EXPECT_EQ(f.what, Want::kRoom);
    EXPECT_EQ(f.cents, 3134);
    EXPECT_EQ(f.ending_of, "H/1234");
    // The string still held the card number of the call before, so this shows that read_facts
    // empties it when a request has no card.
    EXPECT_TRUE(number.empty());
    EXPECT_TRUE(is_request(room));
    // Both conditions are tried singly: first an unknown kind with status 1, then a valid kind 3
    // with status 2, which is already an answer. Either one alone is enough to refuse the record.
    room[24] = 5;
    EXPECT_FALSE(is_request(room));
    room[24] = 3;
    platform::put_u16(room.data() + 22, 2);
    EXPECT_FALSE(is_request(room));
}

// Terminal 4's record with a request of the terminal's card forms: kind 3, the data from 25
// zero-filled where the form writes nothing, the tender kind at 127.
Image form_request(char tender_kind, const std::string& track, const std::string& amount) {
    // Starting from zeros and not blanks means that a track of any length is ended by the zero
    // behind it, and that a tender kind of 0 looks like a field the form never wrote.
    Image r{};
    put(r, 0, "21004                 ");
    platform::put_u16(r.data() + 22, 1);
    r[24] = 3;
    platform::put_u16(r.data() + 25, 1);
    put(r, 27, tender_kind == 'G' ? "73" : "21");
    put(r, 51, "4912");
    put(r, 56, track);
    put(r, 97, amount);
    put(r, 115, "001012");
    r[127] = static_cast<std::uint8_t>(tender_kind);
    if (tender_kind == 'G') r[128] = 'N';
    // A mark beyond the answer text, which ends at 189, so that the comparisons of the tail have
    // something other than zeros to lose.
    put(r, 200, "KEPT");
    platform::put_u16(r.data() + 256, 57);
    return r;
}

TEST(CreditAnswer, TheTenderKindAndTheCheckCodeSayWhatIsAsked) {
    // The cases fix an order of precedence: a check code at the start of the track wins over the
    // tender kind, the tender kind wins over the card's number range, and the range decides when
    // neither is there. A check without a code gets "C0", and a code in small letters is echoed as
    // sent. A check's ending_of is its digits alone: "C1T12345678T 1234U" gives "12345678" and
    // "1234" joined.
    struct Case {
        char tender_kind;
        const char* track;
        Want what;
        const char* card_type;
        const char* ending_of;
    } cases[] = {
        {'D', "4111111111111111=2512101", Want::kDebit, "DB", "4111111111111111"},
        {'G', "6012345678901234=4912101", Want::kGift, "SV", "6012345678901234"},
        {'C', "T12345678T 1234U", Want::kCheck, "C0", "123456781234"},
        {0, "C1T12345678T 1234U", Want::kCheck, "C1", "123456781234"},
        {0, "c2T12345678T 1234U", Want::kCheck, "c2", "123456781234"},
        {'D', "C0T12345678T 1234U", Want::kCheck, "C0", "123456781234"},  // the code wins
        {0, "5500000000000004=2512101", Want::kCard, "MC", "5500000000000004"},
    };
    for (const Case& c : cases) {
        const Image request = form_request(c.tender_kind, c.track, "   12.34");
        std::string number;
        const RequestFacts f = read_facts(request, number);
        EXPECT_EQ(f.what, c.what) << c.track;
        EXPECT_EQ(f.cents, 1234) << c.track;
        EXPECT_EQ(f.ending_of, c.ending_of) << c.track;
        const Image a = card_answer(request, rule_of("* * * approve"), types(), june_14_1830());
        EXPECT_EQ(a[24], 13) << c.track;
        EXPECT_EQ(text(a, 25, 2), "AP") << c.track;
        EXPECT_EQ(text(a, 74, 2), c.card_type) << c.track;
    }
    // A keyed gift card: card input 0, the number in the track field, nothing at 30.
    Image keyed = form_request('G', "6012345678900002", "   12.50");
    // Unlike the keyed card sale further up, an input word of 0 does not mean here that the number
    // is at 30: that field is empty, and the number must be found in the track field.
    platform::put_u16(keyed.data() + 25, 0);
    std::string number;
    EXPECT_EQ(read_facts(keyed, number).ending_of, "6012345678900002");
    EXPECT_EQ(number, "6012345678900002");
    const std::string line = request_line(4, keyed, rule_of("gift * * approve"));
    EXPECT_NE(line.find("gift card xxxxxxxxxxxx0002 12.50"), std::string::npos) << line;
}

TEST(CreditAnswer, AnApprovalsTagsFillTheAnswerTextAtNinety) {
    // The answer text begins with four blanks and the approval code zero-filled to eight digits,
    // so "12" becomes "00000012". The tags follow in the order the rule gives them. "*" stands for
    // the request's own amount, sign included, whole amounts gain two decimals, and a DB tag
    // without a fee gets 0.00.
    struct Case {
        char tender_kind;
        const char* amount;
        const char* rule;
        const char* text;  // record bytes 90-189, up to the blanks that end them
    } cases[] = {
        {'G', "   12.50", "gift * * approve 654321 APPROVED SV=4444 B1=10.00 B3=35.00 B4=*",
         "    00654321SV 4444     B1     10.00 B3     35.00 B4     12.50"},
        {'G', "  -20.00", "gift * * approve 654321 VOID B4=* B1=0", "    00654321B4    -20.00 B1      0.00"},
        {'D', "   17.34", "debit * * approve 333333 APPROVED DB=00003333,0.50",
         "    00333333DB 00003333       0.50"},
        {'D', "   17.34", "debit * * approve 333333 APPROVED DB=77", "    00333333DB 77             0.00"},
        {'C', "   30.00", "check * * approve 222222 CHECK OK CK=1001", "    00222222CK 1001"},
        {0, "   12.34", "card * * approve 12 OK CK=12345678 SV=1 DB=2,9.99 B1=1 B3=2 B4=3",
         "    00000012CK 12345678 SV 1        DB 2              9.99 B1      1.00 B3      2.00 B4      3.00"},
    };
    for (const Case& c : cases) {
        const Image request = form_request(c.tender_kind, "6012345678901234=4912101", c.amount);
        const Image a = card_answer(request, rule_of(c.rule), types(), june_14_1830());
        std::string expected = c.text;
        // The expected text is blank-filled to 100 characters because an approval with tags
        // rewrites all of 90-189. That covers the tender kind at 127, so the kind has to be read
        // from the request and not from the finished answer.
        expected.resize(100, ' ');
        EXPECT_EQ(text(a, 90, 100), expected) << c.rule;
        EXPECT_EQ(text(a, 25, 2), "AP") << c.rule;
        // The bytes on both sides of the answer text, 79-89 and 190-257, must still be those of
        // the request.
        for (std::size_t at = 79; at < 90; ++at) EXPECT_EQ(a[at], request[at]) << c.rule << " " << at;
        for (std::size_t at = 190; at < 258; ++at) EXPECT_EQ(a[at], request[at]) << c.rule << " " << at;
    }
    // Where the card forms look: the gift's B1 value in the 10 characters after its tag at 114,
    // the SV value 3 after its tag at 102; the debit's value 3 after "DB" and its fee 14 after.
    Image gift = card_answer(form_request('G', "6012345678901234=4912101", "   12.50"),
                             rule_of("gift * * approve 654321 APPROVED SV=4444 B1=10.00 B3=35.00 B4=*"),
                             types(), june_14_1830());
    // Positions follow from the entries before them: an SV entry takes 12 characters and a B entry
    // 13, so the tags start at 102, 114, 127 and 140. Changing a width or the order in the rule
    // moves the tags behind it.
    EXPECT_EQ(text(gift, 102, 2), "SV");
    EXPECT_EQ(text(gift, 105, 8), "4444    ");
    EXPECT_EQ(text(gift, 114, 2), "B1");
    EXPECT_EQ(text(gift, 116, 10), "     10.00");
    EXPECT_EQ(text(gift, 127, 2), "B3");
    EXPECT_EQ(text(gift, 129, 10), "     35.00");
    EXPECT_EQ(text(gift, 140, 2), "B4");
    EXPECT_EQ(text(gift, 142, 10), "     12.50");
    EXPECT_EQ(text(gift, 94, 8), "00654321");  // characters 4-11 of the answer text
    Image debit =
        card_answer(form_request('D', "4111111111111111=2512101", "   17.34"),
                    rule_of("debit * * approve 333333 APPROVED DB=00003333,0.50"), types(), june_14_1830());
    EXPECT_EQ(text(debit, 102, 2), "DB");
    EXPECT_EQ(text(debit, 105, 8), "00003333");
    EXPECT_EQ(text(debit, 116, 8), "    0.50");
    Image check = card_answer(form_request('C', "C1T12345678T 1234U", "   30.00"),
                              rule_of("check * * approve 222222 CHECK OK CK=1001"), types(), june_14_1830());
    EXPECT_EQ(text(check, 102, 2), "CK");
    EXPECT_EQ(text(check, 105, 8), "1001    ");
}

TEST(CreditAnswer, WithoutTagsOrWhenDeclinedTheRequestsBytesStayFromSeventyNine) {
    // Tags are taken out of approvals only. In the second rule "B1=0.00" is part of the words of
    // the decline, so nothing is laid at 90 and the request's bytes remain there.
    for (const char* rule : {"gift * * approve 654321", "gift * * decline NO FUNDS B1=0.00",
                             "debit * * decline DENIED", "check * * late 3 decline LATE"}) {
        const Image request = form_request('G', "6012345678901234=4912101", "   12.50");
        const Image a = card_answer(request, rule_of(rule), types(), june_14_1830());
        for (std::size_t at = 79; at < 258; ++at) EXPECT_EQ(a[at], request[at]) << rule << " " << at;
    }
    const Image declined = card_answer(form_request('G', "6012345678901234=4912101", "   12.50"),
                                       rule_of("gift * * decline NO FUNDS B1=0.00"), types(), june_14_1830());
    EXPECT_EQ(text(declined, 25, 2), "ER");
    EXPECT_EQ(text(declined, 27, 30), "NO FUNDS B1=0.00              ");
}

Image room_request(int kind) {
    // The charge fills the 16 characters from 25. Three amounts of eight characters follow at 79,
    // 87 and 95, the first being the one read_facts takes. The record number stays zero, as these
    // images go straight to room_answer and never through the server.
    Image r{};
    std::memset(r.data(), ' ', 256);
    put(r, 0, "21005");
    platform::put_u16(r.data() + 22, 1);
    r[24] = static_cast<std::uint8_t>(kind);
    put(r, 25, "H/1234          ");
    put(r, 79, "   31.34   31.34     .00");
    return r;
}

TEST(CreditAnswer, RoomChargesAreAnsweredFromTwentyFive) {
    // A guest list: '?' first, then the names of 16 from 41.
    Image a = room_answer(room_request(2), rule_of("room * * guests SMITH JOHN|DOE JANE"));
    // As with cards, the status becomes 2 and the kind goes up by 10. The terminal can tell the
    // outcome from byte 25: '?' for a list, '/' for a refusal, other text for a posted charge.
    EXPECT_EQ(word(a, 22), 2);
    EXPECT_EQ(a[24], 12);
    EXPECT_EQ(a[25], '?');
    EXPECT_EQ(text(a, 41, 16), "SMITH JOHN      ");
    EXPECT_EQ(text(a, 57, 16), "DOE JANE        ");
    // Names start at 41 + 16 * i, so with two guests the third place, 73-88, must be blank and not
    // hold the request's amount from 79.
    EXPECT_EQ(text(a, 73, 16), std::string(16, ' '));
    a = room_answer(room_request(1), rule_of("room * * guests SMITH JOHN"));
    EXPECT_EQ(a[24], 11);
    EXPECT_EQ(a[25], '?');

    a = room_answer(room_request(2), rule_of("room * * posted"));
    EXPECT_EQ(text(a, 25, 16), "Posted OK       ");
    a = room_answer(room_request(2), rule_of("room * * refuse NO SUCH ROOM"));
    EXPECT_EQ(text(a, 25, 16), "/NO SUCH ROOM   ");

    // The post of a chosen guest: "OK/" and the name as sent, within the record's first 50.
    Image second = room_request(2);
    // '2' at 51 marks the second step, with the chosen name in the 16 characters from 52. It
    // changes what a guests rule does: the charge is confirmed instead of the list being sent
    // again, which would leave the terminal asking for ever.
    second[51] = '2';
    put(second, 52, "DOE JANE        ");
    for (const char* rule : {"room * * guests SMITH JOHN|DOE JANE", "room * * posted"}) {
        a = room_answer(second, rule_of(rule));
        EXPECT_EQ(text(a, 25, 19), "OK/DOE JANE        ") << rule;
        EXPECT_EQ(a[27], '/');
    }
    // A refusal holds in the second step too; the chosen name does not turn it into "OK/".
    a = room_answer(second, rule_of("room * * refuse CLOSED"));
    EXPECT_EQ(a[25], '/');
}

TEST(CreditAnswer, TokenRecordsAndTheClearingImage) {
    EXPECT_EQ(credit_key(4), "21004                 ");
    EXPECT_EQ(token_key(), "21000                 ");
    // A clearing image is addressed to the token record: "21000", the terminal as "004", then "00"
    // where the new token is read. Those are characters and not a binary zero: as a word they are
    // 0x3030, or 12336, which is simply not 1.
    const Image clear = token_clearing_image(4);
    EXPECT_EQ(text(clear, 0, 21), "2100000400           ");
    for (std::size_t at = 21; at < 258; ++at) EXPECT_EQ(clear[at], 0) << at;
    Image tokens{};
    // Tokens are words from 22 on, counted from terminal 1: terminal 4 has its word at 28 and
    // terminal 36 at 92.
    platform::put_u16(tokens.data() + 22 + 2 * 3, 1);
    platform::put_u16(tokens.data() + 22 + 2 * 35, 2);
    EXPECT_EQ(token_of(tokens, 4), 1);
    EXPECT_EQ(token_of(tokens, 36), 2);
    EXPECT_EQ(token_of(tokens, 5), 0);
}

TEST(CreditAnswer, ThePrintedLineShowsOnlyTheLastFourDigits) {
    EXPECT_EQ(masked("4111111111111111"), "xxxxxxxxxxxx1111");
    // A number shorter than four digits is hidden whole; showing its last four would show all of
    // it.
    EXPECT_EQ(masked("123"), "xxx");
    const std::string line = request_line(4, swiped_request(), rule_of("card * * approve 123456"));
    EXPECT_NE(line.find("terminal 4"), std::string::npos) << line;
    EXPECT_NE(line.find("xxxxxxxxxxxx1111"), std::string::npos) << line;
    EXPECT_NE(line.find("28.95"), std::string::npos) << line;
    // Neither the front of the card number nor its expiry date may reach the printed line.
    EXPECT_EQ(line.find("411111"), std::string::npos) << line;
    EXPECT_EQ(line.find("2512"), std::string::npos) << line;
}

// The file server's side: records by key with their record numbers, tokens set as it sets them.
class MemoryServer : public RecordLink {
  public:
    // Keyed by the first five characters, without the blanks of the full key. The token record is
    // never stored here; read builds it from the tokens array.
    std::map<std::string, Image> records;
    // Indexed by terminal number minus one, so tokens[3] belongs to terminal 4.
    int tokens[70] = {};
    // Holds clearing images and answers alike, in the order they arrived, so tests can check that
    // clearing comes first.
    std::vector<Image> writes;
    std::vector<std::string> reads;
    std::map<std::string, bool> failing;

    bool read(const std::string& key, Image& out) override {
        // Logged before the failure check, so a read that is made to fail is counted as well.
        reads.push_back(key.substr(0, 5));
        if (failing[key.substr(0, 5)]) return false;
        if (key.compare(0, 5, "21000") == 0) {
            // Composed afresh at each read, so the poller sees the effect of its own writes at the
            // next poll. The key must have at least 22 characters, since that many are copied in
            // front of the tokens.
            out = Image{};
            std::memcpy(out.data(), key.data(), 22);
            for (int i = 0; i < 70; ++i)
                platform::put_u16(out.data() + 22 + 2 * i, static_cast<std::uint16_t>(tokens[i]));
            return true;
        }
        auto it = records.find(key.substr(0, 5));
        if (it == records.end()) return false;
        out = it->second;
        return true;
    }
    bool write(const Image& image) override {
        writes.push_back(image);
        const std::string key(reinterpret_cast<const char*>(image.data()), 5);
        const int terminal = std::stoi(key.substr(2, 3));
        // Terminal 000 means the token record: the terminal to change stands in digits at 5-7 and
        // its new token in the word at 8. The terminal's own record is not touched, so a cleared
        // request can still be read.
        if (terminal == 0) {
            tokens[std::stoi(std::string(reinterpret_cast<const char*>(image.data() + 5), 3)) - 1] =
                platform::get_u16(image.data() + 8);
            return true;
        }
        // The token follows the record's status only when the record number is not zero. An answer
        // that lost bytes 256-257 would be stored, but its token would not become 2.
        if (platform::get_u16(image.data() + 256) != 0)
            tokens[terminal - 1] = platform::get_u16(image.data() + 22);
        records[key] = image;
        return true;
    }
    // A terminal's request written as the terminal writes it.
    void post(int terminal, Image request) {
        char key[6];
        std::snprintf(key, sizeof key, "21%03d", terminal);
        std::memcpy(request.data(), key, 5);
        // Replaces the 57 of the sample records with a number that differs by terminal, so
        // terminal 4 has 44 and an answer with another record's number would be noticed.
        platform::put_u16(request.data() + 256, static_cast<std::uint16_t>(40 + terminal));
        records[key] = request;
        // Sets the token directly instead of calling write, so that writes holds nothing but what
        // the poller wrote.
        tokens[terminal - 1] = platform::get_u16(request.data() + 22);
    }
};

// Each test gets its own server, rules, printed lines and start time. Time moves only through the
// value passed to poll, so late answers are tested without waiting.
class CreditPoll : public ::testing::Test {
  protected:
    CreditPoller poller(const std::string& table) {
        std::vector<std::string> errors;
        rules = parse_rules(table, errors);
        EXPECT_TRUE(errors.empty());
        // The callback captures the fixture, so the poller must not outlive it; the tests keep it
        // as a local variable.
        return CreditPoller(server, rules, types(), [this](const std::string& l) { printed.push_back(l); });
    }
    MemoryServer server;
    std::vector<Rule> rules;
    std::vector<std::string> printed;
    const std::time_t t0 = june_14_1830();
};

TEST_F(CreditPoll, ARequestIsClearedThenAnsweredWithItsRecordNumber) {
    CreditPoller p = poller("card * * approve 123456\n");
    server.post(4, swiped_request());
    ASSERT_TRUE(p.poll(t0));
    // Both writes belong to one poll: the clearing image takes the token away from 1, and the
    // answer then sets it to 2.
    ASSERT_EQ(server.writes.size(), 2u);
    EXPECT_EQ(text(server.writes[0], 0, 21), "2100000400           ");
    const Image& answer = server.writes[1];
    EXPECT_EQ(text(answer, 0, 5), "21004");
    EXPECT_EQ(word(answer, 256), 44);
    EXPECT_EQ(text(answer, 25, 2), "AP");
    EXPECT_EQ(server.tokens[3], 2);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_NE(printed[0].find("xxxxxxxxxxxx1111"), std::string::npos);
    // Answered: the next poll reads the token record only.
    server.reads.clear();
    ASSERT_TRUE(p.poll(t0 + 1));
    EXPECT_EQ(server.reads, std::vector<std::string>{"21000"});
    EXPECT_EQ(server.writes.size(), 2u);
}

TEST_F(CreditPoll, SilentLateAndRecordsThatHoldNoRequest) {
    // The third field picks the card by its last digits: the number ending in 0010 is silent, the
    // one ending in 0028 is answered after 20 seconds, and the last line takes the remaining
    // cards.
    CreditPoller p = poller("card * 0010 silent\ncard * 0028 late 20 approve 654321\ncard * * approve\n");
    Image silent = swiped_request();
    put(silent, 56, "4000000000000010=2512101");
    Image late = swiped_request();
    put(late, 56, "4000000000000028=2512101");
    Image not_card = swiped_request();
    not_card[24] = 7;
    server.post(4, silent);
    server.post(5, late);
    server.post(6, not_card);
    server.post(37, swiped_request());  // beyond the 36 terminals read
    ASSERT_TRUE(p.poll(t0));
    // Terminals 4 and 5 cleared (no longer 1), 6 left at 1 and never answered, 37 never read.
    ASSERT_EQ(server.writes.size(), 2u);
    // Compared with 1 and not with 0, because the clearing image leaves the two characters "00" as
    // the token, which read as 12336.
    EXPECT_NE(server.tokens[3], 1);
    EXPECT_NE(server.tokens[4], 1);
    // A kind of 7 is no request, so it is not cleared either; its token stays at 1 through the
    // later polls without causing a write.
    EXPECT_EQ(server.tokens[5], 1);
    EXPECT_EQ(server.records["21006"][24], 7);
    for (const std::string& k : server.reads) EXPECT_NE(k, "21037");
    EXPECT_EQ(p.waiting(), 1u);
    // The delay is tested on both sides of its limit: nothing at 19 seconds, the answer at exactly
    // 20.
    ASSERT_TRUE(p.poll(t0 + 19));
    EXPECT_EQ(server.writes.size(), 2u);
    ASSERT_TRUE(p.poll(t0 + 20));
    ASSERT_EQ(server.writes.size(), 3u);
    EXPECT_EQ(text(server.writes[2], 0, 5), "21005");
    EXPECT_EQ(text(server.writes[2], 57, 6), "654321");
    EXPECT_EQ(text(server.writes[2], 69, 4), "1830");
    EXPECT_EQ(server.tokens[4], 2);
    EXPECT_EQ(server.records["21004"][24], 3);  // the silent one is never answered
    EXPECT_EQ(p.waiting(), 0u);
}

TEST_F(CreditPoll, ALateAnswerIsDroppedWhenTheTerminalClearedOrPostedAgain) {
    CreditPoller p = poller("card * * late 20 approve 654321\n");
    server.post(4, swiped_request());
    server.post(5, swiped_request());
    ASSERT_TRUE(p.poll(t0));
    EXPECT_EQ(p.waiting(), 2u);
    // Terminal 4 gave up and wrote its record back blank from 25 with status 0; terminal 5
    // posted another amount (its token is 1 again, and that request is answered in its turn).
    Image cleared = server.records["21004"];
    platform::put_u16(cleared.data() + 22, 0);
    std::memset(cleared.data() + 25, ' ', 231);
    // Stored past write, so neither the token nor the list of writes changes; the poller can learn
    // that the terminal gave up only from the record itself.
    server.records["21004"] = cleared;
    Image again = swiped_request();
    put(again, 97, "   12.00");
    server.post(5, again);
    server.writes.clear();
    // Both old answers fall due now, and both must be dropped: terminal 4 has status 0, and
    // terminal 5 asks for 12.00 where the held answer was for 28.95. Writing them would answer a
    // sale that no longer exists.
    ASSERT_TRUE(p.poll(t0 + 20));
    EXPECT_EQ(server.records["21004"], cleared);
    // The status is still 1 although the new request was taken up, since clearing changes the
    // token and not the record. Its own 20 seconds start at this poll, which is why one answer is
    // waiting at the end.
    EXPECT_EQ(word(server.records["21005"], 22), 1);
    EXPECT_EQ(text(server.records["21005"], 97, 8), "   12.00");
    ASSERT_EQ(server.writes.size(), 1u);  // the clearing image of the new request only
    EXPECT_EQ(text(server.writes[0], 0, 8), "21000005");
    EXPECT_EQ(p.waiting(), 1u);
}

TEST_F(CreditPoll, TheDefaultTableAnswersTheCardFormsWithTheirTags) {
    CreditPoller p = poller(kDefaultRuleTable);
    server.post(4, form_request('G', "6012345678901234=4912101", "   25.00"));
    server.post(5, form_request('D', "4111111111111111=2512101", "   17.34"));
    server.post(6, form_request('C', "C1T12345678T 1234U", "   30.00"));
    server.post(7, form_request('G', "6012345678900002=4912101", "   25.00"));
    ASSERT_TRUE(p.poll(t0));
    const Image& gift = server.records["21004"];
    EXPECT_EQ(word(gift, 22), 2);
    EXPECT_EQ(gift[24], 13);
    EXPECT_EQ(text(gift, 57, 6), "444444");
    EXPECT_EQ(text(gift, 74, 2), "SV");
    // The 62 characters end with the B4 value at 151. That value is 25.00, the amount this request
    // asked for.
    EXPECT_EQ(text(gift, 90, 62), "    00444444SV 00004444 B1     10.00 B3     35.00 B4     25.00");
    const Image& debit = server.records["21005"];
    EXPECT_EQ(text(debit, 57, 6), "333333");
    EXPECT_EQ(text(debit, 74, 2), "DB");
    EXPECT_EQ(text(debit, 90, 34), "    00333333DB 00003333       0.50");
    const Image& check = server.records["21006"];
    EXPECT_EQ(text(check, 57, 6), "222222");
    EXPECT_EQ(text(check, 74, 2), "C1");
    EXPECT_EQ(text(check, 90, 23), "    00222222CK 1001    ");
    const Image& refused = server.records["21007"];
    EXPECT_EQ(text(refused, 25, 2), "ER");
    EXPECT_EQ(text(refused, 27, 15), "CARD NOT ACTIVE");
    // One line for each request, the refused one included, in the order of the terminals.
    ASSERT_EQ(printed.size(), 4u);
    EXPECT_NE(printed[0].find("terminal 4 gift card xxxxxxxxxxxx1234 25.00: approved 444444"),
              std::string::npos)
        << printed[0];
    EXPECT_NE(printed[1].find("terminal 5 debit card xxxxxxxxxxxx1111 17.34: approved 333333"),
              std::string::npos)
        << printed[1];
}

TEST_F(CreditPoll, AFailedReadOfTheTokensFailsThePollAndARecordNotReadIsTriedAgain) {
    CreditPoller p = poller("card * * approve\n");
    server.post(4, swiped_request());
    server.failing["21000"] = true;
    EXPECT_FALSE(p.poll(t0));
    server.failing["21000"] = false;
    server.failing["21004"] = true;
    // A terminal's record that cannot be read does not fail the poll. No clearing image may go out
    // for it: the token has to stay at 1, or the next poll would not look at the request again.
    EXPECT_TRUE(p.poll(t0));
    EXPECT_TRUE(server.writes.empty());
    server.failing["21004"] = false;
    EXPECT_TRUE(p.poll(t0));
    EXPECT_EQ(server.tokens[3], 2);
}

TEST_F(CreditPoll, AnAnswerWhoseWriteFailedIsWrittenAtTheNextPoll) {
    // The link fails the second write of the first poll: the answer, after the clearing image.
    struct FailSecondWrite : RecordLink {
        MemoryServer& server;
        int writes = 0;
        explicit FailSecondWrite(MemoryServer& s) : server(s) {}
        bool read(const std::string& key, Image& out) override { return server.read(key, out); }
        // Counts attempts, and the second one returns false without reaching the server. The first
        // is the clearing image, the second the answer, and the third, at the next poll, is the
        // answer again.
        bool write(const Image& image) override { return ++writes != 2 && server.write(image); }
    } link(server);
    std::vector<std::string> errors;
    CreditPoller p(link, parse_rules("card * * approve 123456\n", errors), types(),
                   [](const std::string&) {});
    server.post(4, swiped_request());
    EXPECT_FALSE(p.poll(t0));
    // The token is already cleared, so it no longer leads the poller to this request. The answer
    // survives only in the poller's waiting list, and dropping it after a failed write would leave
    // the terminal without a reply.
    EXPECT_NE(server.tokens[3], 1);
    EXPECT_EQ(p.waiting(), 1u);
    EXPECT_TRUE(p.poll(t0 + 1));
    EXPECT_EQ(server.tokens[3], 2);
    EXPECT_EQ(text(server.records["21004"], 25, 2), "AP");
    EXPECT_EQ(p.waiting(), 0u);
}

}  // namespace
}  // namespace pos::creditsim
