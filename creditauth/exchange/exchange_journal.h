// Every processor exchange is copied, the text sent and the text received, into 128-byte records
// of kind "5" that the main thread sends to the file server, which appends them to its order and
// charge queues. The deposit writers find the authorization there and send the request text on,
// so the text is kept as it went over the line (FS written as "\").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string_view>
#include <vector>

namespace pos::cr {

class AuthQueues;
class Connection;

struct ExchangeJournalRecord {
    char blanks[4];
    char time[4];  // HHMM the record was made
    char kind;     // '5': processor exchange text
    char date[6];  // MMDDYY
    char blank;
    char address[2];  // "00"; the main thread puts the program's own address here
    char direction;   // '1' sent to the host, '2' received
    char piece;       // first digit of the piece's index
    char one;         // '1'
    char text[105];   // the piece, blank-padded
    char crlf[2];
};
static_assert(sizeof(ExchangeJournalRecord) == 128);

inline constexpr char kJournalSent = '1';
inline constexpr char kJournalReceived = '2';
inline constexpr std::size_t kJournalPieceWidth = sizeof(ExchangeJournalRecord::text);
// What the main thread is handed: four zero bytes, then the record.
inline constexpr std::size_t kJournalBodyPrefix = 4;

struct JournalOptions {
    bool rs_as_tilde = false;  // NOVA's answers may hold RS
};

// The records of one text (the part between STX and ETX), made at `now`: FS as "\", pieces of
// at most 105 characters numbered 0, 1, 2, ... An empty text makes none.
std::vector<ExchangeJournalRecord> MakeJournalRecords(std::string_view text, char direction,
                                                      const std::tm& now, JournalOptions options = {});

// The 132-byte body of one record.
std::array<std::uint8_t, kJournalBodyPrefix + sizeof(ExchangeJournalRecord)> JournalBody(
    const ExchangeJournalRecord& record);

// Journals the request and the response of one exchange (both as framed on the line, STX to ETX
// or the check byte) for `connection`, at the current local time.
void JournalExchange(AuthQueues& queues, Connection* connection, std::string_view request,
                     std::string_view response, JournalOptions options = {});

}  // namespace pos::cr
