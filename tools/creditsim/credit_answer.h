// The terminal credit record "21ttt" as the credit program reads and answers it, and the token
// record "21000" and its clearing image. Images are the 258 bytes of a server record: the 256-byte
// record, then its record number (16-bit, little-endian) as the file server keeps it.
//
// Request (written by the terminal): status word at 22 (1 waiting), kind at 24 (3 card sale, 4
// debit; 1 and 2 room charge), card input word at 25 (1 swiped), the keyed number at 30 (21,
// NUL-terminated), the track at 56 (41: number, '=', expiry, the rest; a check's begins "C0",
// "C1" or "C2"; a keyed gift card's number), the amount at 97 (9), the tender kind at 127 ('C'
// check, 'D' debit, 'G' gift card: the terminal's card forms post debit and gift cards as kind 3).
// Card answer: over 22-78: status 2, kind + 10, "AP" or "ER" at 25, the message at 27 (30,
// blank-padded), the approval at 57 (6), "MMDDYY" at 63, "HHMM" at 69, the input type byte at 73
// (1 swiped, else 2), the card type at 74 (2: "C0"-"C2" a check, "DB" debit, "SV" gift card, else
// by the card number), "000" at 76. An approval whose rule has tags also writes the answer text
// over 90-189 (credit_rules.h); every other byte from 79 is the request's.
// Room answer: status 2, kind + 10 and a 16-character result text at 25 ('?' and the guest names
// of 16 characters from 41; "Posted OK"; '/' and why not; "OK/" and the guest name).
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "common/frames/card_type_table.h"
#include "tools/creditsim/credit_rules.h"

namespace pos::creditsim {

inline constexpr std::size_t kImageSize = 258;
using Image = std::array<std::uint8_t, kImageSize>;

inline constexpr int kTokensRead = 36;

// "21" + the terminal as three digits and 17 blanks.
std::string credit_key(int terminal);
// The token record's key "21000" and 17 blanks.
std::string token_key();
// The token of terminal n (1-70) in the token record.
int token_of(const Image& tokens, int terminal);
// "21000", the terminal as three digits, "00", eleven blanks, zero bytes to the end.
Image token_clearing_image(int terminal);

// Whether the image holds a request the simulator answers: status 1 and kind 3 or 4 (card,
// debit, check) or 1 or 2 (room charge).
bool is_request(const Image& record);
int request_kind(const Image& record);
// The request's facts for the rule table; the card number also comes back in `number` (kept in
// memory only: it is never printed whole).
RequestFacts read_facts(const Image& record, std::string& number);

// The card answer the rule gives, as the credit program writes it.
Image card_answer(const Image& request, const Rule& rule, const frames::CValidateCreditCard& types,
                  std::time_t now);
// The room answer the rule gives.
Image room_answer(const Image& request, const Rule& rule);

// A card number shown: its last four digits, the rest as 'x'.
std::string masked(const std::string& number);
// The one line printed for a request and the answer it gets (card numbers masked).
std::string request_line(int terminal, const Image& request, const Rule& rule);

}  // namespace pos::creditsim
