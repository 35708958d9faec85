// What the file server shows on the terminal server's status view: one status-display record
// per function-17 frame, always sent on the link (a request that came through the mailbox still
// shows its lines on the view). Texts are cut to 80 characters. A number in square brackets is a
// label that the view replaces by its own text ("[777]" is "TR").
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "fileserver/service/queues/posting_links.h"
#include "common/frames/display_record.h"
#include "common/frames/term_msg.h"

namespace pos::fs {

// Labels of the view's string table that the file server's lines use.
enum StatusLabel : unsigned {
    kLabelClose = 776,
    kLabelTr = 777,
    kLabelPluLoading = 778,
    kLabelLogServer = 779,
    kLabelSndOrder = 780,
    kLabelRcvOrder = 781,
    kLabelEr = 782,
    kLabelTr2 = 783,
    kLabelAssign = 784,
    kLabelReport = 785,
    kLabelTrCycle = 786,
    kLabelNewPluIndex = 787,
    kLabelCycleOverride = 788,
    kLabelCopy = 789,
    kLabelReleaseConcurrency = 790,
    kLabelCopyOrderw = 794,
};

// printf into a std::string (the status texts are short).
std::string status_text(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

class StatusLines : public queues::StatusDisplay {
public:
    using Send = std::function<bool(const frames::CTermMsg&)>;

    // `send` puts a frame on the link; false when it could not be sent.
    StatusLines(Send send, std::uint16_t own_address) : send_(std::move(send)), addr_(own_address) {}

    bool send_display_record(const frames::DisplayRecord& rec);

    void display_terminal_line(int terminal, int line, int column, std::string_view text) override;
    void display_pane_text(std::string_view text) override;
    void display_error_text(std::string_view text) override;
    void display_message_line(int column, int length, std::string_view text);
    // Kinds 5 and 6: the short status and closing fields.
    void display_status_field(int line, int column, std::string_view text);
    void display_closing_field(int line, int column, std::string_view text);

    // A status bar line (kind 2 or 3) from another thread (the routing worker): kept until the
    // server's thread sends the status lines; only the latest kPostedKept are kept.
    void post_from_worker(int kind, std::string_view text);
    static constexpr std::size_t kPostedKept = 64;
    // Sends what other threads posted; the server's thread only.
    void send_posted();

    // The clock and status fields, sent only when they changed: the order queue's next free
    // record number, and the closing fields when the date of the last closing stamp (ten
    // characters MM DD YY HH MM) changed. Lines posted by other threads go out first.
    void send_status_lines(long next_free, const char* last_closing, bool automatic_closing);
    void forget_shown();

private:
    void display_field(std::uint16_t kind, int line, int column, std::string_view text);
    Send send_;
    std::uint16_t addr_;
    std::mutex posted_mu_;
    std::deque<std::pair<int, std::string>> posted_;
    long shown_count_ = -1;
    char shown_date_[6] = {'0', '0', '0', '0', '0', '0'};
};

}  // namespace pos::fs
