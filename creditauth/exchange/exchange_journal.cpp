/*
 * Turns the two texts of a host exchange into fixed-width journal records and queues them for the
 * main thread. JournalExchange passes each text to Journal, which has MakeJournalRecords cut it
 * into pieces, wraps each piece with JournalBody and hands the bytes to the queue. The request's
 * records go in before the response's.
 */
#include "creditauth/exchange/exchange_journal.h"

#include <algorithm>
#include <cstring>

#include "creditauth/exchange/answer_fields.h"
#include "creditauth/exchange/auth_queues.h"
#include "common/hostline/lrc.h"
#include "platform/clock.h"

namespace pos::cr {

// AddOrderQueueRecord gets a bare pointer without a length, so the body's size has to agree with
// the queue's at compile time.
static_assert(kJournalBodyPrefix + sizeof(ExchangeJournalRecord) == kJournalBodySize);

namespace {

// Copies at most N characters and adds no terminator; a shorter text leaves the rest of the field
// as it was. The empty check keeps a null data() away from memcpy.
template <std::size_t N>
void PutText(char (&field)[N], std::string_view text) {
    if (!text.empty()) std::memcpy(field, text.data(), std::min(N, text.size()));
}

void Journal(AuthQueues& queues, Connection* connection, std::string_view text, char direction,
             const std::tm& now, JournalOptions options) {
    for (const ExchangeJournalRecord& r : MakeJournalRecords(text, direction, now, options)) {
        auto body = JournalBody(r);
        queues.AddOrderQueueRecord(connection, body.data());
    }
}

}  // namespace

std::vector<ExchangeJournalRecord> MakeJournalRecords(std::string_view text, char direction,
                                                      const std::tm& now, JournalOptions options) {
    const std::string hhmm = AnswerTime(now), mmddyy = AnswerDate(now);

    std::vector<ExchangeJournalRecord> records;
    // A text of 230 characters gives pieces starting at 0, 105 and 210, the last holding 20
    // characters.
    for (std::size_t at = 0, index = 0; at < text.size(); at += kJournalPieceWidth, ++index) {
        ExchangeJournalRecord r;
        // Blanks go in first: the fields never set below, and the tail of a short piece, keep
        // them.
        std::memset(&r, ' ', sizeof r);
        PutText(r.time, hhmm);
        r.kind = '5';
        PutText(r.date, mmddyy);
        PutText(r.address, "00");
        r.direction = direction;
        r.piece = std::to_string(index).front();
        r.one = '1';
        std::string_view piece = text.substr(at, kJournalPieceWidth);
        for (std::size_t i = 0; i < piece.size(); ++i) {
            std::uint8_t b = static_cast<std::uint8_t>(piece[i]);
            if (b == kFs) b = '\\';
            if (options.rs_as_tilde && b == kRs) b = '~';
            r.text[i] = static_cast<char>(b);
        }
        r.crlf[0] = '\r';
        r.crlf[1] = '\n';
        records.push_back(r);
    }
    return records;
}

std::array<std::uint8_t, kJournalBodyPrefix + sizeof(ExchangeJournalRecord)> JournalBody(
    const ExchangeJournalRecord& record) {
    std::array<std::uint8_t, kJournalBodyPrefix + sizeof(ExchangeJournalRecord)> body{};
    std::memcpy(body.data() + kJournalBodyPrefix, &record, sizeof record);
    return body;
}

void JournalExchange(AuthQueues& queues, Connection* connection, std::string_view request,
                     std::string_view response, JournalOptions options) {
    // Read once, so both texts carry the same time even if the minute turns between them.
    const std::tm now = platform::local_now();
    Journal(queues, connection, MessageText(request), kJournalSent, now, options);
    Journal(queues, connection, MessageText(response), kJournalReceived, now, options);
}

}  // namespace pos::cr
