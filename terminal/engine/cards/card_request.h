// The terminal's credit record "21ttt" in the file server's keyed data base: the request that a
// card, check, debit or room-charge tender posts there, the wait for the credit program's answer,
// and what every card path does with an answer (the decline text, the local answer, the clearing
// write that leaves no card data behind).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pos::engine {

struct Engine;

// The record's fields, offsets from its start (a 258-byte record image).
namespace credit_record {
inline constexpr std::size_t kStatus = 22;  // u16: 1 posted, 2 answered, 0 nothing waiting
inline constexpr std::size_t kKind = 24;    // 3 card, 4 debit, 1 and 2 room charge; the answer adds 10
inline constexpr std::size_t kData = 25;    // the request area, or the answer
// The card request (the credit program's reading of it).
inline constexpr std::size_t kCardInput = 25;    // u16: 1 read from the stripe, 0 keyed, stored or check
inline constexpr std::size_t kTransaction = 27;  // "10"
inline constexpr std::size_t kAccount = 30;      // 20 characters, then a 0 byte at 50
inline constexpr std::size_t kExpiry = 51;       // MMYY, then a 0 byte at 55
inline constexpr std::size_t kTrack = 56;        // track 2 (or the check code and data), 0-terminated by 96
inline constexpr std::size_t kAmount = 97;       // 8 characters, 2 decimals, right-justified
inline constexpr std::size_t kOrderNumber = 115;  // line authorization: the order number (6)
inline constexpr std::size_t kOwner = 122;        // line authorization: the owning operator (4)
// The answer.
inline constexpr std::size_t kAnswerCode = 25;  // 2 letters: 'A' first approved, 'X' second marks the line
inline constexpr std::size_t kMessage = 27;     // 30 characters
inline constexpr std::size_t kApproval = 57;    // 6
inline constexpr std::size_t kDate = 63;        // MMDDYY
inline constexpr std::size_t kReference = 69;   // 4
inline constexpr std::size_t kInputType = 73;   // 1
inline constexpr std::size_t kCardType = 74;    // 2
inline constexpr std::size_t kMessageSize = 30;
inline constexpr std::uint16_t kPosted = 1;
inline constexpr std::uint16_t kAnswered = 2;
inline constexpr std::uint8_t kAnswerAdds = 10;
inline constexpr std::uint8_t kCardSale = 3;
inline constexpr std::uint8_t kDebitSale = 4;
inline constexpr std::uint8_t kGuestInquiry = 1;
inline constexpr std::uint8_t kRoomPost = 2;
}  // namespace credit_record

// The answer made at the terminal for a line taken without an on-line authorization, laid on
// offset 25 (51 characters and its terminator): answer code, message, approval, MMDDYY,
// reference, status, card type.
inline constexpr char kLocalAnswerTemplate[] = "AAmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmRRRRRRMMDDYYrrrrnMC";

// "21" + the terminal number in 3 digits + 17 blanks.
void credit_record_key(Engine& e, char* key22);
// Reads the terminal's credit record into the shared record image; false when the read failed.
bool read_credit_record(Engine& e);

// Posts the request in the record image (unless mode is 1 or a request is already posted) and
// polls the record until the answer of `kind` comes (status 2, kind + 10). Rounds 100 down to 2
// show "Authorization   Time LAPSE xxx"; between reads the keyboard is polled (48 times, 178 after
// the first round; CLEAR ends the wait, another key the polling) and the clock waits a second.
// After the 99th read menu 47 shows. result 0 answered, 1 not (time-out, CLEAR, failed write).
// `key` is the last key read while waiting (255 none). A card, check or debit answer taken
// (kinds 3 and 4) is written back once cleared, status 0 and blanks from offset 25; the record
// image keeps the answer for the caller.
void await_authorization(Engine& e, std::int16_t mode, std::int16_t kind, std::uint8_t& key, std::int16_t& result);

// Posts a request of another kind: the record read, status 1, kind = the kind text's first
// character, 240 blanks from 25 and the 128 bytes of data there; written (result 1 when the read
// or the write failed); then the check type from the kind text, no lines, and the answer's server
// records fetched. result 0 posted.
void post_terminal_request_run(Engine& e, char kind, const char* data, std::int16_t& result);

// A declined answer in the record image: its 30-character message, or, when the message holds
// '[' and the 3 digits after it are 750-760, that message of the message table, in a box.
void show_card_decline(Engine& e);

// An expiry MMYY is taken when the month is 1-12 and the year lies from the engine clock's year
// to 22 years on (with the clock in 1998: 98-99 and 00-20).
bool card_expiry_valid(Engine& e, const char* mmyy);

// An amount as the card lines and records carry it: "%8.2f", less than half a cent as "    0.00".
void card_amount_text(double v, char* text8);

// Whether the record image holds an approval ('A' first).
bool card_answer_approved(const Engine& e);

}  // namespace pos::engine
