/*
 * Turns what the file server wants shown into status-display records, one frame each, handed to
 * the send callback. Each display method fills a record, cuts its text and passes it to
 * send_display_record. Other threads don't send: they queue lines under a mutex, and
 * send_status_lines drains that queue before its own fields. The last count and closing date shown
 * are remembered, so unchanged fields cause no traffic.
 */
#include "fileserver/service/document/fs_status_lines.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "fileserver/service/queues/order_queue.h"

namespace pos::fs {

namespace {

std::string cut(std::string_view text, std::size_t n = frames::display_record::kSentTextMax) {
    return std::string(text.substr(0, n));
}

}  // namespace

// Formats into a fixed buffer, so a result longer than 511 characters is truncated.
std::string status_text(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

bool StatusLines::send_display_record(const frames::DisplayRecord& rec) {
    // Without a callback the record is dropped and false is returned.
    if (!send_) return false;
    return send_(frames::make_status_display_frame(addr_, rec));
}

void StatusLines::display_terminal_line(int terminal, int, int column, std::string_view text) {
    frames::DisplayRecord rec;
    rec.kind = frames::kDisplayTerminalLine;
    rec.terminal = static_cast<std::int16_t>(terminal);
    rec.column = static_cast<std::int16_t>(column);
    // The text must be set before the line field, which takes the length after the cut: 100
    // characters give 80.
    rec.text = cut(text);
    // The view does not read the line field of a terminal's line; the sender puts the length there.
    rec.line = static_cast<std::int16_t>(rec.text.size());
    send_display_record(rec);
}

void StatusLines::display_pane_text(std::string_view text) {
    frames::DisplayRecord rec;
    rec.kind = frames::kDisplayPaneText;
    rec.text = cut(text);
    send_display_record(rec);
}

void StatusLines::display_error_text(std::string_view text) {
    frames::DisplayRecord rec;
    rec.kind = frames::kDisplayErrorText;
    rec.text = cut(text);
    send_display_record(rec);
}

void StatusLines::display_message_line(int column, int length, std::string_view text) {
    frames::DisplayRecord rec;
    rec.kind = frames::kDisplayMessageLine;
    rec.column = static_cast<std::int16_t>(column);
    // A negative length becomes 0, since converted to an unsigned size it would let the whole text
    // through.
    rec.text = cut(text.substr(0, length < 0 ? 0 : static_cast<std::size_t>(length)));
    send_display_record(rec);
}

void StatusLines::display_field(std::uint16_t kind, int line, int column, std::string_view text) {
    frames::DisplayRecord rec;
    rec.kind = kind;
    rec.line = static_cast<std::int16_t>(line);
    rec.column = static_cast<std::int16_t>(column);
    rec.text = cut(text);
    send_display_record(rec);
}

void StatusLines::display_status_field(int line, int column, std::string_view text) {
    display_field(frames::kDisplayStatusField, line, column, text);
}

void StatusLines::display_closing_field(int line, int column, std::string_view text) {
    display_field(frames::kDisplayClosingField, line, column, text);
}

// Resets both remembered values to their initial state, so the next send_status_lines normally
// sends the fields again.
void StatusLines::forget_shown() {
    shown_count_ = -1;
    std::memset(shown_date_, '0', sizeof shown_date_);
}

void StatusLines::post_from_worker(int kind, std::string_view text) {
    std::lock_guard lock(posted_mu_);
    // When 64 lines are waiting, the oldest makes room for the new one.
    if (posted_.size() == kPostedKept) posted_.pop_front();
    posted_.emplace_back(kind, cut(text));
}

void StatusLines::send_posted() {
    std::deque<std::pair<int, std::string>> lines;
    {
        // The swap keeps the lock short: sending happens after it is released, so a posting thread
        // never waits for the link.
        std::lock_guard lock(posted_mu_);
        lines.swap(posted_);
    }
    for (const auto& [kind, text] : lines) {
        if (kind == queues::kErrorText)
            display_error_text(text);
        else
            display_pane_text(text);
    }
}

void StatusLines::send_status_lines(long next_free, const char* last_closing, bool automatic_closing) {
    send_posted();
    if (next_free != shown_count_) {
        // A next_free of 42 gives "[777]   42".
        display_status_field(3, 0, status_text("[%u]%5ld", kLabelTr, next_free));
        shown_count_ = next_free;
    }
    // Only the six date characters are compared, so a stamp differing just in its time ends here.
    if (std::memcmp(last_closing, shown_date_, sizeof shown_date_) == 0) return;
    std::memcpy(shown_date_, last_closing, sizeof shown_date_);
    display_closing_field(3, 0, status_text("[%u]%1c", kLabelClose, automatic_closing ? 'Y' : 'N'));
    // Stamp "0102031540" gives "15:40:00" here and "01/02/03" below; the seconds stay zero.
    char time_text[] = "00:00:00";
    std::memcpy(time_text, last_closing + 6, 2);
    std::memcpy(time_text + 3, last_closing + 8, 2);
    display_closing_field(1, 0, time_text);
    // A stamp starting with two blanks carries no date, so only its time is sent.
    if (last_closing[0] != ' ' || last_closing[1] != ' ') {
        char date_text[] = "00/00/00";
        std::memcpy(date_text, last_closing, 2);
        std::memcpy(date_text + 3, last_closing + 2, 2);
        std::memcpy(date_text + 6, last_closing + 4, 2);
        display_closing_field(2, 0, date_text);
    }
}

}  // namespace pos::fs
