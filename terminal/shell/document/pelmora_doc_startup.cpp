// The document's start-up: command line, host list, the main link and the two text links.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/paths.h"
#include "terminal/shell/document/pelmora_doc.h"
#include "terminal/shell/files/file_operations.h"
#include "terminal/shell/settings/command_line_words.h"
#include "common/hostlink/host_name.h"
#include "terminal/shell/settings/shell_messages.h"

namespace pos::shell {

namespace {

// Names of two characters or less on the command line are taken for no name at all.
constexpr std::size_t kShortestName = 3;
constexpr std::size_t kNameShownMax = 40;

}  // namespace

void CPelmoraDoc::refuse(const char* format, const char* what) {
    char text[128];
    std::snprintf(text, sizeof text, format, what);
    services_.window.message_box(text, MessageBoxStyle::kOk);
}

bool CPelmoraDoc::take_host_name(const std::string& name, std::string* slot) {
    if (name.size() < kShortestName) return false;
    if (!is_plain_host_name(name)) {
        refuse(text::kBadHostName, name.substr(0, kNameShownMax).c_str());
        return false;
    }
    *slot = name;
    return true;
}

void CPelmoraDoc::build_share_path(const std::string& server) { share_path_ = "\\\\" + server + "\\C\\"; }

void CPelmoraDoc::apply_command_line(std::string_view command_line) {
    CommandLineWords words = scan_command_line(command_line);
    take_host_name(words.server, &server_);
    take_host_name(words.host2, &host2_);
    take_host_name(words.host3, &host3_);
    build_share_path(server_);
    ReadHostList();
    if (words.terminal && *words.terminal > 0) terminal_ = static_cast<std::uint16_t>(*words.terminal);
}

void CPelmoraDoc::make_report_folder() {
    std::filesystem::path report = platform::resolve_path("C:\\report");
    std::error_code ec;
    if (!report.empty() && !std::filesystem::is_directory(report, ec)) std::filesystem::create_directories(report, ec);
}

bool CPelmoraDoc::OnNewDocument(std::string_view command_line) {
    DeleteContents();
    main_port_ = platform::default_port();
    feed_port_ = services_.feed_port;
    exchange_port_ = services_.exchange_port;
    input_.clear_flags();
    server_.clear();
    host2_.clear();
    host3_.clear();
    if (!shared::LoadOrCreateIni(*this, 1)) shared::LoadOrCreateIni(*this, 0);

    if (!command_line.empty()) apply_command_line(command_line);
    // A number the link cannot carry would register this terminal in a server's or another
    // program's place: the terminal does not start with it.
    if (!valid_terminal_number(terminal_)) {
        char text[64];
        std::snprintf(text, sizeof text, text::kBadTerminalNumber, static_cast<long>(terminal_));
        services_.window.message_box(text, MessageBoxStyle::kOk);
        return false;
    }
    if (server_.empty()) server_ = computer_;

    input_.clear();
    files_->order_log().ScanOrderFiles();
    make_report_folder();

    if (!ConnectMainLink(server_, main_port_) || GetKey() == kExitKey) return false;
    if (main_link_) main_link_->set_address(terminal_);

    if (!host2_.empty() && ConnectFeedLink(host2_, feed_port_)) watch_feed_link();
    if (!host3_.empty() && ConnectSocket3Link(host3_, exchange_port_)) watch_exchange_link();
    files_->LoadKeyBitmaps();
    return true;
}

}  // namespace pos::shell
