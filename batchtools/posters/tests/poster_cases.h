// Deposit files, host answers and the outcomes the VisaNet and Paymentech posters must give.
//
// Positions in the record and answer descriptions count STX as 0. A deposit line in the file has
// no STX, so position p of a record is index p - 1 of the line: the VisaNet mark at positions 5-9
// is line[4..8], the Paymentech type at 36-37 is line[35..36]. Answers are given as the host puts
// them on the line (STX ... ETX LRC), so there position p is index p.
//
// The test writes the lines of a case to the deposit file, each followed by a line end ("\r\n"
// or "\n": the poster removes the first CR and the first LF of every line). An empty string is
// an empty line, which the poster neither counts nor sends.
//
// after_stamp: the Cmn.Log line after its 17-character stamp and one blank, without the line end;
// nullptr where no line is written by that step.
#pragma once

#include <string_view>
#include <vector>

namespace pos::batch::oracle {

using namespace std::string_view_literals;

// ---------------------------------------------------------------------------------------------
// VisaNet deposit file (the layouts the batch creation program writes). Minimal valid file:
// header, parameter record, one detail, trailer = 4 non-empty lines, trailer record count 4
// (3 or fewer non-empty lines are an "Empty Deposit File").
// clang-format off
inline constexpr std::string_view kVsnHeader =  // 65 characters
    "K1.Z" "H@@@@"                      // [0..3] [4..8] = positions 5-9 "H@@@@"
    "400001" "000000" "000000"          // [9..26] acquirer BIN, agent, chain
    "000000000001" "0001" "0001"        // [27..46] merchant, store, terminal
    "Q" "R" "840" "00" "705"            // [47..56] device, industry, currency, "00", time zone
    "0321" "012" "0"sv;                 // [57..64] date, batch, "0"
inline constexpr std::string_view kVsnHeaderLowerMark =  // the mark in lower case: no header
    "K1.Z" "h@@@@"
    "400001" "000000" "000000" "000000000001" "0001" "0001" "Q" "R" "840" "00" "705" "0321" "012" "0"sv;
inline constexpr std::string_view kVsnParameter =  // 78 characters
    "K1.Z" "P@@@@" "840" "123450000" "5812"
    "DEMO DINER               "         // [25..49] merchant name, 25
    "SPRINGFIELD  "                     // [50..62] city, 13
    "IL" "00001" "00000001"sv;
inline constexpr std::string_view kVsnDetail =  // 108 characters (industry "R")
    "K1.Z" "D@@@@" "54" "@" "D"
    "4111111111111111"                  // [13..28] card number
    "      " "Y" "N" "E" "   1" "  "    // [29..43]
    "123456" "0321" "1230" "00" "0"     // [44..60]
    "000000000000000" "    " " " "00" "0"  // [61..83]
    "000000012345" "000000000000"sv;    // [84..107]
inline constexpr std::string_view kVsnTrailer =  // 73 characters
    "K1.Z" "T@@@@"                      // [4..8] = positions 5-9 "T@@@@"
    "0321"                              // [9..12]
    "012"                               // [13..15] = positions 14-16: batch
    "        4"                         // [16..24] = positions 17-25: record count 4
    "0000000000012345"                  // [25..40]
    "0000000000000000"                  // [41..56]
    "0000000000012345"sv;               // [57..72] = positions 58-73: amount in cents
inline constexpr std::string_view kVsnTrailerLowerMark =
    "K1.Z" "t@@@@" "0321" "012" "        4" "0000000000012345" "0000000000000000" "0000000000012345"sv;
inline constexpr std::string_view kVsnTrailerCount3Zero =  // no details: count 3, totals 0
    "K1.Z" "T@@@@" "0321" "012" "        3" "0000000000000000" "0000000000000000" "0000000000000000"sv;
inline constexpr std::string_view kVsnTrailerCount12 =
    "K1.Z" "T@@@@" "0321" "012" "       12" "0000000000012345" "0000000000000000" "0000000000012345"sv;
inline constexpr std::string_view kVsnTrailerOtherAmount =  // same count, net 123.46
    "K1.Z" "T@@@@" "0321" "012" "        4" "0000000000012346" "0000000000000000" "0000000000012346"sv;
inline constexpr std::string_view kVsnHeader998 =
    "K1.Z" "H@@@@" "400001" "000000" "000000" "000000000001" "0001" "0001" "Q" "R" "840" "00" "705"
    "0321" "998" "0"sv;
inline constexpr std::string_view kVsnTrailer998 =
    "K1.Z" "T@@@@" "0321" "998" "        4" "0000000000012345" "0000000000000000" "0000000000012345"sv;
inline constexpr std::string_view kVsnHeader000 =
    "K1.Z" "H@@@@" "400001" "000000" "000000" "000000000001" "0001" "0001" "Q" "R" "840" "00" "705"
    "0321" "000" "0"sv;
inline constexpr std::string_view kVsnTrailer000 =
    "K1.Z" "T@@@@" "0321" "000" "        4" "0000000000012345" "0000000000000000" "0000000000012345"sv;

// The valid file's fields in Cmn.Log: batch "012" -> "0012", count "4" -> "    4",
// cents "0000000000012345" -> dollars 123, cents 45 -> "    123.45".

// ---------------------------------------------------------------------------------------------
// Paymentech deposit file (written without "-I"). Minimal valid file: header 1, header 2, one
// detail, trailer = 4 non-empty lines = header 1's transaction count 1 + 3.
inline constexpr std::string_view kPmtHeader1 =  // 96 characters
    "K.A02000" "0001" "700000000001" "001"  // [0..26]
    "1" "000" "041" "F"                 // [27..34]
    "51"                                // [35..36] = positions 36-37: type "51"
    "000041"                            // [37..42] = positions 38-43: batch
    "0000"                              // [43..46]
    "     1"                            // [47..52] = positions 48-53: transaction count
    "0000123.45"                        // [53..62] = positions 54-63: amount with a point
    "\x1c" "ZELKANT1030010000000001" "\x1c" "00000000"sv;  // [63..95]
inline constexpr std::string_view kPmtHeader2 =  // header 1 with type "54"
    "K.A02000" "0001" "700000000001" "001" "1" "000" "041" "F"
    "54"
    "000041" "0000" "     1" "0000123.45" "\x1c" "ZELKANT1030010000000001" "\x1c" "00000000"sv;
inline constexpr std::string_view kPmtDetail =  // a credit card line, 106 characters
    "000" "  1" "F" "00000000" "01" "A" "03"          // 20
    "4111111111111111"                                // card number
    "\x1c" "1207" "00123.45"                          // 13
    "\x1c" "\x1c" "\x1c" "\x1c" "032105" "1230" "00" "123456" "VI" "00" "0" "\x1c" "\x1c"  // 29
    "002" " 41" "001" "02" "00000.00" "00000000" "\x1e"sv;  // addendum "002", 28
inline constexpr std::string_view kPmtTrailer =  // 17 characters
    "000" "002" "F" "00000000"
    "55"sv;                             // [15..16] = positions 16-17: type "55"
inline constexpr std::string_view kPmtTrailer18 =  // 18 characters: not a trailer
    "000" "002" "F" "00000000" "55" "0"sv;
inline constexpr std::string_view kPmtHeader1Count0 =  // no transactions: count 0, amount 0
    "K.A02000" "0001" "700000000001" "001" "1" "000" "041" "F" "51" "000041" "0000"
    "     0" "0000000.00" "\x1c" "ZELKANT1030010000000001" "\x1c" "00000000"sv;
inline constexpr std::string_view kPmtHeader2Count0 =
    "K.A02000" "0001" "700000000001" "001" "1" "000" "041" "F" "54" "000041" "0000"
    "     0" "0000000.00" "\x1c" "ZELKANT1030010000000001" "\x1c" "00000000"sv;
inline constexpr std::string_view kPmtHeader1Count10 =
    "K.A02000" "0001" "700000000001" "001" "1" "000" "041" "F" "51" "000041" "0000"
    "    10" "0000123.45" "\x1c" "ZELKANT1030010000000001" "\x1c" "00000000"sv;
inline constexpr std::string_view kPmtHeader2Count10 =
    "K.A02000" "0001" "700000000001" "001" "1" "000" "041" "F" "54" "000041" "0000"
    "    10" "0000123.45" "\x1c" "ZELKANT1030010000000001" "\x1c" "00000000"sv;
inline constexpr std::string_view kPmtHeader1OtherAmount =  // same count, 123.46
    "K.A02000" "0001" "700000000001" "001" "1" "000" "041" "F" "51" "000041" "0000"
    "     1" "0000123.46" "\x1c" "ZELKANT1030010000000001" "\x1c" "00000000"sv;
inline constexpr std::string_view kPmtHeader1Batch998 =
    "K.A02000" "0001" "700000000001" "001" "1" "000" "998" "F" "51" "000998" "0000"
    "     1" "0000123.45" "\x1c" "ZELKANT1030010000000001" "\x1c" "00000000"sv;
inline constexpr std::string_view kPmtHeader2Batch998 =
    "K.A02000" "0001" "700000000001" "001" "1" "000" "998" "F" "54" "000998" "0000"
    "     1" "0000123.45" "\x1c" "ZELKANT1030010000000001" "\x1c" "00000000"sv;

// The valid file's fields in Cmn.Log (amount flag clear): batch "000041" -> "0041",
// count "1" -> "    1", "0000123.45" -> dollars 123, cents 45 -> "    123.45".

// ---------------------------------------------------------------------------------------------
// VisaNet answers to the trailer, STX through LRC as on the line. Layout of the 69 bytes:
// [0] STX, [1..34] host filler "K1.ZR@@@@" "0321" "012" + 18 blanks, [35..36] code,
// [37..66] text (30, blank padded), [67] ETX, [68] LRC. The LRC is the XOR of [1..67]; it equals
// the XOR of the bytes that occur an odd number of times there (pairs cancel), listed per answer.
inline constexpr std::string_view kVsnAnswerGB =
    // odd-count bytes: ETX 03 ' ' 20 . 2E 1 31 3 33 A 41 C 43 D 44 H 48 K 4B R 52 T 54 Z 5A -> 16
    "\x02" "K1.ZR@@@@" "0321" "012" "                  " "GB" "GOOD BATCH                    "
    "\x03" "\x16"sv;
inline constexpr std::string_view kVsnAnswerQD =
    // odd: ETX . 1 3 B E H I K L P Q R U Z -> 0x72
    "\x02" "K1.ZR@@@@" "0321" "012" "                  " "QD" "DUPLICATE BATCH               "
    "\x03" "\x72"sv;
inline constexpr std::string_view kVsnAnswerRB =  // text with leading blanks: trimmed "REJECTED"
    // odd: ETX . 1 3 B C D E J K R T Z -> 0x72
    "\x02" "K1.ZR@@@@" "0321" "012" "                  " "RB" "  REJECTED                    "
    "\x03" "\x72"sv;
inline constexpr std::string_view kVsnAnswerRX =
    // odd: ETX . 1 3 A E I K M N S X Z -> 0x7B
    "\x02" "K1.ZR@@@@" "0321" "012" "                  " "RX" "RETRANSMIT                    "
    "\x03" "\x7b"sv;
inline constexpr std::string_view kVsnAnswerGL =
    // odd: ETX . 1 3 A G K L N T Z -> 0x6E
    "\x02" "K1.ZR@@@@" "0321" "012" "                  " "GL" "CALL CENTER                   "
    "\x03" "\x6e"sv;
inline constexpr std::string_view kVsnAnswerZZ =
    // odd: ETX . 1 3 E H K O R S T X Z -> 0x71
    "\x02" "K1.ZR@@@@" "0321" "012" "                  " "ZZ" "HOST TEXT                     "
    "\x03" "\x71"sv;
// 68 bytes: one filler blank less, so ETX stands at [66] and the LRC at [67].
inline constexpr std::string_view kVsnAnswer68 =
    // odd: ETX . 1 3 A C D H K R T Z -> 0x36 (blanks 17 + 1 + 20 = 38, even)
    "\x02" "K1.ZR@@@@" "0321" "012" "                 " "GB" "GOOD BATCH                    "
    "\x03" "\x36"sv;
// 72 bytes: text of 33, ETX at [70], so [67] is a blank, not ETX.
inline constexpr std::string_view kVsnAnswer72 =
    // odd: ETX . 1 3 A C D H K R T Z -> 0x36 (blanks 18 + 1 + 23 = 42, even)
    "\x02" "K1.ZR@@@@" "0321" "012" "                  " "GB" "GOOD BATCH                       "
    "\x03" "\x36"sv;

struct VsnAnswerCase {
    const char* name;
    std::string_view answer;  // given in place of the ACK/BEL to the trailer block
    int exit_code;
    const char* after_stamp;
    bool next_batch_advanced;  // "Next Batch Nbr" "12" -> "13" (file batch 012), no -NOINC
    bool archived;
};

// Host script: ENQ before every block, blocks 1-3 acknowledged ACK, BEL, ACK, the answer in
// place of the trailer's acknowledgement, EOT after our ACK (exchange_cases.h spells it out).
// The identifier is the answer's code once the answer is well formed; 12 '*' otherwise.
inline const std::vector<VsnAnswerCase> kVsnAnswerCases = {
    // code GB: DEPOSIT OK with the text; id "GB" right in 12 -> 10 blanks + GB.
    {"GB", kVsnAnswerGB, 0, "DEPOSIT OK     0012     4     123.45           GB GOOD BATCH", true, true},
    // QD: text + ' ' + "Duplicate Batch Nbr".
    {"QD", kVsnAnswerQD, 3,
     "DEPOSIT FAILED 0012     4     123.45           QD DUPLICATE BATCH Duplicate Batch Nbr", false, false},
    // RB: the text trimmed on both sides.
    {"RB", kVsnAnswerRB, 5, "DEPOSIT FAILED 0012     4     123.45           RB REJECTED Rejected Batch",
     false, false},
    {"RX", kVsnAnswerRX, 2,
     "DEPOSIT FAILED 0012     4     123.45           RX RETRANSMIT Retransmit Batch", false, false},
    // GL: DEPOSIT OK, archived, the next batch number not stored.
    {"GL", kVsnAnswerGL, 0,
     "DEPOSIT OK     0012     4     123.45           GL CALL CENTER GOOD BATCH, CALL.", false, true},
    {"ZZ", kVsnAnswerZZ, 2,
     "DEPOSIT FAILED 0012     4     123.45           ZZ HOST TEXT Unknown Response Msg", false, false},
    // 68 bytes STX..LRC: not longer than 68 -> records sent: all 4 lines counted as sent
    // (outcome 12 on the trailer), 4 non-empty lines in the check.
    {"answer of 68 bytes", kVsnAnswer68, 2,
     "DEPOSIT FAILED 0012     4     123.45 ************ 4 of 4 Records Sent", false, false},
    // Longer than 68 but [67] is not ETX. Reading taken: the identifier is set only from a
    // well-formed answer ("after a well-formed answer is the answer's code"), so 12 '*'.
    {"ETX not at 67", kVsnAnswer72, 2,
     "DEPOSIT FAILED 0012     4     123.45 ************ Bad Batch Rsp Msg Received", false, false},
};

// ---------------------------------------------------------------------------------------------
// Paymentech answers, STX through LRC as on the line. Layout of the 63 bytes: [0] STX, [1] kind,
// [2] blank, [3..5] code, [6..8] blanks (so the identifier, characters 3-8 trimmed, is the code),
// [9..14] "000041", [15..28] blanks, [29..60] text (32, blank padded), [61] ETX, [62] LRC.
// Log text: "%c %3.3s <" + the 32 text characters trimmed + ">".
inline constexpr std::string_view kPmtAnswerHeaderA901 =  // odd: ETX ' ' 0 4 9 B C E H K N P T -> 13
    "\x02" "A" " " "901" "   " "000041" "              " "OK BATCH OPEN                   " "\x03" "\x13"sv;
inline constexpr std::string_view kPmtAnswerHeaderA901NotOk =  // odd: ETX ' ' 0 4 9 B C H N O T -> 02
    "\x02" "A" " " "901" "   " "000041" "              " "NO BATCH                        " "\x03" "\x02"sv;
inline constexpr std::string_view kPmtAnswerHeaderE901 =  // odd: ETX 0 4 9 A B C D E F H R S T U -> 71
    "\x02" "E" " " "901" "   " "000041" "              " "BATCH REFUSED                   " "\x03" "\x71"sv;
inline constexpr std::string_view kPmtAnswerTrailerA000 =  // odd: ETX ' ' 0 1 4 A B C D H K O P -> 0E
    "\x02" "A" " " "000" "   " "000041" "              " "OK BATCH ACCEPTED               " "\x03" "\x0e"sv;
inline constexpr std::string_view kPmtAnswerTrailerA123 =  // odd: ETX ' ' 2 3 4 A D E G I P -> 08
    "\x02" "A" " " "123" "   " "000041" "              " "PENDING                         " "\x03" "\x08"sv;
inline constexpr std::string_view kPmtAnswerTrailerE902 =  // odd: ETX ' ' 0 1 2 4 9 C E M N P U -> 1D
    "\x02" "E" " " "902" "   " "000041" "              " "DUP AMOUNT AND COUNT            " "\x03" "\x1d"sv;
inline constexpr std::string_view kPmtAnswerTrailerE903 =  // odd: ETX ' ' 0 1 3 4 9 A D E M N O P T -> 14
    "\x02" "E" " " "903" "   " "000041" "              " "DUP AMOUNT                      " "\x03" "\x14"sv;
inline constexpr std::string_view kPmtAnswerTrailerE904 =  // odd: ETX 0 1 9 A C D E O P R -> 75
    "\x02" "E" " " "904" "   " "000041" "              " "DUP TRAN COUNT                  " "\x03" "\x75"sv;
inline constexpr std::string_view kPmtAnswerTrailerE000 =  // odd: ETX 0 1 4 A B C D E H P T U -> 6E
    "\x02" "E" " " "000" "   " "000041" "              " "DUP BATCH                       " "\x03" "\x6e"sv;
inline constexpr std::string_view kPmtAnswerTrailerE905 =  // odd: ETX 0 1 4 5 9 A C D H M N P R T -> 61
    "\x02" "E" " " "905" "   " "000041" "              " "DUP BATCH NUMBER                " "\x03" "\x61"sv;
inline constexpr std::string_view kPmtAnswerTrailerE123 =  // odd: ETX ' ' 2 3 4 C D H L M R T V -> 08
    "\x02" "E" " " "123" "   " "000041" "              " "INVALID MERCHANT                " "\x03" "\x08"sv;
inline constexpr std::string_view kPmtAnswerTrailerX777 =  // odd: ETX ' ' 1 4 7 D I O U W X -> 09
    "\x02" "X" " " "777" "   " "000041" "              " "UNKNOWN KIND                    " "\x03" "\x09"sv;

struct PmtAnswerCase {
    const char* name;
    // In place of the ACK to header 1; empty: the host acknowledges header 1 with ACK.
    std::string_view header_answer;
    // In place of the ACK to the trailer; empty: the host acknowledges the trailer with ACK and
    // then sends nothing (the poster's last wait runs out: a stepped clock, 20 s).
    std::string_view trailer_answer;
    int exit_code;
    const char* after_stamp;
    bool next_batch_advanced;  // "Next Batch Nbr" -> "42" (file batch 000041), no -NOINC
    bool archived;
};

// Header 2 and the detail are acknowledged with ACK, each after an ENQ. After a refused header
// answer the poster sends nothing more.
inline const std::vector<PmtAnswerCase> kPmtAnswerCases = {
    // Accepted: DEPOSIT OK with the answer text and an empty identifier.
    {"header A 901 OK, trailer A OK", kPmtAnswerHeaderA901, kPmtAnswerTrailerA000, 0,
     "DEPOSIT OK     0041     1     123.45 ************ A 000 <OK BATCH ACCEPTED>", true, true},
    // Identifier "902" is not "000": cleared -> 12 '*'.
    {"trailer E 902", kPmtAnswerHeaderA901, kPmtAnswerTrailerE902, 4,
     "DEPOSIT FAILED 0041     1     123.45 ************ E 902 <DUP AMOUNT AND COUNT> (Duplicate Amount and "
     "Tran Count)",
     false, false},
    {"trailer E 903", kPmtAnswerHeaderA901, kPmtAnswerTrailerE903, 4,
     "DEPOSIT FAILED 0041     1     123.45 ************ E 903 <DUP AMOUNT> (Duplicate Amount)", false, false},
    {"trailer E 904", kPmtAnswerHeaderA901, kPmtAnswerTrailerE904, 4,
     "DEPOSIT FAILED 0041     1     123.45 ************ E 904 <DUP TRAN COUNT> (Duplicate Tran Count)", false,
     false},
    // Identifier "000" is kept: "%12.12s" -> 9 blanks + "000".
    {"trailer E 000", kPmtAnswerHeaderA901, kPmtAnswerTrailerE000, 3,
     "DEPOSIT FAILED 0041     1     123.45          000 E 000 <DUP BATCH> (Duplicate Batch Number)", false,
     false},
    {"trailer E 905", kPmtAnswerHeaderA901, kPmtAnswerTrailerE905, 3,
     "DEPOSIT FAILED 0041     1     123.45 ************ E 905 <DUP BATCH NUMBER> (Duplicate Batch Number)",
     false, false},
    // Another code: result 5, the text unchanged.
    {"trailer E 123", kPmtAnswerHeaderA901, kPmtAnswerTrailerE123, 5,
     "DEPOSIT FAILED 0041     1     123.45 ************ E 123 <INVALID MERCHANT>", false, false},
    // Kind "A" without "OK" at 29-30 is judged like a refusal: code 123 -> 5.
    {"trailer A 123 without OK", kPmtAnswerHeaderA901, kPmtAnswerTrailerA123, 5,
     "DEPOSIT FAILED 0041     1     123.45 ************ A 123 <PENDING>", false, false},
    // Kind neither A nor E: records sent; the identifier was taken (characters 3-8 -> "777")
    // before the kind test, so it shows. All 4 lines counted as sent.
    {"trailer kind X", kPmtAnswerHeaderA901, kPmtAnswerTrailerX777, 2,
     "DEPOSIT FAILED 0041     1     123.45          777 4 of 4 Records Sent", false, false},
    // Header refused: always "(Duplicate Batch) " in front and result 3; the identifier is still
    // empty. Reading taken: the code table of the judging is not applied after the prefix (else
    // code 901 would give 5, against "always reads as a duplicate batch (result 3)").
    {"header E 901", kPmtAnswerHeaderE901, {}, 3,
     "DEPOSIT FAILED 0041     1     123.45 ************ (Duplicate Batch) E 901 <BATCH REFUSED>", false,
     false},
    // Kind A and code 901 but no "OK" at 29-30: the header is refused the same way.
    {"header A 901 without OK", kPmtAnswerHeaderA901NotOk, {}, 3,
     "DEPOSIT FAILED 0041     1     123.45 ************ (Duplicate Batch) A 901 <NO BATCH>", false, false},
    // No answer at all (every record ACKed, then silence): 4 of 4 sent.
    {"no header answer", {}, {}, 2, "DEPOSIT FAILED 0041     1     123.45 ************ 4 of 4 Records Sent",
     false, false},
    // Header accepted, trailer ACKed and never answered.
    {"header A 901 OK, no trailer answer", kPmtAnswerHeaderA901, {}, 2,
     "DEPOSIT FAILED 0041     1     123.45 ************ 4 of 4 Records Sent", false, false},
};

// ---------------------------------------------------------------------------------------------
// Checks before dialling: the host sees nothing, no archive copy.
enum class DepositService { kVisaNet, kPaymentech };

struct FileCheckCase {
    const char* name;
    DepositService service;
    std::vector<std::string_view> lines;
    int check_result;         // ValidateBatch: 0 passes (nothing logged), else the exit code
    const char* after_stamp;  // nullptr when the check passes
};

inline const std::vector<FileCheckCase> kFileCheckCases = {
    // VisaNet ------------------------------------------------------------------
    {"vsn valid", DepositService::kVisaNet, {kVsnHeader, kVsnParameter, kVsnDetail, kVsnTrailer}, 0, nullptr},
    // Empty lines are not counted: still 4.
    {"vsn empty lines skipped", DepositService::kVisaNet,
     {kVsnHeader, "", kVsnParameter, kVsnDetail, "", kVsnTrailer}, 0, nullptr},
    // Header and trailer are found in either order.
    {"vsn trailer first", DepositService::kVisaNet, {kVsnTrailer, kVsnHeader, kVsnParameter, kVsnDetail}, 0,
     nullptr},
    // The trailer was parsed before the tests, so its fields show.
    {"vsn no header", DepositService::kVisaNet, {kVsnParameter, kVsnDetail, kVsnTrailer}, 1,
     "DEPOSIT FAILED 0012     4     123.45 ************ Missing Batch Header Record"},
    {"vsn lower-case header mark", DepositService::kVisaNet,
     {kVsnHeaderLowerMark, kVsnParameter, kVsnDetail, kVsnTrailer}, 1,
     "DEPOSIT FAILED 0012     4     123.45 ************ Missing Batch Header Record"},
    {"vsn empty file", DepositService::kVisaNet, {}, 1,
     "DEPOSIT FAILED ****     0       0.00 ************ Missing Batch Header Record"},
    // No trailer parsed: no fields.
    {"vsn no trailer", DepositService::kVisaNet, {kVsnHeader, kVsnParameter, kVsnDetail}, 1,
     "DEPOSIT FAILED ****     0       0.00 ************ Missing Batch Trailer Record"},
    {"vsn lower-case trailer mark", DepositService::kVisaNet,
     {kVsnHeader, kVsnParameter, kVsnDetail, kVsnTrailerLowerMark}, 1,
     "DEPOSIT FAILED ****     0       0.00 ************ Missing Batch Trailer Record"},
    // 5 lines, trailer says 4.
    {"vsn count 4 in 5 lines", DepositService::kVisaNet,
     {kVsnHeader, kVsnParameter, kVsnDetail, kVsnDetail, kVsnTrailer}, 1,
     "DEPOSIT FAILED 0012     4     123.45 ************ Bad Trailer Tran Count"},
    // Trailer count 12: 12 lines pass, 13 fail.
    {"vsn count 12 in 12 lines", DepositService::kVisaNet,
     {kVsnHeader, kVsnParameter, kVsnDetail, kVsnDetail, kVsnDetail, kVsnDetail, kVsnDetail, kVsnDetail,
      kVsnDetail, kVsnDetail, kVsnDetail, kVsnTrailerCount12},
     0, nullptr},
    {"vsn count 12 in 13 lines", DepositService::kVisaNet,
     {kVsnHeader, kVsnParameter, kVsnDetail, kVsnDetail, kVsnDetail, kVsnDetail, kVsnDetail, kVsnDetail,
      kVsnDetail, kVsnDetail, kVsnDetail, kVsnDetail, kVsnTrailerCount12},
     1, "DEPOSIT FAILED 0012    12     123.45 ************ Bad Trailer Tran Count"},
    // 3 lines, trailer count 3: passes the count test, then "Empty Deposit File" as DEPOSIT OK.
    {"vsn no transactions", DepositService::kVisaNet, {kVsnHeader, kVsnParameter, kVsnTrailerCount3Zero}, 1,
     "DEPOSIT OK     0012     3       0.00 ************ Empty Deposit File"},

    // Paymentech ---------------------------------------------------------------
    {"pmt valid", DepositService::kPaymentech, {kPmtHeader1, kPmtHeader2, kPmtDetail, kPmtTrailer}, 0,
     nullptr},
    {"pmt empty lines skipped", DepositService::kPaymentech,
     {"", kPmtHeader1, kPmtHeader2, "", kPmtDetail, kPmtTrailer}, 0, nullptr},
    // No header 1 parsed: no fields.
    {"pmt no header 1", DepositService::kPaymentech, {kPmtHeader2, kPmtDetail, kPmtTrailer}, 1,
     "DEPOSIT FAILED ****     0       0.00 ************ Missing Batch Header 1 Record"},
    {"pmt empty file", DepositService::kPaymentech, {}, 1,
     "DEPOSIT FAILED ****     0       0.00 ************ Missing Batch Header 1 Record"},
    {"pmt no header 2", DepositService::kPaymentech, {kPmtHeader1, kPmtDetail, kPmtTrailer}, 1,
     "DEPOSIT FAILED 0041     1     123.45 ************ Missing Batch Header 2 Record"},
    {"pmt no trailer", DepositService::kPaymentech, {kPmtHeader1, kPmtHeader2, kPmtDetail}, 1,
     "DEPOSIT FAILED 0041     1     123.45 ************ Missing Batch Trailer Record"},
    {"pmt trailer of 18 characters", DepositService::kPaymentech,
     {kPmtHeader1, kPmtHeader2, kPmtDetail, kPmtTrailer18}, 1,
     "DEPOSIT FAILED 0041     1     123.45 ************ Missing Batch Trailer Record"},
    // 5 lines against 1 + 3.
    {"pmt count 1 in 5 lines", DepositService::kPaymentech,
     {kPmtHeader1, kPmtHeader2, kPmtDetail, kPmtDetail, kPmtTrailer}, 1,
     "DEPOSIT FAILED 0041     1     123.45 ************ Bad Trailer Tran Count"},
    // Header 1 says 10: 12 lines fail, 13 pass.
    {"pmt count 10 in 12 lines", DepositService::kPaymentech,
     {kPmtHeader1Count10, kPmtHeader2Count10, kPmtDetail, kPmtDetail, kPmtDetail, kPmtDetail, kPmtDetail,
      kPmtDetail, kPmtDetail, kPmtDetail, kPmtDetail, kPmtTrailer},
     1, "DEPOSIT FAILED 0041    10     123.45 ************ Bad Trailer Tran Count"},
    {"pmt count 10 in 13 lines", DepositService::kPaymentech,
     {kPmtHeader1Count10, kPmtHeader2Count10, kPmtDetail, kPmtDetail, kPmtDetail, kPmtDetail, kPmtDetail,
      kPmtDetail, kPmtDetail, kPmtDetail, kPmtDetail, kPmtDetail, kPmtTrailer},
     0, nullptr},
    // Count 0 and 3 lines: the count test passes, then "Empty Deposit File" (DEPOSIT OK, exit 1).
    {"pmt no transactions", DepositService::kPaymentech, {kPmtHeader1Count0, kPmtHeader2Count0, kPmtTrailer},
     1, "DEPOSIT OK     0041     0       0.00 ************ Empty Deposit File"},
};

// ---------------------------------------------------------------------------------------------
// Archive search before dialling. Local time pinned to 2005-03-21 12:00:00. The archive
// directory holds one file, named as given, whose lines are archived_lines; the deposit file is
// the valid file of the service. A name's date is recent while its midnight + 30 days is not
// earlier than now: 2005-02-19 + 30 days = 2005-03-21 00:00, earlier than noon, so not recent.
struct DuplicateCase {
    const char* name;
    DepositService service;
    const char* archive_name;
    std::vector<std::string_view> archived_lines;
    int check_result;
    const char* after_stamp;  // nullptr when the check passes
};

inline const std::vector<DuplicateCase> kDuplicateCases = {
    {"vsn 10 days", DepositService::kVisaNet, "C050311.001",
     {kVsnHeader, kVsnParameter, kVsnDetail, kVsnTrailer}, 4,
     "DEPOSIT FAILED 0012     4     123.45 ************ Duplicate Amt In: C050311.001"},
    {"vsn today", DepositService::kVisaNet, "C050321.001",
     {kVsnHeader, kVsnParameter, kVsnDetail, kVsnTrailer}, 4,
     "DEPOSIT FAILED 0012     4     123.45 ************ Duplicate Amt In: C050321.001"},
    {"vsn 29 days", DepositService::kVisaNet, "C050220.001",
     {kVsnHeader, kVsnParameter, kVsnDetail, kVsnTrailer}, 4,
     "DEPOSIT FAILED 0012     4     123.45 ************ Duplicate Amt In: C050220.001"},
    {"vsn 30 days", DepositService::kVisaNet, "C050219.001",
     {kVsnHeader, kVsnParameter, kVsnDetail, kVsnTrailer}, 0, nullptr},
    {"vsn 31 days", DepositService::kVisaNet, "C050218.001",
     {kVsnHeader, kVsnParameter, kVsnDetail, kVsnTrailer}, 0, nullptr},
    {"vsn 1999", DepositService::kVisaNet, "C990105.001",
     {kVsnHeader, kVsnParameter, kVsnDetail, kVsnTrailer}, 0, nullptr},
    {"vsn other amount", DepositService::kVisaNet, "C050311.001",
     {kVsnHeader, kVsnParameter, kVsnDetail, kVsnTrailerOtherAmount}, 0, nullptr},
    {"pmt 10 days", DepositService::kPaymentech, "C050311.001",
     {kPmtHeader1, kPmtHeader2, kPmtDetail, kPmtTrailer}, 4,
     "DEPOSIT FAILED 0041     1     123.45 ************ Duplicate Amt In: C050311.001"},
    {"pmt 31 days", DepositService::kPaymentech, "C050218.001",
     {kPmtHeader1, kPmtHeader2, kPmtDetail, kPmtTrailer}, 0, nullptr},
    {"pmt other amount", DepositService::kPaymentech, "C050311.001",
     {kPmtHeader1OtherAmount, kPmtHeader2, kPmtDetail, kPmtTrailer}, 0, nullptr},
};

// ---------------------------------------------------------------------------------------------
// "Next Batch Nbr" after the run. stored_before is the value before the run; stored_after the
// value afterwards ("%d": the posted batch + 1, 1 after 998).
struct NextBatchCase {
    const char* name;
    DepositService service;
    std::vector<std::string_view> lines;
    bool noinc;
    std::string_view answer;  // VisaNet: the trailer answer; Paymentech: the trailer answer
                              // (the header answered kPmtAnswerHeaderA901)
    const char* stored_before;
    const char* stored_after;
    int exit_code;
};

inline const std::vector<NextBatchCase> kNextBatchCases = {
    {"vsn 012 GB", DepositService::kVisaNet, {kVsnHeader, kVsnParameter, kVsnDetail, kVsnTrailer}, false,
     kVsnAnswerGB, "12", "13", 0},
    {"vsn 998 GB", DepositService::kVisaNet, {kVsnHeader998, kVsnParameter, kVsnDetail, kVsnTrailer998},
     false, kVsnAnswerGB, "998", "1", 0},
    {"vsn 000 GB", DepositService::kVisaNet, {kVsnHeader000, kVsnParameter, kVsnDetail, kVsnTrailer000},
     false, kVsnAnswerGB, "5", "1", 0},
    {"vsn 998 GB -NOINC", DepositService::kVisaNet,
     {kVsnHeader998, kVsnParameter, kVsnDetail, kVsnTrailer998}, true, kVsnAnswerGB, "998", "998", 0},
    {"vsn 012 GL", DepositService::kVisaNet, {kVsnHeader, kVsnParameter, kVsnDetail, kVsnTrailer}, false,
     kVsnAnswerGL, "12", "12", 0},
    {"vsn 012 QD", DepositService::kVisaNet, {kVsnHeader, kVsnParameter, kVsnDetail, kVsnTrailer}, false,
     kVsnAnswerQD, "12", "12", 3},
    {"pmt 000041 OK", DepositService::kPaymentech, {kPmtHeader1, kPmtHeader2, kPmtDetail, kPmtTrailer}, false,
     kPmtAnswerTrailerA000, "41", "42", 0},
    {"pmt 000998 OK", DepositService::kPaymentech,
     {kPmtHeader1Batch998, kPmtHeader2Batch998, kPmtDetail, kPmtTrailer}, false, kPmtAnswerTrailerA000,
     "998", "1", 0},
    {"pmt 000998 OK -NOINC", DepositService::kPaymentech,
     {kPmtHeader1Batch998, kPmtHeader2Batch998, kPmtDetail, kPmtTrailer}, true, kPmtAnswerTrailerA000,
     "998", "998", 0},
    {"pmt 000041 E 902", DepositService::kPaymentech, {kPmtHeader1, kPmtHeader2, kPmtDetail, kPmtTrailer},
     false, kPmtAnswerTrailerE902, "41", "41", 4},
};

// The value cannot be stored after an accepted deposit (the key cannot be opened or the value not
// written): the DEPOSIT OK line, then an ERROR line with this message, exit 1, the file archived.
// The ERROR line's batch, count, amount and identifier columns are not fixed by anything; assert
// the kind word and the message only.
inline constexpr const char* kNextBatchStoreFailedMessage = "Registery Read Error-Next Batch Number";
inline constexpr int kNextBatchStoreFailedExit = 1;
// clang-format on

}  // namespace pos::batch::oracle
