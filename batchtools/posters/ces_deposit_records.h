// The CES deposit file's header and trailer and the host's answers, as the poster reads them.
// Unlike the other processors' records, CES positions count from 0 after an optional leading
// STX, so a line read from the file and the same line framed for the host are read alike; a
// length always counts the whole text, frame included.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pos::batch::ces {

struct CesSpan {
    std::size_t at;  // first position after the optional STX
    std::size_t len;
};

// The header and the trailer: a file with nothing else holds no transactions.
inline constexpr int kFramingRecords = 2;

// Header: "E." or "T.", merchant and terminal numbers, FS, the empty bitmap, FS, code "98".
inline constexpr std::size_t kHeaderMinLength = 28;  // "longer than 27 characters"
inline constexpr CesSpan kHeaderType{0, 2};
inline constexpr const char* kHeaderTypes[] = {"E.", "T."};
inline constexpr CesSpan kHeaderBitmap{21, 4};
inline constexpr const char* kHeaderBitmapText = "@@@@";
inline constexpr CesSpan kHeaderCode{26, 2};
inline constexpr const char* kHeaderCodeText = "98";

// Trailer: "B.99", FS, bitmap "@@A`" (fields 24 and 27), FS, code "99", FS, count, FS, net. The
// shortest the writer makes (one-digit count and net) has 16 characters.
inline constexpr std::size_t kTrailerMinLength = 16;
inline constexpr std::size_t kTrailerMaxLength = 35;
inline constexpr CesSpan kTrailerType{0, 4};
inline constexpr const char* kTrailerTypeText = "B.99";
inline constexpr CesSpan kTrailerBitmap{5, 4};
inline constexpr const char* kTrailerBitmapText = "@@A`";
inline constexpr CesSpan kTrailerCode{10, 2};
inline constexpr const char* kTrailerCodeText = "99";
inline constexpr std::size_t kTrailerFieldsAt = 13;
// The count runs to the field separator: the writer puts "%d" there, so a batch of 1 000 or more
// has four digits or more, and cutting it at three would read 1 000 as 100 (and the amount as the
// count's last digit), making any two large batches look alike to the duplicate check.
inline constexpr std::size_t kTrailerCountWidth = kTrailerMaxLength;
inline constexpr std::size_t kTrailerAmountWidth = 15;  // cents

// Answers: STX, one character, FS, the status, the rest of the text, ETX, the check byte.
inline constexpr std::size_t kAnswerMinLength = 7;  // "longer than 6 characters"
inline constexpr std::size_t kAnswerFs = 2;
inline constexpr std::size_t kAnswerTextAt = 3;
inline constexpr CesSpan kAnswerStatus{3, 2};
inline constexpr const char* kAnswerAccepted = "OK";
// The trailer's answer must say more than this to be taken as the host's verdict.
inline constexpr std::size_t kTrailerAnswerMinText = 14;

bool IsBatchHeader(std::string_view line);
bool IsBatchTrailer(std::string_view line);
// The trailer test on a message framed for the host (STX, line, ETX, check byte): the frame is
// taken off first, so that the exchange ends on the very line the check took as the trailer.
bool IsFramedBatchTrailer(std::string_view framed);

struct TrailerFields {
    std::string transaction_count, amount;  // blanks skipped
};
TrailerFields ParseBatchTrailer(std::string_view line);

// The trailer's transaction count and amount, which an archived deposit is compared by; nothing
// for any other line.
std::optional<std::vector<std::string>> TrailerSummary(std::string_view line);

// STX, FS at 2, longer than 6 characters, an ETX at 3 or later.
bool IsValidResponse(std::string_view response);
// From position 3 up to the first ETX, each FS a blank, trimmed on both sides.
std::string ResponseText(std::string_view response);
// The two characters at 3-4.
std::string_view ResponseStatus(std::string_view response);

}  // namespace pos::batch::ces
