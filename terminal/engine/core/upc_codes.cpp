#include "terminal/engine/core/upc_codes.h"

#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/shell/core/request_codes.h"

namespace pos::engine {

namespace {

constexpr int kCodeWidth = 12;
// Fewer significant digits than this make a short code (a UPC-E or an in-store code).
constexpr int kShortBelow = 10;
constexpr int kUpcEDigits = 6;

// Writes the UPC-A form of the UPC-E digits d[0..5] into a field of '0' characters: the leading
// '0', number system 0, the manufacturer's five digits and the product's five, no check digit.
// The last digit says which of the manufacturer's zeros were suppressed.
void expand_upc_e(const char* d, char* code) {
    char out[kCodeWidth];
    std::memset(out, '0', kCodeWidth);
    const char e = d[5];
    if (e <= '2') {
        out[2] = d[0];
        out[3] = d[1];
        out[4] = e;
        std::memcpy(out + 9, d + 2, 3);
    } else if (e == '3') {
        std::memcpy(out + 2, d, 3);
        std::memcpy(out + 10, d + 3, 2);
    } else if (e == '4') {
        std::memcpy(out + 2, d, 4);
        out[11] = d[4];
    } else {
        std::memcpy(out + 2, d, 5);
        out[11] = e;
    }
    std::memcpy(code, out, kCodeWidth);
}

}  // namespace

void normalize_upc_code(char* code, std::int16_t flags, std::int16_t& bad) {
    int zeros = 0;
    while (zeros < kCodeWidth && code[zeros] == '0') ++zeros;
    int end = zeros;
    while (end < kCodeWidth && code[end] != '\0') ++end;
    const int significant = end - zeros;
    const char* digits = code + zeros;
    if (end < kCodeWidth) {
        // A code ended by a NUL keeps only its significant part, moved to the front.
        std::memmove(code, code + zeros, static_cast<std::size_t>(significant));
        std::memset(code + significant, '\0', static_cast<std::size_t>(kCodeWidth - significant));
        digits = code;
    }
    if (significant < kShortBelow) {
        if (significant == kUpcEDigits && (flags & 1) != 0) {
            char d[kUpcEDigits];
            std::memcpy(d, digits, kUpcEDigits);
            expand_upc_e(d, code);
        } else if ((flags & 2) != 0) {
            code[1] = '4';  // an in-store code
        }
    }
    bad = 0;
    for (int i = 0; i < kCodeWidth; ++i) {
        if (code[i] < '0' || code[i] > '9') bad = 1;
    }
}

void lookup_upc_code(Engine& e, char* code, std::int16_t& status) {
    // The buffer goes out empty: a look-up that answers nothing leaves no earlier text behind.
    request_text(e, shell::REQ_RUN_UPC_SEEK, "", 0);
    // The answer is a text: what follows its end in the bridge's buffer is none of it.
    char answer[kCodeWidth];
    std::memset(answer, 0, sizeof answer);
    e.bridge.get_bridge_text(answer, sizeof answer);
    const void* end = std::memchr(answer, '\0', sizeof answer);
    const std::size_t n =
        end ? static_cast<std::size_t>(static_cast<const char*>(end) - answer) : sizeof answer;
    std::memset(code, ' ', kCodeWidth);
    std::memcpy(code, answer, n);
    e.state.keys.current_entry_length = kCodeWidth;
    bool blank = true;
    for (std::size_t i = 0; i < n && blank; ++i) blank = answer[i] == ' ';
    status = blank ? 1 : 0;
}

}  // namespace pos::engine
