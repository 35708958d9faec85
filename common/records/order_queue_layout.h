// Byte layouts of the queue files: ORDER.QUE (and its archives, OrderQ.Seq, orderw.que) and
// CHARGE.QUE. Every record is 128 bytes of text, numbered from 1, CR LF at 126-127; a record
// never written is 126 bytes of 0x1A and CR LF, and readers stop at the first one. Offsets are
// 0-based and appear only here: the file server and the terminal's engine share them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pos::shared {

// A fixed-width text field of a record.
struct QueueField {
    std::uint16_t at;
    std::uint16_t len;
};

namespace oq {

inline constexpr std::size_t kRecordBytes = 128;
inline constexpr std::uint8_t kEmptyFill = 0x1A;
inline constexpr std::uint16_t kLineEnd = 126;  // CR LF
inline constexpr std::uint32_t kMaxRecord = 64999;
inline constexpr std::uint32_t kMinAllocation = 10000;

// Every record but record 1: its own number as five digits, the first in byte 15, the other
// four in bytes 0-3.
inline constexpr QueueField kLinkLow{0, 4};
inline constexpr std::uint16_t kLinkHigh = 15;
inline constexpr std::uint16_t kKind = 8;

inline constexpr char kKindHeader = '0';
inline constexpr char kKindLine = '1';
inline constexpr char kKindControl = '3';
inline constexpr char kKindMessage = '4';
inline constexpr char kKindCarried = '5';

// Record 1, the file's header record.
inline constexpr QueueField kR1Number{0, 4};             // "0001"
inline constexpr QueueField kR1State{5, 5};              // "OPEN " / "CLOSE"
inline constexpr QueueField kR1Name{10, 11};             // "ORDER   QUE"
inline constexpr QueueField kR1Time{30, 6};              // HHMMSS created
inline constexpr QueueField kR1Date{40, 6};              // MMDDYY created
inline constexpr QueueField kR1DbNumber{46, 4};          // "001600" bytes 212-213
inline constexpr QueueField kR1Program{50, 11};          // "DROVIK  EXE"
inline constexpr QueueField kR1LastClosingDate{80, 6};   // MMDDYY
inline constexpr QueueField kR1ClosingTime{86, 4};       // HHMM
inline constexpr QueueField kR1LastClosing{80, 10};      // date and time: the closing stamp
inline constexpr QueueField kR1DbText1{90, 10};          // "001600" bytes 22-31
inline constexpr QueueField kR1OrderCounter{100, 4};     // last order number assigned
inline constexpr QueueField kR1DbText2{104, 10};         // "001600" bytes 32-41
inline constexpr QueueField kR1CycleDate{114, 6};        // set by the open-order cycle
inline constexpr QueueField kR1CycleTime{120, 6};

// Order header record (kind '0').
inline constexpr QueueField kHdrOpenTime{4, 4};          // HHMM
inline constexpr QueueField kHdrDate{9, 6};              // MMDDYY
inline constexpr QueueField kHdrTerminal{16, 2};
inline constexpr QueueField kOrderNumber{20, 6};         // header and lines
inline constexpr QueueField kTableMark{20, 3};           // "000" for a table order
inline constexpr QueueField kTableNumber{23, 3};
// Byte 26 is the number of checks ('1'-'9') and 27-28 the guest count, as the engine's guest
// entry writes them; the totals post the guest count as the order's units and the table
// status shows it in its "checks" column.
inline constexpr QueueField kHdrCheckCount{26, 1};
inline constexpr QueueField kHdrGuestCount{27, 2};
inline constexpr QueueField kHdrCustomer{29, 6};         // table or customer number
inline constexpr QueueField kHdrRequester{29, 2};        // in a header the server made
inline constexpr std::uint16_t kHdrClosed = 39;          // '1' closed
inline constexpr std::uint16_t kHdrPending = 41;         // '1' new, '0' lines posted
inline constexpr std::uint16_t kHdrChanged = 43;         // '1' to be written back
inline constexpr QueueField kHdrAmounts{45, 32};         // 45-76: blank when nothing to post
inline constexpr QueueField kHdrSales{45, 8};
inline constexpr QueueField kHdrTax{53, 8};
inline constexpr QueueField kHdrExtra{69, 8};            // posted as "911   "
inline constexpr QueueField kHdrSecondOperator{84, 4};
inline constexpr QueueField kHdrLinkedOrder{84, 6};      // state 'T' / 'P'
inline constexpr QueueField kHdrOwner{90, 4};
inline constexpr std::uint16_t kHdrState = 98;           // ' ', 'A', 'C', 'T', 'P'
inline constexpr QueueField kHdrCounts{99, 9};           // 99-107, kept across a reload
inline constexpr QueueField kHdrLinesSent{99, 3};
inline constexpr QueueField kHdrLinesPosted{102, 3};     // num_ctrn
inline constexpr QueueField kHdrLinesNew{105, 3};        // num_atrn
inline constexpr std::uint16_t kHdrLocation = 110;
inline constexpr QueueField kHdrFirstLine{111, 5};       // pt_first
inline constexpr QueueField kHdrLastLine{116, 5};        // pt_last
inline constexpr std::uint16_t kHdrHold = 121;           // 'R' the terminal keeps its hold
inline constexpr QueueField kHdrClosedTime{122, 4};      // HHMM
inline constexpr std::uint16_t kHdrNotice = 125;         // '?' out-of-stock notice pending

// Order line record (kind '1' or '4').
inline constexpr QueueField kLnTime{4, 4};
inline constexpr std::uint16_t kLnRecharge = 27;         // 'r'
inline constexpr std::uint16_t kLnQuantityDigit = 28;
inline constexpr std::uint16_t kLnVoid = 29;             // 'V'
inline constexpr QueueField kLnItem{30, 5};              // '9' first: a special item
inline constexpr std::uint16_t kLnRepost = 35;           // '9'
inline constexpr QueueField kLnName{36, 8};
inline constexpr std::uint16_t kLnCardField = 45;
inline constexpr QueueField kLnFuelQuantity{45, 7};      // three decimals
inline constexpr QueueField kLnScanCode{48, 12};
inline constexpr QueueField kLnQuantity{60, 8};          // two decimals when byte 65 is '.'
inline constexpr std::uint16_t kLnQuantityPoint = 65;
inline constexpr QueueField kLnTip{61, 8};               // when byte 66 is '.'
inline constexpr std::uint16_t kLnTipPoint = 66;
inline constexpr QueueField kLnWholeQuantity{64, 5};
inline constexpr QueueField kLnAmount{69, 8};
inline constexpr QueueField kLnAmounts{61, 16};          // 61-76: blank when no tender amount
// '1': the line was routed to the kitchen printers (or, from the terminal, is never to be): a
// line sent again later is not printed again. The posting that routes a line marks it.
inline constexpr std::uint16_t kLnPrinted = 78;
inline constexpr std::uint16_t kLnType = 79;
inline constexpr std::uint16_t kLnSent = 80;
inline constexpr std::uint16_t kLnToSend = 81;
inline constexpr QueueField kLnAmount2{82, 8};
inline constexpr QueueField kLnOperator1{90, 4};
inline constexpr QueueField kLnOperator2{94, 4};
inline constexpr QueueField kLnDepartment{98, 4};
inline constexpr std::uint16_t kLnStateMark = 102;
inline constexpr std::uint16_t kLnLocation = 110;
inline constexpr QueueField kLnPrevious{111, 5};
inline constexpr QueueField kLnPreviousLead{111, 4};     // "0000": the order's first line
inline constexpr QueueField kLnHeader{116, 5};
inline constexpr std::uint16_t kLnCarry = 121;           // 'f' carried over, 'A' XTRAN

// Control record (kind '3').
inline constexpr QueueField kCtlTime{4, 4};
inline constexpr QueueField kCtlDate{9, 6};
inline constexpr QueueField kCtlTerminal{16, 2};
inline constexpr QueueField kCtlCode{23, 3};
inline constexpr std::uint16_t kCtlName = 36;
inline constexpr QueueField kCtlNumber1{45, 5};
inline constexpr QueueField kCtlNumber2{51, 5};

}  // namespace oq

namespace cq {

inline constexpr std::uint32_t kMaxRecord = 9998;
inline constexpr std::uint32_t kCreatedRecords = 1000;
// Record 1.
inline constexpr QueueField kCounter{5, 5};   // number of the last record written
inline constexpr QueueField kName{10, 11};    // "CHARGE  QUE"
inline constexpr QueueField kTime{30, 6};
inline constexpr QueueField kDate{40, 6};
// The copy of a card line carries its order's table or customer number here.
inline constexpr QueueField kCustomer{111, 6};

}  // namespace cq

}  // namespace pos::shared
