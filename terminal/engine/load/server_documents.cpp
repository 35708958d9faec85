#include "terminal/engine/load/server_documents.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/byte_order.h"
#include "terminal/engine/core/date_time.h"
#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/key_reader.h"
#include "terminal/engine/core/message_table.h"
#include "terminal/engine/core/messages.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/parameter_layout.h"
#include "terminal/engine/core/print_line.h"
#include "terminal/engine/server/server_requests.h"
#include "terminal/engine/core/top_display.h"

namespace pos::engine {

namespace {

constexpr std::size_t kName = 11;
constexpr int kKeyPolls = 100;
constexpr std::uint8_t kClear = 20;
constexpr char kEndOfFile = 0x1A;
constexpr std::int16_t kTrailerPrompt = 85;
constexpr std::int16_t kDiscountPrompt = 32;
constexpr int kDiscountLine = 450;
constexpr int kPoleLine = 40;
constexpr int kDocumentLine = 128;
constexpr int kDocumentText = 2;  // the text starts in column 3
constexpr int kPrinterBlockTries = 5;
constexpr std::int16_t kTransferPrinterType = 13;
constexpr int kLongSetup = 500;

void document_name(char* name, const char* text) {
    std::memset(name, ' ', kName);
    std::memcpy(name, text, std::min(std::strlen(text), kName));
}

// Keys while a failed read waits: CLEAR gives up.
bool poll_for_clear(Engine& e) {
    for (int i = 0; i < kKeyPolls; ++i)
        if (read_key(e) == kClear) return true;
    return false;
}

// Splits a document into lines. `ends` holds the characters that end a line; `skip` those that
// are dropped. A CR LF pair ends one line. The fragment after the last line end is a line only
// when it holds more than end-of-file marks.
class LineSplitter {
  public:
    LineSplitter(const char* ends, const char* skip, std::function<void(const std::string&)> line)
        : ends_(ends), skip_(skip), line_(std::move(line)) {}

    void feed(const std::uint8_t* data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            char c = static_cast<char>(data[i]);
            bool pair = last_ == '\r' && c == '\n' && std::strchr(ends_, '\r');
            last_ = c;
            if (pair) continue;
            if (std::strchr(ends_, c) && c != '\0') {
                line_(current_);
                current_.clear();
            } else if (!(std::strchr(skip_, c) && c != '\0')) {
                current_ += c;
            }
        }
    }

    void finish() {
        bool junk = std::all_of(current_.begin(), current_.end(), [](char c) { return c == kEndOfFile; });
        if (!junk) line_(current_);
        current_.clear();
    }

  private:
    const char* ends_;
    const char* skip_;
    std::function<void(const std::string&)> line_;
    std::string current_;
    char last_ = 0;
};

// The sound stays off while a document loads.
class Silenced {
  public:
    explicit Silenced(Engine& e) : e_(e), saved_(e.state.terminal.sound_off) { e.state.terminal.sound_off = 1; }
    ~Silenced() { e_.state.terminal.sound_off = saved_; }
    Silenced(const Silenced&) = delete;
    Silenced& operator=(const Silenced&) = delete;

  private:
    Engine& e_;
    std::int16_t saved_;
};

std::int16_t option_word(Engine& e, std::size_t offset) {
    return e.state.facility.loaded.option_words[(offset - parameter_record::kOptionWords) / 2];
}

std::string numbered_name(const char* stem, int digit, const char* extension) {
    return std::string(stem) + static_cast<char>('0' + digit) + extension;
}

}  // namespace

DocumentResult read_server_document(Engine& e, const char* name,
                                    const std::function<void(const std::uint8_t*, std::size_t)>& block, int retries) {
    ServerLink& s = e.state.server;
    int failures = 0;
    for (std::uint16_t r = 1;;) {
        std::int16_t out = 1;
        server_file_request(e, kFunctionFileBlock, r, name, out);
        if (out == 1) {
            if (++failures > retries) return DocumentResult::kFailed;
            if (poll_for_clear(e)) return DocumentResult::kAbandoned;
            continue;
        }
        std::size_t n = s.last_reply_length > type2_header::kSize ? s.last_reply_length - type2_header::kSize : 0;
        n = std::min(n, sizeof s.reply);
        if (out == 2 && n == 0) return r == 1 ? DocumentResult::kMissing : DocumentResult::kComplete;
        block(s.reply, n);
        if (out == 2) return DocumentResult::kComplete;
        ++r;
    }
}

void load_message_overrides(Engine& e) {
    std::int16_t file = option_word(e, parameter_record::kOptionPromptFile);
    if (file < 1 || file > 5) return;
    Silenced quiet(e);
    std::int16_t confirmed = 0;
    LineSplitter lines("\n", "\r", [&](const std::string& line) {
        apply_override_line(e, line.data(), static_cast<std::int16_t>(std::min<std::size_t>(line.size(), 0x7FFF)), confirmed);
    });
    char name[kName];
    document_name(name, numbered_name("TITLE", file, ".DOC").c_str());
    read_server_document(e, name, [&](const std::uint8_t* d, std::size_t n) { lines.feed(d, n); });
    lines.finish();
}

void load_pole_lines(Engine& e) {
    std::int16_t mode = e.state.facility.pole_message_mode;
    if (mode < 1 || mode > 5) return;
    Silenced quiet(e);
    PoleState& p = e.state.pole;
    int record = kFirstPoleLine - 1;
    LineSplitter lines("\r\n", "", [&](const std::string& line) {
        if (line.empty() || record >= kLastPoleLine) return;
        char text[kPoleLine];
        std::memset(text, ' ', sizeof text);
        std::memcpy(text, line.data(), std::min<std::size_t>(line.size(), sizeof text));
        ++record;
        e.state.tables.write(Role::kPoleLines, record - kFirstPoleLine + 1, text);
    });
    char name[kName];
    document_name(name, numbered_name("MESAGE", mode, ".DOC").c_str());
    read_server_document(e, name, [&](const std::uint8_t* d, std::size_t n) { lines.feed(d, n); });
    lines.finish();
    p.last_record = static_cast<std::int16_t>(record);
}

void load_trailer(Engine& e) {
    DocumentState& d = e.state.documents;
    d.trailer.fill(' ');
    d.trailer_length = 0;
    char prompt[kPromptLine];
    get_message_text(e, kTrailerPrompt, kPromptLine, prompt);
    show_prompt_text(e, prompt, kPromptLine);
    char name[kName];
    document_name(name, "TRAILER.DOC");
    read_server_document(
        e, name,
        [&](const std::uint8_t* data, std::size_t n) {
            std::size_t room = kTrailerSize - static_cast<std::size_t>(d.trailer_length);
            std::size_t take = std::min(n, room);
            std::memcpy(d.trailer.data() + d.trailer_length, data, take);
            d.trailer_length = static_cast<std::int16_t>(d.trailer_length + take);
        },
        kDocumentRetries);
    char blank[kPromptLine];
    std::memset(blank, ' ', sizeof blank);
    show_prompt_text(e, blank, kPromptLine);
}

void load_discount_definitions(Engine& e) {
    DocumentState& d = e.state.documents;
    d.discount_count = 0;
    show_prompt(e, kDiscountPrompt, 'x', 4);
    clear_list_view(e);
    bool full = false;
    LineSplitter lines("\n", "\r", [&](const std::string& raw) {
        if (full) return;
        if (d.discount_count >= kMaxDiscountDefinitions) {
            full = true;
            return;
        }
        char line[kDiscountLine];
        std::memset(line, ' ', sizeof line);
        std::memcpy(line, raw.data(), std::min<std::size_t>(raw.size(), sizeof line));
        int n = ++d.discount_count;
        auto i = static_cast<std::size_t>(n - 1);
        e.state.tables.write(Role::kDiscountDefinitions, n, line);
        d.discount_records[i] = static_cast<std::int16_t>(700 + n);
        std::memcpy(d.discount_codes[i].data(), line + 50, 5);
        std::memcpy(d.discount_texts[i].data(), line + 119, 32);
    });
    char name[kName];
    document_name(name, "S_Dscnt.DAT");
    read_server_document(e, name, [&](const std::uint8_t* data, std::size_t n) { lines.feed(data, n); },
                         kDocumentRetries);
    lines.finish();
    char blank[kPromptLine];
    std::memset(blank, ' ', sizeof blank);
    show_prompt_text(e, blank, kPromptLine);
}

void setup_printer(Engine& e) {
    DocumentState& d = e.state.documents;
    d.long_setup = 0;
    print_line(e, "", 0);
    if (e.state.print.failures > 0) return;
    static constexpr char kReset[] = {27, '@'};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) wait_seconds(e, 1);
        print_line(e, kReset, sizeof kReset);
    }
    LoadedParameters& p = e.state.facility.loaded;
    if (option_word(e, parameter_record::kOptionPrinterSetup) <= 0 || p.printer_type <= 0) return;
    d.printer_type_saved = p.printer_type;
    p.printer_type = kTransferPrinterType;
    char name[kName];
    document_name(name, "TOLVAN.PRN");
    std::int64_t total = -1;
    std::int64_t sent = 0;
    for (std::uint16_t r = 1;; ++r) {
        std::int16_t out = 1;
        for (int tries = 0; tries < kPrinterBlockTries; ++tries) {
            if (tries > 0) wait_seconds(e, 1);
            server_file_request(e, kFunctionFileBlock, r, name, out);
            if (out != 1) break;
        }
        ServerLink& s = e.state.server;
        std::size_t n = s.last_reply_length > type2_header::kSize ? s.last_reply_length - type2_header::kSize : 0;
        n = std::min(n, sizeof s.reply);
        if (out == 1 || n == 0) break;
        if (total < 0) {
            if (n < 6) break;
            total = std::int64_t{s.reply[3]} * platform::get_u16(s.reply + 4) * 8 + 5;
        }
        // Only bytes that came are sent, whatever the image's own length says.
        for (std::size_t i = 0; i < n && sent < total; ++i, ++sent) print_line(e, reinterpret_cast<const char*>(s.reply + i), 101);
        if (out == 2 || sent >= total) break;
    }
    if (sent > kLongSetup) d.long_setup = 1;
    p.printer_type = d.printer_type_saved;
}

std::int16_t fetch_document(Engine& e, std::int16_t choice) {
    const char* which = choice == 3 ? "SPCL" : choice == 4 ? "9999" : nullptr;
    std::string server(e.state.order.employee_number, 4);
    std::string file = std::string("MAL") + (which ? which : server.c_str()) + ".DOC";
    Silenced quiet(e);
    DocumentState& d = e.state.documents;
    d.document_lines = 0;
    LineSplitter lines("\r\n", "", [&](const std::string& line) {
        if (d.document_lines >= kMaxDocumentLines) return;
        char record[kDocumentLine];
        std::memset(record, ' ', sizeof record);
        std::memcpy(record + kDocumentText, line.data(), std::min<std::size_t>(line.size(), kDocumentLine - kDocumentText));
        e.state.tables.write(Role::kDocumentLines, ++d.document_lines, record);
    });
    char name[kName];
    document_name(name, file.c_str());
    read_server_document(e, name, [&](const std::uint8_t* data, std::size_t n) { lines.feed(data, n); });
    lines.finish();
    return d.document_lines;
}

}  // namespace pos::engine
