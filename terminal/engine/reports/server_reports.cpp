#include "terminal/engine/reports/server_reports.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/byte_order.h"
#include "terminal/engine/check/check_line_writer.h"
#include "terminal/engine/check/check_seams.h"
#include "terminal/engine/check/check_totals.h"
#include "terminal/engine/core/clock_service.h"
#include "terminal/engine/core/date_time.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/print_line.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/reports/host_functions.h"
#include "terminal/engine/reports/report_seams.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/server/server_order_lines.h"
#include "terminal/engine/server/server_requests.h"
#include "terminal/engine/server/server_seams.h"

namespace pos::engine {

namespace {

constexpr int kNameLength = 11;
constexpr int kBlockHeader = 8;
constexpr int kReportAttempts = 10;
constexpr int kTransferSends = 8;
constexpr int kTransferRetries = 15;
constexpr int kRecordsPerReply = 4;
constexpr int kComparedStart = 26;
constexpr int kLineStatusColumn = 34;
constexpr int kOrderRequest = 132;
// The second word of the lines request names an archived day's queue: 11-19 read ORDER1.QUE to
// ORDER9.QUE, the days back from today.
constexpr std::uint16_t kArchiveWord = 10;
constexpr std::int16_t kReportMenuKeys = 19;
constexpr std::uint8_t kClear = 20;
constexpr std::uint8_t kRestart = 24;
constexpr std::int16_t kManagerLevel = 9;
constexpr std::int16_t kServerNumberPrompt = 171;  // the window side's "ENTER Server# for this report"
// The keypad's prompts: "ENTER or SELECT Report choice", "ENTER Server# for this report".
constexpr std::int16_t kReportPadPrompt = 170;
constexpr std::int16_t kServerPadPrompt = 171;
constexpr std::int16_t kFirstReport = 1;
constexpr std::int16_t kListlessReport = 101;
constexpr std::int16_t kCycleReport = 99;
constexpr std::int16_t kNoCutReport = 60;
constexpr int kHeaderWidth = 40;
constexpr int kRuleWidth = 39;
constexpr int kLocationPrinted = 19;
constexpr int kFramePieces = 3;
constexpr int kFramePiece = 40;
constexpr int kLineFeedWithin = 100;
constexpr int kWindowPrompt = 40;
// An order line of the orders-now-open report: the order's number in columns 1-6.
constexpr int kOpenOrderColumn = 1;
constexpr int kOpenOrderDigits = 6;

bool manager(const Engine& e) {
    return e.state.order.employee_level >= kManagerLevel || e.state.orders.manager_mode == kManagerLevel;
}

bool frame_report(std::int16_t r) {
    return r == 70 || r == 80;
}

// The window side's prompt `number` on the prompt line, after `width` 'x's where the typed digits
// come, as many of its words as the line holds.
void show_window_prompt(Engine& e, std::int16_t number, int width = 0) {
    request(e, shell::REQ_GET_PROMPT_TEXT, static_cast<std::uint16_t>(number));
    char text[kWindowPrompt + 1] = {};
    e.bridge.get_bridge_text(text, kWindowPrompt);
    char line[kPromptLine];
    std::memset(line, ' ', sizeof line);
    std::memset(line, 'x', static_cast<std::size_t>(width));
    const int from = width > 0 ? width + 1 : 0;
    // Words that do not fit whole are left off.
    int n = static_cast<int>(std::strlen(text));
    if (from + n > kPromptLine) {
        n = kPromptLine - from;
        while (n > 0 && text[n] != ' ') --n;
    }
    std::memcpy(line + from, text, static_cast<std::size_t>(n));
    show_prompt_text(e, line, kPromptLine);
}

// Reads a number of `width` digits, the keypad up with its prompt; -1 when CLEAR or an empty
// entry left.
int read_number(Engine& e, std::int16_t width, std::int16_t prompt, std::uint8_t& key) {
    char text[8] = {};
    std::int16_t length = 0;
    std::int16_t outcome = 0;
    // The field's idle wait ends nothing here: a manager reading the menu keeps it until a key
    // (or the program's stop).
    do {
        input_field(e, key, width, prompt, kFieldDigitsOrSign, text, length, outcome);
    } while (outcome == kFieldIdle && length <= 0 && !stop_requested(e));
    if (key == kClear || outcome == kFieldCleared || outcome == kFieldIdle || length <= 0) return -1;
    int value = 0;
    for (int i = 0; i < length; ++i)
        if (text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i] - '0');
    return value;
}

void store_report_line(Engine& e, const char* line) {
    ServerReportState& r = e.state.reports;
    ++r.line_count;
    e.state.tables.write(Role::kDocumentLines, r.line_count, line);
}

void delete_report_file(Engine& e, const char* name) {
    std::int16_t out = 0;
    server_file_request(e, kDeleteFileFunction, 0, name, out);
}

void put2(char* to, const char* from) {
    std::memcpy(to, from, 2);
}

// The server's file lists the order's lines newest first; the check keeps them as they were
// entered, so that modifier lines follow their items.
void put_in_order_of_entry(Engine& e, int first, int last) {
    char a[CheckLine::kSize];
    char b[CheckLine::kSize];
    char mark_a = ' ';
    char mark_b = ' ';
    for (; first < last; ++first, --last) {
        e.state.tables.read(Role::kCheckLines, first, a);
        e.state.tables.read(Role::kCheckLines, last, b);
        e.state.tables.read(Role::kLineMarks, first, &mark_a);
        e.state.tables.read(Role::kLineMarks, last, &mark_b);
        e.state.tables.write(Role::kCheckLines, first, b);
        e.state.tables.write(Role::kCheckLines, last, a);
        e.state.tables.write(Role::kLineMarks, first, &mark_b);
        e.state.tables.write(Role::kLineMarks, last, &mark_a);
    }
}

// The report's lines come as transaction messages, the first of them for some reports as the
// reply to the request itself. out 0 when lines arrived.
void receive_report_messages(Engine& e, std::int16_t& out) {
    ServerReportState& s = e.state.reports;
    const std::int16_t before = s.line_count;
    std::int16_t counter = 1;
    std::int16_t got = 0;
    if (report_request_brings_first_message(s.number)) {
        got = store_transaction_message(e, e.state.server.result, e.state.server.reply, shell::kHostDone);
        if (got == 0) ++counter;
    }
    if (got != 2 && got != 3) {
        std::int16_t received = 1;
        receive_transaction_records(e, counter, received);
    }
    out = s.line_count > before ? 0 : 1;
}

// The orders still open on the site, as the orders-now-open report lists them (its lines read
// into the report lines without showing them): each order line carries the order's number in
// columns 1-6. The numbers, blank-separated; empty when no order is open.
std::string open_order_numbers(Engine& e) {
    show_server_report(e, kListlessReport);
    ServerReportState& s = e.state.reports;
    std::string numbers;
    char line[CheckLine::kSize];
    for (int n = 1; n <= s.line_count; ++n) {
        e.state.tables.read(Role::kDocumentLines, n, line);
        bool digits = true;
        for (int c = kOpenOrderColumn; c < kOpenOrderColumn + kOpenOrderDigits; ++c)
            digits = digits && line[c] >= '0' && line[c] <= '9';
        if (!digits) continue;
        if (!numbers.empty()) numbers += ' ';
        numbers.append(line + kOpenOrderColumn, kOpenOrderDigits);
    }
    s.line_count = 0;
    return numbers;
}

// The day's closing is asked for once the manager has seen which orders it leaves open.
bool closing_confirmed(Engine& e) {
    const std::string open = open_order_numbers(e);
    std::string text = open.empty() ? std::string() : kOrdersStillOpen + open + "\n";
    text += kVerifyCycle;
    return ask_ok_cancel_text(e, text.c_str(), static_cast<std::int16_t>(text.size() + 1)) == kAnswerOk;
}

}  // namespace

std::int16_t report_page_code(std::int16_t r) {
    if (r == 64 || r == 65) return r;
    if (r < 10) return static_cast<std::int16_t>(r + 10);
    if (r >= 11 && r <= 89) return static_cast<std::int16_t>(r + 1);
    return r;
}

std::string report_file_name(std::int16_t r, const char* month, const char* day) {
    char text[16];
    std::snprintf(text, sizeof text, "RP%02d", r % 100);
    std::string name(text);
    name.append(month, 2).append(day, 2).append("   ");
    return name;
}

void show_server_report(Engine& e, std::int16_t r) {
    ServerReportState& s = e.state.reports;
    e.state.loop.entry_mode_flag = 0;
    s.line_count = 0;
    const bool listless = r == kListlessReport;
    const std::int16_t report = listless ? kFirstReport : r;
    std::int16_t ticks = 0;
    clock_service(e, kClockRead, ticks);
    s.number = report_page_code(report);
    const std::string name = report_file_name(report, e.state.clock.month, e.state.clock.day);
    delete_report_file(e, name.c_str());
    std::int16_t out = 1;
    fetch_server_records(e, 2, out);
    const bool listed = !listless && e.state.order.order_transfer == 0;
    char line[CheckLine::kSize];
    std::memset(line, ' ', sizeof line);
    int used = 0;
    int failures = 0;
    bool full = false;
    for (std::uint16_t block = 1; !full;) {
        std::int16_t got = 1;
        server_file_request(e, kReportBlockFunction, block, name.c_str(), got);
        const ServerLink& link = e.state.server;
        const int n = link.last_reply_length > kBlockHeader ? link.last_reply_length - kBlockHeader : 0;
        if (got == 1 || (got == 0 && n <= 0)) {
            if (++failures >= kReportAttempts) break;
            continue;
        }
        for (int i = 0; i < n && i < static_cast<int>(sizeof link.reply); ++i) {
            const char c = static_cast<char>(link.reply[i]);
            if (used < CheckLine::kSize) line[used++] = c;
            if (c != '\n') continue;
            if (s.line_count >= kMostReportLines) {
                full = true;
                break;
            }
            store_report_line(e, line);
            if (listed && used > 2) add_list_line(e, line, static_cast<std::int16_t>(used - 2));
            std::memset(line, ' ', sizeof line);
            used = 0;
        }
        if (got == 2) break;
        ++block;
    }
    if (s.line_count > 0) summarize_tips_report(e, report);
    delete_report_file(e, name.c_str());
}

void fetch_server_records(Engine& e, std::int16_t kind, std::int16_t& out) {
    out = 1;
    ServerReportState& s = e.state.reports;
    const bool stream = e.state.facility.order_stream_option > 0;
    if (!stream && e.state.check.pending_server_lines <= 0 && s.number == 0) return;
    show_function_key_menu(e, 1);
    if (kind == 2 || kind == 3) {
        std::uint8_t data[4];
        platform::put_u16(data, static_cast<std::uint16_t>(s.number));
        platform::put_u16(data + 2, static_cast<std::uint16_t>(s.sub_code));
        std::int16_t sent = 1;
        send_server_data(e, kReportRequestFunction, data, sizeof data, sent);
        if (sent == 0) out = 0;
        if (sent == 0 && report_comes_as_messages(s.number)) receive_report_messages(e, out);
        return;
    }
    if (kind != 1) return;
    std::int16_t missing = 1;
    for (int attempt = 0; attempt < kTransferSends && missing == 1; ++attempt)
        load_pending_order_lines(e, kind, missing);
    if (missing != 0) return;
    out = 0;
    e.state.check.pending_server_lines = 0;
    show_function_key_menu(e, 6);
    refresh_check_totals(e, 0);
    if (e.state.keys.prompt_suppression != 1) redisplay_check_lines(e, 0);
}

void load_pending_order_lines(Engine& e, std::int16_t, std::int16_t& out) {
    out = 1;
    OrderState& o = e.state.order;
    std::uint8_t request[kOrderRequest];
    platform::put_u16(request, o.lead_words[0]);
    // An order a manager's review loaded for viewing from an earlier day has its lines in that
    // day's queue, not today's.
    const std::int16_t days_back = e.state.recall.days_back;
    const bool earlier_day = e.state.orders.view_only == 1 && days_back > 0;
    platform::put_u16(request + 2, earlier_day ? static_cast<std::uint16_t>(kArchiveWord + days_back)
                                               : o.lead_words[1]);
    std::memcpy(request + 4, o.header, kOrderHeaderSize);
    std::int16_t sent = 1;
    for (int attempt = 0; attempt < kTransferSends && sent != 0; ++attempt)
        send_server_data(e, kPendingLinesFunction, request, sizeof request, sent);
    if (sent != 0) return;
    char name[kNameLength + 1];
    std::memset(name, ' ', sizeof name);
    std::memcpy(name, o.header + order_header::kOrderNumber, order_header::kOrderNumberSize);
    name[kNameLength] = '\0';
    char previous[kComparedStart];
    std::memset(previous, 0, sizeof previous);
    CheckState& c = e.state.check;
    const std::int16_t before = c.line_count;
    int failures = 0;
    for (std::uint16_t record = 1;;) {
        std::int16_t got = 1;
        server_file_request(e, kOrderLinesFunction, record, name, got);
        if (got == 1) {
            // The transfer is asked for again from its first record: what came so far goes.
            if (++failures > kTransferRetries) {
                c.line_count = before;
                return;
            }
            delay_loop(e);
            continue;
        }
        if (got == 2) break;
        const ServerLink& link = e.state.server;
        int count = link.reply_header[type2_header::kMsgLength];
        if (count < 1 || count > kRecordsPerReply) count = 1;
        bool ended = false;
        for (int i = 0; i < count && !ended; ++i) {
            const char* line = reinterpret_cast<const char*>(link.reply) + i * CheckLine::kSize;
            if (line[0] < '0' || line[0] > '9' || std::memcmp(line, previous, kComparedStart) == 0 ||
                c.line_count >= kMostPendingLines) {
                ended = true;
                break;
            }
            std::memcpy(previous, line, kComparedStart);
            ++c.line_count;
            e.state.tables.write(Role::kCheckLines, c.line_count, line);
            const char status = line[kLineStatusColumn] == ' ' ? '1' : line[kLineStatusColumn];
            e.state.tables.write(Role::kLineMarks, c.line_count, &status);
        }
        if (ended) break;
        record = static_cast<std::uint16_t>(record + count);
    }
    put_in_order_of_entry(e, before + 1, c.line_count);
    // The totals tax each line by the writer's code for its place: the fetched lines' own codes,
    // not those of the lines the terminal's last check had there.
    char line[CheckLine::kSize];
    for (int n = before + 1; n <= c.line_count; ++n) {
        e.state.tables.read(Role::kCheckLines, n, line);
        keep_tax_code(e, n, line);
    }
    out = 0;
}

void print_server_report(Engine& e) {
    ServerReportState& s = e.state.reports;
    const std::int16_t t = e.state.facility.loaded.printer_type;
    const char* location = e.state.facility.loaded.location_text;
    char blank = ' ';
    auto piece = [&](const char* text, int n) { print_line(e, text, static_cast<std::int16_t>(100 + n)); };
    if (t < 11) {
        char text[kLocationPrinted + 1];
        text[0] = ' ';
        std::memcpy(text + 1, location, kLocationPrinted);
        print_line(e, text, kLocationPrinted + 1);
        print_line(e, &blank, 1);
    } else {
        if (t == 13 || t == 14) piece("\x1b!0", 3);
        if (t == 11) print_line(e, &blank, 1);
        if (t == 12)
            piece(
                "\x1bu\x00\x0e\x1bI\x01\x1bn\x1b"
                "0\x1b"
                "E\x1bG\x1b"
                "f",
                17);
        if (t == 11) piece("\x1b!1", 3);
        char text[kLocationPrinted + 1];
        text[0] = ' ';
        std::memcpy(text + 1, location, kLocationPrinted);
        piece(text, kLocationPrinted + 1);
        if (t == 11) piece("\x1b!\x01", 3);
        if (t == 12)
            print_line(e,
                       "\x1b"
                       "F\x0f",
                       3);
        if (t == 13 || t == 14) piece("\x1b!\x00", 3);
    }
    char header[kHeaderWidth];
    get_message_text(e, kReportHeaderMessage, kHeaderWidth, header);
    header[0] = 15;
    std::memcpy(header + 3, e.state.order.employee_number, 4);
    std::memcpy(header + 13, e.state.terminal.number_text, 3);
    const ClockState& c = e.state.clock;
    put2(header + 22, c.month);
    put2(header + 25, c.day);
    put2(header + 28, c.year);
    put2(header + 32, c.hour);
    put2(header + 35, c.minute);
    print_line(e, header, kHeaderWidth);
    char rule[kRuleWidth];
    get_message_text(e, kReportRuleMessage, kRuleWidth, rule);
    print_line(e, rule, kRuleWidth);
    char line[CheckLine::kSize];
    for (int n = 1; n <= s.line_count; ++n) {
        e.state.tables.read(Role::kDocumentLines, n, line);
        if (frame_report(s.number)) {
            for (int p = 0; p < kFramePieces; ++p) print_line(e, line + p * kFramePiece, kFramePiece);
            continue;
        }
        const void* feed = std::memchr(line, '\n', kLineFeedWithin);
        if (!feed) continue;
        const int p = static_cast<int>(static_cast<const char*>(feed) - line) + 1;
        if (p - 2 > 0) print_line(e, line, static_cast<std::int16_t>(p - 2));
    }
    // The number kept is the report's page code (61 for report 60).
    if (s.number != report_page_code(kNoCutReport)) cut_receipt_paper(e);
}

void host_functions_menu_run(Engine& e, std::int16_t kind) {
    ServerReportState& s = e.state.reports;
    // The menu or the report leaves the list with the menu: the prompt it goes back to asks for
    // an order from a list of its own.
    struct ListClearedOnLeaving {
        Engine& e;
        ~ListClearedOnLeaving() { clear_list_view(e); }
    } leaving{e};
    for (;;) {
        clear_list_view(e);
        select_soft_keys(e, kReportMenuKeys);
        s.print_switch = e.state.terminal.print_switches[0];
        s.line_count = 0;
        std::int16_t r = 0;
        if (kind == 1) {
            r = kFirstReport;
        } else if (kind > 59) {
            r = kind;
        } else {
            for (std::int16_t m = kReportMenuFirst; m <= kReportMenuLast; ++m) {
                char text[20];
                get_message_text(e, m, 20, text);
                add_list_line(e, text, 20);
            }
            // The report number's own words (message 250 is the second half of the duplicate
            // receipt's banner, 249).
            show_window_prompt(e, kReportPadPrompt, 2);
            std::uint8_t key = 0;
            int typed = 0;
            {
                // A row of the menu touched hands over its first two characters: the report's number.
                const ScopedPickMode picks(e, kPickFirstTwo);
                typed = read_number(e, 2, kReportPadPrompt, key);
            }
            if (key == kRestart) continue;
            if (typed < 0) return;
            r = static_cast<std::int16_t>(typed);
        }
        const bool from_menu = kind != 1 && kind <= 59;
        s.sub_code = 0;
        if (!manager(e) && r != 25 && r != 27) return;
        if ((r == 6 && manager(e)) || r == 7 || r == 13 || (r >= 25 && r <= 45)) {
            // The employee the report is for (a number, not the operator's PIN). CLEAR steps
            // back to the menu, as it does from a report shown.
            show_window_prompt(e, kServerNumberPrompt);
            std::uint8_t key = 0;
            int number = read_number(e, 4, kServerPadPrompt, key);
            if (number < 0) {
                if (from_menu) continue;
                return;
            }
            s.sub_code = static_cast<std::int16_t>(number);
        }
        if (r == kCycleReport && !closing_confirmed(e)) return;
        // The list shows the report in place of the menu.
        clear_list_view(e);
        if (frame_report(r)) {
            s.number = r;
            std::int16_t out = 1;
            fetch_server_records(e, 2, out);
        } else {
            show_server_report(e, r);
        }
        // A report that brought no lines (the server produces nothing for its number) says so
        // on the prompt line in place of an empty list.
        if (s.line_count <= 0) {
            char text[kPromptLine + 1];
            std::snprintf(text, sizeof text, "%-*.*s", kPromptLine, kPromptLine, "");
            std::snprintf(text, sizeof text, "Report %02d is EMPTY", r % 100);
            text[std::strlen(text)] = ' ';
            show_prompt_text(e, text, kPromptLine);
        }
        for (;;) {
            std::uint8_t key = read_key(e);
            if (key == kReportPrintKey) {
                if (s.line_count > 0) print_server_report(e);
                break;
            }
            if (key == kClear) break;
        }
        if (!manager(e) || kind == 1 || kind > 59) return;
    }
}

void load_server_order_lines_run(Engine& e) {
    CheckState& c = e.state.check;
    ServerReportState& s = e.state.reports;
    s.rebuild_state = 0;
    if (e.state.order.order_transfer != 0) {
        std::int16_t out = 1;
        read_server_sequence(e, 2, out);
        if (out == 3) s.rebuild_state = kRebuildRefused;
    } else {
        // An order fetched for entry comes with an empty check: the lines TKV_FS posted for it
        // (its header's posted count) wait on the server.
        if (c.pending_server_lines <= 0 && c.line_count == 0)
            c.pending_server_lines = static_cast<std::int16_t>(field_digits(
                e.state.order.header + shared::oq::kHdrLinesPosted.at, shared::oq::kHdrLinesPosted.len));
        if (c.pending_server_lines > 0) {
            std::int16_t out = 1;
            fetch_server_records(e, 1, out);
        }
    }
    if (c.line_count <= 0) {
        show_function_key_menu(e, kEmptyCheckMenu);
        e.clock.sleep_ms(kEmptyCheckPauseMs);
    } else {
        show_function_key_menu(e, 7);
        if (s.rebuild_state == 0) offer_split_check_choices(e);
    }
    show_function_key_menu(e, 1);
}

}  // namespace pos::engine
