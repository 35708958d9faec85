// What the modem makes of the registry's phone numbers and of the modem's result lines.
#include <gtest/gtest.h>

#include "common/hostline/tests/modem_fixture.h"

namespace pos::cr::test {
namespace {

class ModemDialString : public ModemFixture {};

TEST_F(ModemDialString, NumberOneAsTheRegistryMayHoldIt) {
    struct Row {
        const char* stored;
        const char* dialled;  // empty: no usable number
    };
    const Row rows[] = {
        {"5551234", "ATDT5551234"},          // seven characters: a number
        {"555123", ""},                      // six or fewer: none
        {"  5551234  ", "ATDT5551234"},      // trimmed first
        {"   55512   ", ""},                 // short once trimmed
        {"", ""},                            //
        {"9,5551234", "ATDT9,5551234"},      // a bare number with its outside-line prefix
        {"ATDT9,5551234", "ATDT9,5551234"},  // a complete dial command as it stands
        {"atdt5551234", "atdt5551234"},      //
        {"ATX3 5551234", "ATDTX3 5551234"},  // "DT" goes in right after "AT"
        {"at5551234", "atDT5551234"},        //
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("stored \"") + r.stored + "\"");
        owner_.config.phone1 = r.stored;
        std::string out = "stale";
        EXPECT_EQ(modem_.GetDialString(out, true, false), r.dialled[0] ? 1 : 0);
        EXPECT_EQ(out, r.dialled);
    }
}

TEST_F(ModemDialString, NumberTwoOnlyWhenItDiffersFromNumberOne) {
    struct Row {
        const char* number1;
        const char* number2;
        const char* dialled;
    };
    const Row rows[] = {
        {"5551234567", "5559876543", "ATDT5559876543"},
        {"5551234567", "5551234567", ""},                        // the site gave one number
        {"ATDT5551234567", "atdt5551234567", "atdt5551234567"},  // compared with case
        {"5551234567", "", ""},
        {"5551234567", "12345", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.number1) + " / " + r.number2);
        owner_.config.phone1 = r.number1;
        owner_.config.phone2 = r.number2;
        std::string out;
        EXPECT_EQ(modem_.GetDialString(out, false, false), r.dialled[0] ? 1 : 0);
        EXPECT_EQ(out, r.dialled);
    }
}

TEST_F(ModemDialString, AmericanExpressHasNumbersOfItsOwn) {
    owner_.config.amex_phone1 = "18005550100";
    owner_.config.amex_phone2 = "18005550199";
    std::string out;
    EXPECT_EQ(modem_.GetDialString(out, true, true), 1);
    EXPECT_EQ(out, "ATDT18005550100");
    EXPECT_EQ(modem_.GetDialString(out, false, true), 1);
    EXPECT_EQ(out, "ATDT18005550199");
    owner_.config.amex_phone2 = "18005550100";
    EXPECT_EQ(modem_.GetDialString(out, false, true), 0);
    EXPECT_EQ(modem_.GetDialString(out, true, false), 1);
    EXPECT_EQ(out, "ATDT5551234567");
}

class ModemResultCodes : public ModemFixture {};

TEST_F(ModemResultCodes, OfEachKindOfLine) {
    std::string response;
    EXPECT_EQ(modem_.GetIntModemResponse("OK"), 996);  // no port
    OpenMain();
    struct Row {
        const char* line;
        int code;
    };
    const Row rows[] = {
        // Numeric results (V0): the numbers of the list, any other number unknown.
        {"0", 0},
        {"1", 1},
        {"4", 4},
        {"7", 7},
        {"8", 8},
        {"10", 10},
        {"11", 11},
        {"9", 999},
        {"12", 999},
        {"0007", 999},
        // Verbal results, by prefix and without regard to case.
        {"OK", 0},
        {"ok", 0},
        {"CONNECT", 1},
        {"CONNECT 9600", 1},
        {"CONNECT 1200", 5},
        {"CONNECT 2400", 10},
        {"CONNECT 2400/REL", 10},
        {"RING", 2},
        {"RINGING", 11},
        {"NO CARRIER", 3},
        {"ERROR", 4},
        {"NO DIALTONE", 6},
        {"NO DIAL TONE", 6},
        {"BUSY", 7},
        {"NO ANSWER", 8},
        {"  Busy  ", 7},
        {"\r\nOK\r\n", 0},
        // A line of blanks counts as OK.
        {"   ", 0},
        // The echo of a command, and anything else.
        {"AT&F", 998},
        {"ATDT5551234", 998},
        {"HELLO", 999},
        {"CARRIER 2400", 999},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("line \"") + r.line + "\"");
        EXPECT_EQ(modem_.GetIntModemResponse(r.line), r.code);
    }
}

// Lines as the modem sends them: the first result other than an echo or an unknown line ends
// the wait, with that line as the response.
TEST_F(ModemResultCodes, WaitSkipsEchoesAndUnknownLines) {
    OpenMain();
    struct Row {
        std::string bytes;
        int code;
        const char* response;
    };
    const Row rows[] = {
        {Verbal("OK"), 0, "OK"},
        {Numeric(0), 0, "0"},
        {"AT&F\r" + Verbal("OK"), 0, "OK"},
        {"ATDT5551234\r" + Numeric(7), 7, "7"},
        {Verbal("HELLO") + Verbal("BUSY"), 7, "BUSY"},
        {"12\r" + Numeric(3), 3, "3"},
        {"   \r\n", 0, "   "},
        {Verbal("CONNECT 9600"), 1, "CONNECT 9600"},
        {"\n\nRINGING\n", 11, "RINGING"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.response);
        peer_->send(r.bytes);
        std::string response = "stale";
        EXPECT_EQ(modem_.WaitModemResponse(response, 5), r.code);
        EXPECT_EQ(response, r.response);
    }
}

TEST_F(ModemResultCodes, NoResultInTimeIsATimeOutWithWhatCameTraced) {
    OpenMain();
    ShortSeconds();
    peer_->send("CONN");
    std::string response = "stale";
    EXPECT_EQ(modem_.WaitModemResponse(response, 2), 997);
    EXPECT_EQ(response, "");
    EXPECT_NE(LogText().find("  TIMEOUT RCV: |CONN|\r\n"), std::string::npos) << LogText();
}

}  // namespace
}  // namespace pos::cr::test
