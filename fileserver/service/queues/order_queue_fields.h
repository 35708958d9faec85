// Reading and writing the text fields of queue records (order_queue_layout.h): blank-padded
// text, zero-padded digits, the link field and the empty record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fileserver/service/queues/order_queue_layout.h"

namespace pos::queues {

using QueueRecord = std::uint8_t[oq::kRecordBytes];

inline std::string_view field_text(const std::uint8_t* rec, QueueField f) {
    return {reinterpret_cast<const char*>(rec + f.at), f.len};
}
inline char* field_chars(std::uint8_t* rec, QueueField f) { return reinterpret_cast<char*>(rec + f.at); }

// The text, blank padded or cut to the field's width.
void put_field_text(std::uint8_t* rec, QueueField f, std::string_view text);
// The value as zero-padded digits; the leftmost digits of a value too wide are lost.
void put_field_digits(std::uint8_t* rec, QueueField f, long value);
// The field as a decimal number: leading blanks, digits up to the first other character; 0 when
// none. The file server's reading of counts and record numbers.
long field_number(const std::uint8_t* rec, QueueField f);
bool field_is_blank(const std::uint8_t* rec, QueueField f);
bool field_is_digits(const std::uint8_t* rec, QueueField f);
bool field_equals(const std::uint8_t* rec, QueueField f, std::string_view text);

// The link field: mode 0 returns the record's own number (five characters: byte 15, then bytes
// 0-3), mode 1 stores `number` there as five zero-padded digits and returns it.
long order_link_field(int mode, long number, std::uint8_t* record);
inline long record_link(const std::uint8_t* record) {
    return order_link_field(0, 0, const_cast<std::uint8_t*>(record));
}

// 126 bytes of 0x1A and CR LF.
void make_empty_record(std::uint8_t* record);
// A record that ends a walk: byte 0 is 0x1A.
inline bool is_empty_record(const std::uint8_t* record) { return record[0] == oq::kEmptyFill; }
// 126 blanks and CR LF.
void make_blank_record(std::uint8_t* record);
inline void set_line_end(std::uint8_t* record) {
    record[oq::kLineEnd] = '\r';
    record[oq::kLineEnd + 1] = '\n';
}

// Printable copy of a record's first n bytes for a trace line.
std::string record_text(const std::uint8_t* record, std::size_t n = 126);

}  // namespace pos::queues
