// The byte layouts of the NDC writer: what it reads of the charge and exchange journal records
// beyond the shared fields (batchtools/deposit/charge_record.h), which pieces of a journaled
// request and answer the transactions take, and the texts of Credit.Dat's lines.
#pragma once

#include <cstddef>

#include "batchtools/deposit/charge_record.h"

namespace pos::batch::ndc {

namespace charge {
using namespace batch::charge_record;
inline constexpr std::uint16_t kSecondAmountPoint = 66;
inline constexpr char kAuthorized = '6';
inline constexpr const char* kNeverDeposited = "RRRRRR";
inline constexpr char kVoided = 'V';
inline constexpr char kNoJournal = '1';
inline constexpr char kSaleSearched = '0';  // byte 106: the sale's processing code is "003000"
inline constexpr char kEntryMarkSwiped = '2';
}  // namespace charge

namespace journal {
using namespace batch::charge_record;
inline constexpr char kFirstPiece = '0';
inline constexpr char kContinuation = '1';
inline constexpr char kFieldEnd = '\\';  // the host's FS as the journal stores it
inline constexpr const char* kRequestTag = "*02";
}  // namespace journal

// A journaled purchase or return request reads, after "*02", the request's name and the bank and
// merchant numbers, and only then the piece that carries the terminal type and the processing
// code. The transaction's request pieces count from that one, so that the processing code is its
// characters 3-8 and the entry data, the card and the amount follow it.
namespace request_piece {
inline constexpr std::size_t kFirstNumbered = 2;
inline constexpr std::size_t kProcessing = 0;
inline constexpr std::size_t kProcessingAt = 3, kProcessingWidth = 6;
inline constexpr std::size_t kProcessingMinimum = 9;
inline constexpr std::size_t kEntry = 1;
// A keyed card's expiry follows its number and gets no number of its own.
inline constexpr std::size_t kEntrySwipedAt = 6;
inline constexpr char kEntrySwiped = '2';
inline constexpr std::size_t kSkippedAfter = 2;
inline constexpr std::size_t kAmount = 3;
inline constexpr std::size_t kV16 = 7;
inline constexpr std::size_t kV21 = 8;
inline constexpr std::size_t kV22 = 9;
inline constexpr std::size_t kV20 = 10;
}  // namespace request_piece

namespace response_piece {
inline constexpr std::size_t kV19 = 0;
inline constexpr std::size_t kV9 = 2;
inline constexpr std::size_t kV8 = 3;
// Date MMDDYY, time HHMM, two characters, then the host's three-digit result.
inline constexpr std::size_t kResult = 5;
inline constexpr std::size_t kResultDateAt = 0, kResultDateWidth = 6;
inline constexpr std::size_t kResultTimeAt = 6, kResultTimeWidth = 6;
inline constexpr std::size_t kResultCodeAt = 12, kResultCodeWidth = 3;
inline constexpr std::size_t kV18 = 6;
inline constexpr std::size_t kApproval = 7;
inline constexpr std::size_t kApprovalMaximum = 6;
inline constexpr std::size_t kAmount = 8;
inline constexpr std::size_t kV15 = 10;
inline constexpr std::size_t kV23 = 12;
}  // namespace response_piece

// Credit.Dat's lines: the batch header, then lines of a block header and three transaction slots.
namespace line {
inline constexpr char kFs = '\x1c';
inline constexpr const char* kTag = "*02";
inline constexpr std::size_t kBankIdWidth = 6;
inline constexpr std::size_t kTerminalTypeWidth = 3;
inline constexpr const char* kBatchHeader = "A70001";
inline constexpr const char* kIndustryPrefix = "6";
inline constexpr const char* kIndustrySuffix = "******";
inline constexpr const char* kSender = "TKV_CR";
inline constexpr const char* kBlockHeader = "A80001";
inline constexpr const char* kFinalBlockHeader = "A80000";
inline constexpr int kLastBlockSequence = 3333;
inline constexpr std::size_t kSlots = 3;
// A line and the transaction that joins it stay below this many characters.
inline constexpr std::size_t kLineLimit = 512;
}  // namespace line

}  // namespace pos::batch::ndc
