#include "fileserver/service/document/fs_document.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "common/keyeddb/keyed_files.h"
#include "fileserver/service/queues/queue_events.h"
#include "common/services/card_mask.h"
#include "common/records/settings_archive.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "common/frames/frame_builders.h"
#include "common/frames/little_endian.h"
#include "common/frames/message_bodies.h"

namespace pos::fs {

using namespace pos::shared;
using namespace pos::queues;

namespace {

constexpr char kTerminateEvent[] = "TKVTerminateAll";
constexpr char kPosQSeq[] = "C:\\Pos\\POS-Q.Seq";

// Printable bytes as they are, others as "<%.2x>", card numbers masked.
std::string dump_bytes(const std::uint8_t* p, std::size_t n) {
    std::string raw(reinterpret_cast<const char*>(p), n);
    shared::mask_card_numbers(raw);
    std::string out;
    for (char ch : raw) {
        auto c = static_cast<std::uint8_t>(ch);
        if (c >= 32 && c <= 126) {
            out += ch;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%.2x>", c);
            out += hex;
        }
    }
    shared::mask_card_numbers(out);
    return out;
}

bool is_server_address(int a) {
    return a <= 3 || a == 69 || (a >= 100 && a <= 200);
}

// The settings archive of the document: the document stores no values in it.
class DocumentArchive : public SettingsObject {
  public:
    std::string runtime_class_name() const override { return "CDrovik32Doc"; }
    void Serialize(Archive&) override {}
};

}  // namespace

TranStat::TranStat() {
    std::memset(id, ' ', sizeof id);
}

CDrovik32Doc::CDrovik32Doc(ServerContext& c, RecordHooks& r, LaterRoutines& l, FileMailbox& m)
    : ctx(c),
      records(r),
      later(l),
      mailbox(m),
      refusals(
          [this](std::string_view line) {
              trace(line);
              if (notice) notice(line);
          },
          [this](std::string_view line) { trace(line); }, [] { return platform::monotonic_ms(); }) {
    ctx.transport = this;
    TerminalTable& t = ctx.terminals;
    if (t.in_use == 0) {
        for (int i = 0; i < 3; ++i) {
            t.slots[i].address = i + 1;
            t.slot_of[i + 1] = i;
        }
        t.in_use = 3;
    }
    std::memset(ctx.order.header, ' ', sizeof ctx.order.header);
    mailbox.set_on_create([this] { later.clear_commun_counters(); });
    mailbox.open_mailbox();
    ctx.build_beside = [this](std::function<void()> build, std::function<void()> finish) {
        build_beside(std::move(build), std::move(finish));
    };
}

CDrovik32Doc::~CDrovik32Doc() {
    Close();
}

void CDrovik32Doc::trace(std::string_view line) const {
    ctx.log(line);
}

void CDrovik32Doc::refuse(std::string_view line) {
    refusals.refuse(line);
}

bool CDrovik32Doc::OnNewDocument(const DocumentConfig& config, std::unique_ptr<FsLink> link) {
    m_bLog = config.log;
    m_bTextLinked = false;
    m_strHost = config.host;
    m_nPort = config.port;
    m_nAddr = config.addr;
    m_nTextPort = config.text_port;
    m_strTextHost = config.text_host;
    if (!m_hTerminateAll.create(kTerminateEvent, true, false)) return false;
    m_pSocket = std::move(link);
    status_ = std::make_unique<StatusLines>(
        [this](const frames::CTermMsg& msg) { return m_pSocket && m_pSocket->SendMsg(msg) > 0; }, m_nAddr);
    ctx.status = status_.get();
    return true;
}

void CDrovik32Doc::start_run_journal() {
    if (run_journal_started_) return;
    run_journal_started_ = true;
    // The journal that Type 2 function 20 reads starts empty with every run.
    std::filesystem::path seq = platform::resolve_path(kPosQSeq);
    if (!seq.empty()) ctx.fs.open(seq, platform::OpenMode::kCreateTrunc);
}

void CDrovik32Doc::Close() {
    if (closed_) return;
    closed_ = true;
    // A report under way still gets its frames, from the day it began with.
    finish_beside(true);
    ctx.build_beside = nullptr;
    if (m_bInitialized) UnInitialize();
    m_hTerminateAll.close();
    if (m_pSocket) m_pSocket->ShutdownSocket();
    m_pTextSocket.reset();
    m_queue.clear();
    if (routing_started) later.stop_routing_worker();
    mailbox.close_mailbox();
    DocumentArchive archive;
    LoadOrCreateIni(archive, 0, ctx.fs);
    ctx.status = nullptr;
    if (ctx.transport == this) ctx.transport = nullptr;
}

// ---- reading the link ----

void CDrovik32Doc::trace_received(const frames::CTermMsg& msg) const {
    // The credit program's traffic is not traced.
    if (msg.m_addr == frames::kAddrCreditProgram || !ctx.tracing()) return;
    const std::uint8_t* b = msg.m_mesg;
    char head[160];
    std::string data;
    if (frames::is_type1(msg)) {
        std::uint16_t mslng = frames::type1_mslng(msg);
        std::snprintf(head, sizeof head, "RCV Term %.2d Len %.2d Hdr|%4.4s, Fun:%hd, Len:%hd| Data|",
                      msg.m_addr, msg.m_length, reinterpret_cast<const char*>(b),
                      static_cast<short>(frames::type1_lcode(msg)), static_cast<short>(mslng));
        std::size_t n = mslng;
        if (n > frames::kMaxBody - frames::type1::kPayload) n = frames::kMaxBody - frames::type1::kPayload;
        data = dump_bytes(b + frames::type1::kPayload, n);
    } else {
        std::snprintf(head, sizeof head, "RCV Term %.2d Len %.2d Hdr|%d,%d,%d,%d,%d,%.4hd,%d| Data|",
                      msg.m_addr, msg.m_length, b[0], b[1], b[2], b[3], b[4],
                      static_cast<short>(frames::get_u16(b + 5)), b[7]);
        data = dump_bytes(b + frames::type2::kMessage, b[frames::type2::kMsgLength]);
    }
    trace(std::string(head) + data + "|");
}

void CDrovik32Doc::queue_frame(FsLink* link, const frames::CTermMsg& msg, int via) {
    CQueuedMessage e;
    e.socket = link;
    e.message = msg;
    e.transport = via;
    m_queue.push_back(e);
}

void CDrovik32Doc::ReadSocketMessages() {
    if (!m_pSocket) return;
    for (;;) {
        frames::CTermMsg msg;
        bool complete = false;
        int n = m_pSocket->ReceiveMsg(msg, &complete);
        if (n < 0) {
            if (!m_pSocket->connected()) return;
            continue;  // a bad frame was flushed; what follows is read on
        }
        if (!complete) return;
        if (msg.m_length <= 2) continue;  // an acknowledgement
        queue_frame(m_pSocket.get(), msg, kTransportLink);
        trace_received(msg);
    }
}

bool CDrovik32Doc::poll_mailbox() {
    int address = 0;
    std::size_t length = 0;
    frames::CTermMsg msg;
    if (mailbox.read_mailbox(&address, msg.m_mesg, frames::kMaxBody, &length) != 1) return false;
    msg.m_addr = static_cast<std::uint16_t>(address);
    msg.m_length = static_cast<std::uint16_t>(length);
    queue_frame(nullptr, msg, kTransportMailbox);
    return true;
}

// ---- serving ----

int CDrovik32Doc::find_terminal_index(int address) const {
    if (address == 0) return 0;
    const TerminalTable& t = ctx.terminals;
    if (address > 0 && address <= kTerminalAddresses && t.slot_of[address] >= 0) return t.slot_of[address];
    for (int i = 0; i < t.in_use && i < kTerminalSlots; ++i) {
        if (t.slots[i].address == address) return i;
    }
    return -1;
}

namespace {

// Requests that only read what is on disk: served before the writes that wait with them, their
// answers go out at once instead of after the syncs of every write served before them.
bool only_reads(const frames::CTermMsg& m) {
    if (frames::is_type1(m)) {
        const std::uint16_t lcode = frames::type1_lcode(m);
        return lcode == frames::LCODE_SEND_SBASE || lcode == frames::LCODE_TRANSACTION_STATUS;
    }
    if (frames::classify(m) != frames::BodyKind::kType2 || m.m_length <= frames::type2::kFun) return false;
    const std::uint8_t fun = m.m_mesg[frames::type2::kFun];
    return fun == frames::FUN_ECHO || fun == FUN_FILE_CRC || fun == FUN_READ_QUEUE_RECORD;
}

}  // namespace

// The senders take turns: each time, the sender served longest ago (or never) whose request waits
// is served next, its oldest request first; one that only reads goes before those that write,
// so that its answer need not wait for their syncs. One terminal's burst of reports therefore holds
// another's order up by one report at most, however many it has sent. What arrives on the link
// meanwhile takes its turn with what waits. The order of each sender's own requests is kept, and
// a request of the terminal server (address 1: its reply barriers, the notice that a terminal's
// link dropped) is served only once everything that came before it has been: the terminal server
// relies on both. Its settling requests (function 18 naming a terminal) hold up nothing that came
// after them.
//
// While a report is built beside the requests, its requester's next requests, the other reports
// and commands, and the terminal server's requests after it (but its settling requests of
// terminals whose frames before them have all been taken) wait until the report's frames have
// gone out.
std::deque<CQueuedMessage>::iterator CDrovik32Doc::next_to_serve() {
    const bool beside = beside_.busy();
    bool requester_waits = false;
    bool terminal_server_held = false;
    auto best = m_queue.end();
    auto reader = m_queue.end();
    std::uint64_t best_turn = 0;
    std::uint64_t reader_turn = 0;
    std::vector<int> seen;
    auto chosen = [&] { return reader != m_queue.end() ? reader : best; };
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        const int address = it->message.m_addr & 0xFF;
        if (address == frames::kAddrTerminalServer && it->transport == kTransportLink) {
            // A settling request waits for what came before it, but holds nothing after it up.
            std::uint8_t named = 0;
            const bool settle = frames::is_settle_request(it->message, &named);
            if (beside) {
                // Its requests are answered in their order. One that is no settling request waits
                // for the report, and so does what follows it; a settling request of the report's
                // requester waits while frames of the requester wait before it, and so do the
                // terminal server's requests after it.
                if (!settle) return chosen();
                if (terminal_server_held || (kTransportLink * 256 + named == beside_sender_ && requester_waits)) {
                    terminal_server_held = true;
                    continue;
                }
            }
            if (settle && best != m_queue.end()) continue;
            return best == m_queue.end() ? it : chosen();
        }
        const int sender = it->transport * 256 + address;
        if (sender == beside_sender_) requester_waits = true;
        if (std::find(seen.begin(), seen.end(), sender) != seen.end()) continue;
        seen.push_back(sender);
        const bool command =
            frames::is_type1(it->message) && frames::type1_lcode(it->message) == frames::LCODE_COMMAND;
        if (beside && (sender == beside_sender_ || command)) continue;
        auto turn = last_turn_.find(sender);
        const std::uint64_t t = turn == last_turn_.end() ? 0 : turn->second;
        if (best == m_queue.end() || t < best_turn) {
            best = it;
            best_turn = t;
        }
        if (only_reads(it->message) && (reader == m_queue.end() || t < reader_turn)) {
            reader = it;
            reader_turn = t;
        }
    }
    return chosen();
}

bool CDrovik32Doc::has_queued() {
    return next_to_serve() != m_queue.end();
}

void CDrovik32Doc::ProcessMessages(bool whole_queue) {
    const std::int64_t until = platform::monotonic_ms() + kServeSliceMs;
    ctx.batch.open = true;
    for (;;) {
        // A report built beside that is done sends its frames now, and what waited for it
        // takes its turn.
        finish_beside();
        auto next = next_to_serve();
        if (next == m_queue.end()) {
            // Asked for the whole queue, what waits for the report waits for it here.
            if (!whole_queue || !building_beside()) break;
            flush_batch();
            finish_beside(true);
            continue;
        }
        // A report (or command) takes long: what the batch holds for its syncs goes out before it
        // is made, not after it, and what has arrived meanwhile takes its turn with it.
        if (frames::is_type1(next->message) && frames::type1_lcode(next->message) == frames::LCODE_COMMAND) {
            flush_batch();
            ReadSocketMessages();
            next = next_to_serve();
        }
        last_turn_[next->transport * 256 + (next->message.m_addr & 0xFF)] = ++turns_;
        current_ = std::make_unique<CQueuedMessage>(std::move(*next));
        m_queue.erase(next);
        serve(*current_);
        current_.reset();
        // The requests that were waiting are served first; then their syncs are made once and
        // their answers go out. Within the round's time what arrived meanwhile joins the turns as
        // the next batch. After it the server's loop gets its turn (its timers), and comes back
        // at once for what waits; asked for the whole queue, the round serves what waits
        // without taking more.
        const bool late = platform::monotonic_ms() >= until;
        if (has_queued() && !late) continue;
        flush_batch();
        if (!late) {
            ReadSocketMessages();
        } else if (!whole_queue) {
            break;
        }
    }
    flush_batch();
    ctx.batch.open = false;
}

void CDrovik32Doc::flush_batch() {
    SyncBatch& b = ctx.batch;
    if (!b.pending() && held_.empty()) return;
    bool synced = true;
    std::vector<std::function<bool()>> ahead = std::move(b.ahead);
    b.ahead.clear();
    for (auto& sync : ahead) synced = sync() && synced;
    std::vector<std::function<bool()>> syncs = std::move(b.syncs);
    b.syncs.clear();
    // The files' syncs overlap: ORDER.QUE's and the totals' run on helper threads beside the
    // others', which may write the log and so stay on this thread; all are done before anything
    // after them runs or is answered.
    std::vector<std::function<bool()>> beside;
    auto sync_on = [&](bool any_thread, std::function<bool()> sync) {
        if (any_thread) {
            beside.push_back(std::move(sync));
        } else {
            synced = sync() && synced;
        }
    };
    if (b.queue) {
        sync_on(ctx.queue.sync_on_any_thread(), [this] { return ctx.queue.sync(); });
        if (ctx.totals)
            sync_on(ctx.totals->totals_sync_on_any_thread(), [this] { return ctx.totals->sync_totals(); });
    }
    bool keyed_synced = true;
    const bool keyed = b.keyed && ctx.keyed;
    synced = platform::run_beside(
                 [&] {
                     bool ok = true;
                     for (auto& sync : syncs) ok = sync() && ok;
                     if (keyed) {
                         int status = 0;
                         ctx.keyed->csync(&status);
                         keyed_synced = status == 0;
                     }
                     return ok;
                 },
                 beside) &&
             synced;
    b.queue = b.keyed = false;
    std::vector<std::function<void()>> after = std::move(b.after_sync);
    b.after_sync.clear();
    if (synced && keyed_synced) {
        for (auto& run : after) run();
    }
    // The tickets of the batch's orders go to the printers once the orders are on disk.
    later.release_tickets();
    std::vector<HeldFrame> held = std::move(held_);
    held_.clear();
    std::vector<frames::CTermMsg> answers;
    answers.reserve(held.size());
    for (HeldFrame& h : held) {
        if (h.after_keyed_sync && !keyed_synced) {
            // Never acknowledged: the terminal sends the write again.
            report_fault(ctx, "[receive_sbase_record] ",
                         status_text("Record %-22.22s not stored: data base not synced", h.key.c_str()),
                         "RCV REC", status_text("Write not stored: %-22.22s", h.key.c_str()));
            continue;
        }
        answers.push_back(h.msg);
    }
    if (m_pSocket && !answers.empty()) m_pSocket->SendMsgs(answers);
}

int CDrovik32Doc::send_or_hold(const frames::CTermMsg& msg, bool after_keyed_sync, std::string key) {
    if (!m_pSocket) return -1;
    // A request that sends many frames (a report) does not pile them up: the syncs are made
    // now and its frames go out, kMostHeldFrames at a time.
    if (held_.size() >= kMostHeldFrames) flush_batch();
    // The frames of the request being served go out together when it is done (serve), a few
    // writes for a report's hundreds of frames instead of one each.
    if (current_ || holding_ || ctx.batch.pending() || !held_.empty() || after_keyed_sync) {
        held_.push_back(HeldFrame{msg, after_keyed_sync, std::move(key)});
        return static_cast<int>(frames::frame::kHeaderSize + msg.m_length);
    }
    return m_pSocket->SendMsg(msg);
}

void CDrovik32Doc::answer_once_synced(const char* key) {
    ctx.batch.keyed = true;
    frames::CTermMsg msg;
    msg.m_addr = static_cast<std::uint16_t>(ctx.requesting_address);
    msg.m_length = 2;
    msg.m_mesg[0] = msg.m_mesg[1] = 0;
    if (ctx.tracing()) {
        char head[64];
        std::snprintf(head, sizeof head, "MSND Term %.2d Len %.2d Data|", ctx.requesting_address, 2);
        trace(std::string(head) + dump_bytes(msg.m_mesg, 2) + "|");
    }
    send_or_hold(msg, true, std::string(key, 22));
}

void CDrovik32Doc::serve(CQueuedMessage& element) {
    transport = element.transport;
    ctx.requesting_address = element.message.m_addr & 0xFF;
    // Only the request's own bytes: what lies beyond its length (a mailbox slot keeps an earlier
    // request's bytes there) is no part of it.
    std::memset(ctx.message, 0, sizeof ctx.message);
    ctx.message_length = std::min<std::size_t>(element.message.m_length, frames::kMaxBody);
    std::memcpy(ctx.message, element.message.m_mesg, ctx.message_length);
    const int addr = ctx.requesting_address;
    if (is_server_address(addr)) {
        m_bServerRequest = true;
    } else {
        m_bServerRequest = false;
        m_nTermIndex = find_terminal_index(addr);
        ctx.terminal_slot = m_nTermIndex;
        if (m_nTermIndex == -1) {
            answer_zero();
            return;
        }
        // A terminal whose order was being received has moved on to its next request. A server's
        // request never ends a terminal's receive lock.
        ConcurrencySlot& slot = ctx.concurrency[m_nTermIndex];
        if (slot.state == static_cast<std::uint8_t>(m_nTermIndex + 1)) release_concurrency(m_nTermIndex);
    }
    if (!SvMesg1()) SvMesg2();
    // What the request printed goes to the printers only now that it is done: a server that ends
    // inside a request leaves nothing printed that its next start prints again. In a batch with
    // syncs to make, once they are made (flush_batch), and its frames with them; without, its
    // frames go out now.
    if (!ctx.batch.pending()) {
        later.release_tickets();
        if (!held_.empty()) flush_batch();
    }
}

// Only a request of the link is answered later: a request of the mailbox has its one slot there,
// answered before the next is read.
void CDrovik32Doc::build_beside(std::function<void()> build, std::function<void()> finish) {
    if (transport != kTransportLink || !beside_.start(build, finish)) {
        build();
        finish();
        return;
    }
    beside_sender_ = kTransportLink * 256 + ctx.requesting_address;
}

bool CDrovik32Doc::finish_beside(bool wait) {
    const std::function<void()> finish = beside_.take_finish(wait);
    if (!finish) return false;
    const int served_transport = transport;
    const int served_address = ctx.requesting_address;
    transport = kTransportLink;
    ctx.requesting_address = beside_sender_ & 0xFF;
    beside_sender_ = -1;
    holding_ = true;
    finish();
    holding_ = false;
    flush_batch();
    transport = served_transport;
    ctx.requesting_address = served_address;
    return true;
}

void CDrovik32Doc::release_concurrency(int slot) {
    auto free_one = [](ConcurrencySlot& s) {
        s.state = 0;
        std::memset(s.order, ' ', sizeof s.order);
        std::memset(s.operator_number, ' ', sizeof s.operator_number);
    };
    if (slot < 0) {
        for (ConcurrencySlot& s : ctx.concurrency) free_one(s);
    } else if (slot < kTerminalSlots) {
        free_one(ctx.concurrency[slot]);
    }
}

// ---- sending ----

int CDrovik32Doc::MSND(int address, const std::uint8_t* data, std::size_t length) {
    if (!m_pSocket) return -1;
    if (length > frames::kMaxBody) length = frames::kMaxBody;
    if (transport == kTransportMailbox) {
        flush_batch();
        return mailbox.write_mailbox(address, data, length) == 1 ? 1 : -1;
    }
    frames::CTermMsg msg;
    msg.m_addr = static_cast<std::uint16_t>(address);
    msg.m_length = static_cast<std::uint16_t>(length);
    if (length) std::memcpy(msg.m_mesg, data, length);
    if (address != frames::kAddrCreditProgram && ctx.tracing()) {
        char head[64];
        std::snprintf(head, sizeof head, "MSND Term %.2d Len %.2d Data|", address, static_cast<int>(length));
        trace(std::string(head) + dump_bytes(data, length) + "|");
    }
    return send_or_hold(msg);
}

void CDrovik32Doc::answer_zero() {
    const std::uint8_t zero[2] = {0, 0};
    MSND(ctx.requesting_address, zero, sizeof zero);
}

bool CDrovik32Doc::send_to_terminal(int address, const std::uint8_t* data, std::size_t length) {
    if (transport == kTransportMailbox) {
        flush_batch();
        return mailbox.write_mailbox(address, data, length) == 1;
    }
    if (length == 0) {
        const std::uint8_t zero[2] = {0, 0};
        return MSND(address, zero, sizeof zero) > 0;
    }
    return MSND(address, data, length) > 0;
}

void CDrovik32Doc::send_type2_reply(std::uint16_t frame_length) {
    if (frame_length > frames::kMaxBody) frame_length = frames::kMaxBody;
    if (transport == kTransportMailbox) {
        flush_batch();
        mailbox.write_mailbox(ctx.requesting_address, ctx.message, frame_length);
        return;
    }
    if (!m_pSocket) return;
    frames::CTermMsg msg;
    msg.m_addr = current_ ? current_->message.m_addr : static_cast<std::uint16_t>(ctx.requesting_address);
    msg.m_length = frame_length;
    std::memcpy(msg.m_mesg, ctx.message, frame_length);
    send_or_hold(msg);
}

// ---- receiving inside a request ----

bool CDrovik32Doc::take_queued_from(int address, std::uint8_t* buffer, std::size_t capacity, long* length) {
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->transport != transport || (it->message.m_addr & 0xFF) != address) continue;
        std::size_t n = it->message.m_length < capacity ? it->message.m_length : capacity;
        std::memset(buffer, 0, capacity);
        std::memcpy(buffer, it->message.m_mesg, n);
        *length = it->message.m_length;
        m_queue.erase(it);
        return true;
    }
    return false;
}

// The terminal server keeps a terminal's frames back once it has a bound's worth here that its
// settling requests have not answered for, and those are served only after everything before
// them. A request that talks with its terminal frame by frame (an order taken line by line, a
// program sent block by block) would then wait for frames that wait for it: a settling request
// of that terminal is answered as soon as the frames before it that are the terminal's have been
// taken, the other senders' notwithstanding. The answers keep the order of the terminal server's
// requests.
void CDrovik32Doc::answer_settles_of(int address) {
    bool answered = false;
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if (it->transport != kTransportLink) {
            ++it;
            continue;
        }
        const int from = it->message.m_addr & 0xFF;
        if (from == address) break;
        if (from != frames::kAddrTerminalServer) {
            ++it;
            continue;
        }
        std::uint8_t named = 0;
        if (!frames::is_settle_request(it->message, &named) || named != address) break;
        it = m_queue.erase(it);
        frames::CTermMsg zero;
        zero.m_addr = frames::kAddrTerminalServer;
        zero.m_length = 2;
        held_.push_back(HeldFrame{zero, false, std::string()});
        answered = true;
    }
    if (answered) flush_batch();
}

long CDrovik32Doc::receive_from_terminal(int address, std::uint8_t* buffer, std::size_t capacity,
                                         int timeout_ms) {
    // The terminal answers only what it has received.
    flush_batch();
    long length = 0;
    const std::int64_t deadline = platform::monotonic_ms() + (timeout_ms < 0 ? kReceiveWaitMs : timeout_ms);
    for (;;) {
        if (take_queued_from(address, buffer, capacity, &length)) break;
        if (transport == kTransportLink) answer_settles_of(address);
        std::int64_t left = deadline - platform::monotonic_ms();
        if (left <= 0) return -1;
        if (transport == kTransportMailbox) {
            // The mailbox has no descriptor to wait on: it is polled.
            if (!poll_mailbox())
                std::this_thread::sleep_for(std::chrono::milliseconds(left < 100 ? left : 100));
            continue;
        }
        if (!m_pSocket || !m_pSocket->connected()) {
            if (!m_pSocket || !m_pSocket->WaitReadable(0)) return -1;
        }
        if (m_pSocket->WaitReadable(static_cast<int>(left < 100 ? left : 100))) ReadSocketMessages();
    }
    if (address != frames::kAddrCreditProgram && ctx.tracing()) {
        char head[64];
        std::snprintf(head, sizeof head, "MRCV Term %.2d Len %.2d Data|", address, static_cast<int>(length));
        std::size_t n =
            static_cast<std::size_t>(length) < capacity ? static_cast<std::size_t>(length) : capacity;
        trace(std::string(head) + dump_bytes(buffer, n) + "|");
    }
    return length;
}

}  // namespace pos::fs
