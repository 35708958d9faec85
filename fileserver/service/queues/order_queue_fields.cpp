/*
 * Converts between values and the fixed-width text fields inside a queue record. Fields have no
 * terminator, so each routine works strictly by the field's offset and width. The link field is
 * split over two places in the record and has its own routine, and the two fill routines produce
 * whole records with their line end.
 */
#include "fileserver/service/queues/order_queue_fields.h"

#include <cstring>

#include "common/records/field.h"

namespace pos::queues {

using namespace pos::shared;

void put_field_text(std::uint8_t* rec, QueueField f, std::string_view text) {
    std::size_t n = text.size() < f.len ? text.size() : f.len;
    std::memcpy(rec + f.at, text.data(), n);
    std::memset(rec + f.at + n, ' ', f.len - n);
}

// Digits are written from the right: 42 in a field of width 5 becomes "00042", and 1234 in width 3
// becomes "234". Negative values are stored as zeros.
void put_field_digits(std::uint8_t* rec, QueueField f, long value) {
    unsigned long v = value < 0 ? 0ul : static_cast<unsigned long>(value);
    for (int i = f.len - 1; i >= 0; --i) {
        rec[f.at + i] = static_cast<std::uint8_t>('0' + v % 10);
        v /= 10;
    }
}

long field_number(const std::uint8_t* rec, QueueField f) {
    return field_to_long(reinterpret_cast<const char*>(rec + f.at), f.len);
}

bool field_is_blank(const std::uint8_t* rec, QueueField f) {
    for (int i = 0; i < f.len; ++i)
        if (rec[f.at + i] != ' ') return false;
    return true;
}

bool field_is_digits(const std::uint8_t* rec, QueueField f) {
    for (int i = 0; i < f.len; ++i)
        if (rec[f.at + i] < '0' || rec[f.at + i] > '9') return false;
    return true;
}

// The text must have the field's full width, padding included; a shorter text does not match even
// if the rest is blank.
bool field_equals(const std::uint8_t* rec, QueueField f, std::string_view text) {
    return text.size() == f.len && std::memcmp(rec + f.at, text.data(), f.len) == 0;
}

long order_link_field(int mode, long number, std::uint8_t* record) {
    if (mode == 0) {
        // The high digit is kept apart from the other four, so they are joined before conversion:
        // '6' in the high byte and "4999" in bytes 0-3 read as 64999.
        char five[5] = {static_cast<char>(record[oq::kLinkHigh]), static_cast<char>(record[0]),
                        static_cast<char>(record[1]), static_cast<char>(record[2]),
                        static_cast<char>(record[3])};
        return field_to_long(five, 5);
    }
    unsigned long v = number < 0 ? 0ul : static_cast<unsigned long>(number);
    // The loop stores the low four digits and leaves the fifth in v: 12345 puts "2345" in bytes
    // 0-3 and '1' in the high byte.
    for (int i = 3; i >= 0; --i) {
        record[i] = static_cast<std::uint8_t>('0' + v % 10);
        v /= 10;
    }
    record[oq::kLinkHigh] = static_cast<std::uint8_t>('0' + v % 10);
    return number;
}

void make_empty_record(std::uint8_t* record) {
    // The fill covers byte 0, which is the byte is_empty_record tests.
    std::memset(record, oq::kEmptyFill, oq::kLineEnd);
    set_line_end(record);
}

void make_blank_record(std::uint8_t* record) {
    std::memset(record, ' ', oq::kLineEnd);
    set_line_end(record);
}

std::string record_text(const std::uint8_t* record, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(record), n);
}

}  // namespace pos::queues
