// What the operator learns when a key asks for a routine that later work builds. The routine's
// seam records its call and posts the notice; the loop that read the key goes back to where it
// read it (the order open, the check kept, the operator signed on), and the prompt line says
// "Not available yet" in place of its message until the next prompt is built.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pos::engine {

struct Engine;

inline constexpr char kNotAvailableYet[] = "Not available yet";

// The seam of a routine that a person asks for with a key: records the call like every seam and
// posts the notice.
void record_unbuilt(Engine& e, const char* name, std::vector<long> args, std::string text = {});
// How many notices were posted so far: a loop compares it around what it does with a key.
std::uint32_t unbuilt_notice_count(const Engine& e);
// True while a posted notice waits for the prompt line.
bool unbuilt_notice_pending(const Engine& e);
// The notice waits for the next prompt again (a loop on its way back to the key's prompt).
void hold_unbuilt_notice(Engine& e);
// The notice on the prompt line now, over the message part of the prompt that stands (the entry
// area stays); it is then shown.
void show_unbuilt_notice(Engine& e);
// Forgets a waiting notice: what posted it was no key of the operator's.
void drop_unbuilt_notice(Engine& e);
// The prompt builder's part: the notice over a 30-character prompt line from its message column
// (0-based), moved left over the entry area's end where it would not fit.
void place_unbuilt_notice(char* prompt, int message_column);

}  // namespace pos::engine
