/*
 * Turns numbers and strings into a byte sequence and back, with every number going through put_le
 * when stored and get_le when loaded. Stores append to bytes_, while loads move pos_ forward
 * through it, so values must be read in the order and with the types they were written. A failed
 * load clears ok_, which nothing here sets again, so later loads yield zero or empty text and a
 * caller can test ok() once at the end.
 */
#include "common/records/archive.h"

#include <cstring>

namespace pos::shared {
namespace {

constexpr std::uint8_t kLongerLength = 0xFF;      // a 16-bit length follows
constexpr std::uint16_t kUnicodeMarker = 0xFFFE;  // a UTF-16 string follows: not ours to read
constexpr std::uint16_t kLongestLength = 0xFFFF;  // a 32-bit length follows

}  // namespace

Archive& Archive::put_le(std::uint64_t v, int size) {
    for (int i = 0; i < size; ++i) bytes_.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
    return *this;
}

std::uint64_t Archive::get_le(int size) {
    // pos_ never passes the end, so the subtraction cannot wrap; testing ok_ first makes one
    // failure stick.
    if (!ok_ || bytes_.size() - pos_ < static_cast<std::size_t>(size)) {
        ok_ = false;
        return 0;
    }
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i) v |= std::uint64_t{static_cast<std::uint8_t>(bytes_[pos_ + i])} << (8 * i);
    pos_ += static_cast<std::size_t>(size);
    return v;
}

Archive& Archive::operator<<(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return put_le(bits, 4);
}

Archive& Archive::operator<<(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return put_le(bits, 8);
}

Archive& Archive::operator<<(std::string_view s) {
    // Each form gives up the values that mark a longer one: 300 characters store the prefix FF 2C
    // 01, and a length of 0xFFFE, which would read back as the Unicode marker, takes the 32-bit
    // form.
    if (s.size() < kLongerLength) {
        put_le(s.size(), 1);
    } else if (s.size() < kUnicodeMarker) {
        put_le(kLongerLength, 1);
        put_le(s.size(), 2);
    } else {
        put_le(kLongerLength, 1);
        put_le(kLongestLength, 2);
        put_le(s.size(), 4);
    }
    bytes_.append(s);
    return *this;
}

Archive& Archive::operator>>(std::uint8_t& v) {
    v = static_cast<std::uint8_t>(get_le(1));
    return *this;
}

Archive& Archive::operator>>(char& v) {
    v = static_cast<char>(get_le(1));
    return *this;
}

Archive& Archive::operator>>(std::uint16_t& v) {
    v = static_cast<std::uint16_t>(get_le(2));
    return *this;
}

Archive& Archive::operator>>(std::int16_t& v) {
    // The cast restores the sign: -2 is stored as FE FF, read as 65534 and narrowed to -2.
    v = static_cast<std::int16_t>(get_le(2));
    return *this;
}

Archive& Archive::operator>>(std::int32_t& v) {
    v = static_cast<std::int32_t>(get_le(4));
    return *this;
}

Archive& Archive::operator>>(std::uint32_t& v) {
    v = static_cast<std::uint32_t>(get_le(4));
    return *this;
}

Archive& Archive::operator>>(float& v) {
    auto bits = static_cast<std::uint32_t>(get_le(4));
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

Archive& Archive::operator>>(double& v) {
    std::uint64_t bits = get_le(8);
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

bool Archive::get_length(std::uint32_t& length) {
    length = static_cast<std::uint32_t>(get_le(1));
    // A failed read gives 0, so it also returns here, with ok_ already false.
    if (length < kLongerLength) return ok_;
    length = static_cast<std::uint32_t>(get_le(2));
    if (length == kUnicodeMarker) {
        ok_ = false;
        return false;
    }
    if (length < kUnicodeMarker) return ok_;
    length = static_cast<std::uint32_t>(get_le(4));
    return ok_;
}

Archive& Archive::operator>>(std::string& s) {
    s.clear();
    std::uint32_t length = 0;
    if (!get_length(length)) return *this;
    // Checked before anything is allocated: a damaged prefix must not ask for gigabytes.
    if (bytes_.size() - pos_ < length) {
        ok_ = false;
        return *this;
    }
    s.assign(bytes_, pos_, length);
    pos_ += length;
    return *this;
}

}  // namespace pos::shared
