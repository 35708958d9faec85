// One employee's records of a time queue file ("TIME.QUE", "TIMEQ.QUE"): read one by one from
// the terminal server, the times corrected record by record, the corrected ones written back
// where they were read, and the time log printed.
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/byte_order.h"
#include "terminal/engine/core/clock_hours.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/input_field.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/message_boxes.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/print_line.h"
#include "terminal/engine/core/server_layouts.h"
#include "terminal/engine/core/table_layout.h"
#include "terminal/engine/core/top_display.h"
#include "terminal/engine/labor/time_transactions.h"
#include "terminal/engine/printing/receipt_print.h"
#include "terminal/engine/screen/soft_keys.h"
#include "terminal/engine/server/server_requests.h"

namespace pos::engine {

namespace {
// The routines' work stands in a namespace of its own: its names come first in its routines,
// whatever other files of the room define.
namespace time_queue_parts {

namespace tt = time_transaction;

constexpr std::int16_t kQueueKeys = 9;
constexpr std::int16_t kQueueTitle = 862;     // "Emp#  TIME.QUE  Edit"
constexpr std::int16_t kAcceptEdit = 863;     // "-ENTER-  Accept Edit"
constexpr std::int16_t kPrintLog = 864;       // "-ENTER-PRINT TimeLog"
constexpr std::int16_t kTimeInPrompt = 790;   // "HHMM  Enter TIME IN "
constexpr std::int16_t kTimeOutPrompt = 792;  // "HHMM  Enter TIME OUT"
constexpr std::int16_t kTimeWorked = 171;     // "Time Worked   HHMM  "
constexpr std::int16_t kTimeQueueFile = 5;

constexpr std::uint16_t kReadFunction = 23;
constexpr std::uint16_t kWriteFunction = 24;
constexpr std::size_t kFileName = 11;
constexpr std::size_t kMessageName = 20;
constexpr int kMostRecords = 390;
constexpr std::uint16_t kShortestAnswer = 9;
constexpr std::int16_t kListed = 75;
constexpr int kLogLine = 40;
constexpr char kLogTemplate[] = " HHMM^MMDDYY^HHMM^HHMM^MMDD^MMDD^HHMM^mm";

constexpr std::uint8_t kEnterKey = 13;
constexpr std::uint8_t kClearKey = 20;
constexpr std::uint8_t kDownArrow = 10;
constexpr std::uint8_t kFirstRecordKey = 26;
constexpr int kValueAt = 22;
constexpr int kWorkedAt = 14;
constexpr int kWorkedLine = 20;

// 00:00-23:59, and 24:00 for the end of a day.
bool clock_time(int hhmm) {
    return (hhmm / 100 <= 23 && hhmm % 100 <= 59) || hhmm == 2400;
}

// The key that ends an empty one-character field (Enter, CLEAR, Down Arrow, ...); a character
// typed comes back as itself. The field also takes the keypad's own Enter.
std::uint8_t read_control_key(Engine& e) {
    std::uint8_t key = 0;
    char text[24] = {};
    std::int16_t length = 0;
    std::int16_t outcome = 0;
    input_field(e, key, 1, 0, kFieldAnyCharacter, text, length, outcome);
    if (outcome == kFieldKey10) return kDownArrow;
    if (outcome == kFieldIdle) return kNoKey;
    return length == 1 ? static_cast<std::uint8_t>(text[0]) : key;
}

struct Loaded {
    std::uint16_t position = 0;  // the record's number in the file
    bool edited = false;
};

// What one entry of a time gave.
enum class Entry { kValue, kKept, kCleared, kNextRecord, kFirstRecord };

struct QueueEditor {
    Engine& e;
    char name[kFileName + 1];
    std::vector<Loaded> loaded;

    std::vector<std::uint8_t> record(std::size_t k) {
        std::vector<std::uint8_t> r(tt::kSize);
        e.state.tables.read(Role::kCheckLines, static_cast<int>(k + 1), r.data());
        return r;
    }

    // The employee's records, each read from the position after the last one found; false when
    // the file server refused the file or could not be reached.
    bool load(const char* number) {
        const int employee = field_digits(number, 4);
        platform::put_u16(e.state.order.time_queue_employee, static_cast<std::uint16_t>(employee));
        ServerLink& s = e.state.server;
        std::uint16_t next = 1;
        while (static_cast<int>(loaded.size()) < kMostRecords) {
            std::int16_t out = 1;
            server_file_request(e, kReadFunction, next, name, out);
            if (s.last_reply_length < kShortestAnswer) break;
            if (out != 0) return false;
            const std::uint16_t position = platform::get_u16(s.reply_header + type2_header::kRecNo);
            e.state.tables.write(Role::kCheckLines, static_cast<int>(loaded.size() + 1), s.reply);
            loaded.push_back({position, false});
            char line[kTimeTransactionLine];
            format_time_transaction_line(s.reply, line);
            add_list_line(e, line, kListed);
            if (position == 0xFFFF) break;
            next = static_cast<std::uint16_t>(position + 1);
        }
        return true;
    }

    // A time of four digits; the value shown is the record's.
    Entry enter_time(std::int16_t prompt, int shown, int& value) {
        for (;;) {
            char line[kPromptLine];
            std::memset(line, ' ', sizeof line);
            get_message_text(e, prompt, 20, line);
            format_hours_hhmm(line + kValueAt, shown);
            show_prompt_text(e, line, kPromptLine);
            std::uint8_t key = 0;
            char text[24] = {};
            std::int16_t length = 0;
            std::int16_t outcome = 0;
            input_field(e, key, 4, 0, kFieldDigitsOrWeight, text, length, outcome);
            if (outcome == kFieldKey10 || key == kDownArrow) return Entry::kNextRecord;
            if (key == kFirstRecordKey) return Entry::kFirstRecord;
            if (outcome == kFieldIdle || outcome == kFieldCleared) continue;
            if (length == 0) {
                if (key == kEnterKey) return Entry::kKept;
                if (key == kClearKey) return Entry::kCleared;
                continue;
            }
            bool digits = length == 4;
            for (int i = 0; digits && i < 4; ++i) digits = text[i] >= '0' && text[i] <= '9';
            if (!digits || !clock_time(field_digits(text, 4))) continue;
            value = field_digits(text, 4);
            return Entry::kValue;
        }
    }

    // The record's five-character fields rewritten: a leading '0' before each four digits.
    static void put_field(std::uint8_t* r, std::size_t at, int value) {
        r[at] = '0';
        put_digits(reinterpret_cast<char*>(r + at + 1), value, 4);
    }

    // Edits record by record; returns the number of records changed when CLEAR ends it on an
    // empty time in.
    int edit() {
        int changes = 0;
        std::size_t k = 0;
        const std::size_t n = loaded.size();
        for (;;) {
            std::vector<std::uint8_t> r = record(k);
            char* text = reinterpret_cast<char*>(r.data());
            char line[kTimeTransactionLine];
            format_time_transaction_line(r.data(), line);
            display_text_line4(e, line, kLine4);
            int time_in = field_digits(text + tt::kTimeIn + 1, 4);
            int time_out = field_digits(text + tt::kTimeOut + 1, 4);
            Entry in = enter_time(kTimeInPrompt, time_in, time_in);
            if (in == Entry::kCleared) return changes;
            if (in == Entry::kNextRecord || in == Entry::kFirstRecord) {
                k = in == Entry::kFirstRecord ? 0 : (k + 1) % n;
                continue;
            }
            Entry out = enter_time(kTimeOutPrompt, time_out, time_out);
            if (out == Entry::kCleared) continue;
            if (out == Entry::kNextRecord || out == Entry::kFirstRecord) {
                k = out == Entry::kFirstRecord ? 0 : (k + 1) % n;
                continue;
            }
            const int date_in = field_digits(text + tt::kDateIn + 1, 4);
            const int date_out = field_digits(text + tt::kDateOut + 1, 4);
            const std::int32_t worked =
                elapsed_hhmm(e, static_cast<std::int16_t>(date_in), static_cast<std::int16_t>(time_in),
                             static_cast<std::int16_t>(date_out), static_cast<std::int16_t>(time_out));
            char shown[kWorkedLine];
            std::memset(shown, ' ', sizeof shown);
            get_message_text(e, kTimeWorked, kWorkedLine, shown);
            format_hours_hhmm(shown + kWorkedAt, worked);
            display_text(e, shown, kWorkedLine);
            std::uint8_t key = kNoKey;
            while (key != kEnterKey && key != kClearKey && key != kDownArrow && key != kFirstRecordKey)
                key = read_control_key(e);
            if (key == kClearKey) continue;
            if (key == kEnterKey) {
                put_field(r.data(), tt::kTimeIn, time_in);
                put_field(r.data(), tt::kTimeOut, time_out);
                put_field(r.data(), tt::kDateIn, date_in);
                put_field(r.data(), tt::kDateOut, date_out);
                put_field(r.data(), tt::kWorked, worked > tt::kLargestWorked ? tt::kLargestWorked : worked);
                e.state.tables.write(Role::kCheckLines, static_cast<int>(k + 1), r.data());
                loaded[k].edited = true;
                ++changes;
            }
            k = key == kFirstRecordKey ? 0 : (k + 1) % n;
        }
    }

    // Waits for Enter (true) or CLEAR (false) with the message and the file's name on line 1.
    bool confirm(std::int16_t message) {
        char line[kLine1];
        std::memset(line, ' ', sizeof line);
        get_message_text(e, message, 20, line);
        std::memcpy(line + 20, name, sizeof line - 20 < kFileName ? sizeof line - 20 : kFileName);
        display_text(e, line, kLine1);
        for (;;) {
            const std::uint8_t key = read_control_key(e);
            if (key == kEnterKey) return true;
            if (key == kClearKey) return false;
        }
    }

    // Every edited record back at its position; false when one was not taken.
    bool write_back() {
        bool all = true;
        for (std::size_t k = 0; k < loaded.size(); ++k) {
            if (!loaded[k].edited) continue;
            std::uint8_t message[kMessageName + tt::kSize];
            std::memset(message, 0, kMessageName);
            std::memcpy(message, name, kFileName);
            e.state.tables.read(Role::kCheckLines, static_cast<int>(k + 1), message + kMessageName);
            std::int16_t out = 1;
            send_server_file_message(e, kWriteFunction, loaded[k].position, message, sizeof message, out);
            if (out != 0) all = false;
        }
        return all;
    }

    void print_log() {
        const ClockNow now = read_clock_now(e);
        const ClockState& c = e.state.clock;
        char line[kLogLine];
        std::memset(line, ' ', sizeof line);
        print_line(e, line, kLogLine);
        put_digits(line + 1, now.time, 4);
        std::memcpy(line + 6, c.month, 2);
        std::memcpy(line + 8, c.day, 2);
        std::memcpy(line + 10, c.year, 2);
        const std::vector<std::uint8_t> first = record(0);
        std::memcpy(line + 19, first.data() + tt::kEmployee, 4);
        std::memcpy(line + 25, first.data() + tt::kName, 10);
        print_line(e, line, kLogLine);
        print_line(e, kLogTemplate, kLogLine);
        for (std::size_t k = 0; k < loaded.size(); ++k) {
            const std::vector<std::uint8_t> r = record(k);
            std::memset(line, ' ', sizeof line);
            std::memcpy(line + 1, r.data() + tt::kTime, 4);
            std::memcpy(line + 6, r.data() + tt::kDate, 6);
            std::memcpy(line + 13, r.data() + tt::kTimeIn + 1, 4);
            std::memcpy(line + 18, r.data() + tt::kTimeOut + 1, 4);
            std::memcpy(line + 23, r.data() + tt::kDateIn + 1, 4);
            std::memcpy(line + 28, r.data() + tt::kDateOut + 1, 4);
            std::memcpy(line + 33, r.data() + tt::kWorked + 1, 4);
            if (loaded[k].edited)
                line[37] = '*';
            else if (r[tt::kTimeOut] == '0')
                line[37] = '#';
            line[39] = static_cast<char>(r[tt::kLogMark]);
            print_line(e, line, kLogLine);
        }
        cut_receipt_paper(e);
    }

    void run(const char* number) {
        clear_list_view(e);
        select_function_keys(e, kQueueKeys);
        display_message(e, kQueueTitle);
        if (!load(number) || loaded.empty()) return;
        const int changes = edit();
        if (changes > 0) {
            if (!confirm(kAcceptEdit)) return;
            if (!write_back()) {
                // Said plainly: the records that were not taken keep their old times in the file.
                char text[20];
                std::snprintf(text, sizeof text, "%-9.9s NOT saved", name);
                beep_message(e, text);
            }
        }
        if (confirm(kPrintLog)) print_log();
    }
};

}  // namespace time_queue_parts
}  // namespace

void edit_time_queue_file(Engine& e, std::int16_t mode, const char* number) {
    using namespace time_queue_parts;
    QueueEditor editor{e, {}, {}};
    std::snprintf(editor.name, sizeof editor.name, "%-11s",
                  mode == kTimeQueueFile ? "TIME.QUE" : "TIMEQ.QUE");
    editor.run(number);
}

}  // namespace pos::engine
