/*
 * Makes message text fit to be shown in the trace: one function spells out unprintable bytes, the
 * other stars long digit runs, and each builds a new string and leaves its input as it was.
 */
#include "batchtools/posting/deposit_trace.h"

#include <cstdio>

namespace pos::batch {

namespace {

constexpr std::size_t kMaskFromRun = 13;
constexpr std::size_t kKeepLast = 4;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string TraceBytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        // Where char is signed, a byte such as 0x80 would otherwise reach %02x as a negative int
        // and print more than two digits.
        const auto b = static_cast<unsigned char>(ch);
        if (b < 32 || b > 126) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02x>", b);  // the "<%02.2x>" of the trace
            out += hex;
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

std::string MaskDepositDigits(std::string_view bytes) {
    std::string out(bytes);
    std::size_t i = 0;
    while (i < out.size()) {
        if (!IsDigit(out[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < out.size() && IsDigit(out[end])) ++end;
        // A run of 16 digits gets 12 stars; a run of 12 stays whole.
        if (end - i >= kMaskFromRun) {
            for (std::size_t k = i; k < end - kKeepLast; ++k) out[k] = '*';
        }
        i = end;
    }
    return out;
}

}  // namespace pos::batch
