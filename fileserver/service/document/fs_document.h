// The file server's document: the one object of a TKV_FS run. It owns the link to the terminal
// server, the request queue, the mailbox, the state of the request being served and the
// per-terminal transaction status, and it serves each request by its transport (the link or the
// mailbox). The shared areas that the queues, posting and business routines read live in the
// ServerContext it is given.
//
// Requests are served one at a time to completion, on the server's one thread, the senders taking
// turns (ProcessMessages). A routine that waits for more frames from the terminal it serves (an
// order's lines) takes them from the queue or the link; frames of other senders that arrive
// meanwhile go into the queue.
//
// The requests that have arrived together are served as one batch that shares its syncs (group
// commit, queues::SyncBatch): their answers are held until the last of them is served and the
// queue and data base are synced once, so that nothing is answered before it is on disk. A
// routine that waits for the terminal's next frame, and a request of the mailbox, first make the
// syncs and send what is held.
//
// A report that passes over the whole queue is built beside the requests instead
// (ServerContext::build_beside, beside_build.h): while it is built, the other terminals' requests
// are served; its requester's next requests, the other reports and commands, and the terminal
// server's requests that came after it wait until its frames have gone out.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fileserver/service/document/beside_build.h"
#include "fileserver/service/document/fs_link.h"
#include "fileserver/service/document/fs_mailbox.h"
#include "fileserver/service/document/fs_status_lines.h"
#include "fileserver/service/document/record_hooks.h"
#include "fileserver/service/document/report_titles.h"
#include "fileserver/service/queues/posting_context.h"
#include "fileserver/service/queues/request_records.h"
#include "common/services/refusal_log.h"
#include "common/services/text_feed_socket.h"
#include "platform/named_event.h"
#include "common/frames/term_msg.h"

namespace pos::fs {

inline constexpr int kTransportLink = 1;
inline constexpr int kTransportMailbox = 2;

// How long a routine waits for the next frame of the terminal it serves (30 x 100 ms).
inline constexpr int kReceiveWaitMs = 3000;
// How long one round of serving the queue runs, taking in what arrives meanwhile, before the
// server's timers get their turn.
inline constexpr std::int64_t kServeSliceMs = 100;
// The most frames held for a batch's syncs before they are made early.
inline constexpr std::size_t kMostHeldFrames = 256;
// Type 2 functions of this server beyond the terminal server's own.
inline constexpr std::uint8_t FUN_FILE_CRC = 18;
inline constexpr std::uint8_t FUN_READ_QUEUE_RECORD = 20;

// One received request waiting to be served.
struct CQueuedMessage {
    FsLink* socket = nullptr;  // null for the mailbox
    frames::CTermMsg message;
    int transport = kTransportLink;
};

// What a terminal last sent for posting: bytes 0-25 of the order header and the outcome.
struct TranStat {
    char id[26];
    std::int32_t status = -1;  // -1 nothing since the start, 'G' posted, 'X' intake failed
    TranStat();
};

// Values of the location record "001601" (16-bit words at these record offsets).
namespace location {
inline constexpr std::size_t kSecondDataBase = 130;  // 12 characters: 8.3 name of the item data base
inline constexpr std::size_t kOrderQueueSize = 198;
inline constexpr std::size_t kOrderNumberBase = 202;
inline constexpr std::size_t kTransactionCycle = 204;
inline constexpr std::size_t kAutomaticClosing = 208;
inline constexpr std::size_t kClosingTime = 210;
}  // namespace location

struct DocumentConfig {
    bool log = false;
    std::string host;  // the terminal server's host
    std::uint16_t port = 700;
    std::uint16_t addr = 3;
    std::string text_host;  // empty: no text-feed link
    std::uint16_t text_port = 721;
};

class CDrovik32Doc : public queues::TerminalTransport {
  public:
    CDrovik32Doc(queues::ServerContext& ctx, RecordHooks& records, LaterRoutines& later,
                 FileMailbox& mailbox);
    ~CDrovik32Doc() override;
    CDrovik32Doc(const CDrovik32Doc&) = delete;
    CDrovik32Doc& operator=(const CDrovik32Doc&) = delete;

    // OnNewDocument: takes the configuration and opens "TKVTerminateAll". The link object is made
    // by the caller (a real socket, or a fake in tests). POS-Q.Seq is emptied by the run's first
    // Initialize, once a closing the last run left unfinished has archived the day's one.
    bool OnNewDocument(const DocumentConfig& config, std::unique_ptr<FsLink> link);
    // The destruction sequence: shut-down of the data base, link and queue gone, workers stopped,
    // mailbox closed, settings archive stored. Idempotent.
    void Close();

    // ---- link (link and queue service) ----
    void ReadSocketMessages();
    // Serves the queue in turns. The server's loop asks for a round at a time (`whole_queue`
    // false: it may leave requests queued after kServeSliceMs, see has_queued).
    void ProcessMessages(bool whole_queue = true);
    // A request waits that may be served now (not one that waits for the report built beside).
    bool has_queued();
    // The report built beside the requests: whether one is under way, the descriptor that is
    // readable once it is done, and its end (its frames sent to its requester), at once when it
    // is done or, with `wait`, once it is; false when none was ended.
    bool building_beside() const { return beside_.busy(); }
    int beside_fd() const { return beside_.fd(); }
    bool finish_beside(bool wait = false);
    void Register();
    std::string build_terminal_map(int n);
    int find_terminal_index(int address) const;
    // Sends one frame to `address` by the current transport; bytes sent or -1.
    int MSND(int address, const std::uint8_t* data, std::size_t length);
    // A two-zero-byte answer to the requesting address.
    void answer_zero();
    // A Type 2 answer built from the request's frame: back on the link with the request's
    // address, or into the mailbox when the request came through it.
    void send_type2_reply(std::uint16_t frame_length);
    // The answer to a keyed write (two zero bytes) once the data base is synced: held until the
    // batch's sync, never sent when that sync fails (the write was then not stored).
    void answer_once_synced(const char* key);
    // Makes the batch's syncs, runs what waited for them and sends the answers held meanwhile.
    void flush_batch();
    std::size_t held_answers() const { return held_.size(); }

    bool send_to_terminal(int address, const std::uint8_t* data, std::size_t length) override;
    long receive_from_terminal(int address, std::uint8_t* buffer, std::size_t capacity,
                               int timeout_ms) override;

    // ---- services ----
    bool SvMesg1();
    bool SvMesg2();
    void release_concurrency(int slot);
    // The mailbox poll: at most one request, queued with the mailbox as its transport.
    bool poll_mailbox();

    // ---- data base ----
    bool Initialize();
    bool UnInitialize();
    std::int16_t location_word(std::size_t offset) const;
    bool IsClosingDue();

    void trace(std::string_view line) const;
    // A request refused: logged within the one bound of every refusal (shared::RefusalLog) to the
    // trace and to `notice` (the program's standard error, which the site's console shows); past
    // the bound to the trace only, and counted.
    void refuse(std::string_view line);
    // A status line for a person at the console (the site up, an order posted); nothing unless
    // the program gave `console`.
    void console_status(std::string_view line) const {
        if (console) console(line);
    }
    std::function<void(std::string_view)> console;
    // Run by Initialize before it opens anything: the closing finishes a closing that a server
    // ended part-way (the business routines wire it). False while it is still unfinished: then
    // nothing may recreate CHARGE.QUE or open ORDER.QUE, and Initialize fails.
    std::function<bool()> finish_interrupted_closing;
    // The last Initialize found a closing it could not finish: it is tried again, and no request
    // is served meanwhile.
    bool closing_unfinished = false;
    StatusLines& status() { return *status_; }
    FsLink* link() { return m_pSocket.get(); }
    const CQueuedMessage* current() const { return current_.get(); }

    queues::ServerContext& ctx;
    RecordHooks& records;
    LaterRoutines& later;
    FileMailbox& mailbox;
    std::function<void(std::string_view)> notice;
    shared::RefusalLog refusals;
    // The day's control records of function-12 requests, one per requester and command.
    queues::RequestRecords request_records;

    bool m_bLog = false;
    bool m_bRegistered = false;
    bool m_bInitialized = false;
    bool m_bServerRequest = false;
    bool m_bCloseRequested = false;
    bool m_bTextLinked = false;
    bool closing_available = true;
    int m_nTermIndex = 0;
    std::uint16_t m_nAddr = 3;
    std::uint16_t m_nPort = 700;
    std::string m_strHost;
    std::string m_strTextHost;
    std::uint16_t m_nTextPort = 721;
    int transport = kTransportLink;
    std::array<TranStat, queues::kTerminalSlots> m_tranStat;
    std::uint8_t m_orderQueHeader[128] = {};
    // The order number taken by the last order function.
    char current_order[6] = {' ', ' ', ' ', ' ', ' ', ' '};
    std::deque<CQueuedMessage> m_queue;
    platform::NamedEvent m_hTerminateAll;
    std::unique_ptr<shared::CTSocket2> m_pTextSocket;
    ReportTitles titles;

    // The state of the data base and its run flags (start-up).
    bool transaction_cycle_request = false;
    bool cycle_override = false;
    std::uint8_t location_record[256] = {};
    std::string failure_reason;
    bool failure = false;
    bool routing_started = false;

  private:
    std::deque<CQueuedMessage>::iterator next_to_serve();
    void build_beside(std::function<void()> build, std::function<void()> finish);
    void start_run_journal();
    void serve(CQueuedMessage& element);
    bool take_queued_from(int address, std::uint8_t* buffer, std::size_t capacity, long* length);
    // While a request waits for its terminal's next frame: answers the terminal server's settling
    // requests for that terminal that nothing of it and no other request of the terminal server's
    // is queued ahead of.
    void answer_settles_of(int address);
    void queue_frame(FsLink* link, const frames::CTermMsg& msg, int via);
    void trace_received(const frames::CTermMsg& msg) const;
    // Sends a frame on the link, or holds it while the batch has syncs to make or a request is
    // being served (its frames go out together at its end); bytes or -1.
    int send_or_hold(const frames::CTermMsg& msg, bool after_keyed_sync = false, std::string key = {});

    // A frame that waits for the batch's syncs or for the end of its request.
    struct HeldFrame {
        frames::CTermMsg msg;
        bool after_keyed_sync = false;  // an answer to a keyed write
        std::string key;                // that write's key, for the report of a failed sync
    };
    std::vector<HeldFrame> held_;
    // While a report's frames are sent: they are held and go out together, as a request's do.
    bool holding_ = false;

    std::unique_ptr<FsLink> m_pSocket;
    std::unique_ptr<StatusLines> status_;
    std::unique_ptr<CQueuedMessage> current_;
    bool closed_ = false;
    // The turn each sender (transport x 256 + address) was last served in.
    std::map<int, std::uint64_t> last_turn_;
    std::uint64_t turns_ = 0;
    bool run_journal_started_ = false;
    BesideBuild beside_;
    int beside_sender_ = -1;  // the requester of the report built beside (transport x 256 + address)
};

}  // namespace pos::fs
