// The NOVA deposit file's pieces and the parts of the credit program's NOVA exchange texts (as
// journaled: FS as '\', RS as '~') that the writer takes over. Positions in a journal text count
// from 0 at the first character after STX.
#pragma once

#include <cstddef>
#include <string_view>

namespace pos::batch::nova {

// Charge bytes of this writer's own test (the rest are the common charge record's).
inline constexpr std::size_t kChargeSecondAmountPoint = 66;
inline constexpr std::string_view kNeverDeposited = "RRRRRR";

inline constexpr char kFS = 0x1c;
inline constexpr char kRS = 0x1e;

// Line prefix: "@ENV0000", the line kind, "0NB", vendor, "V", segment, "T ", bank, terminal, FS.
// Character 10 (the "0" after the kind) is the one the poster rewrites with the dial indicator.
inline constexpr std::string_view kPrefixLead = "@ENV0000";
inline constexpr std::string_view kPrefixAfterKind = "0NB";
inline constexpr std::string_view kKindHeader = "92";
inline constexpr std::string_view kKindDetail = "94";
inline constexpr std::string_view kKindTrailer = "96";
inline constexpr std::size_t kVendorWidth = 2;
inline constexpr std::size_t kBankWidth = 6;

// A detail line (prefix and records) stays under this length while records are still coming; the
// last line may reach it.
inline constexpr std::size_t kDetailLineLimit = 230;

// Request text: the transaction code at 8-9 selects the sales and returns the batch carries.
inline constexpr std::size_t kRequestCodeAt = 8;
inline constexpr std::string_view kDepositedCodes[] = {"00", "01", "04", "05", "06", "07"};
// The card data after the first '\': the '=' must come within this many characters, and the
// expiry's four characters after it are kept.
inline constexpr std::size_t kCardDataSearch = 22;
inline constexpr std::size_t kExpiryAfterEquals = 4;
// Backslash numbers (counted from 1) around the request's amount and its further data.
inline constexpr int kRequestAmountAfter = 2;
inline constexpr int kRequestFurtherAfter = 4;

// Answer text.
inline constexpr std::size_t kAnswerApprovalAt = 5;
inline constexpr std::size_t kAnswerApprovalWidth = 6;
inline constexpr std::size_t kAnswerN5At = 2;
inline constexpr std::size_t kAnswerN6At = 26;
inline constexpr int kAnswerN15After = 3;
inline constexpr int kAnswerExtraAfter = 4;
inline constexpr char kJournalRs = '~';

}  // namespace pos::batch::nova
