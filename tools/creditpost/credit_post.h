// The card request a terminal's card tender posts in its credit record "21ttt", and the answer the
// credit program writes back into it, as the stand-in for the tender builds and reads them.
#pragma once

#include <string>
#include <vector>

#include "creditauth/exchange/credit_record.h"

namespace pos::creditpost {

struct CardRequest {
    int terminal = 4;     // 4-32: the terminals the terminal server serves
    bool swiped = false;  // card input 1 (the track was read), else 0 (keyed)
    std::string card;     // the card number, digits
    std::string expiry;   // "MMYY"
    std::string track;    // a swiped card's track 2; empty: made from the card and its expiry
    std::string address;  // a keyed card's address-verification text (the track field)
    std::string amount;   // "25.00"
    std::string order;    // the order number (digits)
};

// What is wrong with the request ("" when nothing).
std::string check_request(const CardRequest& r);

// The request laid into the record as read: its key and record number stay (the file server
// raises the token only for a write that carries the record number as read), the request area
// from byte 25 on is blanked and filled as the terminal's card tender fills it.
cr::RecordImage request_image(const cr::RecordImage& as_read, const CardRequest& r);

// Whether the record holds the answer to a card request (status 2, type 13).
bool is_answered(const cr::RecordImage& image);

// The answer's fields, one a line ("code AP", "message APPROVED", ...), the card number shown by
// its last four digits only.
std::vector<std::string> answer_lines(const cr::RecordImage& image, const std::string& card);

// "************1111".
std::string masked_card(const std::string& card);

}  // namespace pos::creditpost
