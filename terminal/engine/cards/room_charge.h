// Room charges: the guests of a room asked of the hotel interface and the charge posted, both
// through the terminal's credit record, and the tender line marked with the room and folio.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pos::engine {

struct Engine;

// The room-charge fields of the credit record (offsets from the record's start); the status
// and kind are the card request's (card_request.h).
namespace room_request {
inline constexpr std::size_t kFolio = 25;         // 16, left-justified as entered
inline constexpr std::size_t kOperator = 41;      // inquiry: the operator number (4)
inline constexpr std::size_t kInquiryClass = 45;  // inquiry: the posting class, 2 digits
inline constexpr std::size_t kOrder = 41;         // post: the order number (6), then 4 blanks
inline constexpr std::size_t kGuestChoice = 51;   // 1-8, blank before a choice
inline constexpr std::size_t kGuestName = 52;     // 16
inline constexpr std::size_t kSplit = 68;
inline constexpr std::size_t kDue = 69;            // 8, the split check's due
inline constexpr std::size_t kPostClass = 77;      // post: the posting class, 2 digits
inline constexpr std::size_t kLineAmount = 79;     // 8, the tender line's amount
inline constexpr std::size_t kFirstAmount = 87;    // 8, the tender line's first amount
inline constexpr std::size_t kZeroAmount = 95;     // "     .00"
inline constexpr std::size_t kRequestBlank = 100;  // bytes blanked from 25 for a request
// The answer: a 16-character result text ('/' first refused, '?' first a guest list), the
// guest names 16 characters each.
inline constexpr std::size_t kResult = 25;
inline constexpr std::size_t kResultSize = 16;
inline constexpr std::size_t kGuestList = 41;
inline constexpr std::size_t kNameSize = 16;
inline constexpr std::size_t kNameJudged = 12;  // a name blank over these is no entry
inline constexpr int kMostGuests = 8;
}  // namespace room_request

// sub_kind 1 from the room-charge key (only while the check is of type 5), 2 or more from the
// tender screen, which first sends the order. result 0 posted, 1 not.
void post_room_charge_run(Engine& e, std::int16_t sub_kind, std::int16_t& result);
// The tender screen's variant for the current split check: posts at once and asks the guest
// only when the hotel answers with the room's guests. sub_kind 2-8 names the charge code.
void post_room_charge_tender_run(Engine& e, std::int16_t sub_kind, std::int16_t& result);
// Writes the record with the kind and waits for the answer: result 0 posted, 1 refused ('/') or
// failed. A tender line whose item index value is 9999 is answered at the terminal.
void await_room_posting(Engine& e, std::int16_t kind, std::int16_t& result);
// The guest names of the answer as numbered list lines ("01 name"); their count. The first
// lists 8 names from the answer's start, the second the names after a '?' result text.
std::int16_t list_room_guests(Engine& e);
std::int16_t list_room_guests_reply(Engine& e);

}  // namespace pos::engine
