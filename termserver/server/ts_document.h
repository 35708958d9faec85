// The terminal server's document: its connections, the pending queue, the relay between the
// terminals and the file server, its own services, the transaction spools, the status view's
// model, and the start-up and close of the server programs.
//
// It runs on one thread. The program's loop calls ServeIo (one wait over the listener and every
// connection, io_watch.h; frames are served as soon as they are whole) and Tick every 100 ms for
// the timed work: the clock and the sweep every 51 ticks, retries of queued frames, and the delay of a
// terminal's shut-down request. Tests drive both directly with loopback sockets and their own
// clock.
#pragma once

#include <array>
#include <bitset>
#include <cstdio>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/services/refusal_log.h"
#include "platform/file.h"
#include "platform/named_event.h"
#include "common/frames/card_type_table.h"
#include "common/frames/terminal_socket.h"
#include "termserver/server/credit_settings.h"
#include "termserver/server/io_watch.h"
#include "termserver/server/site_access.h"
#include "termserver/server/status_view_model.h"
#include "termserver/server/trans_list.h"
#include "termserver/server/ts_host.h"

namespace pos::ts {

inline constexpr const char* kTerminateEventName = "TKVTerminateAll";
inline constexpr int kTickMs = 100;
inline constexpr int kTicksPerSweep = 50;     // the 51st tick sweeps
inline constexpr int kShutdownTicks = 50;     // a shut-down request closes on the 51st tick
inline constexpr std::int64_t kCloseWaitMs = 20000;
inline constexpr std::int64_t kRequeueRetryMs = 10;
inline constexpr std::int64_t kItemFileRetryMs = kTickMs;
inline constexpr std::int64_t kMissingFileWaitMs = 1000;
inline constexpr std::int64_t kBusyFileWaitMs = 2000;
inline constexpr int kDrainLimitMs = 5000;

inline constexpr const char* kFileServerProgram = "C:\\Pos\\TKV_FS.EXE";
// A file server or credit program that ends while the terminal server runs is started again:
// first after 1 s, each further time after twice the wait before, at most 30 s; once it has run
// for 60 s the wait starts again at 1 s. Each program has its own wait.
inline constexpr std::int64_t kRestartFirstMs = 1000;
inline constexpr std::int64_t kRestartMaxMs = 30000;
inline constexpr std::int64_t kRestartStableMs = 60000;
// How often a frame held back behind a reply barrier looks again (its barrier's answer releases
// it at once; this only bounds a wait whose release was missed).
inline constexpr std::int64_t kBarrierRetryMs = kTickMs;

inline constexpr const char* kCreditProgram = "C:\\Pos\\TKV_CR.EXE";

// What connections may hold, so that a flood of them (or one peer sending without pause) takes a
// bounded share of the machine: connections in all and from one peer address (a terminal PC has
// one, the server itself its own programs and any terminals run on it), the frames of one
// connection waiting to be routed here or to be served by the file server, and the bytes it may
// have read ahead. A connection at either of the last two bounds is not read until it is below
// them again; the peer's sends then wait in the kernel, so a terminal's frames are read only as
// fast as its earlier ones are served. No connection is closed for its silence (a terminal that
// has linked again may have nothing to ask for a long while), only to make room.
inline constexpr std::size_t kMaxConnections = 128;
inline constexpr std::size_t kMaxConnectionsPerPeer = 48;
// A connection that has named itself makes room too once it has sent nothing for this long and
// nothing of it waits (after the silent ones, the one idle longest first). And a new connection
// whose first frame names a terminal takes the place of that terminal's older connections from the
// same peer address: a terminal that has connected again has given its old ones up.
inline constexpr std::int64_t kNamedIdleMs = 5000;
inline constexpr int kMaxQueuedFrames = 64;
// The file server answers most requests, not all (and a report with many frames), so what it has
// served is learnt from a request of the terminal server's own that it serves only after
// everything sent before it: one follows each kSettleEvery frames a connection sends on, and one
// follows at once when the connection has reached its bound with nothing more of it queued here.
// Its answer settles them.
inline constexpr int kSettleEvery = kMaxQueuedFrames / 4;
inline constexpr std::size_t kMaxReadAhead = 64 * 1024;
// Every refusal is logged through one bound (shared::RefusalLog): at most kRefusalsLogged lines in
// a window of kRefusalWindowMs; the rest are counted and the count logged.
using shared::kRefusalsLogged;
using shared::kRefusalWindowMs;

// One queued frame.
struct CPendingMsg {
    frames::CTerminalSocket* owner = nullptr;  // null for the terminal server's own requests
    frames::CTermMsg msg;
    std::int64_t queued_ms = 0;        // monotonic time it was queued
    std::int64_t retry_at_ms = 0;      // not routed before this time (a frame waiting for a file)
    bool forward_only = false;         // served here already: only the forward to TKV_FS is left
};

struct DocumentOptions {
    bool test_mode = false;
    platform::FileSystem* fs = nullptr;           // default_fs() when null
    std::function<std::int64_t()> now_ms;         // monotonic ms; platform::monotonic_ms when empty
    std::int64_t close_wait_ms = kCloseWaitMs;
    // The site's access settings; read from the site's registry when not given.
    std::optional<SiteAccess> access;
    std::string listen_address;                   // empty: the one the access settings give
    // Whether a peer's address is this machine's; platform::is_local_address when empty.
    std::function<bool(const std::string& address)> is_local_peer;
    // Whether a connection's other end is held by process `pid` (the file server started here);
    // platform::peer_is_process on the connection when empty.
    std::function<bool(const frames::CTerminalSocket& peer, pid_t pid)> peer_is_process;
    std::int64_t restart_first_ms = kRestartFirstMs;
    std::int64_t restart_max_ms = kRestartMaxMs;
    std::int64_t restart_stable_ms = kRestartStableMs;
};

class CVORKDoc : private SpoolObserver, private StatusViewHost {
  public:
    CVORKDoc(TsHost& host, ProgramRunner& runner, DocumentOptions options = {});
    ~CVORKDoc() override;
    CVORKDoc(const CVORKDoc&) = delete;
    CVORKDoc& operator=(const CVORKDoc&) = delete;

    // Start-up from the test-mode warning to the credit program (the listener on `port`, 0 for
    // a free one). The failure's message when the program must end; it has been shown.
    std::optional<std::string> OnNewDocument(std::uint16_t port);
    // The listener alone (tests that need no start-up).
    std::optional<std::string> OpenListener(std::uint16_t port);
    void ReadCreditSettings();

    // One round of the event loop: waits up to `max_wait_ms` (less when a queued frame is due)
    // for the listener and the connections, accepts, reads, serves and sends.
    void ServeIo(int max_wait_ms);
    // For a loop that waits on io_fd() itself (the window's): names every socket the next round
    // wants, so that io_fd() is readable as soon as one of them is ready. Called after every
    // call that may have accepted, closed or queued output.
    void ArmIo();
    int io_fd() const { return io_.fd(); }
    // Queues a request of the terminal server's own (its operator's menu) as a frame without a
    // connection, and routes what can go at once.
    void QueueOwnRequest(const frames::CTermMsg& msg);
    // How long the next round waits: none while frames already read have room in their queue.
    int io_wait_ms(int max_wait_ms) const;
    // One 100 ms tick. False once a terminal's shut-down request has come due: the caller then
    // closes (SaveModified) and stops ticking. A tick that comes while one runs (a box of the
    // tick's own runs the window's loop) returns at once.
    bool Tick();

    // The close (closing the window, SIGTERM, a due shut-down request): the first call sets
    // "TKVTerminateAll" and starts waiting for the server programs; true once the document may
    // close.
    bool SaveModified();
    // Moves the close on: ready once the started servers have ended or the wait is over.
    void CloseStep();
    std::uint16_t close_state() const { return close_state_; }
    // The clean-up at close: drains and drops every connection, the spools and the listener.
    void DeleteContents();

    // --- what the tests and the program look at ---
    std::uint16_t listen_port() const { return listener_ ? listener_->port() : 0; }
    const std::vector<std::unique_ptr<frames::CTerminalSocket>>& sockets() const { return sockets_; }
    const frames::CTerminalSocket* file_server_link() const { return fs_link_; }
    const std::deque<CPendingMsg>& pending() const { return pending_; }
    const StatusViewModel& view() const { return view_; }
    // The window's view draws the model's lines.
    StatusViewModel& view_model() { return view_; }
    const CreditSettings& credit_settings() const { return credit_; }
    bool terminal_configured(int addr) const { return addr >= 1 && addr <= 32 && terminal_flags_[addr - 1]; }
    // True once a file server's logon has said which terminal addresses the site has.
    bool terminal_map_known() const { return map_known_; }
    const SiteAccess& access() const { return access_; }
    bool shutdown_requested() const { return shutdown_request_; }
    bool test_mode() const { return options_.test_mode; }
    SpoolList& spools() { return spools_; }
    // The earliest time a queued frame is due again; -1 when none waits.
    std::int64_t next_retry_ms() const;
    // Addresses whose reply barrier waits for the file server's answer, oldest first.
    const std::deque<std::uint8_t>& barriers() const { return barriers_; }

  private:
    enum class Route { kDone, kWait };

    // Connections.
    void ProcessPendingAccept();
    void ReadSocket(frames::CTerminalSocket* socket);
    // Takes the whole frames a connection has read, as long as it may queue more.
    void TakeFrames(frames::CTerminalSocket* socket);
    bool take_frame(frames::CTerminalSocket* socket, frames::CTermMsg& msg);
    bool may_read(const frames::CTerminalSocket& socket) const;
    // Whether a connection may have one more frame queued (here or at the file server).
    static bool has_room(const frames::CTerminalSocket& socket);
    void ProcessCommandList();
    void walk_pending();
    Route route(CPendingMsg& element);
    void relay_from_file_server(const frames::CTermMsg& msg);
    Route forward_to_file_server(CPendingMsg& element);
    void SendMsg(frames::CTerminalSocket* socket, const frames::CTermMsg& msg);
    void flush_output();
    frames::CTerminalSocket* FindSocket(std::uint16_t addr) const;
    frames::CTerminalSocket* FindOtherSocket(const frames::CTerminalSocket* socket) const;
    bool listed(const frames::CTerminalSocket* socket) const;
    void RemoveSocket(frames::CTerminalSocket* socket);
    void SweepClosedSockets();
    void set_file_server_link(frames::CTerminalSocket* socket);
    // Whether `socket` may be (or is) the file server's link; a refused claim is logged and its
    // connection closed (file_server_claim.cpp).
    bool claim_file_server_link(frames::CTerminalSocket* socket, const char* what);

    // Who may connect and speak as which address (connection_guard.cpp). Each refusal is logged
    // and closes the connection; false then.
    bool admit_peer(frames::CTerminalSocket& socket);
    bool make_room_for(const std::string& peer);
    bool admit_first_frame(frames::CTerminalSocket* socket, const frames::CTermMsg& msg);
    void replace_older_links(frames::CTerminalSocket* socket);
    bool may_make_room(const frames::CTerminalSocket& s) const;
    bool still_admitted(frames::CTerminalSocket* socket);
    bool claim_credit_link(frames::CTerminalSocket* socket);
    bool refuse(frames::CTerminalSocket* socket, const std::string& why);
    // Whether the sender may stop the site or store and delete files (`what` names the request
    // in the refusal's log line).
    bool may_control(const frames::CTerminalSocket* socket, const char* what);
    void refusal_notice(const std::string& line);
    template <typename... Args>
    void refusalf(const char* fmt, Args... args);
    void flush_refusal_count();

    // Replies delivered only to the connection that asked (reply_routing.cpp).
    struct ReplyRoute {
        frames::CTerminalSocket* owner = nullptr;  // whose requests for this address went last
        bool owner_gone = false;                   // that connection has been removed since
        bool barrier = false;                      // a barrier waits for its answer
    };
    static frames::CTermMsg make_reply_barrier();
    static bool is_barrier_answer(const frames::CTermMsg& msg);
    Route forward_for_connection(CPendingMsg& element);
    void send_barrier(std::uint8_t addr);
    // Follows a connection's frames sent on with a request whose answer settles them.
    void send_settle(frames::CTerminalSocket* socket);
    void barrier_answered();
    void forget_routes_of(const frames::CTerminalSocket* socket);
    void reset_routes();
    void release_forwards(std::uint8_t addr, bool every_address);
    std::uint8_t file_server_address() const;
    void queue(frames::CTerminalSocket* owner, const frames::CTermMsg& msg, std::int64_t retry_at = 0);

    // Services (type1_services.cpp, type2_services.cpp).
    int SvMesg1(frames::CTermMsg& msg, frames::CTerminalSocket* socket);
    int SvMesg2(frames::CTermMsg& msg, frames::CTerminalSocket* socket, std::int64_t queued_ms);
    int item_file_block(frames::CTermMsg& msg, frames::CTerminalSocket* socket);
    int start_order(frames::CTermMsg& msg, frames::CTerminalSocket* socket);
    int command(frames::CTermMsg& msg, frames::CTerminalSocket* socket);
    int order_status(frames::CTermMsg& msg, frames::CTerminalSocket* socket);
    int status_display(frames::CTermMsg& msg, frames::CTerminalSocket* socket);
    int remove_order_file(frames::CTermMsg& msg);
    int verify_card(frames::CTermMsg& msg, frames::CTerminalSocket* socket);
    int terminal_query(frames::CTermMsg& msg, frames::CTerminalSocket* socket);
    int order_line(frames::CTermMsg& msg, frames::CTerminalSocket* socket);
    void reply(frames::CTerminalSocket* socket, frames::CTermMsg& msg);
    void empty_reply(frames::CTerminalSocket* socket, std::uint16_t addr);

    int read_program(frames::CTermMsg& msg, frames::CTerminalSocket* socket);
    int echo(frames::CTermMsg& msg, frames::CTerminalSocket* socket);
    enum class FileWait { kOpened, kRequeue, kGiveUp };
    FileWait open_waited_file(const std::filesystem::path& path, const std::string& name, const char* function,
                              std::int64_t queued_ms, std::unique_ptr<platform::RandomFile>* file);
    int send_file(frames::CTermMsg& msg, frames::CTerminalSocket* socket, std::int64_t queued_ms);
    int receive_file(frames::CTermMsg& msg, frames::CTerminalSocket* socket);
    int delete_file(frames::CTermMsg& msg, frames::CTerminalSocket* socket);
    int command_request(frames::CTermMsg& msg, frames::CTerminalSocket* socket);
    int send_order(frames::CTermMsg& msg, frames::CTerminalSocket* socket, std::int64_t queued_ms);
    int send_time_queue(frames::CTermMsg& msg, frames::CTerminalSocket* socket);
    int receive_time_queue(frames::CTermMsg& msg, frames::CTerminalSocket* socket);
    int logon(frames::CTermMsg& msg, frames::CTerminalSocket* socket);
    bool run_pos_program(const std::string& program, const std::vector<std::string>& args);

    // Start-up and close.
    std::optional<std::string> fail_start(const std::string& message);
    bool start_server(const char* program, int addr);
    void StopServers();
    void wait_for_servers();
    // Starts the file server and the credit program again when one has ended by itself
    // (file_server_watch.cpp).
    struct ServerWatch;
    void WatchServer(ServerWatch& w);
    void start_watching(ServerWatch& w);

    // Status view.
    void show(const frames::DisplayRecord& rec);
    void ShowClock();
    void ShowTerminalLine(int addr, int column, std::string_view text);
    void ShowMessageLine(int column, std::string_view text);
    void ShowStatusBarText(std::string_view text);

    // Trace log (masked; only formatted while tracing is on).
    bool tracing() const { return host_.tracing(); }
    void trace(std::string_view line) override;
    template <typename... Args>
    void tracef(const char* fmt, Args... args);
    // A line kept whatever the mode (TsHost::notice).
    template <typename... Args>
    void noticef(const char* fmt, Args... args);

    // SpoolObserver, StatusViewHost. A fatal record's stop box is shown when the round that
    // served it is done (ShowAlerts), so that a box that runs the window's loop finds no
    // connection in the middle of its work; the shut-down request it brings is set once the box
    // is closed.
    void show_message_line(int column, std::string_view text) override { ShowMessageLine(column, text); }
    void show_alert(std::string_view text) override { alerts_.push_back({std::string(text), false}); }
    void request_shutdown() override;
    void ShowAlerts();
    void watch_sockets();
    bool TickOnce();

    std::int64_t now() const { return options_.now_ms(); }

    TsHost& host_;
    ProgramRunner& runner_;
    DocumentOptions options_;
    platform::FileSystem& fs_;

    std::unique_ptr<frames::CListeningSocket> listener_;
    std::vector<std::unique_ptr<frames::CTerminalSocket>> sockets_;
    IoWatch io_;  // what ServeIo waits on
    // The listener's serial in io_: apart from the connections' (which count up from 1).
    std::uint64_t listener_serial_ = std::uint64_t{1} << 63;
    std::vector<IoWatch::Ready> ready_;
    frames::CTerminalSocket* fs_link_ = nullptr;
    std::set<const frames::CTerminalSocket*> credit_links_;  // the started credit program's
    std::bitset<32> terminal_flags_;
    bool map_known_ = false;
    SiteAccess access_;
    shared::RefusalLog refusals_;
    std::deque<CPendingMsg> pending_;
    std::uint64_t removals_ = 0;  // counts RemoveSocket calls, so the queue walk can start over
    bool processing_ = false;
    SpoolList spools_;
    std::bitset<256> header_forwarded_;  // by address: the order header went to the file server
    std::array<ReplyRoute, 256> routes_;  // by address
    std::deque<std::uint8_t> barriers_;
    // Every reply barrier and settling request sent on the link, in the order sent (the file
    // server answers them in that order): a reply barrier (`reply`) or the settling of `frames` frames of
    // the connection whose serial is `socket`.
    struct SentBarrier {
        bool reply = false;
        std::uint64_t socket = 0;
        int frames = 0;
    };
    std::deque<SentBarrier> sent_barriers_;
    bool rewalk_ = false;  // frames held back were released: the queue is walked again

    struct PendingAlert {
        std::string text;
        bool then_shutdown = false;
    };
    std::deque<PendingAlert> alerts_;
    bool showing_alerts_ = false;
    bool ticking_ = false;

    bool shutdown_request_ = false;
    int shutdown_ticks_ = 0;
    bool ticks_stopped_ = false;
    int clock_counter_ = 300;
    bool item_file_requested_ = false;
    long echo_counter_ = 0;

    platform::NamedEvent terminate_event_;
    std::uint16_t close_state_ = 0;
    std::int64_t close_deadline_ms_ = 0;

    struct ServerWatch {
        const char* program;       // as started ("C:\\Pos\\TKV_FS.EXE")
        const char* name;          // in the notices ("TKV_FS")
        const char* cannot_start;  // the start-up's failure text
        int addr;
        // A credit program that ends with exit code 0 was told to stop ("CreditAuthEvent"): it
        // stays stopped. Every other end of it, and any end of the file server, is a failure.
        bool clean_exit_stops;
        bool watching = false;  // the start-up started it
        std::int64_t started_ms = 0;
        std::int64_t restart_ms = -1;  // when to start it again; -1 while it runs
        std::int64_t backoff_ms = 0;
    };
    ServerWatch fs_watch_{kFileServerProgram, "TKV_FS", "Cannot Start Tolvan File Server: TKV_FS.EXE",
                          frames::kAddrFileServer, false};
    ServerWatch cr_watch_{kCreditProgram, "TKV_CR", "Cannot Start Tolvan Credit Authorization Subsystem TKV_CR.EXE",
                          frames::kAddrCreditProgram, true};

    CreditSettings credit_;
    frames::CValidateCreditCard card_types_;
    StatusViewModel view_;
};

template <typename... Args>
void CVORKDoc::tracef(const char* fmt, Args... args) {
    if (!tracing()) return;
    char buf[2048];
    std::snprintf(buf, sizeof buf, fmt, args...);
    trace(buf);
}

template <typename... Args>
void CVORKDoc::refusalf(const char* fmt, Args... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, args...);
    refusal_notice(buf);
}

template <typename... Args>
void CVORKDoc::noticef(const char* fmt, Args... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, args...);
    host_.notice(buf);
}

}  // namespace pos::ts
