#include "fileserver/business/shared/report_output.h"

#include <cstring>
#include <string>

#include "platform/byte_order.h"

namespace pos::biz {

namespace rf = report_frame;

namespace {

// The line as the report file's text. A line ends at its first NUL when only NULs and blanks
// follow it (a short line); a line with text after a NUL (a title padded with NULs ahead of its
// amounts) keeps that text, as the screen shows it: its NULs become blanks, up to its last
// character that is not NUL.
std::string file_text(const char* line40) {
    const std::size_t first_nul = ::strnlen(line40, rf::kLineWidth);
    bool text_after = false;
    for (std::size_t i = first_nul; i < rf::kLineWidth; ++i)
        text_after = text_after || (line40[i] != '\0' && line40[i] != ' ');
    if (!text_after) return std::string(line40, first_nul);
    std::size_t n = rf::kLineWidth;
    while (line40[n - 1] == '\0') --n;
    std::string text(line40, n);
    for (char& c : text)
        if (c == '\0') c = ' ';
    return text;
}

}  // namespace

void ReportOutput::report_line_out(int mode, int address, const char* line40) {
    switch (mode) {
        case 0:
            start();
            break;
        case 1:
            add(address, line40);
            break;
        case 2:
            finish(address);
            break;
        default:
            break;
    }
}

void ReportOutput::blank_lines() { std::memset(frame_.data() + rf::kLines, ' ', rf::kLinesEnd - rf::kLines); }

void ReportOutput::send(int address) {
    if (ctx_.transport) ctx_.transport->send_to_terminal(address, frame_.data(), frame_.size());
}

void ReportOutput::start() {
    frame_.fill(0);
    count_ = 0;
    file_.close();
    // The flag is taken once: a report goes all to the file or all to the terminal.
    to_file_ = area_.to_file;
    if (to_file_) {
        ctx_.clock.refresh();
        file_.create(report_file_name(area_.number, ctx_.clock.date));
        return;
    }
    frame_[rf::kMarker] = rf::kDataMarker;
    platform::put_u16(frame_.data() + rf::kNumber, 1);
    platform::put_u16(frame_.data() + rf::kLength, rf::kBytes);
    blank_lines();
}

void ReportOutput::add(int address, const char* line40) {
    if (to_file_) {
        // The end frame shows the last line as it came.
        std::memcpy(frame_.data() + rf::kLines, line40, rf::kLineWidth);
        const std::string text = file_text(line40);
        file_.append(text.data(), text.size());
        file_.append("\r\n", 2);
        return;
    }
    std::memcpy(frame_.data() + rf::kLines + rf::kLineWidth * static_cast<std::size_t>(count_), line40, rf::kLineWidth);
    if (++count_ < rf::kLinesPerFrame) return;
    send(address);
    platform::put_u16(frame_.data() + rf::kNumber, static_cast<std::uint16_t>(platform::get_u16(frame_.data() + rf::kNumber) + 1));
    count_ = 0;
    blank_lines();
}

void ReportOutput::finish(int address) {
    if (to_file_) {
        file_.close();
    } else if (count_ > 0) {
        // The end frame keeps the number of this last, partly filled frame.
        send(address);
        count_ = 0;
        blank_lines();
    }
    frame_[rf::kMarker] = rf::kEndMarker;
    send(address);
}

}  // namespace pos::biz
