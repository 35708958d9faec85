// Turns the bytes a terminal's receipt printer received into text, as decode_printer_bytes does
// for the kitchen printers, by the receipt printer's own type (0 to 16, numbered apart from the
// kitchen types). Every command the terminal sends a type is taken out with its argument bytes
// (the header's, the double-size and font commands, the amount in words' ESC SI and DC2, the
// printer reset, the logo, the status request), and the feed-and-cut sequences of the type (the
// form's own and the *CUT key's) show as kCutLine:
//   0, 1 and 8  ESC 8                      2, 3   none: their "cut" is a bare line break
//   4, 9        ESC q (after ESC F n / ESC h n and FF)
//   5, 7        ESC a n                    6      four or more CRs in a row
//   10, 11      ESC d n                    12     ESC z (after ESC v)
//   13 to 16    ESC m and GS V (ESC d n feeds n lines); 16 also ESC 8 (its *CUT)
// The cash drawer's kick is a kDrawerLine: ESC p m t1 t2, on type 7 BEL 'G'.
#pragma once

#include <string>
#include <string_view>

namespace pos::tools {

inline constexpr int kHighestReceiptType = 16;

std::string decode_receipt_bytes(std::string_view bytes, int receipt_type);
int count_receipt_cuts(std::string_view bytes, int receipt_type);

}  // namespace pos::tools
