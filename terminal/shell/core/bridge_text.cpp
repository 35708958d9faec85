/*
 * Moves text and raw records through one fixed buffer; put and take work with 0-terminated text,
 * while get copies bytes regardless of terminators.
 */
#include "terminal/shell/core/bridge_text.h"

#include <algorithm>
#include <cstring>

namespace pos::shell {

void BridgeText::put(const void* source, std::size_t n) {
    n = std::min(n, kBridgeTextSize - 1);
    // Copied before the terminator is written, so a source overlapping this buffer still arrives
    // intact.
    if (n > 0) std::memmove(bytes_.data(), source, n);
    bytes_[n] = 0;
}

std::size_t BridgeText::take(void* destination, std::size_t max) {
    std::size_t n = std::min(text_length(), max);
    if (n == 0) {
        bytes_[0] = 0;
        return 0;
    }
    std::memcpy(destination, bytes_.data(), n);
    // Only the first byte is cleared: text beyond max is dropped, yet get still sees the old
    // bytes.
    bytes_[0] = 0;
    return n;
}

std::size_t BridgeText::get(void* destination, std::size_t n) const {
    n = std::min(n, kBridgeTextSize);
    if (n > 0) std::memcpy(destination, bytes_.data(), n);
    return n;
}

std::size_t BridgeText::text_length() const {
    const void* zero = std::memchr(bytes_.data(), 0, bytes_.size());
    // Writers through bytes() may leave no 0 byte; the length is then 2000.
    return zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes_.data()) : bytes_.size();
}

}  // namespace pos::shell
