/*
 * Reads the lines of an order or a report from the server as numbered messages and stores each in
 * its engine table. The first message answers a request and puts its head in ServerLink::result;
 * later ones are received into a local header. The text of each record arrives in
 * ServerLink::reply, so it has to be stored before the next receive. Line counts are only added to
 * here, so a caller sets them before a fresh read. The split-check menu then works on the check
 * line table.
 */
#include "terminal/engine/server/server_order_lines.h"

#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/core_seams.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/server/server_answers.h"
#include "terminal/engine/server/server_requests.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/server/server_seams.h"

namespace pos::engine {

namespace {

namespace tm = transaction_message;
using cl = CheckLine;

constexpr int kBadRepliesInARow = 3;
constexpr int kBlankStart = 10;
constexpr std::uint8_t kAnsweredInstead = 3;
constexpr std::uint8_t kNotFound = 4;
constexpr std::int16_t kReviewing = 1;
constexpr int kReviewedOffset = 10;

enum Choice : std::int16_t { kAskAgain = 1, kPrintSplit = 2, kShowAgain = 3, kEditSplits = 4 };

// A negative number passes this test, since only 0 is ruled out; the range test in
// read_server_sequence stops it.
bool good_message(const std::uint8_t* head, std::uint16_t bridge_result) {
    return platform::get_u16(head + tm::kLength) == tm::kGoodLength &&
           platform::get_i16(head + tm::kNumber) != 0 && host_succeeded(bridge_result);
}

// Only the first ten characters decide, so a record with ten leading blanks and text further on
// still counts as empty.
bool blank_record(const std::uint8_t* text) {
    if (text[0] == 0) return true;
    for (int i = 0; i < kBlankStart; ++i)
        if (text[i] != ' ') return false;
    return true;
}

void send_request(Engine& e, std::int16_t kind, std::uint16_t& result) {
    ServerLink& s = e.state.server;
    if (kind == 1) {
        std::uint8_t data[4];
        platform::put_u16(data, static_cast<std::uint16_t>(e.state.reports.number));
        // Report 50 (the transaction review) carries its days back here, as the file server reads it.
        platform::put_u16(data + 2, static_cast<std::uint16_t>(e.state.reports.sub_code));
        result = e.bridge.bios_host_request(kReportRequestFunction, data, sizeof data, s.result, s.reply);
        return;
    }
    const OrderState& o = e.state.order;
    std::uint8_t request[4 + kOrderHeaderSize];
    platform::put_u16(request, o.lead_words[0]);
    std::uint16_t second = o.lead_words[1];
    // A review of terminal 9 sends 19 here; otherwise the second lead word, which an open-order
    // reply fills, goes back unchanged.
    if (o.review_flag == kReviewing) second = static_cast<std::uint16_t>(o.reviewed_terminal + kReviewedOffset);
    platform::put_u16(request + 2, second);
    std::memcpy(request + 4, o.header, kOrderHeaderSize);
    result = e.bridge.bios_host_request(kOrderTransferFunction, request, sizeof request, s.result, s.reply);
}

// The modifier lines that follow an item take over its void mark.
void carry_void_marks(Engine& e) {
    char line[CheckLine::kSize];
    // Modifier lines that come before any item get a blank mark.
    char mark = ' ';
    for (int n = 1; n <= e.state.check.line_count; ++n) {
        e.state.tables.read(Role::kCheckLines, n, line);
        if (line[cl::kLineType] != 'm') {
            mark = line[cl::kVoid];
            continue;
        }
        if (line[cl::kVoid] == mark) continue;
        line[cl::kVoid] = mark;
        e.state.tables.write(Role::kCheckLines, n, line);
    }
}

}  // namespace

void read_server_sequence(Engine& e, std::int16_t kind, std::int16_t& out) {
    // 1 stays as the result when the first message taken has a number outside 1 to most, so that
    // nothing was stored.
    out = 1;
    ServerLink& s = e.state.server;
    const bool order = kind == 2;
    std::int16_t& count = order ? e.state.check.line_count : e.state.reports.line_count;
    const int most = order ? kMostPendingLines : kMostReportLines;
    const Role role = order ? Role::kCheckLines : Role::kDocumentLines;
    std::uint16_t r = 0;
    send_request(e, kind, r);
    std::uint8_t* head = s.result;
    std::uint8_t caller[type2_header::kSize] = {};
    std::uint8_t received[type2_header::kSize];
    auto fail = [&] {
        out = 3;
        beep_message(e, kFindingDataError);
    };
    for (int bad = 0;;) {
        // Tested before the length and the number, so the server's closing answer counts whatever
        // else it carries. It gives 2 even after lines were stored.
        if (head[tm::kIrc] == kAnsweredInstead) {
            out = 2;
            return;
        }
        if (order && head[tm::kIrc] == kNotFound) return fail();
        const bool good = good_message(head, r);
        // A bad reply is read past up to 3 times in a row; the one after is taken as it is.
        if (!good && bad < kBadRepliesInARow) {
            ++bad;
            std::memset(received, 0, sizeof received);
            r = e.bridge.bios_host_receive8(caller, nullptr, 0, received, s.reply);
            head = received;
            continue;
        }
        // A message that was taken starts the count afresh, so three more bad ones can be passed
        // over later.
        bad = 0;
        if (blank_record(s.reply)) return fail();
        const std::int16_t number = platform::get_i16(head + tm::kNumber);
        if (number <= 0 || number > most) return;
        e.state.tables.write(role, number, s.reply);
        ++count;
        out = 0;
        // A full table ends the read with 0, without receiving the server's closing answer.
        if (count >= most) return;
        // Zeroed so that a receive that writes nothing shows number 0 and counts as bad, instead
        // of repeating the last message's number.
        std::memset(received, 0, sizeof received);
        r = e.bridge.bios_host_receive8(caller, nullptr, 0, received, s.reply);
        head = received;
    }
}

void offer_split_check_choices(Engine& e) {
    for (;;) {
        show_function_key_menu(e, kSplitCheckMenu);
        // Reset on each pass, so a menu run that sets nothing leaves through the default branch.
        std::int16_t choice = 0;
        run_soft_key_menu(e, kSplitCheckSoftKeys, choice);
        switch (choice) {
            case kAskAgain:
                continue;
            case kPrintSplit:
                print_split_check(e);
                return;
            case kShowAgain:
                carry_void_marks(e);
                redisplay_check_lines(e, 0);
                continue;
            case kEditSplits:
                edit_split_checks(e);
                return;
            default:
                return;
        }
    }
}

}  // namespace pos::engine
