// Deposit files, host answers and the outcomes the CES, NDC and NOVA posters must give.
//
// Answers are given as the host puts them on the line: STX, text, ETX, check byte. The check
// byte is the XOR of the low 7 bits of every byte after STX through ETX; pairs cancel, so it
// equals the XOR of the bytes that occur an odd number of times there, listed per answer.
//
// after_stamp: the Cmn.Log line after its 17-character stamp and one blank, without the line
// end. Columns of it: [0..13] kind, [15..18] batch, [20..24] count, [26..35] amount,
// [37..48] identifier, [49] blank and the message.
//
// Local time is pinned to 2005-03-21 12:00:00 (archive names and the duplicate search).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pos::batch::oracle::post {

using namespace std::string_view_literals;

enum class Service { kCes, kNdc, kNova };

// clang-format off
// ---------------------------------------------------------------------------------------------
// CES. File: header, three details of 12.50, trailer (count 3, net 3750: 19 characters).
// ---------------------------------------------------------------------------------------------
inline const std::string kCesHeader = "E.123456789012654321" "\x1c" "@@@@" "\x1c" "98";
// A sale of 12.50 on a keyed card; the details differ only in their last field, the sequence.
inline std::string CesDetail(const char* sequence) {
    return std::string("B.95" "\x1c" "n@F@" "\x1c" "21" "\x1c" "1250" "\x1c" "4111111111111111" "\x1c"
                       "1228" "\x1c" "1215" "\x1c" "654321" "\x1c") + sequence;
}
inline const std::string kCesDetail1 = CesDetail("1");
inline const std::string kCesDetail2 = CesDetail("2");
inline const std::string kCesDetail3 = CesDetail("3");
inline const std::string kCesTrailer = "B.99" "\x1c" "@@A`" "\x1c" "99" "\x1c" "3" "\x1c" "3750";
// The writer's trailer without transactions: 16 characters, a trailer by the ruling (16 to 35).
inline const std::string kCesTrailerEmpty = "B.99" "\x1c" "@@A`" "\x1c" "99" "\x1c" "0" "\x1c" "0";
inline const std::vector<std::string> kCesFile = {kCesHeader, kCesDetail1, kCesDetail2, kCesDetail3, kCesTrailer};

// Answers: [0] STX, [1] "A", [2] FS, [3..4] status, FS, text, ETX, check. The poster's text is
// from [3] to ETX with FS as a blank: "OK ACCEPTED" etc.
// odd: ETX D K O P T -> 03^44^4B^4F^50^54 = 0x47
inline constexpr std::string_view kCesAnswerOk =
    "\x02" "A" "\x1c" "OK" "\x1c" "ACCEPTED" "\x03" "\x47"sv;
// Text "OK BATCH ACCEPTED", 17 characters. odd: ETX ' ' A B C D H K O P -> 0x3B
inline constexpr std::string_view kCesAnswerTrailerOk =
    "\x02" "A" "\x1c" "OK" "\x1c" "BATCH ACCEPTED" "\x03" "\x3b"sv;
// Text "OK RECEIVED.", 12 characters. odd: ETX . A C D E I K O R V -> 0x67
inline constexpr std::string_view kCesAnswerTrailer12 =
    "\x02" "A" "\x1c" "OK" "\x1c" "RECEIVED." "\x03" "\x67"sv;
// Status "NG", text "NG BAD CARD NBR". odd: ETX A C G -> 0x46
inline constexpr std::string_view kCesAnswerRefused =
    "\x02" "A" "\x1c" "NG" "\x1c" "BAD CARD NBR" "\x03" "\x46"sv;

// ---------------------------------------------------------------------------------------------
// NDC. Header counts: sales 3, 3975; credits 1, 500; transactions 4; the file's batch "0007".
// Log: count 4, net 3975 - 500 = 3475 -> "     34.75"; the batch column shows "****" until the
// host's header answer gives "0042" (field 2), and "0042" from then on: [15..18] of every
// line written after that answer (all rows below that dial).
// ---------------------------------------------------------------------------------------------
inline const std::string kNdcHeader =
    "*02" "\x1c" "0950002929" "\x1c" "SN2A70001" "\x1c" "\x1c" "\x1c" "6F******" "\x1c" "TKV_CR" "\x1c"
    "3" "\x1c" "3975" "\x1c" "1" "\x1c" "500" "\x1c" "\x1c" "\x1c" "\x1c" "\x1c" "4" "\x1c" "0007";
inline constexpr const char* kNdcTx =
    "183040,200100200000,4111111111111111,1228,1250,200,1250,0000,0000,000,654321,261215143000,261215,,,,,,,,";
inline const std::string kNdcLine1 =  // block 1, three transactions
    std::string("*02" "\x1c" "0950002929" "\x1c" "SN2A80001" "\x1c" "1" "\x1c") + kNdcTx + "\x1c" + kNdcTx + "\x1c" +
    kNdcTx;
inline const std::string kNdcLine2Final =  // block 2, last line ("A80000")
    std::string("*02" "\x1c" "0950002929" "\x1c" "SN2A80000" "\x1c" "2" "\x1c") + kNdcTx + "\x1c" "\x1c";
inline const std::string kNdcLine2NotFinal =  // the same with "A80001"
    std::string("*02" "\x1c" "0950002929" "\x1c" "SN2A80001" "\x1c" "2" "\x1c") + kNdcTx + "\x1c" "\x1c";
// The writer's file without transactions: counts empty, transactions "0", one final block
// line with three empty slots.
inline const std::string kNdcHeaderEmpty =
    "*02" "\x1c" "0950002929" "\x1c" "SN2A70001" "\x1c" "\x1c" "\x1c" "6F******" "\x1c" "TKV_CR" "\x1c"
    "\x1c" "\x1c" "\x1c" "\x1c" "\x1c" "\x1c" "\x1c" "\x1c" "0" "\x1c" "0042";
inline const std::string kNdcLineEmpty =
    "*02" "\x1c" "0950002929" "\x1c" "SN2A80000" "\x1c" "1" "\x1c" "\x1c" "\x1c";

// Header answer: field 1 "000" + 12 blanks + "BATCH OPEN" (text from its position 15), field 2
// "0042". odd: ETX ' ' 0 2 4 A B C E N O P T -> 0x15
inline constexpr std::string_view kNdcAnswerHeader =
    "\x02" "H" "\x1c" "000" "            " "BATCH OPEN" "\x1c" "0042" "\x03" "\x15"sv;
// Detail answers: field 1 text, field 2 code, field 3 identifier.
// odd: ETX FS ' ' 1 A D E L N P T -> 0x48
inline constexpr std::string_view kNdcAnswerLineId1 =
    "\x02" "D" "\x1c" "LINE ACCEPTED" "\x1c" "000" "\x1c" "ID0001" "\x03" "\x48"sv;
// odd: ETX FS ' ' 2 A D E L N P T -> 0x4B
inline constexpr std::string_view kNdcAnswerLineId2 =
    "\x02" "D" "\x1c" "LINE ACCEPTED" "\x1c" "000" "\x1c" "ID0002" "\x03" "\x4b"sv;
// odd: ETX FS ' ' 2 B C D H I P -> 0x19
inline constexpr std::string_view kNdcAnswerFinal =
    "\x02" "D" "\x1c" "BATCH ACCEPTED" "\x1c" "000" "\x1c" "ID0002" "\x03" "\x19"sv;
// Code "051". Its identifier repeats the previous answer's ("ID0001"), so the row holds
// whether or not a refused answer's field 3 is taken. odd: ETX FS ' ' 5 D I L O T U V -> 0x53
inline constexpr std::string_view kNdcAnswer051 =
    "\x02" "D" "\x1c" "INVALID ACCOUNT" "\x1c" "051" "\x1c" "ID0001" "\x03" "\x53"sv;

// ---------------------------------------------------------------------------------------------
// NOVA. Header count 3, net 1250 (log "    3", "     12.50"); character 10 of every line is
// the dial indicator, "0" as written.
// ---------------------------------------------------------------------------------------------
inline const std::string kNovaHeader =
    "@ENV0000920NBNBVRT 40120599977776" "\x1c" "\x1c" "3" "\x1c" "1250" "\x1c" "200";
inline const std::string kNovaDetail =
    "@ENV0000940NBNBVRT 40120599977776" "\x1c" "\x1e" "51215143029  @4111111111111111=1228" "\x1c" "1" "\x1c"
    "654321" "\x1c" "\x1c" "1250" "\x1c" "1250" "\x1c" "\x1c";
inline const std::string kNovaTrailer =
    "@ENV0000960NBNBVRT 40120599977776" "\x1c" "\x1c" "0321" "\x1c" "3" "\x1c" "1250" "\x1c" "1250";
// After posting on number #2: character 10 "1".
inline const std::string kNovaHeaderDial2 =
    "@ENV0000921NBNBVRT 40120599977776" "\x1c" "\x1c" "3" "\x1c" "1250" "\x1c" "200";
inline const std::string kNovaDetailDial2 =
    "@ENV0000941NBNBVRT 40120599977776" "\x1c" "\x1e" "51215143029  @4111111111111111=1228" "\x1c" "1" "\x1c"
    "654321" "\x1c" "\x1c" "1250" "\x1c" "1250" "\x1c" "\x1c";
inline const std::string kNovaTrailerDial2 =
    "@ENV0000961NBNBVRT 40120599977776" "\x1c" "\x1c" "0321" "\x1c" "3" "\x1c" "1250" "\x1c" "1250";
// A line of exactly 10 characters (line end not counted): never rewritten.
inline const std::string kNovaTen = "1234567890";

// Trailer answers: field 0 "A", field 1 "042" (batch -> "0042"), fields 2-13 empty (13 FS after
// "042"), field 14 the text, its first four characters the code.
// odd: ETX 0 2 4 A C D G H K O P -> 0x28 (FS 14 times, blanks twice: even)
inline constexpr std::string_view kNovaAnswerGbok =
    "\x02" "A" "\x1c" "042" "\x1c\x1c\x1c\x1c\x1c\x1c\x1c\x1c\x1c\x1c\x1c\x1c\x1c" "GBOK BATCH ACCEPTED" "\x03" "\x28"sv;
// odd: ETX 0 2 4 A B E H I L Q -> 0x6F
inline constexpr std::string_view kNovaAnswerQdup =
    "\x02" "A" "\x1c" "042" "\x1c\x1c\x1c\x1c\x1c\x1c\x1c\x1c\x1c\x1c\x1c\x1c\x1c" "QDUP DUPLICATE BATCH" "\x03" "\x6f"sv;
// clang-format on

// ---------------------------------------------------------------------------------------------
// Rows.
//
// Host script, CES and NDC: ENQ before every message; after a message ACK, then answers[i]
// (answers.size() lines are answered; after the last one the host sends nothing more, except
// that after the CES trailer's and the NDC final line's answer it waits for DLE EOT).
// NOVA: ENQ before every block; acks[i] 'A' (ACK) or 'B' (BEL) for block i, or 'T' where the
// trailer's answer (nova_answer) comes in place of the acknowledgement, followed by EOT after
// our ACK. Blocks beyond acks are not acknowledged (the poster has stopped before).
// ---------------------------------------------------------------------------------------------
struct PosterCase {
    const char* name;
    Service service;
    std::vector<std::string> file;  // deposit file lines, each written followed by CR LF
    std::vector<std::string_view> answers;
    const char* acks;              // NOVA only
    std::string_view nova_answer;  // NOVA only
    int exit_code;
    const char* after_stamp;
    bool dialled;
    bool archived;                             // a copy C050321.001 in the archive directory
    int dial_number = 1;                       // NOVA: the number the call went out on
    std::vector<std::string> file_after = {};  // NOVA: the deposit file (and its archive copy) after
    const char* duplicate_name = nullptr;      // an archive file holding `file`, before the run
};

inline const std::vector<PosterCase> kPosterCases = {
    // CES ----------------------------------------------------------------------------------
    {"ces trailer answered OK",
     Service::kCes,
     kCesFile,
     {kCesAnswerOk, kCesAnswerOk, kCesAnswerOk, kCesAnswerOk, kCesAnswerTrailerOk},
     "",
     {},
     0,
     "DEPOSIT OK     ****     3      37.50 ************ OK BATCH ACCEPTED",
     true,
     true},
    // Text of 12 characters (13 or less): the exchange finished, the answer incomplete.
    {"ces trailer text of 12 characters",
     Service::kCes,
     kCesFile,
     {kCesAnswerOk, kCesAnswerOk, kCesAnswerOk, kCesAnswerOk, kCesAnswerTrailer12},
     "",
     {},
     2,
     "DEPOSIT FAILED ****     3      37.50 ************ Incomplete Batch Trailer Response Msg",
     true,
     false},
    // Header and details 1-2 accepted, detail 3 refused: the host's text, 5.
    {"ces third detail refused",
     Service::kCes,
     kCesFile,
     {kCesAnswerOk, kCesAnswerOk, kCesAnswerOk, kCesAnswerRefused},
     "",
     {},
     5,
     "DEPOSIT FAILED ****     3      37.50 ************ NG BAD CARD NBR",
     true,
     false},
    // Header and the 16-character trailer: 2 records, DEPOSIT OK "Empty Deposit File", exit 1.
    // The trailer's "0" amount is one character: cents "00".
    {"ces header and trailer alone",
     Service::kCes,
     {kCesHeader, kCesTrailerEmpty},
     {},
     "",
     {},
     1,
     "DEPOSIT OK     ****     0       0.00 ************ Empty Deposit File",
     false,
     false},
    // C050311.001 (10 days old) holds a trailer with the same count and amount.
    {"ces archived duplicate",
     Service::kCes,
     kCesFile,
     {},
     "",
     {},
     4,
     "DEPOSIT FAILED ****     3      37.50 ************ Duplicate Amt In: C050311.001",
     false,
     false,
     1,
     {},
     "C050311.001"},

    // NDC ----------------------------------------------------------------------------------
    // Header "000" with batch "0042"; identifier of the last answer "ID0002", right-aligned.
    {"ndc header 000 batch 0042, final answered",
     Service::kNdc,
     {kNdcHeader, kNdcLine1, kNdcLine2Final},
     {kNdcAnswerHeader, kNdcAnswerLineId1, kNdcAnswerFinal},
     "",
     {},
     0,
     "DEPOSIT OK     0042     4      34.75       ID0002 BATCH ACCEPTED",
     true,
     true},
    {"ndc detail answered 051",
     Service::kNdc,
     {kNdcHeader, kNdcLine1, kNdcLine2Final},
     {kNdcAnswerHeader, kNdcAnswerLineId1, kNdcAnswer051},
     "",
     {},
     2,
     "DEPOSIT FAILED 0042     4      34.75       ID0001 INVALID ACCOUNT",
     true,
     false},
    // All three lines accepted, none final: "%d of %d Records Sent" with 3 sent of 3 counted.
    {"ndc file without final block",
     Service::kNdc,
     {kNdcHeader, kNdcLine1, kNdcLine2NotFinal},
     {kNdcAnswerHeader, kNdcAnswerLineId1, kNdcAnswerLineId2},
     "",
     {},
     5,
     "DEPOSIT FAILED 0042     4      34.75       ID0002 3 of 3 Records Sent",
     true,
     false},
    // The writer's empty file (ruling): no dialling. Header field 15 is "0" (not empty), so
    // field 16 is not read: batch "****"; net of two empty totals 0.
    {"ndc empty file of the writer",
     Service::kNdc,
     {kNdcHeaderEmpty, kNdcLineEmpty},
     {},
     "",
     {},
     1,
     "DEPOSIT OK     ****     0       0.00 ************ Empty Deposit File",
     false,
     false},

    // NOVA ---------------------------------------------------------------------------------
    {"nova GBOK",
     Service::kNova,
     {kNovaHeader, kNovaDetail, kNovaTrailer},
     {},
     "ABT",
     kNovaAnswerGbok,
     0,
     "DEPOSIT OK     0042     3      12.50 ************ GBOK BATCH ACCEPTED",
     true,
     true},
    // Another code: the batch number is still taken from field 1.
    {"nova other code",
     Service::kNova,
     {kNovaHeader, kNovaDetail, kNovaTrailer},
     {},
     "ABT",
     kNovaAnswerQdup,
     2,
     "DEPOSIT FAILED 0042     3      12.50 ************ QDUP DUPLICATE BATCH",
     true,
     false},
    // ACK after ACK: "Sync error,expected BEL rcvd ACK" (trace only); no answer read.
    {"nova ACK after ACK",
     Service::kNova,
     {kNovaHeader, kNovaDetail, kNovaTrailer},
     {},
     "AA",
     {},
     2,
     "DEPOSIT FAILED ****     3      12.50 ************ Communications Error",
     true,
     false},
    // Number #1 busy, posted on #2: every line longer than 10 characters carries "1" at
    // character 10, in the file and in its archive copy; the 10-character line is unchanged
    // (and is sent as a block like any other line).
    {"nova posted on number 2",
     Service::kNova,
     {kNovaHeader, kNovaTen, kNovaDetail, kNovaTrailer},
     {},
     "ABAT",
     kNovaAnswerGbok,
     0,
     "DEPOSIT OK     0042     3      12.50 ************ GBOK BATCH ACCEPTED",
     true,
     true,
     2,
     {kNovaHeaderDial2, kNovaTen, kNovaDetailDial2, kNovaTrailerDial2}},
    // Posted on #1: the lines keep "0".
    {"nova posted on number 1",
     Service::kNova,
     {kNovaHeader, kNovaTen, kNovaDetail, kNovaTrailer},
     {},
     "ABAT",
     kNovaAnswerGbok,
     0,
     "DEPOSIT OK     0042     3      12.50 ************ GBOK BATCH ACCEPTED",
     true,
     true,
     1,
     {kNovaHeader, kNovaTen, kNovaDetail, kNovaTrailer}},
};

}  // namespace pos::batch::oracle::post
