#include "creditauth/service/tkv_cr_view.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "creditauth/exchange/credit_record.h"
#include "creditauth/service/connection.h"
#include "creditauth/service/tkv_cr_doc.h"
#include "platform/clock.h"
#include "platform/process.h"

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

}  // namespace

CTkv_CrView::CTkv_CrView(CTkv_CrDoc& doc) : doc_(doc) {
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
    for (const auto& c : doc_.connections()) {
        if (IsTerminationRequested()) return;
        if (c->IsConnected() || now_ms() / 1000 - c->last_attempt() < kReconnectSeconds) continue;
        if (c->ConnectToServer()) doc_.queues().AddDisplayMsg(c.get(), kCreditAuthInitialized);
    }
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
    if (WriteAuthResponse(*head) >= 0) q.RemoveCompleted(head);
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
