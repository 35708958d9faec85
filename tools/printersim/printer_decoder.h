// Turns the bytes a kitchen printer received into text a person can read: printing characters
// as they are, a new line for each line feed, runs of blank lines as one, and a line
// "-------- cut --------" where the printer cuts the paper. The command bytes of the two command
// sets the printers speak are taken out:
//   ESC/POS:  ESC ! n, ESC r n, ESC a n, ESC E n, ESC - n, ESC @, ESC d n (feed n lines),
//             ESC i and ESC m (cut), GS ! n, GS V m [n] (cut), DLE EOT n (a status request);
//             ESC p m t1 t2 kicks the cash drawer open: a line kDrawerLine on the tape;
//   the older sets: SO, SI, DC2, DC3, DC4, EOT, SOH (print modes), ESC 4 / ESC 5 (red, black),
//             ESC W n, ESC h n, ESC P, ESC M, ESC a n (feed n lines), ESC d n, ESC Z, ESC 8,
//             FF and ESC [ x y (cut).
// Text is Windows-1252 and comes out as UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace pos::tools {

enum class CommandSet { kEscPos, kLegacy };

inline constexpr char kCutLine[] = "-------- cut --------";
inline constexpr char kDrawerLine[] = "-------- drawer opened --------";

// The command set of a kitchen printer type (1..23): 12 to 15 and 22 speak ESC/POS.
CommandSet command_set_for_type(int printer_type);

// The text of the bytes; a cut ends its line and adds kCutLine. Every line ends with '\n'.
std::string decode_printer_bytes(std::string_view bytes, CommandSet set);

// The number of cuts in the bytes.
int count_cuts(std::string_view bytes, CommandSet set);

}  // namespace pos::tools
