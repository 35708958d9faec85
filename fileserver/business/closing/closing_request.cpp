// The closing request (report 99) and its checks: the location's closing permission, and the
// closing stamp of the previous day's queue, which refuses a request in the 30 minutes after a
// closing.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "fileserver/business/closing/end_of_day_closing.h"
#include "fileserver/service/queues/order_queue_layout.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/file.h"

namespace pos::biz {

namespace {

// Decides whether an end-of-day closing may be requested and, when it may, leaves a flag and a
// business day for the closing that runs later. The check goes first and words its answer in the
// message whichever way it decides; the request then sets the state and sends that message to a
// boxed report at a terminal or to the server's status view. Nothing is closed here: acceptance
// only sets `m_bCloseRequested` on the document. The check takes the asking address from
// `ctx_.requesting_address`, so that must agree with the address handed to the request.
constexpr int kPermissionAnyone = 9;
constexpr int kPermissionServerOnly = 1;
constexpr int kTerminalServer = 1;
constexpr int kServerNumberOfTheServer = 1;
constexpr std::size_t kBusinessDayChars = 14;
constexpr std::size_t kBoxWidth = 40;
// "* ", 37 characters of text and "*" add up to the 40 of `kBoxWidth`; change one and the other
// must follow.
constexpr std::size_t kBoxText = 37;
constexpr unsigned kLabelRequestSeen = 791;
constexpr char kPreviousQueue[] = "C:\\Pos\\ORDER1.QUE";
constexpr char kServerMessage[] = " Closing Started by Terminal Server ";
constexpr char kInvalid[] = "Invalid Closing Request";

// Gives -1 for anything but two digits, which `in_range` turns into the field's default, since no
// field has a low bound under 0.
int two_digits(const std::uint8_t* p) {
    if (p[0] < '0' || p[0] > '9' || p[1] < '0' || p[1] > '9') return -1;
    return (p[0] - '0') * 10 + (p[1] - '0');
}

int in_range(int v, int low, int high, int otherwise) { return v < low || v > high ? otherwise : v; }

// The closing stamp (bytes 114-125, MMDDYY HHMMSS) as a local time; a blank one is 01/01/1970
// 01:00:00, fields out of range are taken as the check takes them.
std::time_t stamp_time(const std::uint8_t* r1, bool whole) {
    namespace oq = shared::oq;
    std::uint8_t s[12];
    // Only the first byte of the date decides whether the stamp is blank. A record read short is
    // treated the same, and the 1970 date it gets lies far outside the refusal window.
    if (!whole || r1[oq::kR1CycleDate.at] == ' ') {
        std::memcpy(s, "010170010000", 12);
    } else {
        std::memcpy(s, r1 + oq::kR1CycleDate.at, 12);
    }
    const int month = in_range(two_digits(s), 1, 12, 1);
    const int day = in_range(two_digits(s + 2), 1, 31, 1);
    const int year = in_range(two_digits(s + 4), 0, 99, 70);
    const int hour = in_range(two_digits(s + 6), 0, 23, 1);
    const int minute = in_range(two_digits(s + 8), 0, 59, 1);
    const int second = in_range(two_digits(s + 10), 0, 59, 1);
    // Two-digit years turn at 70: "69" is 2069 and "70" is 1970. The stamp "031524173000" becomes
    // 2024-03-15 17:30:00.
    return platform::make_local_time(year <= 69 ? 2000 + year : 1900 + year, month, day, hour, minute, second);
}

// "YYYYMMDD000000"-like: 14 digits whose first eight are a calendar date.
bool is_business_day(const std::string& text) {
    if (text.size() != kBusinessDayChars) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    // The digit loop must come before this line, because `stoi` throws on text that does not start
    // with a number.
    const int year = std::stoi(text.substr(0, 4)), month = std::stoi(text.substr(4, 2)), day = std::stoi(text.substr(6, 2));
    if (month < 1 || month > 12 || day < 1 || year < 1900) return false;
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // February has 29 days in the table, so its 29th needs the leap test: 20000229 passes,
    // 19000229 does not. The last six digits may have any value.
    return day <= kDays[month - 1] && !(month == 2 && day == 29 && !leap);
}

// Cuts or pads the text so that the right-hand star lines up: "Closing Started by Terminal 12" has
// 30 characters and gets 7 blanks.
std::string box_middle(const std::string& message) {
    std::string text = message.substr(0, kBoxText);
    text.resize(kBoxText, ' ');
    return "* " + text + "*";
}

}  // namespace

// The permission is settled before the queue file is opened. The acceptance text is set at that
// point, and the later steps overwrite it when they refuse or cannot read the stamp.
int EndOfDayClosing::check_closing_request(std::string& message) {
    const int address = ctx_.requesting_address;
    // Without a document the permission is 0, which matches neither accepted value, so the request
    // ends as invalid.
    const int permission = doc_ ? doc_->location_word(closing_location::kPermission) : 0;
    char text[64];
    if (permission == kPermissionAnyone) {
        if (address > kTerminalServer) {
            std::snprintf(text, sizeof text, "Closing Started by Terminal %hd", static_cast<short>(address));
            message = text;
        } else {
            message = kServerMessage;
        }
    } else if (permission == kPermissionServerOnly && address == kTerminalServer) {
        message = kServerMessage;
    } else {
        message = kInvalid;
        if (doc_) doc_->status().display_terminal_line(address, 0, 0, message);
        return 0;
    }
    std::snprintf(text, sizeof text, "[%u]", kLabelRequestSeen);
    if (doc_) doc_->status().display_terminal_line(address, 0, 0, text);

    auto file = ctx_.fs.open(ctx_.resolve(kPreviousQueue), platform::OpenMode::kRead);
    // No previous day's queue: nothing to refuse by.
    if (!file) return 1;
    std::uint8_t r1[shared::oq::kRecordBytes];
    std::memset(r1, ' ', sizeof r1);
    const long got = file->read_at(0, r1, sizeof r1);
    // A failed read changes the message but still accepts, as a missing file does.
    if (got < 0) {
        message = "Error Opening C:\\Pos\\ORDER1.QUE";
        return 1;
    }
    const std::time_t stamp = stamp_time(r1, got == static_cast<long>(sizeof r1));
    const std::time_t now = platform::clock().now();
    // Within 30 minutes of a closing no request runs another: also in its first minute, when a
    // second request (a terminal's key pressed twice) would close the new day at once.
    if (stamp != -1 && stamp <= now && stamp + kClosingRefusalSeconds > now) {
        // Whole minutes, rounded down: 750 seconds show as 12, and the window keeps the figure
        // between 0 and 29.
        const long minutes = static_cast<long>(now - stamp) / 60;
        std::snprintf(text, sizeof text, "Closed %d minutes ago, try later", static_cast<int>(minutes));
        message = text;
        return 0;
    }
    return 1;
}

void EndOfDayClosing::closing_request(int address, int number, int server, const std::uint8_t* text, std::size_t length) {
    (void)number;
    std::string message;
    const int accepted = check_closing_request(message);
    if (accepted == 1 && doc_) {
        std::string day;
        if (address == kTerminalServer && server == kServerNumberOfTheServer) {
            // The text need not end in a NUL: the copy stops at a NUL, at `length` or after 14
            // characters, whichever comes first.
            std::size_t n = 0;
            while (n < length && n < kBusinessDayChars && text[n] != 0) ++n;
            day.assign(reinterpret_cast<const char*>(text), n);
            // A bad date does not refuse the closing; it goes on without a named business day.
            if (!is_business_day(day)) {
                log("Business day ignored: \"" + day + "\"");
                day.clear();
            }
        } else if (server == kServerNumberOfTheServer) {
            // Only the terminal server names the business day.
            log("Business day of address " + std::to_string(address) + " ignored");
        }
        // Assigned even when empty, so that a day left by an earlier accepted request does not
        // carry over to this closing.
        new_business_day_ = day;
        doc_->m_bCloseRequested = true;
    }
    if (address > kTerminalServer) {
        const std::string stars(kBoxWidth, '*');
        const std::string middle = box_middle(message);
        // The calls with 0 and 2 carry no text and enclose the three lines of the box. A refused
        // terminal gets the box as well, with the reason in it.
        reports_.report_line_out(0, address, nullptr);
        reports_.report_line_out(1, address, stars.c_str());
        reports_.report_line_out(1, address, middle.c_str());
        reports_.report_line_out(1, address, stars.c_str());
        reports_.report_line_out(2, address, nullptr);
    } else if (accepted == 1 && doc_) {
        doc_->status().display_message_line(1, static_cast<int>(message.size()), message);
    }
}

}  // namespace pos::biz
