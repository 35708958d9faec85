// What the CES, NDC and NOVA deposit hosts read in the batch's messages and what they answer
// (the text between STX and ETX). Fields are separated by FS and counted from 0.
//
//   CES   "A", FS, the status (2) at 1, FS, the text: status "OK" accepts the message. The
//         trailer ("B.99" first) ends the batch; its accepting text is longer than 13
//         characters once the poster reads the status and the text together.
//   NDC   the header (field 2 "..A7...") is answered "H", FS, the code (3) blank-padded to 15
//         and its text, FS, the batch number; every other line "D", FS, the text, FS, the code,
//         FS, the identifier ("ID" and the line's number in 4 digits). Code "000" accepts. The
//         final block (field 2 "..A8" with "0" at its character 8) ends the batch.
//   NOVA  only the trailer (the block ending in ETX) is answered: "A", FS, the batch number (3),
//         thirteen FS (fields 2-13 empty), field 14 the code (4) and its text.
#pragma once

#include <string>

namespace pos::modemsim {

bool ces_is_trailer(const std::string& text);
// `refused_status`: empty for "OK".
std::string ces_deposit_answer(const std::string& refused_status, bool trailer, bool short_text);

bool ndc_is_header(const std::string& text);
bool ndc_is_final_block(const std::string& text);
std::string ndc_header_answer(const std::string& code, const std::string& batch);
// `line`: the line's number after the header (1 for the first).
std::string ndc_line_answer(const std::string& code, int line, bool final_block);

std::string nova_trailer_answer(const std::string& code, const std::string& batch);

}  // namespace pos::modemsim
