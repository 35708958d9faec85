// The Paymentech answer (positions from its STX at 0): "A" at 1, in either case, approves; the
// approval number at 3 (6), the message at 29 (32, trimmed), the card type at 61 (2). The check,
// debit and gift links also keep the answer itself: its first 120 bytes go back to the terminal
// at record offset 79, and its answer reference (8 at 15) names the transaction to a later
// gift-card request.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace pos::cr {

// The answer as it is taken: the bytes up to and including its ETX (all of them without one), so
// that an answer read from the response file with its check byte reads as one from the line.
std::string_view PmtFramedAnswer(std::string_view response);

// Stores the answer's fields into `answer`, the working copy of `request`, at local time `now`.
void StorePmtAnswer(const std::uint8_t* request, std::uint8_t* answer, std::string_view response,
                    const std::tm& now);

// Record offsets 79-198: the answer's first 120 bytes from STX on; an answer shorter than that
// leaves blanks after it, so that no request bytes stay there.
void CopyPmtAnswerText(std::uint8_t* answer, std::string_view response);

// The 8 characters at position 15 (fewer when the answer ends before).
std::string PmtAnswerReference(std::string_view response);

}  // namespace pos::cr
