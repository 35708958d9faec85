// The bytes of a charge file's records that the deposit writers read: the charge record (kind
// '1') and the exchange journal record (kind '5') that the credit program writes for each
// processor exchange. Offsets are 0-based and appear only here.
#pragma once

#include <cstdint>

#include "common/records/order_queue_layout.h"

namespace pos::batch::charge_record {

using Field = shared::QueueField;

// Byte 1 holding this ends the data (a fill record, never written).
inline constexpr std::uint16_t kFillAt = 1;
inline constexpr char kFill = static_cast<char>(shared::oq::kEmptyFill);
inline constexpr std::uint16_t kKind = 8;
inline constexpr char kKindCharge = '1';
inline constexpr char kKindJournal = '5';

// Charge record.
inline constexpr Field kTime{4, 4};  // HHMM
inline constexpr Field kDate{9, 6};  // MMDDYY
inline constexpr Field kReference{20, 6};
inline constexpr std::uint16_t kVoidMark = 29;  // 'V' voided; '9' a further Paymentech mark
inline constexpr std::uint16_t kPaymentechMark = 30;
inline constexpr Field kCesAmexDescription{30, 5};  // "92999"
inline constexpr std::uint16_t kCardKind = 35;      // 'd' debit, 'g' stored value
// 'C': a check tender. The terminal marks a check here once it is verified; a check is no card
// charge, so no card deposit carries it, in its details or in its counts and totals.
inline constexpr std::uint16_t kCheckMark = 44;
inline constexpr char kCheck = 'C';
inline constexpr Field kStoredValue{44, 19};
inline constexpr Field kCardNumber{45, 16};
inline constexpr Field kSecondAmount{61, 8};          // the gratuity, point at byte 66
inline constexpr Field kAmount{69, 8};                // negative for a credit
inline constexpr std::uint16_t kAuthorizedMark = 79;  // '6'
inline constexpr Field kApproval{82, 6};              // "RRRRRR": never deposited
inline constexpr Field kEntryCode{88, 2};
inline constexpr Field kRestaurantNumber{90, 4};
inline constexpr Field kCesCode{91, 3};
inline constexpr Field kExpiry{102, 4};               // MMYY
inline constexpr std::uint16_t kNoJournalMark = 106;  // '1': no journal search
inline constexpr std::uint16_t kEntryMark = 107;

// A charge file written before checks were marked at byte 44 by the verification form holds the
// form's checks with their 'C' in the card-kind byte, where no card ever has one: those are
// checks too.
inline bool IsCheck(const char* rec) {
    return rec[kCheckMark] == kCheck || rec[kCardKind] == kCheck;
}

// Exchange journal record.
inline constexpr Field kJournalTime{4, 4};
inline constexpr Field kJournalDate{9, 6};
inline constexpr std::uint16_t kDirection = 18;  // '1' request, '2' response
inline constexpr char kRequest = '1';
inline constexpr char kResponse = '2';
inline constexpr std::uint16_t kPiece = 19;  // '0' first record of a message, '1'... continuations
inline constexpr Field kMessage{21, 105};    // FS stored as '\\', NOVA's RS as '~'

}  // namespace pos::batch::charge_record
