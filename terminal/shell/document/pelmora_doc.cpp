/*
 * Builds the document around its services and takes it down again, and routes the engine's text to
 * the top fields or the list. A list line can be replaced only while one is selected, and doing so
 * uses the selection up. On closing, the settings archive is handled first, and the tables and
 * main link are let go in a separate step.
 */
#include "terminal/shell/document/pelmora_doc.h"

#include <cstdarg>
#include <cstdio>

#include "platform/socket.h"
#include "terminal/shell/files/file_operations.h"

namespace pos::shell {

namespace {

constexpr std::size_t kComputerNameMax = 31;

// The list's text kinds of ShowText.
constexpr int kListAppendAndScroll = 9;
constexpr int kListReplaceSelected = 10;
constexpr int kListAppendQuiet = 11;
constexpr int kPromptField = 3;

}  // namespace

CPelmoraDoc::CPelmoraDoc(DocumentServices services)
    : services_(std::move(services)), main_port_(platform::default_port()) {
    computer_ = services_.computer_name.substr(0, kComputerNameMax);
    files_ = std::make_unique<FileOperations>(*this, services_.window, services_.tables, services_.trace,
                                              services_.file_ops);
}

CPelmoraDoc::~CPelmoraDoc() {
    // The watches go before the members are destroyed, since the main link's watch callback holds
    // a plain pointer to the link.
    unwatch_main_link();
    if (feed_watch_) services_.loop.unwatch(feed_watch_);
    if (exchange_watch_) services_.loop.unwatch(exchange_watch_);
}

void CPelmoraDoc::trace(const char* format, ...) {
    // Nothing is formatted while tracing is off; longer lines are cut to 255 characters.
    if (!services_.trace.tracing()) return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    services_.trace.trace(line);
}

void CPelmoraDoc::SetTopFieldChar(int field, std::uint8_t c) { services_.window.append_top_field_char(field, c); }

void CPelmoraDoc::ShowText(int kind, std::string_view text) {
    WindowSide& w = services_.window;
    if (kind >= 1 && kind <= 4) {
        // The prompt field stays as it is while a scanner sequence is being typed.
        if (kind == kPromptField && input_.sequence_open()) return;
        w.append_top_field_text(kind, text);
    } else if (kind == kListAppendAndScroll) {
        w.list_add_line(text, true);
    } else if (kind == kListReplaceSelected) {
        if (selected_line_ < 0) return;
        w.list_replace_line(selected_line_, text);
        // A second replacement without a new selection is therefore ignored.
        selected_line_ = -1;
    } else if (kind == kListAppendQuiet) {
        w.list_add_line(text, false);
    }
}

void CPelmoraDoc::OnCloseDocument() {
    if (!shared::LoadOrCreateIni(*this, 0)) trace("[CPelmoraDoc::OnCloseDocument] settings archive not stored");
}

void CPelmoraDoc::DeleteContents() {
    if (!first_delete_done_) {
        first_delete_done_ = true;
        return;
    }
    access_record_table(services_.tables, kTableClear, 0, 0, nullptr);
    // Sending is shut down while the link object still exists; drop_main_link() then removes the
    // watch before destroying it, and does no harm when there is no link.
    if (main_link_) main_link_->ShutdownSend();
    drop_main_link();
    files_->ReleaseKeyBitmaps();
}

}  // namespace pos::shell
