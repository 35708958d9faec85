/*
 * Frames message text for the host and takes it out again, with FrameMessage leaving the check
 * byte to ComputeLrc.
 */
#include "common/hostline/lrc.h"

namespace pos::cr {

std::uint8_t ComputeLrc(std::string_view text) {
    std::size_t stx = text.find(static_cast<char>(kStx));
    if (stx == std::string_view::npos) return 0;
    std::uint8_t lrc = 0;
    for (std::size_t i = stx + 1; i < text.size(); ++i) {
        std::uint8_t b = static_cast<std::uint8_t>(text[i]);
        lrc ^= b & 0x7F;
        // Compares the unmasked byte, so 0x83 enters the XOR as 0x03 yet does not end the text.
        if (b == kEtx) break;
    }
    return lrc;
}

std::string FrameMessage(std::string_view text) {
    std::string framed;
    framed.reserve(text.size() + 3);
    framed.push_back(static_cast<char>(kStx));
    framed.append(text);
    framed.push_back(static_cast<char>(kEtx));
    // ETX must already be in place because it counts: "A" gives 0x41 ^ 0x03 = 0x42.
    framed.push_back(static_cast<char>(ComputeLrc(framed)));
    return framed;
}

std::string_view MessageText(std::string_view framed) {
    std::size_t start = framed.find(static_cast<char>(kStx));
    start = start == std::string_view::npos ? 0 : start + 1;
    std::size_t end = framed.find(static_cast<char>(kEtx), start);
    if (end == std::string_view::npos) end = framed.size();
    return framed.substr(start, end - start);
}

}  // namespace pos::cr
