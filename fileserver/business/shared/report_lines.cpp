/*
 * Builds a report in one reused frame buffer. Each line lands in the slot given by count_, and a
 * full frame is passed on by send_frame(), which advances number_ and blanks the buffer. start()
 * has to run first because it resets number_ and fixes the destination for the whole report;
 * finish() flushes a partial frame before the end frame.
 */
#include "fileserver/business/shared/report_lines.h"

#include <cstdio>
#include <cstring>

#include "fileserver/business/shared/biz_shared_numbers.h"
#include "platform/byte_order.h"

namespace pos::biz {

namespace rf = report_frame;

namespace {
// The heading counts as one of these frames; later ones are numbered but not sent, and the end
// frame is not held back by this limit.
constexpr int kMaxSentFrames = 800;
constexpr std::size_t kFileRecord = 128;
constexpr std::uint8_t kFileFill = 0x1A;
constexpr std::size_t kDataBytes = rf::kBytes - rf::kLines;  // lines and the blank tail
}  // namespace

int report_title_number(int report) {
    if (report >= 1 && report <= 6) return report;
    if (report >= 7 && report <= 9) return report + 16;
    switch (report) {
        case 23:
        case 24:
            return 28;
        case 25:
        case 26:
            return 29;
        case 27:
        case 28:
            return 30;
        case 33:
        case 34:
            return 31;
        case 35:
        case 36:
            return 32;
        case 37:
        case 38:
            return 33;
        default:
            break;
    }
    if (report >= 70 && report <= 79) return 26;
    if (report >= 80) return 27;
    return 0;
}

// Call this before mode 0, because start() copies the values into the heading. date6 must hold six
// characters and needs no NUL.
void ReportLines::set_fuel_heading(char period, const char* date6) {
    fuel_period_ = period;
    std::memcpy(fuel_date_, date6, sizeof fuel_date_);
}

void ReportLines::send_report_line(int mode, const char* text40) {
    switch (mode) {
        case 0:
            start();
            break;
        case 1:
            line(text40);
            break;
        case 2:
            finish();
            break;
        default:
            break;
    }
}

void ReportLines::send_frame() {
    ++number_;
    if (to_file_) {
        // All three lines are written, so a partial last frame adds blank lines to the file.
        for (int i = 0; i < rf::kLinesPerFrame; ++i) {
            file_.append(data() + rf::kLineWidth * static_cast<std::size_t>(i), rf::kLineWidth);
            file_.append("\r\n", 2);
        }
    } else if (number_ <= kMaxSentFrames) {
        // Set again for each frame, since send_last_frame() leaves the end marker in the shared
        // buffer.
        frame_[rf::kMarker] = rf::kDataMarker;
        platform::put_u16(frame_.data() + rf::kNumber, number_);
        platform::put_u16(frame_.data() + rf::kLength, rf::kBytes);
        if (ctx_.transport)
            ctx_.transport->send_to_terminal(ctx_.requesting_address, frame_.data(), frame_.size());
    }
    count_ = 0;
    std::memset(data(), ' ', kDataBytes);
}

void ReportLines::start() {
    number_ = 0;
    to_file_ = area_.to_file;
    // Numbers below 20 fold to their last digit: 12 is treated as 2, and 10 as 0, which has no
    // title.
    int report = area_.number < 20 ? area_.number % 10 : area_.number;
    if (to_file_) {
        ctx_.clock.refresh();
        file_.create(report_file_name(report, ctx_.clock.date));
    }
    std::memset(data(), ' ', kDataBytes);
    count_ = rf::kLinesPerFrame;  // the heading fills the first frame
    const int title = report == 21 || report == 22 ? 0 : report_title_number(report);
    if (title > 0) {
        std::memcpy(data(), titles_.line(title, 1).data(), rf::kLineWidth);
        std::memcpy(data() + 2 * rf::kLineWidth, titles_.line(title, 2).data(), rf::kLineWidth);
    }
    char digits[8];
    // The fuel date and the server number overlap at the right end of the first line, so only one
    // of them is placed.
    if (report >= 70) {
        std::snprintf(digits, sizeof digits, "%02d", report % 100);
        std::memcpy(data() + 1, digits, 2);
        data()[30] = fuel_period_;
        std::memcpy(data() + 33, fuel_date_, sizeof fuel_date_);
    } else if (area_.server != 0) {
        std::snprintf(digits, sizeof digits, "%04d", area_.server % 10000);
        std::memcpy(data() + 35, digits, 4);
    }
    send_frame();
}

void ReportLines::line(const char* text40) {
    // Blanking edits the text in place, so it works on a copy.
    char text[rf::kLineWidth + 1];
    std::memcpy(text, text40, rf::kLineWidth);
    text[rf::kLineWidth] = '\0';
    blank_zero_counts(text, rf::kLineWidth);
    blank_zero_amounts(text, rf::kLineWidth);
    std::memcpy(data() + rf::kLineWidth * static_cast<std::size_t>(count_), text, rf::kLineWidth);
    if (++count_ == rf::kLinesPerFrame) send_frame();
}

bool ReportLines::next_line_shown() const {
    // number_ counts frames already passed on and the next line belongs to frame number_ + 1,
    // hence < here against <= in send_frame().
    return to_file_ || number_ < kMaxSentFrames;
}

void ReportLines::count_line() {
    if (++count_ == rf::kLinesPerFrame) send_frame();
}

void ReportLines::send_last_frame() {
    ++number_;
    std::memset(data(), ' ', kDataBytes);
    frame_[rf::kMarker] = rf::kEndMarker;
    platform::put_u16(frame_.data() + rf::kNumber, number_);
    platform::put_u16(frame_.data() + rf::kLength, rf::kBytes);
    if (ctx_.transport)
        ctx_.transport->send_to_terminal(ctx_.requesting_address, frame_.data(), frame_.size());
}

void ReportLines::finish() {
    // Seven lines after the heading make frames 2, 3 and 4, and the end frame is 5; with six lines
    // count_ is 0 and no blank frame is added.
    if (count_ > 0) send_frame();
    if (to_file_) file_.close(kFileRecord, kFileFill);
    send_last_frame();
}

void ReportLines::empty_report() {
    // Closes a file that an unfinished report left open; otherwise it does nothing.
    file_.close(kFileRecord, kFileFill);
    number_ = 0;
    count_ = 0;
    to_file_ = false;
    send_last_frame();
}

}  // namespace pos::biz
