/*
 * Runs the exchanges with the host in which a report's lines arrive as numbered messages, and the
 * screens that pick a host function or type a free message. The parts meet in the shared report
 * state: a caller sets the report number and sub-code, fetch_server_records sends them, and for
 * the message reports the receive loop here files the replies as report lines and counts them. The
 * host answer's printing then reads those lines back by that count, so the count has to be zeroed
 * before a new request.
 */
#include "terminal/engine/reports/host_functions.h"

#include <cstring>
#include <optional>

#include "platform/byte_order.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/load/parameter_records.h"
#include "terminal/engine/core/print_line.h"
#include "terminal/engine/reports/report_seams.h"
#include "terminal/engine/server/server_records.h"
#include "terminal/engine/reports/server_reports.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/core/top_display.h"

namespace pos::engine {

namespace {

namespace tm = transaction_message;
namespace tr = terminal_request;

constexpr int kBadRepliesInARow = 10;
constexpr int kAnswerFetches = 8;
constexpr int kDoneWaits = 11;
constexpr int kAnswerWidth = 120;
constexpr std::int16_t kAnswerKeys = 10;
constexpr std::uint8_t kAnswerGoOn = '1';
constexpr std::uint8_t kNoKeyRead = 255;
constexpr std::uint8_t kClear = 20;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kDeleteLast = 21;
constexpr std::uint8_t kNextPage = 10;
constexpr std::int16_t kSwitchedPrint = 4;
constexpr std::int16_t kFunctionsPerPage = 18;
constexpr std::int16_t kFirstFunctionMessage = 701;
constexpr std::int16_t kLaterFunctionMessages = 760;  // function n above 18: message 760 + n
constexpr std::int16_t kLastFunction = 99;
constexpr std::int16_t kMessageWidth = 20;

// Function 1 gives message 701 and 18 gives 718; from 19 on the numbers jump, so 19 gives 779 and
// 99 gives 859.
std::int16_t function_message(std::int16_t n) {
    return static_cast<std::int16_t>(n <= kFunctionsPerPage ? kFirstFunctionMessage - 1 + n : kLaterFunctionMessages + n);
}

// Page 0 holds functions 1-18, each later page the next 18.
void list_function_page(Engine& e, int page) {
    clear_list_view(e);
    const int first = page * kFunctionsPerPage + 1;
    // The second bound cuts the last page short: page 5 starts at 91 and stops at 99.
    for (int n = first; n < first + kFunctionsPerPage && n <= kLastFunction; ++n) {
        char text[kMessageWidth];
        get_message_text(e, function_message(static_cast<std::int16_t>(n)), kMessageWidth, text);
        add_list_line(e, text, kMessageWidth);
    }
}

std::uint8_t wait_for_key(Engine& e) {
    for (;;) {
        const std::uint8_t key = read_key(e);
        if (key != kNoKeyRead) return key;
    }
}

// The key text is "21" and the three characters of the terminal's number, so "007" gives "21007".
// The caller's buffer must hold server_record::kKeySize bytes.
void terminal_request_key(Engine& e, char* key22) {
    char text[6] = {'2', '1'};
    std::memcpy(text + 2, e.state.terminal.number_text, 3);
    text[5] = '\0';
    record_key(key22, text);
}

// The answer's lines, a character at a time: "\2" switches the print switch to 4, a backslash
// with anything else back to what it was.
void print_answer_lines(Engine& e) {
    // A reference, so each change below acts on the terminal's own switch while the line prints;
    // the usual value has to be put back at the end.
    std::int16_t& print_switch = e.state.terminal.print_switches[0];
    const std::int16_t usual = print_switch;
    char line[CheckLine::kSize];
    for (int n = 1; n <= e.state.reports.line_count; ++n) {
        e.state.tables.read(Role::kDocumentLines, n, line);
        bool fresh = true;
        for (int i = 0; i < kAnswerWidth; ++i) {
            if (line[i] == '\\' && i + 1 < kAnswerWidth) {
                // The increment also consumes the character after the backslash, so neither of the
                // two prints. A backslash in the last column has no partner and prints as itself.
                print_switch = line[++i] == '2' ? kSwitchedPrint : usual;
                continue;
            }
            // The first character printed of a line goes out with length 1, the later ones with
            // 101: one character plus the 100 that print_server_report also adds for its pieces.
            print_line(e, line + i, static_cast<std::int16_t>(fresh ? 1 : 101));
            fresh = false;
        }
    }
    print_switch = usual;
}

}  // namespace

// The number tested is the one kept in the report state, which show_server_report has already
// turned into a page code: report 54 arrives here as 55.
bool report_comes_as_messages(std::int16_t report) {
    return report == 55 || report == 70 || report == 80 || report == kHostAnswerReport ||
           report == kBusReport;
}

bool report_request_brings_first_message(std::int16_t report) {
    return report == 70 || report == 80 || report == kHostAnswerReport || report == kBusReport;
}

std::int16_t store_transaction_message(Engine& e, const std::uint8_t* head, const std::uint8_t* text,
                                       std::uint16_t bridge_result) {
    // The end of the stream is tested before the length and the bridge result, so a closing reply
    // ends it even if it is not otherwise whole.
    if (head[tm::kIrc] > tm::kLastIrc) return 2;
    const std::int16_t number = platform::get_i16(head + tm::kNumber);
    const bool whole = platform::get_u16(head + tm::kLength) == tm::kGoodLength && host_succeeded(bridge_result);
    if (!whole) return 1;
    if (number <= 0) return 3;
    ServerReportState& s = e.state.reports;
    if (number > kMostReportLines || s.line_count >= kMostReportLines) return 3;
    // The line goes to the message's own number while the count only grows by one, so readers that
    // walk from 1 to line_count rely on numbers running from 1 without gaps.
    e.state.tables.write(Role::kDocumentLines, number, text);
    ++s.line_count;
    return 0;
}

void receive_transaction_records(Engine& e, std::int16_t& record_counter, std::int16_t& out) {
    out = 1;
    std::uint8_t caller[type2_header::kSize] = {};
    std::uint8_t head[type2_header::kSize];
    ServerLink& link = e.state.server;
    for (int bad = 0; bad < kBadRepliesInARow;) {
        // Cleared before each receive so that a call that fills nothing cannot pass off the
        // previous reply's head as a new one.
        std::memset(head, 0, sizeof head);
        const std::uint16_t r = e.bridge.bios_host_receive8(caller, nullptr, 0, head, link.reply);
        const std::int16_t got = store_transaction_message(e, head, link.reply, r);
        if (got == 2) {
            out = 2;
            return;
        }
        if (got == 3) break;
        if (got == 1) {
            ++bad;
            continue;
        }
        // One stored message starts the count of bad replies afresh, so only ten in a row give up.
        bad = 0;
        ++record_counter;
        out = 0;
    }
}

void print_host_answer_run(Engine& e) {
    ServerReportState& s = e.state.reports;
    if (s.host_answer != 1) return;
    select_soft_keys(e, kAnswerKeys);
    {
        // Its 1 goes on: the keypad gives it.
        PromptPad pad(e, 1);
        if (wait_for_key(e) != kAnswerGoOn) return;
    }
    char key[server_record::kKeySize];
    terminal_request_key(e, key);
    std::int16_t out = 1;
    read_server_record(e, key, 1, out);
    std::uint8_t* r = e.state.server.record;
    if (out != 0) {
        std::memset(r, ' ', server_record::kSize);
        std::memcpy(r, key, sizeof key);
    }
    // Blanks the data up to the record number but not the number itself, so a record that was read
    // keeps its place.
    std::memset(r + tr::kData, ' ', server_record::kRecordNumber - tr::kData);
    platform::put_u16(r + tr::kStatus, tr::kPosted);
    r[tr::kKind] = static_cast<std::uint8_t>(kHostAnswerReport);
    std::memcpy(r + tr::kData, e.state.order.header, kOrderHeaderSize);
    // The order's amounts as the server posts them.
    std::memcpy(r + tr::kOrderData, e.state.order.header + shared::oq::kHdrAmounts.at, tr::kOrderDataSize);
    // A record built here was filled with blanks, which would otherwise stand as its record
    // number.
    if (out != 0) platform::put_u16(r + server_record::kRecordNumber, 0);
    write_server_record(e, out);
    s.number = kHostAnswerReport;
    s.sub_code = 0;
    s.line_count = 0;
    // For this report out turns 0 only when at least one line arrived, so a request that was sent
    // but brought nothing is sent again.
    for (int attempt = 0; attempt < kAnswerFetches; ++attempt) {
        fetch_server_records(e, 2, out);
        if (out == 0) break;
    }
    std::int16_t status = 1;
    // Status 1 means not answered yet. An answer or the operator's CLEAR ends the wait early, and
    // the lines already received print in each case.
    for (int attempt = 0; attempt < kDoneWaits && status == 1; ++attempt) await_authorization(e, kRequestDoneReport, status);
    print_answer_lines(e);
}

// out stays 1 on each way out that sends no command 98, including the one through the free
// message.
void select_host_function(Engine& e, std::int16_t kind, std::int16_t& out) {
    out = 1;
    int page = 0;
    list_function_page(e, page);
    show_prompt(e, kHostFunctionTitle, 'x', 2);
    // Keys one at a time: code 21, which a field would take for its delete key, asks for the
    // message instead.
    int n = 0;
    int digits = 0;
    // The number on the keypad; the next page (Down Arrow), the message (the back arrow) and
    // CLEAR are the screen's keys.
    std::optional<PromptPad> pad(std::in_place, e, 2);
    for (;;) {
        pad->keep_up();
        const std::uint8_t key = wait_for_key(e);
        if (key == kDeleteLast) {
            pad.reset();
            enter_host_message(e);
            return;
        }
        if (key == kClear) return;
        if (key == kNextPage && digits == 0) {
            // From page 4 the test is 90 < 99 and page 5 follows; from page 5 it is 108 < 99,
            // which wraps to page 0.
            page = (page + 1) * kFunctionsPerPage < kLastFunction ? page + 1 : 0;
            list_function_page(e, page);
            continue;
        }
        if (key >= '0' && key <= '9') {
            n = n * 10 + (key - '0');
            ++digits;
        }
        // Two digits finish the entry by themselves and a single one needs Enter: "07" and "7"
        // with Enter both give 7. Enter alone or "00" gives 0, which starts the entry over.
        if (digits < 2 && key != kEnter) continue;
        if (n >= 1 && n <= kLastFunction) break;
        n = digits = 0;
    }
    pad.reset();
    char title[kMessageWidth];
    get_message_text(e, function_message(static_cast<std::int16_t>(n)), kMessageWidth, title);
    display_text(e, title, kMessageWidth);
    if (ask_ok_cancel_text(e, title, kMessageWidth) != kAnswerOk) return;
    ServerReportState& s = e.state.reports;
    s.number = kHostCommand;
    // Function 12 goes out as 112 when kind is 0 or less and as 212 otherwise.
    s.sub_code = static_cast<std::int16_t>(n + (kind <= 0 ? 100 : 200));
    fetch_server_records(e, 2, out);
}

void enter_host_message(Engine& e) {
    char text[CheckLine::kSize];
    // The whole buffer is blanked, not just the 75 characters that can be typed, because the
    // request takes 128 characters of data.
    std::memset(text, ' ', sizeof text);
    int length = 0;
    // Typed on the on-screen keyboard: its "<=" rubs out, its Enter sends.
    PromptPad keyboard(e, kHostMessageLength, kFieldAnyCharacter);
    for (;;) {
        display_text(e, text, kHostMessageLength);
        const std::uint8_t key = wait_for_key(e);
        if (key == kClear) return;
        if (key == kEnter) break;
        if (key == kDeleteLast) {
            if (length > 0) text[--length] = ' ';
            continue;
        }
        // Takes printable ASCII only, and ignores further characters once the message is full;
        // rubbing out makes room again.
        if (key >= ' ' && key < 127 && length < kHostMessageLength) text[length++] = static_cast<char>(key);
    }
    std::int16_t out = 1;
    post_terminal_request(e, kHostMessageKind, text, out);
}

}  // namespace pos::engine
