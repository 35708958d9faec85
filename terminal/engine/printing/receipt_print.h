// The receipt printer's conventions: control bytes by printer type, the print templates, the check
// header with its banners, the trailer and the feed-and-cut sequences. Every byte goes out through
// print_line (a count below 100 starts a new line, 100 and above continues the line).
#pragma once

#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr char kSO = 0x0E;
inline constexpr char kSI = 0x0F;
inline constexpr char kDC2 = 0x12;
inline constexpr char kDC4 = 0x14;
inline constexpr char kESC = 0x1B;
inline constexpr char kFS = 0x1C;
inline constexpr char kGS = 0x1D;

// Order header columns (from 0) that the printed forms read.
namespace receipt_header {
inline constexpr int kStamp = 0;       // 4 characters
inline constexpr int kTime = 4;        // HHMM
inline constexpr int kDate = 9;        // three 2-character pairs
inline constexpr int kOrderNumber = 20;  // 6 characters
inline constexpr int kGuests = 27;     // 2 characters
inline constexpr int kReference = 29;  // 6 characters
inline constexpr int kServer = 90;     // 4 characters
inline constexpr int kFolio = 94;      // 4 base-40 characters
}  // namespace receipt_header

// The printer type 0-16 of the terminal record.
std::int16_t receipt_printer_type(Engine& e);
// SI ends double-width text, except on types 5 and 7 (DC4).
char receipt_end_byte(std::int16_t type);
// A line's first byte: SO on types 6 and 7, else a blank.
char receipt_lead_byte(std::int16_t type);
// One receipt line of n bytes (a count below 100) or a continuation (count - 100 bytes).
void print_bytes(Engine& e, const char* bytes, std::int16_t count);
void print_blank_line(Engine& e);

void load_print_templates(Engine& e);
void print_check_header(Engine& e);
void print_duplicate_banner(Engine& e);
void print_customer_copy_banner(Engine& e);
void print_header_types_11_12(Engine& e, const char* date);
void print_header_types_13_16(Engine& e, const char* date);
void print_receipt_trailer(Engine& e);
void cut_receipt_paper(Engine& e);
void cut_paper_on_key(Engine& e);
void note_slip_item_line(Engine& e, std::int16_t line_number);
void decode_base40_number(std::int32_t& result, const char* text);
void number_to_six_digits(std::int32_t number, char* text);

}  // namespace pos::engine
