// The loyalty host as the simulator plays it: the terminal's messages cut out of the link's byte
// stream, its customers from a table file, and the reply to each message: the account and its
// offers for an account request (type "25"), a short acknowledgement for every other message.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pos::tools {

inline constexpr std::size_t kLoyaltyMessageLength = 128;
inline constexpr std::size_t kAccountReplyLength = 400;

// One customer of the table file. A line: number|last name|first name|funds|offers|amount, e.g.
// "1234567|SMITH|JOHN|20.00|0105e|12.50" (offers: pairs of a two-digit group and a two-digit
// count, ended by 'e'; funds and amount may be empty). '#' begins a comment line.
struct LoyaltyCustomer {
    std::string number;
    std::string last_name;
    std::string first_name;
    std::optional<double> funds;
    std::string offers;
    std::optional<double> amount;
};

// The customer number as the table and the terminal write it: without blanks and leading zeros.
std::string customer_key(const std::string& number);

// The table's customers by key; error names the first line that is not a customer.
std::map<std::string, LoyaltyCustomer> parse_customer_table(const std::string& text, std::string* error);

// The terminal's messages: a message ends with CR LF or at 128 characters.
class LoyaltyMessages {
  public:
    std::vector<std::string> take(const char* data, std::size_t n);
    // What waits without its end (the link went quiet or closed): taken as a message of its own.
    std::string rest();

  private:
    std::string pending_;
};

// The reply to a message, and a line that says what it was for.
struct LoyaltyReply {
    std::string text;
    std::string note;
};
LoyaltyReply reply_to(const std::string& message, const std::map<std::string, LoyaltyCustomer>& customers);

// The log line of a message: its length, whether CR LF ends it, and its text without them.
std::string message_log_line(const std::string& message);

}  // namespace pos::tools
