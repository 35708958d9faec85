/*
 * Turns blocking calls on the engine thread into tasks on the window loop and hands the answers
 * back. A call looks up its rule, may be answered on the spot, and otherwise posts a request that
 * both threads share and sleeps on cv_ until the state is kDone, the time is up or abort_ is set.
 * The window side runs the handler and moves the state under mutex_, which decides whether an
 * answer still counts. Results, text and host replies are copied into the engine's memory on the
 * engine thread, after a wait that succeeded.
 */
#include "terminal/shell/bridge/pm_bios.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "terminal/shell/bridge/request_table.h"
#include "common/frames/term_msg.h"

namespace pos::shell {

namespace {

// The part of an engine reply area that one reply can reach: a frame body less its head.
constexpr std::size_t kReachableReply = frames::kMaxBody;

// The engine runs below the window thread so that the screen stays responsive while it works.
void lower_engine_priority(int steps) {
    // Linux keeps nice values per thread, so the thread id lowers the caller alone and leaves the
    // window thread as it was.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    // -1 is also a valid nice value; clearing errno first tells it apart from a failure.
    errno = 0;
    int current = ::getpriority(PRIO_PROCESS, tid);
    if (current == -1 && errno != 0) return;
    ::setpriority(PRIO_PROCESS, tid, std::min(19, current + steps));
}

}  // namespace

PmBios::PmBios(WindowLoop& loop, BridgeClock& clock, RequestHandler& handler, frames::TraceSink* trace)
    : loop_(loop), clock_(clock), handler_(handler), trace_(trace) {}

// The engine thread uses the members, so it is joined before they are destroyed.
PmBios::~PmBios() { StopEngine(); }

void PmBios::trace(const char* format, ...) {
    if (!trace_ || !trace_->tracing()) return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    trace_->trace(line);
}

// ---- engine side ----

void PmBios::remember_words(RequestCode code, std::uint16_t count, std::uint16_t value) {
    words_.last_count = count;
    switch (code) {
        case REQ_READ_SCALE:
        case REQ_SET_COM_DEVICE_ENABLE:
        case REQ_READ_COM: words_.serial_device_index = count; break;
        case REQ_POLE_DISPLAY_TEXT: words_.display_index = count; break;
        case REQ_MANAGER_FUNCTIONS: words_.value_416 = value; break;
        case REQ_DELIVERY_HISTORY_DIALOG: words_.value_426 = value; break;
        case REQ_GET_SELECTED_LINE: words_.idle_polls = count; break;
        case REQ_KEYPAD_SET_MODE:
            words_.keypad_mode_count = count;
            words_.keypad_mode_value = value;
            break;
        default: break;
    }
}

std::shared_ptr<PostedRequest> PmBios::new_request(RequestCode code, std::uint16_t count, std::uint16_t value) {
    auto r = std::make_shared<PostedRequest>();
    // Numbers start at 1, so the initial current_seq_ of 0 matches no request.
    r->seq = ++next_seq_;
    r->code = code;
    r->count = count;
    r->value = value;
    r->words = words_;
    r->text = bridge_text();
    return r;
}

bool PmBios::post_and_wait(const std::shared_ptr<PostedRequest>& request, std::optional<std::int64_t> wait_ms) {
    {
        std::lock_guard lock(mutex_);
        if (abort_) throw engine_abort{};
        request->state = RequestState::kPending;
        current_seq_ = request->seq;
    }
    // The loop may run the task after the bridge is gone; the expired token then keeps it from
    // using this.
    std::weak_ptr<int> alive = alive_;
    loop_.post([this, alive, request] {
        if (alive.lock()) DispatchRequest(request);
    });
    std::unique_lock lock(mutex_);
    // A completion that came before this lock was taken still counts, because the predicate looks
    // at the state and not at the wakeup.
    bool done = clock_.wait(cv_, lock, wait_ms, [&] { return request->state == RequestState::kDone || abort_; });
    // Tested first, so an abort wins even over a request that has just completed.
    if (abort_) {
        request->state = RequestState::kAbandoned;
        throw engine_abort{};
    }
    if (!done || request->state != RequestState::kDone) {
        // Set under the lock that complete() and take_window_input() also take, so whichever comes
        // later sees the other's decision.
        request->state = RequestState::kAbandoned;
        return false;
    }
    return true;
}

// Request 30, for example, returns the handler's result when it is answered in time and 0 after
// 10000 ms without an answer, while an expired request 1 returns 0xFF.
std::uint16_t PmBios::bios_request(RequestCode code, std::uint16_t count, std::uint16_t value) {
    {
        // Checked here as well as in post_and_wait, so an engine whose calls are not posted or are
        // answered on this side still leaves.
        std::lock_guard lock(mutex_);
        if (abort_) throw engine_abort{};
    }
    if (code == REQ_REGISTER_BLOCK) {
        // The original registered the block's address in these two words; the bridge object is
        // the block here, so registering only marks it.
        registered_ = true;
        return 0;
    }
    // Must come before new_request copies words_, so that a request carries its own count and
    // value among them.
    remember_words(code, count, value);
    const RequestRule rule = request_rule(code, value);
    if (!rule.posted) return 0;
    // Done before quiet_answer, so an idle report answered on this side still updates the count
    // and lengthens the waits.
    if (code == REQ_GET_SELECTED_LINE) {
        reader_idle_ = true;
        idle_polls_ = count;
    }
    // Counted before the queue is looked at: a byte put in after the look ends the wait below.
    const std::uint64_t seen = keys_ ? keys_->arrivals() : 0;
    std::uint16_t result = 0;
    if (!quiet_answer(code, result)) {
        auto request = new_request(code, count, value);
        // An expired request leaves the text and the quiet state untouched, and request 1 skips
        // the pause below, having waited already.
        if (!post_and_wait(request, rule.wait_ms)) return takes_window_input(code) ? nothing_taken_answer(code) : 0;
        bridge_text() = request->text;
        result = request->result;
        note_window_answer(code, result, seen);
    }
    if (code == REQ_GET_INPUT_BYTE) {
        if (result != 0xFF) {
            reader_idle_ = false;
        } else if (keys_) {
            clock_.wait_for_key(*keys_, seen, reader_idle_ ? kIdleQueueWaitMs : kEmptyQueuePauseMs);
        } else {
            clock_.pause_ms(kEmptyQueuePauseMs);
        }
    }
    return result;
}

// Example: the window side found the queue empty at 7 arrivals. The next 60 polls get 0xFF here
// and the 61st is posted; if the count moves to 8 first, the next poll is posted at once. An unset
// optional equals no count, so the first poll is posted too.
bool PmBios::quiet_answer(RequestCode code, std::uint16_t& result) {
    if (!keys_) return false;
    const std::uint64_t now = keys_->arrivals();
    if (code == REQ_GET_INPUT_BYTE && queue_empty_at_ == now && quiet_keys_ < kQuietAnswersBetweenLooks) {
        ++quiet_keys_;
        result = 0xFF;
        return true;
    }
    if (code == REQ_GET_SELECTED_LINE && nothing_selected_at_ == now && quiet_lines_ < kQuietAnswersBetweenLooks) {
        ++quiet_lines_;
        result = nothing_taken_answer(code);
        return true;
    }
    return false;
}

// Stores the count from before the request was posted, not the present one. If that was 7 and a
// byte came after the window side looked, the count is now 8, and the next poll is posted instead
// of being answered as empty.
void PmBios::note_window_answer(RequestCode code, std::uint16_t result, std::uint64_t seen) {
    if (!keys_) return;
    if (code == REQ_GET_INPUT_BYTE) {
        queue_empty_at_.reset();
        if (result == 0xFF) queue_empty_at_ = seen;
        quiet_keys_ = 0;
    } else if (code == REQ_GET_SELECTED_LINE) {
        nothing_selected_at_.reset();
        if (result == nothing_taken_answer(code)) nothing_selected_at_ = seen;
        quiet_lines_ = 0;
    }
}

// The shared path of the four host calls. On a timeout or a failed transaction the engine's reply
// areas stay as they were. header_size may be at most kType2HeaderSize, the size of the request's
// array.
std::uint16_t PmBios::host_transaction(const std::shared_ptr<PostedRequest>& request, std::uint8_t* reply_header,
                                       std::size_t header_size, void* reply_data, std::uint16_t not_done) {
    // A host request is work, not idling: the key polls that follow (CLEAR between the retries
    // of a failed read) keep their short pause.
    reader_idle_ = false;
    HostTransaction& host = request->host;
    if (reply_header) std::memcpy(host.reply_header.data(), reply_header, header_size);
    host.reply_data.assign(kReachableReply, 0);
    // Starting from the engine's own bytes means that those the reply does not set come back
    // unchanged. The area must hold at least kReachableReply bytes.
    if (reply_data) std::memcpy(host.reply_data.data(), reply_data, kReachableReply);
    if (!post_and_wait(request, kHostWaitMs)) return kHostTimedOut;
    if (!host.ok) return not_done;
    if (reply_header) std::memcpy(reply_header, host.reply_header.data(), header_size);
    if (reply_data) std::memcpy(reply_data, host.reply_data.data(), kReachableReply);
    return kHostDone;
}

std::uint16_t PmBios::bios_host_request(std::uint16_t function, const void* data, std::uint16_t length,
                                        std::uint8_t* reply_header, void* reply_data) {
    auto request = new_request(REQ_HOST_TRANSACT, 0, 0);
    request->host.function = function;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Copied because the request can outlive this call when the wait runs out.
    if (length > 0) request->host.data.assign(bytes, bytes + length);
    return host_transaction(request, reply_header, kHostResultSize, reply_data, kHostNotDone);
}

std::uint16_t PmBios::bios_host_send_raw(const void* data, std::uint16_t length, std::uint8_t* /*reply_header*/,
                                         void* /*reply_data*/) {
    // The raw send consumes its reply without handing it on: nothing of the engine's is written.
    auto request = new_request(REQ_HOST_SEND_RAW, 0, 0);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (length > 0) request->host.data.assign(bytes, bytes + length);
    return host_transaction(request, nullptr, 0, nullptr, kHost8NotDone);
}

std::uint16_t PmBios::bios_host_request8(const std::uint8_t* caller_header, const void* data, std::uint16_t length,
                                         std::uint8_t* reply_header, void* reply_data) {
    auto request = new_request(REQ_HOST_TRANSACT8, 0, 0);
    // Copied before any reply is written, so caller_header and reply_header may be the same
    // buffer.
    std::memcpy(request->host.caller_header.data(), caller_header, kType2HeaderSize);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (length > 0) request->host.data.assign(bytes, bytes + length);
    return host_transaction(request, reply_header, kType2HeaderSize, reply_data, kHost8NotDone);
}

std::uint16_t PmBios::bios_host_receive8(const std::uint8_t* caller_header, const void* /*data*/,
                                         std::uint16_t /*length*/, std::uint8_t* reply_header, void* reply_data) {
    auto request = new_request(REQ_HOST_RECEIVE8, 0, 0);
    if (caller_header) std::memcpy(request->host.caller_header.data(), caller_header, kType2HeaderSize);
    return host_transaction(request, reply_header, kType2HeaderSize, reply_data, kHost8NotDone);
}

// ---- engine thread ----

void PmBios::StartEngine(EngineMain run_engine, std::function<void()> on_engine_end) {
    // joinable() stays true after the engine has returned, until StopEngine joins it, so a second
    // start does nothing even then. abort_ and stopping_ are not cleared, so a start after
    // StopEngine ends before run_engine is called.
    if (engine_.joinable()) return;
    // Set before the thread exists, so the thread can read it without a lock.
    on_engine_end_ = std::move(on_engine_end);
    engine_ = std::thread([this, run = std::move(run_engine)]() mutable { engine_thread(std::move(run)); });
}

void PmBios::engine_thread(EngineMain run_engine) {
    lower_engine_priority(kEngineNiceSteps);
    try {
        bios_request(REQ_REGISTER_BLOCK, 0, 0);
        run_engine(*this);
    } catch (const engine_abort&) {
    }
    bool closing;
    {
        std::lock_guard lock(stop_mutex_);
        closing = stopping_;
    }
    // An engine ended by request 99 still gets here with closing false, because StopEngine alone
    // sets stopping_.
    if (!closing && on_engine_end_) on_engine_end_();
}

void PmBios::RequestAbort() {
    std::lock_guard lock(mutex_);
    // Changed under the lock, so a waiter cannot miss it between testing its predicate and going
    // to sleep.
    abort_ = true;
    cv_.notify_all();
}

void PmBios::StopEngine() {
    {
        std::lock_guard lock(stop_mutex_);
        // Set before the abort wakes the engine, so the ending thread sees a close and does not
        // call on_engine_end_.
        stopping_ = true;
    }
    RequestAbort();
    // Must not run on the engine thread, which cannot join itself. A second call, as from the
    // destructor, finds nothing to join.
    if (engine_.joinable()) engine_.join();
}

// ---- window side ----

void PmBios::DispatchRequest(const std::shared_ptr<PostedRequest>& request) {
    // True when a handler runs the loop inside itself and the loop brings the next request here.
    if (dispatching_) {
        deferred_.push_back(request);
        return;
    }
    dispatching_ = true;
    run_request(request);
    // A deferred handler may itself run the loop and append more, so the queue is tested again
    // after each one.
    while (!deferred_.empty()) {
        auto next = deferred_.front();
        deferred_.pop_front();
        run_request(next);
    }
    dispatching_ = false;
}

void PmBios::run_request(const std::shared_ptr<PostedRequest>& request) {
    if (takes_window_input(request->code)) {
        take_window_input(request);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // An abandoned request keeps its state and its handler still runs; complete() then drops
        // the answer.
        if (request->state == RequestState::kPending) request->state = RequestState::kRunning;
    }
    DispatchOutcome outcome = handler_.dispatch(*request);
    if (outcome.complete_after_ms) {
        std::weak_ptr<int> alive = alive_;
        // With 200, say, the window thread goes on with other work and the engine stays asleep for
        // those 200 ms, which count against its wait.
        loop_.start_timer(*outcome.complete_after_ms, [this, alive, request] {
            if (alive.lock()) complete(request);
        });
        return;
    }
    complete(request);
}

// The byte or the selection is taken and handed over in one step under the lock, so the engine
// either gets it or has given up before it was taken.
void PmBios::take_window_input(const std::shared_ptr<PostedRequest>& request) {
    std::lock_guard lock(mutex_);
    if (request->state != RequestState::kPending) {
        trace("[PmBios::DispatchRequest] request %u #%llu expired, nothing taken", request->code,
              static_cast<unsigned long long>(request->seq));
        return;
    }
    request->state = RequestState::kRunning;
    // Runs with mutex_ held, so the handler must not call RequestAbort or anything else that locks
    // it. The outcome is ignored: these requests cannot be completed later.
    handler_.dispatch(*request);
    request->state = RequestState::kDone;
    cv_.notify_all();
}

void PmBios::complete(const std::shared_ptr<PostedRequest>& request) {
    std::lock_guard lock(mutex_);
    // kRunning shows that the engine has not given up, and the number that it waits for this
    // request and not a newer one.
    if (request->state == RequestState::kRunning && request->seq == current_seq_) {
        request->state = RequestState::kDone;
        cv_.notify_all();
        return;
    }
    trace("[PmBios::DispatchRequest] late completion of request %u #%llu dropped", request->code,
          static_cast<unsigned long long>(request->seq));
}

}  // namespace pos::shell
