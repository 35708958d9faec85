/*
 * Uses one keyed server record as a mailbox between the terminal and the program that answers it.
 * A request is laid in the shared record image and written as posted, then the record is read
 * repeatedly until status and kind show the answer. Requests and answers share that image, so an
 * answer must be used before another server record is read into it.
 */
#include "terminal/engine/cards/card_request.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/date_time.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/load/parameter_records.h"
#include "terminal/engine/reports/report_seams.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/server/server_records.h"

namespace pos::engine {

namespace cr = credit_record;

namespace {

constexpr int kFirstRound = 100;
constexpr int kLastRound = 2;
constexpr int kFirstRoundPolls = 48;
constexpr int kLaterRoundPolls = 178;
constexpr std::uint8_t kClearKey = 20;
constexpr std::uint8_t kNoKeyRead = 255;
constexpr std::int16_t kTimeOutMenu = 47;
constexpr int kFirstReason = 750;
constexpr int kLastReason = 760;
constexpr std::size_t kRequestData = 128;
constexpr std::size_t kBlankedData = 240;
constexpr int kExpiryYearsAhead = 22;

// Status and kind must both fit: a request of kind 3 is answered by status 2 with kind 13. The
// terminal's own posted request, still status 1 and kind 3, therefore never passes as its answer.
bool answer_taken(const std::uint8_t* r, std::uint8_t posted_kind) {
    return platform::get_u16(r + cr::kStatus) == cr::kAnswered && r[cr::kKind] == posted_kind + cr::kAnswerAdds;
}

// Writes a taken card answer back cleared, from the image as read, so that no card number or
// track stays in the data base and the next wait never finds this answer again. The image keeps
// the answer for the caller.
void clear_taken_answer(Engine& e) {
    std::uint8_t* r = e.state.server.record;
    std::uint8_t answer[server_record::kSize];
    // The write takes its bytes from the shared image, so the answer is set aside here and copied
    // back after the write.
    std::memcpy(answer, r, sizeof answer);
    platform::put_u16(r + cr::kStatus, 0);
    // The blanks stop before the record number, which stays as it was read.
    std::memset(r + cr::kData, ' ', server_record::kRecordNumber - cr::kData);
    std::int16_t out = 1;
    write_server_record(e, out);
    std::memcpy(r, answer, sizeof answer);
    std::memset(answer, 0, sizeof answer);
}

}  // namespace

void credit_record_key(Engine& e, char* key22) {
    char text[6] = {'2', '1'};
    std::memcpy(text + 2, e.state.terminal.number_text, 3);
    text[5] = '\0';
    record_key(key22, text);
}

bool read_credit_record(Engine& e) {
    char key[server_record::kKeySize];
    credit_record_key(e, key);
    std::int16_t out = 1;
    read_server_record(e, key, 1, out);
    return out == 0;
}

void await_authorization(Engine& e, std::int16_t mode, std::int16_t kind, std::uint8_t& key, std::int16_t& result) {
    std::uint8_t* r = e.state.server.record;
    char record_key_text[server_record::kKeySize];
    credit_record_key(e, record_key_text);
    const std::uint8_t posted_kind = static_cast<std::uint8_t>(kind);
    r[cr::kKind] = posted_kind;
    key = kNoKeyRead;
    result = 1;
    // In mode 1, or with a request already posted, nothing is written and the wait starts at once,
    // so the same request does not go out twice.
    if (mode != 1 && !e.state.cards.request_posted) {
        platform::put_u16(r + cr::kStatus, cr::kPosted);
        std::int16_t out = 1;
        write_server_record(e, out);
        if (out != 0) return;
    }
    for (int round = kFirstRound; round >= kLastRound; --round) {
        char lapse[32];
        std::snprintf(lapse, sizeof lapse, "Authorization   Time LAPSE %03d", kFirstRound - round + 1);
        show_prompt_text(e, lapse, kPromptLine);
        std::int16_t out = 1;
        read_server_record(e, record_key_text, 1, out);
        // A failed read does not end the wait; it counts as a round without an answer.
        if (out == 0 && answer_taken(r, posted_kind)) {
            e.state.cards.request_posted = false;
            // Room charge answers, kinds 1 and 2, stay on the record as they came.
            if (posted_kind == cr::kCardSale || posted_kind == cr::kDebitSale) clear_taken_answer(e);
            result = 0;
            return;
        }
        if (round == kLastRound) break;
        const int polls = round == kFirstRound ? kFirstRoundPolls : kLaterRoundPolls;
        // A key other than CLEAR is kept in `key` and ends only this round's polling. CLEAR
        // returns with result 1 and without the time-out menu.
        for (int poll = 0; poll < polls; ++poll) {
            const std::uint8_t k = read_key(e);
            if (k == kNoKeyRead) continue;
            key = k;
            if (k == kClearKey) return;
            break;
        }
        // Rounds 100 to 3 each wait here unless CLEAR ends them, so a full time-out takes at least
        // 98 seconds.
        wait_seconds(e, 1);
    }
    show_function_key_menu(e, kTimeOutMenu);
}

void post_terminal_request_run(Engine& e, char kind, const char* data, std::int16_t& result) {
    result = 1;
    if (!read_credit_record(e)) return;
    std::uint8_t* r = e.state.server.record;
    platform::put_u16(r + cr::kStatus, cr::kPosted);
    // The character itself is stored: '3' goes out as 51, not as the number 3 that
    // await_authorization posts.
    r[cr::kKind] = static_cast<std::uint8_t>(kind);
    std::memset(r + cr::kData, ' ', kBlankedData);
    // Copies a fixed 128 bytes without stopping at a 0, so the caller's data must be at least that
    // long.
    std::memcpy(r + cr::kData, data, kRequestData);
    std::int16_t out = 1;
    write_server_record(e, out);
    if (out != 0) return;
    result = 0;
    // A kind that is not a digit leaves the check type unchanged. This and the line reset come
    // after the write, so a failed post leaves the check as it was.
    if (kind >= '0' && kind <= '9') e.state.writer.check_type = static_cast<std::int16_t>(kind - '0');
    e.state.check.line_count = 0;
    fetch_server_records(e);
}

void show_card_decline(Engine& e) {
    const char* message = reinterpret_cast<const char*>(e.state.server.record + cr::kMessage);
    char text[cr::kMessageSize + 1];
    std::memcpy(text, message, cr::kMessageSize);
    text[cr::kMessageSize] = '\0';
    // The bound keeps all three digits inside the 30 characters. "[752" gives 752 and shows that
    // message, while a number outside the range lets the search go on to a later '['.
    for (std::size_t i = 0; i + 3 < cr::kMessageSize; ++i) {
        if (text[i] != '[') continue;
        const char* d = text + i + 1;
        if (d[0] < '0' || d[0] > '9' || d[1] < '0' || d[1] > '9' || d[2] < '0' || d[2] > '9') continue;
        const int reason = (d[0] - '0') * 100 + (d[1] - '0') * 10 + (d[2] - '0');
        if (reason >= kFirstReason && reason <= kLastReason) {
            show_message_box(e, static_cast<std::int16_t>(reason));
            return;
        }
    }
    show_long_text_box(e, text, static_cast<std::int16_t>(cr::kMessageSize));
}

bool card_expiry_valid(Engine& e, const char* mmyy) {
    for (int i = 0; i < 4; ++i)
        if (mmyy[i] < '0' || mmyy[i] > '9') return false;
    const int month = (mmyy[0] - '0') * 10 + (mmyy[1] - '0');
    const int yy = (mmyy[2] - '0') * 10 + (mmyy[3] - '0');
    if (month < 1 || month > 12) return false;
    const int now = e.clock.local_time().tm_year + 1900;
    // The two digits are first put in the clock's century and moved to the next if already past.
    // With the clock in 1998, 05 becomes 1905, then 2005, and is taken; 97 becomes 2097, 99 years
    // on, and is refused.
    int year = now / 100 * 100 + yy;
    if (year < now) year += 100;
    return year - now <= kExpiryYearsAhead;
}

void card_amount_text(double v, char* text8) {
    char buffer[24];
    // Without the zero case, a tiny negative such as -0.004 would print as "-0.00".
    std::snprintf(buffer, sizeof buffer, "%8.2f", std::fabs(v) < 0.005 ? 0.0 : v);
    std::memcpy(text8, buffer, 8);
}

bool card_answer_approved(const Engine& e) {
    return e.state.server.record[cr::kAnswerCode] == 'A';
}

}  // namespace pos::engine
