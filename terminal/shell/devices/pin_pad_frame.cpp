/*
 * Builds and reads the pad's frames. Both directions use the same running XOR, so a frame built
 * here passes the scan. The scan is a single pass that ends at EOT, at ETX or with the bytes.
 */
#include "terminal/shell/devices/pin_pad_frame.h"

namespace pos::shell {

std::uint8_t pin_pad_lrc(std::string_view text) {
    std::uint8_t lrc = 0;
    for (char c : text) lrc ^= static_cast<std::uint8_t>(c);
    // For "Q1": 0x51 ^ 0x31 = 0x60, and with the ETX 0x63.
    return lrc ^ kEtx;
}

std::string pin_pad_frame(std::string_view text) {
    std::string f(1, static_cast<char>(kStx));
    f.append(text);
    f.push_back(static_cast<char>(kEtx));
    f.push_back(static_cast<char>(pin_pad_lrc(text)));
    return f;
}

ScannedFrame scan_pin_pad_reply(std::string_view bytes) {
    ScannedFrame f;
    bool in_text = false;
    std::uint8_t lrc = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        // Tested before in_text, so an EOT counts even outside a frame. A check byte of the same
        // value is not mistaken for one, as the ETX branch reads it ahead and returns.
        if (b == kEot) {
            f.eot = true;
            return f;
        }
        if (!in_text) {
            if (b == kStx) in_text = true;
            continue;
        }
        // Comes before the ETX test because the check byte includes the ETX.
        lrc ^= b;
        if (b == kEtx) {
            // A frame cut before its check byte cannot be taken as good.
            f.check_ok = i + 1 < bytes.size() && static_cast<std::uint8_t>(bytes[i + 1]) == lrc;
            return f;
        }
        f.text.push_back(static_cast<char>(b));
    }
    return f;
}

}  // namespace pos::shell
