// The bytes on the line for whole deposit exchanges, in order, as the host and the poster write
// them. Each framed message is written out in full with its check byte.
//
// Check byte: the XOR of every byte after STX up to and including the first ETX (or, for a
// VisaNet block, through the ETB that ends it: there is no ETX in the frame), each byte masked to
// its low seven bits (byte & 0x7F) first, as the link checksum of the credit program does; the
// deposit program uses the same routine. Every byte of these frames is below 0x80, so the mask
// changes none of them; kLrcCases has a row where it matters. The comment on each frame lists
// the bytes that occur an odd number of times between STX and the end byte (pairs cancel in an
// XOR) and their XOR, which is the check byte.
//
// The frames are the valid files of poster_cases.h (VisaNet: header, parameter record, detail,
// trailer; Paymentech: header 1, header 2, detail, trailer). A VisaNet file of 3 non-empty lines
// is an "Empty Deposit File" and is never dialled, so the VisaNet exchange has four blocks:
// acknowledgements ACK, BEL, ACK, then the answer. Through the record loop only; the modem's own
// dialogue (dialling, hang-up) is not part of these lists.
#pragma once

#include <string_view>
#include <vector>

namespace pos::batch::oracle {

using namespace std::string_view_literals;

enum class LineSide { kHost, kPoster };

struct ExchangeStep {
    LineSide from;
    std::string_view bytes;
};

inline constexpr LineSide kHost = LineSide::kHost;
inline constexpr LineSide kPoster = LineSide::kPoster;

// clang-format off

// VisaNet, answer GB: Cmn.Log "DEPOSIT OK     0012     4     123.45           GB GOOD BATCH", exit 0.
// The host might instead acknowledge the trailer block too (ACK or BEL, alternating); the poster
// then waits for the answer without sending anything (the answer, ACK, EOT, DLE EOT follow).
inline const std::vector<ExchangeStep> kVsnExchange = {
        {kHost, "\x05"sv},  // ENQ
        // header block: STX, line, ETB, LRC
        // LRC = XOR of the bytes after STX through ETB; odd-count bytes: ETB 17 '.' 2E '1' 31 '3' 33 '5'
        // 35 '7' 37 '8' 38 'H' 48 'K' 4B 'Q' 51 'R' 52 'Z' 5A -> 0x5B
        {kPoster,
         "\x02" "K1.ZH@@@@40000100000000000000000000000100010001QR8400070503210120" "\x17" "\x5b"sv},
        {kHost, "\x06"sv},  // ACK (the first acknowledgement may be ACK or BEL)
        {kHost, "\x05"sv},  // ENQ
        // parameter block
        // LRC = XOR of the bytes after STX through ETB; odd-count bytes: ETB 17 '.' 2E '1' 31 '3' 33 'D'
        // 44 'E' 45 'F' 46 'G' 47 'K' 4B 'M' 4D 'O' 4F 'S' 53 'Z' 5A -> 0x7B
        {kPoster,
         "\x02" "K1.ZP@@@@8401234500005812DEMO DINER               SPRINGFIELD  IL0000100000001"
         "\x17" "\x7b"sv},
        {kHost, "\x07"sv},  // BEL
        {kHost, "\x05"sv},  // ENQ
        // detail block
        // LRC = XOR of the bytes after STX through ETB; odd-count bytes: ETB 17 '.' 2E '1' 31 '5' 35 '6'
        // 36 '@' 40 'E' 45 'K' 4B 'N' 4E 'Y' 59 'Z' 5A -> 0x08
        {kPoster,
         "\x02"
         "K1.ZD@@@@54@D4111111111111111      YNE   1  123456032112300000000000000000"
         "00     000000000012345000000000000"
         "\x17" "\x08"sv},
        {kHost, "\x06"sv},  // ACK
        {kHost, "\x05"sv},  // ENQ
        // trailer: ETX in place of ETB
        // LRC = XOR of the bytes after STX through ETX; odd-count bytes: ETX 03 '.' 2E '1' 31 '3' 33 '4'
        // 34 'K' 4B 'T' 54 'Z' 5A -> 0x5E
        {kPoster,
         "\x02" "K1.ZT@@@@0321012        4000000000001234500000000000000000000000000012345" "\x03" "\x5e"sv},
        // answer in place of the acknowledgement: code GB, 69 bytes
        // LRC = XOR of the bytes after STX through ETX; odd-count bytes: ETX 03 ' ' 20 '.' 2E '1' 31 '3'
        // 33 'A' 41 'C' 43 'D' 44 'H' 48 'K' 4B 'R' 52 'T' 54 'Z' 5A -> 0x16
        {kHost,
         "\x02" "K1.ZR@@@@0321012                  GBGOOD BATCH                    " "\x03" "\x16"sv},
        {kPoster, "\x06"sv},  // ACK (good LRC)
        {kHost, "\x04"sv},  // EOT
        {kPoster, "\x10" "\x04"sv},  // DLE EOT
};

// VisaNet sync error: two ACKs in a row. Exit 2 and
// "DEPOSIT FAILED 0012     4     123.45 ************ 1 of 4 Records Sent" (the header counted).
inline const std::vector<ExchangeStep> kVsnSyncErrorExchange = {
        {kHost, "\x05"sv},  // ENQ
        // header block
        // LRC = XOR of the bytes after STX through ETB; odd-count bytes: ETB 17 '.' 2E '1' 31 '3' 33 '5'
        // 35 '7' 37 '8' 38 'H' 48 'K' 4B 'Q' 51 'R' 52 'Z' 5A -> 0x5B
        {kPoster,
         "\x02" "K1.ZH@@@@40000100000000000000000000000100010001QR8400070503210120" "\x17" "\x5b"sv},
        {kHost, "\x06"sv},  // ACK
        {kHost, "\x05"sv},  // ENQ
        // parameter block
        // LRC = XOR of the bytes after STX through ETB; odd-count bytes: ETB 17 '.' 2E '1' 31 '3' 33 'D'
        // 44 'E' 45 'F' 46 'G' 47 'K' 4B 'M' 4D 'O' 4F 'S' 53 'Z' 5A -> 0x7B
        {kPoster,
         "\x02" "K1.ZP@@@@8401234500005812DEMO DINER               SPRINGFIELD  IL0000100000001"
         "\x17" "\x7b"sv},
        {kHost, "\x06"sv},  // ACK again: "Sync error,expected BEL rcvd ACK"; the poster writes nothing more
};

// Paymentech, header answered A 901 OK, trailer answered A 000 OK: Cmn.Log
// "DEPOSIT OK     0041     1     123.45 ************ A 000 <OK BATCH ACCEPTED>", exit 0.
inline const std::vector<ExchangeStep> kPmtExchange = {
        {kHost, "\x05"sv},  // ENQ
        // header 1: STX, line, ETX, LRC
        // LRC = XOR of the bytes after STX through ETX; odd-count bytes: ETX 03 ' ' 20 '0' 30 '4' 34 '7'
        // 37 'E' 45 'F' 46 'L' 4C 'N' 4E 'T' 54 'Z' 5A -> 0x1F
        {kPoster,
         "\x02" "K.A0200000017000000000010011000041F510000410000     10000123.45" "\x1c"
         "ZELKANT1030010000000001" "\x1c" "00000000" "\x03" "\x1f"sv},
        // header answer in place of the ACK: A 901 OK
        // LRC = XOR of the bytes after STX through ETX; odd-count bytes: ETX 03 ' ' 20 '0' 30 '4' 34 '9'
        // 39 'B' 42 'C' 43 'E' 45 'H' 48 'K' 4B 'N' 4E 'P' 50 'T' 54 -> 0x13
        {kHost,
         "\x02" "A 901   000041              OK BATCH OPEN                   " "\x03" "\x13"sv},
        {kPoster, "\x06"sv},  // ACK ("Header Response ACK Sent")
        {kHost, "\x05"sv},  // ENQ
        // header 2
        // LRC = XOR of the bytes after STX through ETX; odd-count bytes: ETX 03 ' ' 20 '0' 30 '1' 31 '7'
        // 37 'E' 45 'F' 46 'L' 4C 'N' 4E 'T' 54 'Z' 5A -> 0x1A
        {kPoster,
         "\x02" "K.A0200000017000000000010011000041F540000410000     10000123.45" "\x1c"
         "ZELKANT1030010000000001" "\x1c" "00000000" "\x03" "\x1a"sv},
        {kHost, "\x06"sv},  // ACK
        {kHost, "\x05"sv},  // ENQ
        // detail (FS and RS travel as they stand)
        // LRC = XOR of the bytes after STX through ETX; odd-count bytes: ETX 03 FS 1C RS 1E ' ' 20 '2' 32
        // '3' 33 '5' 35 '6' 36 '7' 37 'A' 41 'F' 46 'I' 49 'V' 56 -> 0x0C
        {kPoster,
         "\x02" "000  1F0000000001A034111111111111111" "\x1c" "120700123.45" "\x1c" "\x1c" "\x1c"
         "\x1c" "032105123000123456VI000" "\x1c" "\x1c" "002 410010200000.0000000000" "\x1e" "\x03" "\x0c"sv},
        {kHost, "\x06"sv},  // ACK
        {kHost, "\x05"sv},  // ENQ
        // trailer
        // LRC = XOR of the bytes after STX through ETX; odd-count bytes: ETX 03 '0' 30 '2' 32 'F' 46 ->
        // 0x47
        {kPoster,
         "\x02" "000002F0000000055" "\x03" "\x47"sv},
        // trailer answer in place of the ACK: A 000 OK
        // LRC = XOR of the bytes after STX through ETX; odd-count bytes: ETX 03 ' ' 20 '0' 30 '1' 31 '4'
        // 34 'A' 41 'B' 42 'C' 43 'D' 44 'H' 48 'K' 4B 'O' 4F 'P' 50 -> 0x0E
        {kHost,
         "\x02" "A 000   000041              OK BATCH ACCEPTED               " "\x03" "\x0e"sv},
        {kPoster, "\x06"sv},  // ACK ("Trailer Response ACK Sent, waiting EOT")
        {kHost, "\x04"sv},  // EOT
        {kPoster, "\x10" "\x04"sv},  // DLE EOT
};

// The check byte routine itself: the text handed to it and its result.
struct LrcCase {
    std::string_view text;
    unsigned char lrc;
};

inline constexpr LrcCase kLrcCases[] = {
    // 'a' 61 ^ 'b' 62 = 03, ^ 'c' 63 = 60, ^ ETX 03 = 0x63.
    {"\x02" "abc" "\x03"sv, 0x63},
    // No STX: 0.
    {"abc" "\x03"sv, 0x00},
    // Bytes before STX are not counted: as the row above with STX.
    {"xy" "\x02" "abc" "\x03"sv, 0x63},
    // Stops at the first ETX: 'A' 41 ^ ETX 03 = 0x42; the 'B' after it is not counted.
    {"\x02" "A" "\x03" "B"sv, 0x42},
    // No ETX: to the end of the text, so a block ends with its ETB: 41 ^ 42 = 03, ^ 17 = 0x14.
    {"\x02" "AB" "\x17"sv, 0x14},
    // The mask: 0xC1 & 0x7F = 0x41, ^ 03 = 0x42 (unmasked it would be 0xC2).
    {"\x02" "\xc1" "\x03"sv, 0x42},
};
// clang-format on

}  // namespace pos::batch::oracle
