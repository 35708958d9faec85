// The bridge's 2000-byte text buffer: text and records travel through it both ways. The engine
// puts its text in before a request and takes the window side's answer out after it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pos::shell {

inline constexpr std::size_t kBridgeTextSize = 2000;

class BridgeText {
  public:
    BridgeText() { bytes_.fill(0); }

    // Copies n bytes in and puts a 0 byte after them. n is kept to 1999 so that the terminator
    // always fits.
    void put(const void* source, std::size_t n);
    // Copies the text up to its first 0 byte (at most max bytes, no terminator) out and empties
    // the buffer. Returns the count; 0 leaves the destination untouched.
    std::size_t take(void* destination, std::size_t max);
    // Copies n bytes (at most the buffer) out; the buffer stays as it is. Returns the count.
    std::size_t get(void* destination, std::size_t n) const;
    // The text up to its first 0 byte.
    std::size_t text_length() const;

    std::span<std::uint8_t, kBridgeTextSize> bytes() { return bytes_; }
    std::span<const std::uint8_t, kBridgeTextSize> bytes() const { return bytes_; }

  private:
    std::array<std::uint8_t, kBridgeTextSize> bytes_;
};

}  // namespace pos::shell
