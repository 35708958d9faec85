// The result-log texts that every poster writes alike.
#pragma once

#include <string>

namespace pos::batch::poster_text {

inline constexpr const char* kUnvalidated = "Internal Error, Un-Validated Batch";
inline constexpr const char* kMissingHeader = "Missing Batch Header Record";
inline constexpr const char* kMissingTrailer = "Missing Batch Trailer Record";
inline constexpr const char* kBadCount = "Bad Trailer Tran Count";
inline constexpr const char* kEmptyFile = "Empty Deposit File";
inline constexpr const char* kCommunicationsError = "Communications Error";
inline constexpr const char* kOutcomeUnknown = "outcome unknown: ask the processor before posting again";

inline std::string ErrorOpening(const std::string& file) {
    return "Error Opening: " + file + " ";
}
inline std::string ErrorReading(const std::string& file) {
    return "Error Reading: " + file + " ";
}
inline std::string DuplicateIn(const std::string& archived) {
    return "Duplicate Amt In: " + archived;
}
// "%d of %d Records Sent": the messages the host took, of the non-empty lines the check counted.
inline std::string RecordsSent(int sent, int records) {
    return std::to_string(sent) + " of " + std::to_string(records) + " Records Sent";
}

}  // namespace pos::batch::poster_text
