// The simulator's loyalty host without a socket: the customer table, the messages cut out of the
// link's bytes, the account reply the terminal's *Loy key reads, and the acknowledgements.
#include "tools/loyaltysim/loyalty_host.h"

#include <gtest/gtest.h>

#include <string>

namespace pos::tools {
namespace {

// Writes the number over columns 21 to 28 and fills up to 126 characters, so that CR LF makes
// exactly 128 and both ways of ending a message meet in one.
std::string account_request(const std::string& number8) {
    std::string m = "25000777 16:43:50    00012003 |1100101|";
    m.replace(21, 8, number8);
    m.resize(126, ' ');
    return m + "\r\n";
}

TEST(LoyaltyHost, TheTableGivesEachCustomerByTheNumberWithoutItsZeros) {
    std::string error;
    // Covers a comment, a leading zero, a CR before the line end, a blank line and a customer with
    // empty last fields.
    const auto customers = parse_customer_table(
        "# customers\n01234567|SMITH|JOHN|20.00|0105e|12.50\r\n\n3333|BROWN|ALEX|||\n", &error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(customers.size(), 2u);
    const LoyaltyCustomer& smith = customers.at("1234567");
    EXPECT_EQ(smith.last_name, "SMITH");
    EXPECT_DOUBLE_EQ(*smith.funds, 20.00);
    EXPECT_EQ(smith.offers, "0105e");
    // An empty field is no value, which differs from funds of 0.00.
    EXPECT_FALSE(customers.at("3333").funds);

    // In turn: no number, a number of nine digits, and funds that are not a number.
    for (const char* bad : {"|SMITH|JOHN|1|e|1\n", "123456789|A|B|1|e|1\n", "12|A|B|x1|e|1\n"}) {
        error.clear();
        EXPECT_TRUE(parse_customer_table(bad, &error).empty()) << bad;
        EXPECT_EQ(error.rfind("line 1: ", 0), 0u) << bad;
    }
}

TEST(LoyaltyHost, MessagesEndWithCrLfOrAt128Characters) {
    LoyaltyMessages m;
    const std::string full = account_request(" 1234567");
    // The first 100 bytes hold no end and must wait; the next 28 complete the message.
    EXPECT_TRUE(m.take(full.data(), 100).empty());
    auto got = m.take(full.data() + 100, 28);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], full);
    // One message ends by CR LF and one by length, while "tail" has no end and stays behind for
    // rest().
    const std::string two = "26 1 001 16:43:50  short\r\n" + std::string(128, 'x') + "tail";
    got = m.take(two.data(), two.size());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "26 1 001 16:43:50  short\r\n");
    EXPECT_EQ(got[1], std::string(128, 'x'));
    EXPECT_EQ(m.rest(), "tail");
    // The first call emptied the buffer.
    EXPECT_EQ(m.rest(), "");
    // The length counts the CR LF that the text leaves out.
    EXPECT_EQ(message_log_line(full).substr(0, 30), "message 128 CRLF: 25000777 16:");
    EXPECT_EQ(message_log_line("tail"), "message 4: tail");
}

TEST(LoyaltyHost, AnAccountRequestIsAnsweredWithTheAccountAndItsOffers) {
    std::string error;
    const auto customers = parse_customer_table("1234567|SMITH|JOHN|20.00|0105e|12.50\n", &error);
    const LoyaltyReply r = reply_to(account_request(" 1234567"), customers);
    ASSERT_EQ(r.text.size(), 400u);
    EXPECT_EQ(r.text.substr(0, 8), "25000777");
    EXPECT_EQ(r.text.substr(21, 8), " 1234567");
    EXPECT_EQ(r.text.substr(31, 23), "SMITH          JOHN    ");
    // The dollar sign in column 60, then the amount right-aligned in eight.
    EXPECT_EQ(r.text.substr(60, 9), "$   20.00");
    EXPECT_EQ(r.text.substr(200, 6), "0105e ");
    EXPECT_EQ(r.text.substr(380, 8), " 1234567");
    EXPECT_EQ(r.text.substr(390, 8), "   12.50");
    EXPECT_EQ(r.note, "account 1234567");

    const LoyaltyReply none = reply_to(account_request("    9999"), customers);
    EXPECT_EQ(none.text.substr(31, 19), "No customer on file");
    // With no account found, the funds columns stay blank.
    EXPECT_EQ(none.text.find('$'), std::string::npos);
    EXPECT_EQ(none.text.substr(200, 3), "00e");

    // Every other message: an acknowledgement longer than 20 characters.
    std::string items = account_request(" 1234567");
    // Only the type changes, so the type alone turns the account reply into an acknowledgement.
    items.replace(0, 2, "22");
    const LoyaltyReply ack = reply_to(items, customers);
    // "ACK " and the message's first 8 characters make 12, padded with 12 blanks to 24.
    EXPECT_EQ(ack.text, "ACK 22000777            ");
    EXPECT_EQ(ack.note, "acknowledged");
}

}  // namespace
}  // namespace pos::tools
