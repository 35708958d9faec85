// Room charges: the guests of a room asked of the hotel interface and the charge posted, both
// through the terminal's credit record, and the tender line marked with the room and folio.
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

// sub_kind 1 from the room-charge key (only while the current split check's state is '5'), 2
// or more from the tender screen. result 0 posted, 1 not.
void post_room_charge_run(Engine& e, std::int16_t sub_kind, std::int16_t& result);
// The tender screen's variant for the current split check.
void post_room_charge_tender_run(Engine& e, std::int16_t sub_kind, std::int16_t& result);
// Writes the record with the kind and waits for the answer: result 0 posted, 1 refused ('/') or
// failed.
void await_room_posting(Engine& e, std::int16_t kind, std::int16_t& result);
// The guest names of the answer as numbered list lines; their count.
std::int16_t list_room_guests(Engine& e);
std::int16_t list_room_guests_reply(Engine& e);

}  // namespace pos::engine
