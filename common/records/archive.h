// Settings archives in the byte encoding of the framework the suite's programs were written
// with, so that archives written by other programs read back: numbers raw and little-endian
// (BYTE 1, WORD 2, LONG/DWORD/int 4, float 4, double 8 bytes), strings single-byte with a length
// prefix of 1 byte (below 0xFF), 0xFF + 16 bits (below 0xFFFE), or 0xFF 0xFFFF + 32 bits.
//
// One class stores and loads, as an object's Serialize does both. Loading never throws: a read
// past the end, or a string the archive cannot hold, clears ok() and yields zeros and empty text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pos::shared {

class Archive {
  public:
    static Archive for_storing() { return Archive(true, {}); }
    static Archive for_loading(std::string bytes) { return Archive(false, std::move(bytes)); }

    bool is_storing() const { return storing_; }
    bool is_loading() const { return !storing_; }
    bool ok() const { return ok_; }
    // What was stored (or is being loaded).
    const std::string& bytes() const { return bytes_; }

    Archive& operator<<(std::uint8_t v) { return put_le(v, 1); }
    Archive& operator<<(char v) { return put_le(static_cast<std::uint8_t>(v), 1); }
    Archive& operator<<(std::uint16_t v) { return put_le(v, 2); }
    Archive& operator<<(std::int16_t v) { return put_le(static_cast<std::uint16_t>(v), 2); }
    Archive& operator<<(std::int32_t v) { return put_le(static_cast<std::uint32_t>(v), 4); }
    Archive& operator<<(std::uint32_t v) { return put_le(v, 4); }
    Archive& operator<<(float v);
    Archive& operator<<(double v);
    Archive& operator<<(std::string_view s);

    Archive& operator>>(std::uint8_t& v);
    Archive& operator>>(char& v);
    Archive& operator>>(std::uint16_t& v);
    Archive& operator>>(std::int16_t& v);
    Archive& operator>>(std::int32_t& v);
    Archive& operator>>(std::uint32_t& v);
    Archive& operator>>(float& v);
    Archive& operator>>(double& v);
    Archive& operator>>(std::string& s);

  private:
    Archive(bool storing, std::string bytes) : storing_(storing), bytes_(std::move(bytes)) {}

    Archive& put_le(std::uint64_t v, int size);
    // Reads `size` bytes little-endian; 0 and ok() cleared when they are not there.
    std::uint64_t get_le(int size);
    // The length prefix of a string; false when there is none or it is not a single-byte one.
    bool get_length(std::uint32_t& length);

    bool storing_;
    bool ok_ = true;
    std::string bytes_;
    std::size_t pos_ = 0;
};

}  // namespace pos::shared
