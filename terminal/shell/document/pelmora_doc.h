// CPelmoraDoc, the hub of the terminal: it reads the command line, opens the host links and
// rebuilds them when they drop, owns the input queue the engine reads its keys from, keeps the
// text feed's lines, the printer status and the views' shared state, and closes it all down.
// Window thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/records/settings_archive.h"
#include "terminal/shell/core/bridge_text.h"
#include "common/records/record_table.h"
#include "terminal/shell/devices/document_devices.h"
#include "terminal/shell/devices/print_status.h"
#include "terminal/shell/document/feed_link.h"
#include "terminal/shell/document/input_queue.h"
#include "terminal/shell/document/panel_key_codes.h"
#include "terminal/shell/document/shell_pause.h"
#include "terminal/shell/document/text_feed_ring.h"
#include "terminal/shell/files/file_ops_document.h"
#include "terminal/shell/files/file_ops_env.h"
#include "common/hostlink/ctsock.h"
#include "common/hostlink/ctsocket3.h"
#include "terminal/shell/services/window_loop.h"
#include "terminal/shell/services/window_side.h"
#include "terminal/shell/settings/connection_settings.h"
#include "terminal/shell/settings/feed_port.h"
#include "terminal/shell/settings/reconnect_backoff.h"
#include "common/frames/trace_sink.h"

namespace pos::shell {

inline constexpr std::uint16_t kDefaultExchangePort = 9435;

struct DocumentServices {
    WindowLoop& loop;
    WindowSide& window;
    ShellPause& pause;
    frames::TraceSink& trace;
    RecordTable& tables;
    std::string computer_name;  // this machine's name, at most 31 characters
    std::uint16_t feed_port = kDefaultFeedPort;
    std::uint16_t exchange_port = kDefaultExchangePort;
    FileOpsParts file_ops{};  // the file operations' files, clock and program starts
    DevicePause* device_pause = nullptr;  // none: the devices' waits block the thread
};

class FileOperations;

class CPelmoraDoc : public shared::SettingsObject, public FileOpsDocument {
  public:
    static constexpr int kHostSlots = 4;
    static constexpr int kConnectTries = 50;
    static constexpr int kProgramControlAt = 30;  // tries left when the program-control step runs
    static constexpr int kTryPauseMs = 1000;
    static constexpr int kLinkLostPasses = 1000;
    static constexpr int kFeedConnectTries = 5;
    static constexpr int kExchangeConnectTries = 10;
    static constexpr int kSideReconnects = 10;
    static constexpr std::uint8_t kLinkLostKey = 96;
    static constexpr std::uint8_t kExitKey = 'x';
    static constexpr int kRetry = 6;
    static constexpr int kExitProgram = 7;

    explicit CPelmoraDoc(DocumentServices services);
    ~CPelmoraDoc() override;
    CPelmoraDoc(const CPelmoraDoc&) = delete;
    CPelmoraDoc& operator=(const CPelmoraDoc&) = delete;

    // Start-up with the program's command line: false when the program must close (no host,
    // "Exit Program", or a command line it cannot start with).
    bool OnNewDocument(std::string_view command_line);
    // Stores the settings archive (the program then stops the engine and deletes the contents).
    void OnCloseDocument();
    // The first call does nothing; later ones free the record tables and let the main link go.
    void DeleteContents();

    // Links.
    int ConnectMainLink(const std::string& server, std::uint16_t port);
    int ConnectFeedLink(const std::string& host, std::uint16_t port);
    int ConnectSocket3Link(const std::string& host, std::uint16_t port);
    int OnMainLinkLost();
    int ReconnectFeedLink();
    int ReconnectSocket3Link();
    void ReadHostList();
    void RunProgramControl();

    // Input queue.
    void PutKey(std::uint8_t b) { input_.PutKey(b); }
    void PushInput(std::uint8_t b) { input_.PushInput(b); }
    // A panel's write into the engine's text buffer (n bytes and a terminator, as the engine's own
    // writes go). The engine's buffer is its own between requests: the writes reach it, in their
    // order, with the next byte it takes off the input queue, so a panel writes its text before
    // it pushes the byte that tells the engine to read it.
    void PutBridgeText(const void* source, std::size_t n);
    // Hands the writes waiting for the engine to the buffer of the request that takes a byte.
    void HandOverBridgeText(BridgeText& buffer);
    std::uint8_t GetKey() { return input_.GetKey(); }
    InputQueue& input() { return input_; }

    // The engine's panel loads keep the panels' key codes; a touched button queues its code.
    void LoadProgramKeys(std::span<const std::uint8_t> records);
    void LoadPanelCodes(Panel panel, std::span<const std::uint8_t> records);
    void QueuePresetKey(int row, int column);
    void QueueEditsKey(int row, int column);
    void QueueSaleKey(int row, int column);
    void QueueActionKey(int button);
    // A table touched on the table map: '^', its number in 3 digits and CR, for 1 to 999.
    void QueueTableKeys(int table);

    // Views.
    void SetTopFieldChar(int field, std::uint8_t c);
    void ShowText(int kind, std::string_view text);
    int selected_line() const { return selected_line_; }
    // A line selected is news for the engine's wait on its input, as a key is.
    void set_selected_line(int index) {
        selected_line_ = index;
        if (index >= 0) input_.arrival().notify();
    }

    // Text feed and exchange.
    void StoreFeedText(const std::uint8_t* bytes, std::size_t count) { feed_ring_.StoreFeedText(bytes, count); }
    bool ReadFeedLine(int n, std::size_t max, std::string* line) const { return feed_ring_.ReadFeedLine(n, max, line); }
    int feed_index() const { return feed_ring_.index(); }
    int ExchangeSocket3Text(const char* text, BridgeText& reply);

    // State the requests read and change.
    std::uint16_t terminal_number() const override { return terminal_; }
    std::uint8_t GetTerminalNumberByte() const { return static_cast<std::uint8_t>(terminal_ & 0xFF); }
    const std::string& server_name() const override { return server_; }
    const std::string& computer_name() const override { return computer_; }
    const std::string& share_path() const override { return share_path_; }
    const std::string& host(int slot) const { return hosts_.at(static_cast<std::size_t>(slot)); }
    bool remote_server() const { return remote_server_; }
    bool exit_chosen() const { return exit_chosen_; }
    bool connecting() const { return connecting_ > 0; }
    // The settings page's server name and terminal number. They change together, the next time
    // this terminal connects to the server after a loss of its link, so that the link's address,
    // the server's share and the engine's terminal number never disagree; until then the page
    // shows what it was given.
    void SetConnectionSettings(const ConnectionSettings& settings) { next_settings_ = settings; }
    ConnectionSettings connection_settings() const {
        return next_settings_ ? *next_settings_ : ConnectionSettings{server_, terminal_};
    }
    PrintStatus& print_status() override { return print_status_; }
    CTSock* main_link() override { return main_link_.get(); }
    // The engine's in-memory tables (the item index, the messages, ...).
    RecordTable& tables() { return services_.tables; }
    FeedLink* feed_link() { return feed_link_.get(); }
    CTSocket3* exchange_link() { return exchange_link_.get(); }
    WindowSide& window() { return services_.window; }
    // The file and program operations, with the order file log and the local order queue.
    FileOperations& files() { return *files_; }

    // The terminal's own devices (pelmora_doc_devices.cpp): the port slots, the PIN pad and the
    // pole display, which the window side's device services reach through these.
    DocumentDevices& devices();
    void ReadScale(int index, BridgeText& buffer);
    void SetComLines(int index, bool raise);
    void ReadComReply(int index, BridgeText& buffer);
    void Print(int printer_index, std::span<const std::uint8_t> text, PrintStatus& status);
    void PrinterDrawerStatus(int printer_index, int drawer, PrintStatus& status);
    void PinPadShow(std::string_view text);
    void PinPadRequest(int port_number, int operation, BridgeText& buffer);
    void ShowPoleText(std::string_view text, int port_number);

    // The settings archive "C:\POS\CPelmoraDoc.Ini" holds nothing of the document's own.
    std::string runtime_class_name() const override { return "CPelmoraDoc"; }
    void Serialize(shared::Archive&) override {}

  private:
    void apply_command_line(std::string_view command_line);
    bool take_host_name(const std::string& name, std::string* slot);
    void build_share_path(const std::string& server);
    void refuse(const char* format, const char* what);
    void make_report_folder();

    // The main link's close notification queues the link loss; the link is replaced only after
    // the notification has returned.
    void watch_main_link();
    void unwatch_main_link();
    void drop_main_link();
    void watch_feed_link();
    void watch_exchange_link();
    void on_feed_readable();
    void trace(const char* format, ...);
    void make_devices();

    DocumentServices services_;
    InputQueue input_;
    std::string computer_;
    std::string server_;
    std::string share_path_;
    std::string host2_;
    std::string host3_;
    std::array<std::string, kHostSlots> hosts_;
    std::uint16_t terminal_ = 0;
    std::optional<ConnectionSettings> next_settings_;
    std::uint16_t main_port_;
    std::uint16_t feed_port_ = kDefaultFeedPort;
    std::uint16_t exchange_port_ = kDefaultExchangePort;
    bool exit_chosen_ = false;
    bool remote_server_ = false;
    bool first_delete_done_ = false;
    int connecting_ = 0;
    int selected_line_ = -1;
    std::vector<std::vector<std::uint8_t>> bridge_writes_;
    PrintStatus print_status_;
    TextFeedRing feed_ring_;
    PanelKeyCodes panel_codes_;
    // The host list is read at every connection: each refused name is shown once.
    std::set<std::string> refused_hosts_;

    std::unique_ptr<CTSock> main_link_;
    ReconnectBackoff reconnect_backoff_;
    std::unique_ptr<FeedLink> feed_link_;
    std::unique_ptr<CTSocket3> exchange_link_;
    std::unique_ptr<FileOperations> files_;
    SleepingDevicePause sleeping_pause_;
    std::unique_ptr<DocumentDevices> devices_;
    int main_watch_ = 0;
    int feed_watch_ = 0;
    int exchange_watch_ = 0;
    // Queued notifications find the document gone after it was deleted.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace pos::shell
