/*
 * Sets up the state the queue routines share: the constructor routes the queue's messages to
 * show() and resolves its journal path, and refresh() restamps the clock fields.
 */
#include "fileserver/service/queues/posting_context.h"

#include <cstring>

#include "fileserver/service/shared/date_time.h"
#include "common/services/trace_log.h"
#include "platform/paths.h"

namespace pos::queues {

using namespace pos::shared;

void DateTimeFields::refresh() {
    weekday = get_date_time(time, date);
    // "MMDD", the weekday as two digits over the year, "HHMMSS", "YY", two blanks.
    std::memset(date_text, ' ', sizeof date_text);
    std::memcpy(date_text, date, 6);
    std::memcpy(date_text + 6, time, 6);
    date_text[12] = date[4];
    date_text[13] = date[5];
    // Replaces the year that the date copy left at 4-5, so it must come after it: date "122524",
    // time "093005", weekday 3 give "12250309300524" and two blanks.
    date_text[4] = static_cast<char>('0' + weekday / 10);
    date_text[5] = static_cast<char>('0' + weekday % 10);
}

ServerContext::ServerContext(platform::FileSystem& file_system) : fs(file_system), queue(file_system) {
    std::memset(notice_flags, '0', sizeof notice_flags);
    std::memset(last_closing, ' ', sizeof last_closing);
    trace = [](std::string_view line) { write_log_line(line); };
    // The callback keeps this object's address, so the context must not move while the queue can
    // call it.
    queue.set_show([this](int kind, std::string_view text) { show(kind, text); });
    queue.set_journal_path(resolve("OrderQ.Seq"));
}

std::filesystem::path ServerContext::resolve(std::string_view name) const {
    bool absolute = (name.size() >= 2 && name[1] == ':') || (!name.empty() && name[0] == '\\');
    // Joined without a separator, so work_folder must end in a backslash.
    return platform::resolve_path(absolute ? std::string(name) : work_folder + std::string(name));
}

void ServerContext::log(std::string_view line) const {
    if (trace) trace(line);
}

void ServerContext::show(int kind, std::string_view text) const {
    if (!status) return;
    // Any other kind, even an unknown one, goes to the pane.
    if (kind == kErrorText) {
        status->display_error_text(text);
    } else {
        status->display_pane_text(text);
    }
}

}  // namespace pos::queues
