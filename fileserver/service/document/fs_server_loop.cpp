/*
 * Keeps the file server alive and serving: run() sleeps in poll() until the nearest deadline or a
 * readable descriptor, serves what arrived, then calls whichever tick methods are due.
 * on_state_timer() takes the link from connecting through data base start-up and registration to
 * normal running, and returns the delay until its next call. Both share state_, because run()
 * watches the link only in the states that expect messages. The ticks end the run by setting
 * stop_, which is tested at the top of each round, while a byte in the stop pipe leaves the loop
 * at once.
 */
#include "fileserver/service/document/fs_server_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/clock.h"
#include "platform/process.h"

namespace pos::fs {

FsServerLoop::FsServerLoop(CDrovik32Doc& doc) : doc_(doc), now_([] { return platform::monotonic_ms(); }) {
    // Non-blocking, so that a write from a signal handler cannot hang on a full pipe. If the pipe
    // cannot be made, both ends stay -1: poll() skips a negative descriptor and request_stop()
    // does nothing.
    if (::pipe2(stop_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) stop_pipe_[0] = stop_pipe_[1] = -1;
}

FsServerLoop::~FsServerLoop() {
    for (int fd : stop_pipe_) {
        if (fd >= 0) ::close(fd);
    }
}

void FsServerLoop::request_stop() {
    if (stop_pipe_[1] >= 0) {
        char c = 1;
        // The byte is not read back, so a stop asked before run() starts still ends it at its
        // first poll. The result can be ignored: a full pipe is readable already.
        [[maybe_unused]] ssize_t n = ::write(stop_pipe_[1], &c, 1);
    }
}

int FsServerLoop::on_state_timer() {
    FsLink* link = doc_.link();
    if (!link) {
        doc_.m_bRegistered = false;
        state_ = LINK_CONNECT;
        return 1000;
    }
    // A link lost since the last tick is made again and registered again; the data base stays
    // open across it.
    const bool lost = link->TakeLost();
    if (state_ != LINK_CONNECT && (lost || !link->connected())) {
        doc_.m_bRegistered = false;
        state_ = LINK_CONNECT;
    }
    // A step that continues enters the next state within the same call; a step that returns leaves
    // state_ for the next tick.
    for (;;) {
        switch (state_) {
            case LINK_CONNECT:
                if (!link->connected()) link->ConnectTerminalSocket();
                // Called for its effect alone: a loss noted up to this connect is used up here, or
                // the next tick would take it for a new one.
                link->TakeLost();
                if (!link->connected()) {
                    if (link_down_too_long()) stop_ = true;
                    return 1000;
                }
                link_down_since_ = -1;
                state_ = LINK_INITIALIZE;
                continue;
            case LINK_INITIALIZE:
                // After a mere reconnect the data base is still initialized and this goes straight
                // on to registering. A failed Initialize() leaves the state as it is, so it is
                // tried again in 1000 ms.
                if (!doc_.m_bInitialized) doc_.Initialize();
                if (doc_.m_bInitialized) state_ = LINK_REGISTER;
                return 1000;
            case LINK_REGISTER:
                doc_.Register();
                registered_at_ = now_();
                state_ = LINK_WAIT_REPLY;
                return 100;
            case LINK_WAIT_REPLY:
                if (doc_.m_bRegistered) {
                    if (!doc_.routing_started) {
                        doc_.later.load_printer_routing();
                        doc_.later.start_routing_worker();
                        doc_.routing_started = true;
                    }
                    doc_.status().forget_shown();
                    doc_.console_status("site up, data base open and registered with TKV_TS");
                    state_ = LINK_RUN;
                    continue;
                }
                // Without a reply the logon is sent again: at 15000 ms it still waits, at 15001 ms
                // it registers anew in this same call.
                if (now_() - registered_at_ > kRegisterRetryMs) {
                    state_ = LINK_REGISTER;
                    continue;
                }
                doc_.ReadSocketMessages();
                doc_.ProcessMessages(false);
                return 100;
            case LINK_RUN:
                // No return here: a closing that is due still runs with the link down, and
                // LINK_CLOSING picks LINK_CONNECT afterwards.
                if (!link->connected()) state_ = LINK_CONNECT;
                // The closing waits for a report under way: it reads the day the closing ends.
                if (!doc_.building_beside() && doc_.IsClosingDue()) {
                    state_ = LINK_CLOSING;
                    continue;
                }
                doc_.status().send_status_lines(doc_.ctx.queue.next_free, doc_.ctx.last_closing,
                                                doc_.location_word(location::kAutomaticClosing) != 0);
                doc_.ReadSocketMessages();
                doc_.ProcessMessages(false);
                return 20;
            case LINK_CLOSING:
                if (!doc_.later.closing()) {
                    // Without a closing routine the request is dropped, and the automatic
                    // closing is not tried again on every tick.
                    doc_.closing_available = false;
                }
                // IsClosingDue() answers true on this flag before it looks at closing_available.
                // Left set, it would send LINK_RUN and LINK_CLOSING round in this loop without a
                // return.
                doc_.m_bCloseRequested = false;
                // Taken from the platform clock and not from now_, because run() compares it with
                // that clock.
                clear_message_at_ = platform::monotonic_ms() + kClearMessageMs;
                // A closing that stopped part-way leaves the day's files closed: no request is
                // served until an Initialize finishes it.
                state_ = !link->connected() ? LINK_CONNECT : doc_.closing_unfinished ? LINK_INITIALIZE : LINK_RUN;
                continue;
            default:
                state_ = LINK_CONNECT;
                continue;
        }
    }
}

// Counted from the first connect that failed; a connect that works starts it afresh.
bool FsServerLoop::link_down_too_long() {
    const std::int64_t now = now_();
    // With the limit at 8000 ms and the first failure at 20000, the first tick at or after 28000
    // ends the run.
    if (link_down_since_ < 0) link_down_since_ = now;
    if (now - link_down_since_ < link_down_limit_ms_) return false;
    char line[128];
    std::snprintf(line, sizeof line, "[CDrovik32View::OnTimer] No link to TKV_TS for %lld ms, closing",
                  static_cast<long long>(now - link_down_since_));
    doc_.trace(line);
    return true;
}

void FsServerLoop::on_terminate_timer() {
    if (doc_.m_hTerminateAll.is_open() && doc_.m_hTerminateAll.is_set()) stop_ = true;
    if (parent_ > 0 && platform::parent_has_ended(parent_)) {
        doc_.trace("[TerminateCheckProc] TKV_TS has ended, closing");
        stop_ = true;
    }
}

void FsServerLoop::on_service_timer() {
    doc_.poll_mailbox();
    doc_.ProcessMessages(false);
    doc_.refusals.flush();
}

void FsServerLoop::run() {
    std::int64_t now = platform::monotonic_ms();
    std::int64_t next_state = now + first_tick_ms_;
    std::int64_t next_terminate = now + kTerminateCheckMs;
    std::int64_t next_service = now + kServiceTickMs;
    while (!stop_) {
        now = platform::monotonic_ms();
        std::int64_t next = std::min({next_state, next_terminate, next_service});
        if (clear_message_at_ >= 0) next = std::min(next, clear_message_at_);
        pollfd fds[3];
        int n = 0;
        fds[n++] = {stop_pipe_[0], POLLIN, 0};
        FsLink* link = doc_.link();
        // In the other states nothing here would drain the link, and a readable descriptor would
        // make each poll() return at once.
        const bool read_link = link && (state_ == LINK_WAIT_REPLY || state_ == LINK_RUN) && link->poll_fd() >= 0;
        const int link_at = n;
        if (read_link) fds[n++] = {link->poll_fd(), POLLIN, 0};
        // A report built beside the requests: done, its frames go out.
        const int beside_at = n;
        if (doc_.building_beside() && doc_.beside_fd() >= 0) fds[n++] = {doc_.beside_fd(), POLLIN, 0};
        // Requests left queued by a round that ran its time are served again at once.
        int timeout = next > now && !doc_.has_queued() ? static_cast<int>(next - now) : 0;
        // A signal makes this return -1: the descriptors are skipped for this round, due timers
        // still run, and a stop byte is found by the next poll.
        int ready = ::poll(fds, static_cast<nfds_t>(n), timeout);
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            stop_ = true;
            break;
        }
        // Any event counts, not just POLLIN, so a hang-up or error on the descriptor is also
        // passed on.
        if (ready > 0 && beside_at < n && fds[beside_at].revents) doc_.finish_beside();
        if ((ready > 0 && read_link && fds[link_at].revents) || doc_.has_queued()) {
            doc_.ReadSocketMessages();
            doc_.ProcessMessages(false);
        }
        now = platform::monotonic_ms();
        // The period counts from before the step. After a long closing the deadline has already
        // passed and the next round ticks at once.
        if (now >= next_state) next_state = now + on_state_timer();
        if (now >= next_terminate) {
            on_terminate_timer();
            next_terminate = now + kTerminateCheckMs;
        }
        if (now >= next_service) {
            on_service_timer();
            next_service = platform::monotonic_ms() + kServiceTickMs;
        }
        if (clear_message_at_ >= 0 && now >= clear_message_at_) {
            doc_.status().display_message_line(0, 1, " ");
            clear_message_at_ = -1;
        }
    }
}

}  // namespace pos::fs
