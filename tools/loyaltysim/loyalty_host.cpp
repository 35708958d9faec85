/*
 * Plays the loyalty host without touching a socket. Text from the table file becomes a map keyed
 * by the number without its zeros, bytes from a link become whole messages, and each message
 * becomes a fixed-column reply built from that map. The only state kept between calls is the
 * unfinished message in LoyaltyMessages, so each link needs its own object.
 */
#include "tools/loyaltysim/loyalty_host.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace pos::tools {

namespace {

// Columns (from 0) of the terminal's messages and of the account reply.
constexpr std::size_t kType = 0;
constexpr std::size_t kCustomer = 21;
constexpr std::size_t kNumberLength = 8;
constexpr std::size_t kLastName = 31;
constexpr std::size_t kLastNameLength = 15;
constexpr std::size_t kFirstName = 46;
constexpr std::size_t kFirstNameLength = 8;
constexpr std::size_t kDollar = 60;
constexpr std::size_t kFunds = 61;
constexpr std::size_t kOffers = 200;
constexpr std::size_t kOffersEnd = 380;
constexpr std::size_t kOfferCustomer = 380;
constexpr std::size_t kOfferAmount = 390;
constexpr char kAccountRequest[] = "25";
constexpr char kUnknownCustomer[] = "No customer on file";
constexpr char kNoOffers[] = "00e";
// Every reply is longer than 20 characters: the terminal reads a reply once more than 20 wait.
constexpr std::size_t kAcknowledgement = 24;

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Clears *ok for text that is not wholly a number and never sets it, so one flag can gather the
// result of several fields. Blank text is no amount and leaves the flag alone.
std::optional<double> amount_of(const std::string& text, bool* ok) {
    const std::string t = trim(text);
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || *end != '\0') *ok = false;
    return v;
}

std::string amount8(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%8.2f", v);
    const std::string s = b;
    // "%8.2f" gives at least 8 characters, so the subtraction cannot go below zero: 20 becomes "
    // 20.00".
    return s.substr(s.size() - 8);
}

// Pads or cuts the text to exactly the width, so the replacement never shifts the columns after
// it.
void put(std::string& into, std::size_t at, const std::string& text, std::size_t width) {
    into.replace(at, width, (text + std::string(width, ' ')).substr(0, width));
}

}  // namespace

// A number of only zeros or blanks gives the empty key. The table refuses that key, so a request
// carrying it finds no customer.
std::string customer_key(const std::string& number) {
    std::string t = trim(number);
    const auto first = t.find_first_not_of('0');
    return first == std::string::npos ? "" : t.substr(first);
}

std::map<std::string, LoyaltyCustomer> parse_customer_table(const std::string& text, std::string* error) {
    std::map<std::string, LoyaltyCustomer> customers;
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (trim(line).empty() || trim(line)[0] == '#') continue;
        std::vector<std::string> f;
        std::istringstream fields(line);
        // getline yields no part after a final '|': "3333|BROWN|ALEX|||" gives five parts, and the
        // padding below makes them six.
        for (std::string part; std::getline(fields, part, '|');) f.push_back(part);
        while (f.size() < 6) f.emplace_back();
        // More than six fields fail here, as does a number over 8 characters, which would not fit
        // the message's column.
        bool ok = f.size() == 6 && !customer_key(f[0]).empty() && trim(f[0]).size() <= kNumberLength;
        // Braces evaluate their items from left to right, and both amounts can still clear ok
        // before it is tested.
        LoyaltyCustomer c{trim(f[0]),           trim(f[1]), trim(f[2]),
                          amount_of(f[3], &ok), trim(f[4]), amount_of(f[5], &ok)};
        if (!ok) {
            // Only the first bad line is kept; later lines are still read into the map.
            if (error && error->empty()) *error = "line " + std::to_string(n) + ": " + line;
            continue;
        }
        // A number that appears twice keeps its last line, and "0123" and "123" count as the same
        // number.
        customers[customer_key(c.number)] = c;
    }
    return customers;
}

std::vector<std::string> LoyaltyMessages::take(const char* data, std::size_t n) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i) {
        pending_ += data[i];
        // Tested on the gathered text rather than on the new bytes, so a CR and LF that arrive in
        // separate calls still end the message.
        const bool ended = pending_.size() >= 2 && pending_.compare(pending_.size() - 2, 2, "\r\n") == 0;
        if (ended || pending_.size() == kLoyaltyMessageLength) {
            out.push_back(pending_);
            pending_.clear();
        }
    }
    return out;
}

std::string LoyaltyMessages::rest() {
    std::string r;
    r.swap(pending_);
    return r;
}

LoyaltyReply reply_to(const std::string& message, const std::map<std::string, LoyaltyCustomer>& customers) {
    // An account request needs 21 + 8 = 29 characters for its number; a shorter one is only
    // acknowledged, which keeps the substr calls below in range.
    if (message.compare(kType, 2, kAccountRequest) != 0 || message.size() < kCustomer + kNumberLength) {
        std::string ack = "ACK " + message.substr(0, std::min<std::size_t>(8, message.size()));
        ack.resize(kAcknowledgement, ' ');
        return {ack, "acknowledged"};
    }
    const std::string number = message.substr(kCustomer, kNumberLength);
    std::string r(kAccountReplyLength, ' ');
    r.replace(0, 21, message.substr(0, 21));
    r.replace(kCustomer, kNumberLength, number);
    const auto found = customers.find(customer_key(number));
    if (found == customers.end()) {
        // The 19-character text runs across both name columns, 15 + 8 = 23 wide.
        put(r, kLastName, kUnknownCustomer, kLastNameLength + kFirstNameLength);
        put(r, kOffers, kNoOffers, kOffersEnd - kOffers);
        return {r, "no customer " + trim(number)};
    }
    const LoyaltyCustomer& c = found->second;
    put(r, kLastName, c.last_name, kLastNameLength);
    put(r, kFirstName, c.first_name, kFirstNameLength);
    if (c.funds) {
        r[kDollar] = '$';
        r.replace(kFunds, 8, amount8(*c.funds));
    }
    put(r, kOffers, c.offers.empty() ? kNoOffers : c.offers, kOffersEnd - kOffers);
    // The number goes back as the terminal wrote it, blanks and zeros included, not as the table
    // has it.
    r.replace(kOfferCustomer, kNumberLength, number);
    if (c.amount) r.replace(kOfferAmount, 8, amount8(*c.amount));
    return {r, "account " + c.number};
}

std::string message_log_line(const std::string& message) {
    const bool crlf = message.size() >= 2 && message.compare(message.size() - 2, 2, "\r\n") == 0;
    std::string text = crlf ? message.substr(0, message.size() - 2) : message;
    // Control characters become dots so that a message stays on one log line; the cast keeps bytes
    // above 127 from counting as negative.
    for (char& ch : text)
        if (static_cast<unsigned char>(ch) < 32) ch = '.';
    return "message " + std::to_string(message.size()) + (crlf ? " CRLF" : "") + ": " + text;
}

}  // namespace pos::tools
