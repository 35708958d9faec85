#include "creditauth/service/tkv_cr_view.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "creditauth/exchange/answer_fields.h"
#include "creditauth/exchange/credit_record.h"
#include "creditauth/service/connection.h"
#include "creditauth/service/tkv_cr_doc.h"
#include "common/services/trace_log.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/test_stop_point.h"

namespace pos::cr {

namespace {

constexpr int kStarting = 0, kConnecting = 1, kRunning = 2, kStopping = 3;
constexpr std::uint8_t kTypeCredit = 3, kTypeDebit = 4;

std::uint16_t token_of(const Reply& token_record, int terminal) {
    return get16(token_record.data() + kReplyRecord + rec::kFirstToken +
                 2 * static_cast<std::size_t>(terminal - 1));
}

bool holds_request(const Reply& reply) {
    const std::uint8_t* record = reply.data() + kReplyRecord;
    const std::uint8_t type = record[rec::kType];
    return get16(record + rec::kStatus) == kStatusRequest && (type == kTypeCredit || type == kTypeDebit);
}

// The kept answer is that of the request in the record: the same key and the same request fields
// after the answer's (amount, order number, tender kind ...).
bool same_request(const std::uint8_t* record, const RecordImage& answered) {
    return std::memcmp(record, answered.data(), rec::kKeyWidth) == 0 &&
           std::memcmp(record + rec::kTrackEnd, answered.data() + rec::kTrackEnd,
                       rec::kRecordNumber - rec::kTrackEnd) == 0;
}

// The terminal of a credit record's key "21ttt"; 0 when the key holds no number.
int terminal_of_key(const std::uint8_t* record) {
    int n = 0;
    for (std::size_t i = 2; i < 5; ++i) {
        if (record[i] < '0' || record[i] > '9') return 0;
        n = n * 10 + (record[i] - '0');
    }
    return n;
}

// The mark of a request taken: its record without the card's data (card input through the track
// field), and the journal records of what of it went to a host.
HeldAnswer TakenMark(const std::uint8_t* record,
                     const std::vector<std::array<std::uint8_t, kJournalBodySize>>& sent = {}) {
    HeldAnswer taken;
    std::memcpy(taken.image.data(), record, kRecordImageSize);
    std::memset(taken.image.data() + rec::kCardInput, 0, rec::kTrackEnd - rec::kCardInput);
    taken.journal = sent;
    return taken;
}

std::string answer_words(const std::uint8_t* answered) {
    const std::string code = field_text(answered, rec::kAnswerCode, rec::kAnswerCodeWidth);
    if (code == "AP") return "AP " + field_text(answered, rec::kApproval, rec::kApprovalWidth);
    std::string message = field_text(answered, rec::kMessage, rec::kMessageWidth);
    while (!message.empty() && message.back() == ' ') message.pop_back();
    return code + " " + message;
}

}  // namespace

CTkv_CrView::CTkv_CrView(CTkv_CrDoc& doc) : doc_(doc), held_("C:\\Pos") {
    if (::pipe2(stop_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) stop_pipe_[0] = stop_pipe_[1] = -1;
    // A request that finds its link reset ends the program, as its main window's close would.
    doc_.set_reset_handler([this](shell::CTSock&) { Close(); });
    doc_.set_seconds_clock([this] { return now_ms() / 1000; });
}

CTkv_CrView::~CTkv_CrView() {
    for (int fd : stop_pipe_) {
        if (fd >= 0) ::close(fd);
    }
}

bool CTkv_CrView::TakeSingleInstance() {
    if (only_one_.held()) return true;
    // A lock file that cannot be made stops no one: the program runs as without the check.
    return only_one_.acquire(kSingleInstanceName) || !only_one_.error().empty();
}

void CTkv_CrView::OnInitialUpdate() {
    period_ = kFirstTickMs;
}

void CTkv_CrView::request_stop() {
    stop_requested_ = true;
    if (stop_pipe_[1] >= 0) {
        char c = 1;
        [[maybe_unused]] ssize_t n = ::write(stop_pipe_[1], &c, 1);
    }
}

void CTkv_CrView::set_clock(std::function<std::int64_t()> now_ms,
                            std::function<void(std::int64_t)> sleep_ms) {
    now_ms_ = std::move(now_ms);
    sleep_ms_ = std::move(sleep_ms);
}

std::int64_t CTkv_CrView::now_ms() const {
    return now_ms_ ? now_ms_() : platform::monotonic_ms();
}

void CTkv_CrView::sleep_ms(std::int64_t ms) {
    if (sleep_ms_) {
        sleep_ms_(ms);
        return;
    }
    pollfd p{stop_pipe_[0], POLLIN, 0};
    if (::poll(&p, stop_pipe_[0] >= 0 ? 1 : 0, static_cast<int>(ms)) > 0) {
        char buf[16];
        while (::read(stop_pipe_[0], buf, sizeof buf) > 0) {
        }
    }
}

bool CTkv_CrView::IsTerminationRequested() {
    return stop_requested_ || doc_.TerminationEventSet();
}

bool CTkv_CrView::AllSocketsDisconnected() const {
    for (const auto& c : doc_.connections()) {
        if (c->IsConnected()) return false;
    }
    return true;
}

bool CTkv_CrView::AnySocketDisconnected() const {
    for (const auto& c : doc_.connections()) {
        if (!c->IsConnected()) return true;
    }
    return false;
}

void CTkv_CrView::deliver_close_notifications() {
    for (const auto& c : doc_.connections()) c->TakeCloseNotification();
}

int CTkv_CrView::OnTimer() {
    if (doc_.connections().empty()) return period_;
    deliver_close_notifications();
    if (IsTerminationRequested()) {
        state_ = kStopping;
    } else if (state_ == kRunning && AllSocketsDisconnected()) {
        state_ = kConnecting;
    }
    switch (state_) {
        case kStarting:
            // The lock before the worker: a second copy's worker would delete the first's log.
            if (!TakeSingleInstance()) {
                state_ = kStopping;
            } else {
                // Every answer is kept on disk until it is written back (AnswerInterruptedRequests).
                doc_.queues().set_answer_keeper([this](const CAuthRequest& r) {
                    HeldAnswer kept;
                    std::memcpy(kept.image.data(), r.working.data() + kReplyRecord, kRecordImageSize);
                    kept.journal = r.journal;
                    if (!held_.keep(link_index(r.connection), r.terminal(), kept)) {
                        shared::write_log_line("Cannot keep the answer of terminal " + std::to_string(r.terminal()));
                    }
                    // The host's answer kept, not yet written back to the terminal's record.
                    platform::test_stop_point("credit_answer_kept");
                });
                // Marked taken on disk before the worker can take it (so before the token goes):
                // a run that ends before the answer is written back leaves the mark for the next
                // (AnswerInterruptedRequests). The mark keeps the key, status and request fields
                // after the card's, no card data.
                doc_.queues().set_taken_keeper([this](Connection* link, const std::uint8_t* record) {
                    const int terminal = terminal_of_key(record);
                    if (terminal > 0) held_.keep(link_index(link), terminal, TakenMark(record));
                });
                // Once the request went to the host the mark also holds its journal records (the
                // request as the day's journal shows it): a run that ends without an answer leaves
                // them to the next, which journals them, since the host may hold the request.
                doc_.queues().set_sent_keeper([this](const CAuthRequest& r) {
                    if (!held_.keep(link_index(r.connection), r.terminal(),
                                    TakenMark(r.record(), r.sent_journal))) {
                        shared::write_log_line("Cannot keep the request of terminal " +
                                               std::to_string(r.terminal()));
                    }
                });
                doc_.StartAuthThread();
                state_ = kConnecting;
            }
            period_ = kStartTickMs;
            break;
        case kConnecting:
            ConnectSockets();
            if (!AllSocketsDisconnected()) state_ = kRunning;
            period_ = kConnectTickMs;
            break;
        case kRunning:
            period_ = running_step();
            break;
        default:
            return stop();
    }
    return period_;
}

int CTkv_CrView::running_step() {
    AuthQueues& q = doc_.queues();
    if (q.GetDisplayMsgCount() > 0) {
        PostDisplayMsg();
        return kBusyTickMs;
    }
    if (IsTerminationRequested()) return kBusyTickMs;
    if (PostOrderQueueRecord() > 0) return kBusyTickMs;
    PostCompletedRequest();
    if (IsTerminationRequested()) return kBusyTickMs;
    // A connection whose first look failed is looked at again before it is polled.
    for (std::size_t i = 0; i < doc_.connections().size(); ++i) {
        AnswerInterruptedOnce(i);
        if (IsTerminationRequested()) return kBusyTickMs;
    }
    PollForAuthRequests();
    if (IsTerminationRequested()) return kBusyTickMs;
    const bool output_waits =
        q.GetOrderQueueRecordCount() > 0 || q.GetCompletedCount() > 0 || q.GetDisplayMsgCount() > 0;
    if (AnySocketDisconnected()) ConnectSockets();
    return output_waits ? kBusyTickMs : kIdleTickMs;
}

int CTkv_CrView::stop() {
    SetExitCode(0);
    doc_.StopAuthThread();
    stopped_in_state3_ = true;
    Close();
    return kNoTimer;
}

int CTkv_CrView::run() {
    std::int64_t next = now_ms() + period_;
    while (!closed_) {
        const std::int64_t left = next - now_ms();
        if (left > 0 && !stop_requested_) sleep_ms(left);
        if (parent_ > 0 && platform::parent_has_ended(parent_)) stop_requested_ = true;
        if (stop_requested_ && doc_.connections().empty()) {
            // No tick runs without a connection, and no worker was started.
            SetExitCode(0);
            break;
        }
        if (now_ms() < next && !stop_requested_) continue;
        const int period = OnTimer();
        if (period == kNoTimer) break;
        next = now_ms() + period;
    }
    if (!stopped_in_state3_) doc_.StopAuthThread();
    return exit_code_;
}

void CTkv_CrView::ConnectSockets() {
    const auto& links = doc_.connections();
    for (std::size_t i = 0; i < links.size(); ++i) {
        Connection& c = *links[i];
        if (IsTerminationRequested()) return;
        if (c.IsConnected() || now_ms() / 1000 - c.last_attempt() < kReconnectSeconds) continue;
        if (!c.ConnectToServer()) continue;
        doc_.queues().AddDisplayMsg(&c, kCreditAuthInitialized);
        AnswerInterruptedOnce(i);
    }
}

void CTkv_CrView::AnswerInterruptedOnce(std::size_t i) {
    // Once a run: later, a request at status 1 without its token may be one this run works on.
    const auto& links = doc_.connections();
    interrupted_answered_.resize(links.size(), false);
    if (interrupted_answered_[i] || !links[i]->IsConnected()) return;
    interrupted_answered_[i] = AnswerInterruptedRequests(*links[i], static_cast<int>(i));
}

bool CTkv_CrView::ReadTokenRecord(Connection& link, Reply& reply) {
    return ReadRecord(link, credit_record_key(0), reply);
}

bool CTkv_CrView::ReadTerminalRecord(Connection& link, int terminal, Reply& reply) {
    return ReadRecord(link, credit_record_key(terminal), reply);
}

int CTkv_CrView::ClearToken(Connection& link, int terminal) {
    const RecordImage image = token_clearing_image(terminal);
    return WriteRecord(link, image.data());
}

int CTkv_CrView::PollForAuthRequests() {
    int result = 1;
    for (const auto& c : doc_.connections()) {
        if (IsTerminationRequested()) return 0;
        if (!c->IsConnected()) continue;
        Reply tokens{};
        if (!ReadTokenRecord(*c, tokens)) continue;
        for (int n = 1; n <= rec::kPolledTerminals; ++n) {
            if (token_of(tokens, n) != kTokenRequest) continue;
            if (IsTerminationRequested()) return 0;
            Reply reply{};
            if (!ReadTerminalRecord(*c, n, reply)) {
                result = 0;
                break;
            }
            // Anything else stays as it is, token and all, and is read again next time.
            if (!holds_request(reply)) continue;
            // A request queued is marked taken on disk first (the taken keeper).
            doc_.queues().AddAuthRequest(c.get(), reply.data());
            ClearToken(*c, n);
        }
    }
    return result;
}

int CTkv_CrView::WriteAuthResponse(CAuthRequest& request) {
    return WriteRecord(*request.connection, request.answer());
}

void CTkv_CrView::PostCompletedRequest() {
    AuthQueues& q = doc_.queues();
    CAuthRequest* head = q.GetNextCompleted();
    if (!head) return;
    if (!head->connection) {
        q.RemoveCompleted(head);
        return;
    }
    // A failed write leaves the answer at the head, to be written again next tick.
    if (WriteAuthResponse(*head) >= 0) {
        held_.release(link_index(head->connection), head->terminal());
        q.RemoveCompleted(head);
    }
}

int CTkv_CrView::link_index(const Connection* link) const {
    const auto& links = doc_.connections();
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (links[i].get() == link) return static_cast<int>(i);
    }
    return 0;
}

void CTkv_CrView::report(Connection& link, const std::string& text) {
    doc_.queues().AddDisplayMsg(&link, text);
    shared::write_log_line(text);
}

bool CTkv_CrView::AnswerInterruptedRequests(Connection& link, int index) {
    bool any = false;
    for (int n = 1; n <= rec::kPolledTerminals && !any; ++n) any = held_.load(index, n).has_value();
    if (!any) return true;
    Reply tokens{};
    if (!ReadTokenRecord(link, tokens)) return false;
    for (int n = 1; n <= rec::kPolledTerminals; ++n) {
        if (IsTerminationRequested()) return false;
        const std::optional<HeldAnswer> held = held_.load(index, n);
        if (!held) continue;
        Reply reply{};
        const bool read = ReadTerminalRecord(link, n, reply);
        const std::uint8_t* record = reply.data() + kReplyRecord;
        // Still the request the earlier run took: a terminal that writes a request again sets
        // its token to 1.
        const bool interrupted = read && holds_request(reply) && token_of(tokens, n) != kTokenRequest &&
                                 same_request(record, held->image);
        const bool answer_kept = get16(held->image.data() + rec::kStatus) == kStatusAnswered;
        char line[160];
        if (answer_kept) {
            if (interrupted) {
                if (WriteRecord(link, held->image.data()) < 0) return false;
                for (const auto& body : held->journal) doc_.queues().AddOrderQueueRecord(&link, body.data());
                held_.release(index, n);
                std::snprintf(line, sizeof line, "Trm %d Answer Of Earlier Run Written: %s", n,
                              answer_words(held->image.data()).c_str());
                report(link, line);
                continue;
            }
            const bool written = read && get16(record + rec::kStatus) == kStatusAnswered &&
                                 std::memcmp(record, held->image.data(), rec::kAnswerEnd) == 0;
            if (!written) {
                // The host answered, but the terminal's record has moved on: the exchange is
                // journaled and the answer reported, never written over another request.
                for (const auto& body : held->journal) doc_.queues().AddOrderQueueRecord(&link, body.data());
                std::snprintf(line, sizeof line, "Trm %d Answer Of Earlier Run Not Delivered: %s", n,
                              answer_words(held->image.data()).c_str());
                report(link, line);
            }
            held_.release(index, n);
            continue;
        }
        // What went to the host unanswered may be held there: the day's journal shows it.
        const auto journal_sent = [&] {
            for (const auto& body : held->journal) doc_.queues().AddOrderQueueRecord(&link, body.data());
        };
        if (!interrupted) {
            journal_sent();
            held_.release(index, n);
            continue;
        }
        RecordImage answer{};
        std::memcpy(answer.data(), record, kRecordImageSize);
        std::string card_type;
        doc_.queues().GetCardType(record, card_type);
        StoreErrorAnswer(record, answer.data(), kAuthInterrupted, card_type);
        if (WriteRecord(link, answer.data()) < 0) return false;
        journal_sent();
        held_.release(index, n);
        std::snprintf(line, sizeof line, "Trm %d Request Interrupted, Host Answer Unknown: ER %s", n,
                      kAuthInterrupted);
        report(link, line);
    }
    return true;
}

int CTkv_CrView::PostOrderQueueRecord() {
    AuthQueues& q = doc_.queues();
    auto head = q.GetNextOrderQueueRecord();
    if (!head) return 0;
    if (!head->connection) {
        q.RemoveOrderQueueRecord();
        return static_cast<int>(q.GetOrderQueueRecordCount());
    }
    // Bound for a file server that is down: it waits for the connection to come back rather
    // than being lost, and holds up nothing else meanwhile.
    if (!head->connection->IsConnected()) return 0;
    if (SendJournalRecord(*head->connection, head->body, doc_.own_address()) >= 0) q.RemoveOrderQueueRecord();
    return static_cast<int>(q.GetOrderQueueRecordCount());
}

void CTkv_CrView::PostDisplayMsg() {
    AuthQueues& q = doc_.queues();
    auto msg = q.GetNextDisplayMsg();
    if (!msg) return;
    if (!msg->text.empty() && msg->connection) SendDisplayMsgToFileServer(*msg->connection, msg->text);
    q.RemoveDisplayMsg();
}

int CTkv_CrView::SendDisplayMsgToFileServer(Connection& link, const std::string& text) {
    return SendStatusBlock(link, text);
}

}  // namespace pos::cr
