/*
 * Accepts connections, turns their bytes into checked frames, queues these in one deque and routes
 * each to a local service, to the file server or back to a terminal. A socket round and a timer
 * tick both end in the same queue walk, which also flushes the output queued on the way. Queued
 * frames, the file server link and the reply routes hold raw pointers into the list of
 * connections, so a connection has to be taken out through the one removal routine that clears
 * them all. Work that can re-enter, such as a box running the window's loop, is stopped by flags.
 */
#include "termserver/server/ts_document.h"

#include <algorithm>
#include <cstdio>

#include "common/services/card_mask.h"
#include "platform/clock.h"
#include "common/frames/frame_builders.h"
#include "common/frames/message_bodies.h"

namespace pos::ts {

using namespace pos::shared;
using namespace pos::frames;

namespace {

// Fills in what the caller left empty. The access settings come before the listen address because
// an empty address is taken from them. After this the constructor can dereference `fs` and
// `access` without a check; `is_local_peer` may stay empty and is tested where it is used.
DocumentOptions with_defaults(DocumentOptions o) {
    if (!o.fs) o.fs = &platform::default_fs();
    if (!o.access) o.access = read_site_access(platform::Registry::machine());
    if (o.listen_address.empty()) o.listen_address = o.access->listen_address();
    if (!o.now_ms) o.now_ms = [] { return platform::monotonic_ms(); };
    if (!o.peer_is_process) {
        o.peer_is_process = [](const CTerminalSocket& peer, pid_t pid) {
            return platform::peer_is_process(peer.fd(), pid);
        };
    }
    return o;
}

}  // namespace

// The initialisers depend on the declaration order in the class: `options_` is complete before
// `fs_` is bound to its file system, and the refusal log's clock reads `options_` through now().
CVORKDoc::CVORKDoc(TsHost& host, ProgramRunner& runner, DocumentOptions options)
    : host_(host),
      runner_(runner),
      options_(with_defaults(std::move(options))),
      fs_(*options_.fs),
      refusals_([this](std::string_view line) { noticef("%.*s", static_cast<int>(line.size()), line.data()); },
                [this](std::string_view line) { trace(line); }, [this] { return now(); }),
      spools_(*this, fs_),
      card_types_(CardTableMode::kTerminalServer, fs_),
      view_(this) {
    access_ = *options_.access;
    for (const std::string& word : access_.bad_words) {
        noticef("%s: \"%s\" is no network and no control terminal; it allows nothing", kTerminalServerKey,
                word.c_str());
    }
}

CVORKDoc::~CVORKDoc() = default;

// ---------------------------------------------------------------- trace and view

void CVORKDoc::trace(std::string_view line) {
    // Tested here as well as in tracef, because some callers pass a plain line without asking
    // first. The masking is then paid for only while tracing is on.
    if (!tracing()) return;
    host_.trace(masked(line));
}

void CVORKDoc::show(const DisplayRecord& rec) {
    // The host is told only when the model reports a change, so a record that alters nothing
    // causes no redraw request.
    if (auto change = view_.ShowRecord(rec)) host_.view_changed(view_, *change);
}

void CVORKDoc::ShowTerminalLine(int addr, int column, std::string_view text) {
    show(make_terminal_line_record(addr, column, text));
}

void CVORKDoc::ShowMessageLine(int column, std::string_view text) {
    show(make_message_line_record(column, text));
}

void CVORKDoc::ShowStatusBarText(std::string_view text) {
    view_.ShowStatusBarText(text);
    host_.view_changed(view_, ViewChange{ViewBox::kStatusBar, 0});
}

void CVORKDoc::ShowClock() {
    // Once the close has begun the clock no longer writes to the view.
    if (close_state_ != 0) return;
    for (const auto& rec : make_clock_records(platform::local_now())) show(rec);
}

void CVORKDoc::request_shutdown() {
    // With an alert still waiting, the request is tied to the newest one, and the countdown starts
    // when that box has been closed. With none waiting it starts now. A repeated request sets the
    // count back to zero.
    if (!alerts_.empty()) {
        alerts_.back().then_shutdown = true;
        return;
    }
    shutdown_request_ = true;
    shutdown_ticks_ = 0;
}

void CVORKDoc::ShowAlerts() {
    if (showing_alerts_) return;  // the box already up shows the later ones after it
    showing_alerts_ = true;
    while (!alerts_.empty()) {
        PendingAlert alert = std::move(alerts_.front());
        // Taken off the deque before the box opens: the box may run the window's loop, which can
        // append further alerts. The loop condition then picks those up in turn.
        alerts_.pop_front();
        host_.message_box(alert.text);
        if (alert.then_shutdown) {
            shutdown_request_ = true;
            shutdown_ticks_ = 0;
        }
    }
    showing_alerts_ = false;
}

// Connections are drained one after the other, each with its own limit of 5000 ms, so the limits
// add up. Each is taken out of the list before it is drained. The queued frames still point at
// destroyed connections until `pending_` is cleared, so nothing may be routed in between.
void CVORKDoc::DeleteContents() {
    while (!sockets_.empty()) {
        std::unique_ptr<CTerminalSocket> s = std::move(sockets_.front());
        sockets_.erase(sockets_.begin());
        s->ShutdownAndDrain(kDrainLimitMs);
    }
    fs_link_ = nullptr;
    reset_routes();
    pending_.clear();
    listener_.reset();
}

// ---------------------------------------------------------------- event loop

std::int64_t CVORKDoc::next_retry_ms() const {
    std::int64_t due = -1;
    for (const auto& e : pending_) {
        // A time of 0 means the frame was not put off, so it does not count. With times 0, 500 and
        // 300 the result is 300; a time already past is returned as it is.
        if (e.retry_at_ms != 0 && (due < 0 || e.retry_at_ms < due)) due = e.retry_at_ms;
    }
    return due;
}

bool CVORKDoc::has_room(const CTerminalSocket& s) {
    // Frames waiting here and frames sent on but not yet settled share one bound of 64: 40 queued
    // and 23 at the file server leave room for one more, 40 and 24 leave none.
    return s.queued_frames + s.at_file_server < kMaxQueuedFrames;
}

bool CVORKDoc::may_read(const CTerminalSocket& s) const {
    return has_room(s) && s.reader().buffered() < kMaxReadAhead;
}

int CVORKDoc::io_wait_ms(int max_wait_ms) const {
    // A negative limit becomes 0 first, since std::clamp below needs its lower bound not to exceed
    // the upper. With a limit of 100, a frame due in 30 ms gives 30 and an overdue one gives 0.
    int wait = std::max(0, max_wait_ms);
    if (std::int64_t due = next_retry_ms(); due >= 0) {
        wait = static_cast<int>(std::clamp<std::int64_t>(due - now(), 0, wait));
    }
    // Frames already read that now have room in their queue are served without waiting: their
    // socket may have nothing more to read, and a wait would hold them up for the whole time.
    if (std::any_of(sockets_.begin(), sockets_.end(), [](const auto& s) {
            return !s->closed() && s->reader().buffered() > 0 && has_room(*s);
        }))
        wait = 0;
    return wait;
}

void CVORKDoc::watch_sockets() {
    if (listener_) io_.watch(listener_->fd(), listener_serial_, true, false);
    for (const auto& s : sockets_) {
        if (s->closed()) continue;
        // A connection that has its share waiting is not read: its peer's sends wait.
        io_.watch(s->fd(), s->serial(), may_read(*s), s->wants_write());
    }
}

void CVORKDoc::ArmIo() {
    watch_sockets();
    io_.settle();
}

void CVORKDoc::QueueOwnRequest(const CTermMsg& msg) {
    // Without an owner the frame counts towards no connection's bound, and if it has to wait it
    // holds back nobody else.
    queue(nullptr, msg);
    ProcessCommandList();
}

void CVORKDoc::ServeIo(int max_wait_ms) {
    watch_sockets();
    io_.wait(io_wait_ms(max_wait_ms), ready_);
    for (const IoWatch::Ready& r : ready_) {
        // The listener is served first. Accepting may remove an older connection that is also in
        // `ready_`; its serial is then not found below and its entry is skipped.
        if (r.serial == listener_serial_) ProcessPendingAccept();
    }
    for (const IoWatch::Ready& r : ready_) {
        if (r.serial == listener_serial_) continue;
        // A connection removed while this round served another is no longer listed.
        auto it = std::find_if(sockets_.begin(), sockets_.end(),
                               [&](const auto& s) { return s->serial() == r.serial; });
        if (it == sockets_.end() || (*it)->closed()) continue;
        CTerminalSocket* s = it->get();
        if (r.writable) s->FlushOutput();
        if (r.readable) ReadSocket(s);
    }
    ProcessCommandList();
    // Frames that waited in a connection's reader for room in the queue.
    std::vector<CTerminalSocket*> waiting;
    for (const auto& s : sockets_)
        if (s->reader().buffered() > 0 && has_room(*s)) waiting.push_back(s.get());
    if (!waiting.empty()) {
        // The pointers were collected beforehand and are checked again here, in case taking the
        // frames of one connection removes another from the list.
        for (CTerminalSocket* s : waiting)
            if (listed(s)) TakeFrames(s);
        ProcessCommandList();
    }
    // A connection the peer closed (or that failed) goes at once, with what it still had queued:
    // nothing of it is kept until the next sweep.
    if (std::any_of(sockets_.begin(), sockets_.end(), [](const auto& s) { return s->closed(); }))
        SweepClosedSockets();
    ShowAlerts();
}

bool CVORKDoc::Tick() {
    if (ticks_stopped_) return false;
    // A nested tick reports true so that its caller goes on ticking; the outer tick gives the real
    // answer.
    if (ticking_) return true;
    ticking_ = true;
    const bool go_on = TickOnce();
    ShowAlerts();
    ticking_ = false;
    return go_on;
}

bool CVORKDoc::TickOnce() {
    // The count is raised before the comparison, so ticks 1 to 50 pass and the 51st, about 5.1 s
    // after the request, ends the ticking. `ticks_stopped_` makes later calls return false too.
    if (shutdown_request_ && ++shutdown_ticks_ > kShutdownTicks) {
        shutdown_ticks_ = 0;
        ticks_stopped_ = true;
        return false;
    }
    WatchServer(fs_watch_);
    WatchServer(cr_watch_);
    // The counter starts at 300, so the very first tick shows the clock and sweeps. It then
    // restarts from 0 and the next sweep comes 51 ticks later.
    if (++clock_counter_ > kTicksPerSweep) {
        clock_counter_ = 0;
        ShowClock();
        SweepClosedSockets();
        flush_refusal_count();
    }
    // Retries frames that have come due even when no socket is active, and its final flush sends
    // the link drop notices the sweep has just queued.
    ProcessCommandList();
    return true;
}

// ---------------------------------------------------------------- connections

void CVORKDoc::ProcessPendingAccept() {
    platform::TcpSocket client;
    while (listener_ && listener_->Accept(&client)) {
        auto socket = std::make_unique<CTerminalSocket>(std::move(client), host_);
        socket->accepted_ms = now();
        if (options_.is_local_peer) socket->set_peer_local(options_.is_local_peer(socket->peer_name()));
        const std::string name = socket->peer_name();
        const std::uint16_t port = socket->peer_port();
        tracef("Accept Name: %s Port: %d", name.c_str(), port);
        if (!admit_peer(*socket)) continue;  // closed as it goes out of scope
        ShowTerminalLine(status_terminal_from_peer(name), 0, name);
        // The same peer address and port arriving again means the earlier connection has been
        // given up. The matches are collected first because RemoveSocket erases from the list
        // being walked, and the new connection is added afterwards so that it cannot match itself.
        std::vector<CTerminalSocket*> replaced;
        for (const auto& s : sockets_) {
            if (s->peer_name() == name && s->peer_port() == port) replaced.push_back(s.get());
        }
        for (CTerminalSocket* s : replaced) RemoveSocket(s);
        sockets_.push_back(std::move(socket));
        ShowStatusBarText(socket_count_text(static_cast<int>(sockets_.size())));
    }
}

void CVORKDoc::ReadSocket(CTerminalSocket* socket) {
    const std::size_t buffered = socket->reader().buffered();
    // The test keeps the unsigned subtraction from wrapping. With 60000 bytes buffered, at most
    // 5536 more are read. Frames are taken even when nothing was read, as whole ones may already
    // be buffered.
    if (buffered < kMaxReadAhead) socket->ReadAvailable(kMaxReadAhead - buffered);
    TakeFrames(socket);
}

// Room is tested before a frame is taken, so one that cannot be queued stays in the reader. Each
// queue() call raises the count, which ends the loop at the bound.
void CVORKDoc::TakeFrames(CTerminalSocket* socket) {
    CTermMsg msg;
    while (has_room(*socket) && take_frame(socket, msg)) queue(socket, msg);
}

// The next frame of a connection that may be served, with the sender checks applied: a
// connection keeps the address its first frame gave it, only the file server started here can be
// the file server's link, and nobody speaks as the terminal server.
bool CVORKDoc::take_frame(CTerminalSocket* socket, CTermMsg& msg) {
    for (;;) {
        // A connection takes its address from its first frame: that is when a terminal has come.
        const bool had_address = socket->terminal_address() != 0;
        FrameReader::Result r = socket->ReceiveMsg(msg);
        if (r == FrameReader::Result::kNeedMore) return false;
        if (r == FrameReader::Result::kDrained) {
            // No peer of the site sends such a frame, and nothing after it can be trusted.
            char why[64];
            std::snprintf(why, sizeof why, "a frame length of %u", socket->reader().drained_length());
            refuse(socket, why);
            return false;
        }

        // Worked out again after the first frame is admitted, because that step may itself have
        // made this connection the link.
        bool from_link = socket == fs_link_;
        if (!from_link && !had_address) {
            if (!admit_first_frame(socket, msg)) return false;
            from_link = socket == fs_link_;
        } else if (!from_link && !still_admitted(socket)) {
            return false;
        }
        if (!from_link && socket->terminal_address() == kAddrFileServer) {
            if (!claim_file_server_link(socket, "File server address")) return false;
            from_link = true;
        }
        if (!from_link) {
            std::uint16_t served = served_address(socket->reader(), msg);
            // Only the low byte is compared, so 0x0201 is refused like 1. The frame is dropped but
            // the connection stays, and the loop goes on to its next frame.
            if ((served & 0xFF) == kAddrTerminalServer) {
                tracef("Address 1 refused from %s", socket->peer_name().c_str());
                continue;
            }
            if (served != msg.m_addr) {
                tracef("Term %02d sent address %d, served as %d", served, msg.m_addr, served);
                // From here on the frame carries the address served for this connection, so
                // routing and replies do not depend on what the sender wrote.
                msg.m_addr = served;
            }
        }
        // Reported once per connection: by the second frame the address is already set.
        if (!had_address && !from_link && socket->terminal_address() >= kFirstTerminalAddr) {
            char line[96];
            std::snprintf(line, sizeof line, "terminal %d connected from %s", socket->terminal_address(),
                          socket->peer_name().c_str());
            host_.status_line(line);
        }
        if (socket->frame_trace && tracing()) trace(msg.LogRead(read_direction(from_link, msg.m_addr)));
        // Reached only by a frame that passed the checks; one skipped above does not refresh the
        // time.
        socket->last_frame_ms = now();
        return true;
    }
}

void CVORKDoc::set_file_server_link(CTerminalSocket* socket) {
    // Setting the same link again must not reset the routes, or replies still expected on it would
    // lose their owners.
    if (fs_link_ == socket) return;
    // Nothing sent on a link before this one is answered any more.
    reset_routes();
    fs_link_ = socket;
    tracef("TKV_FS link: %s Port: %d", socket->peer_name().c_str(), socket->peer_port());
    char line[64];
    std::snprintf(line, sizeof line, "site up on port %u, TKV_FS linked",
                  static_cast<unsigned>(listener_ ? listener_->port() : 0));
    host_.status_line(line);
}

std::uint8_t CVORKDoc::file_server_address() const {
    // Falls back to the standard address while there is no link or the link has not named itself,
    // so route() has a usable value to compare with.
    if (!fs_link_ || fs_link_->terminal_address() == 0) return kAddrFileServer;
    return fs_link_->terminal_address();
}

void CVORKDoc::queue(CTerminalSocket* owner, const CTermMsg& msg, std::int64_t retry_at) {
    // Every increment has to be matched when the frame leaves the queue (walk_pending does it), or
    // has_room would stay wrong and the connection would stop being read.
    if (owner) ++owner->queued_frames;
    CPendingMsg e;
    e.owner = owner;
    e.msg = msg;
    e.queued_ms = now();
    e.retry_at_ms = retry_at;
    pending_.push_back(std::move(e));
}

bool CVORKDoc::listed(const CTerminalSocket* socket) const {
    // Compares pointers without dereferencing the argument, so it can be asked about a connection
    // that has already been destroyed.
    return std::any_of(sockets_.begin(), sockets_.end(), [&](const auto& s) { return s.get() == socket; });
}

// Looks at the low byte, so 0x0105 finds terminal 5. The file server's link and closed connections
// are passed over; with several matches the one accepted first is returned.
CTerminalSocket* CVORKDoc::FindSocket(std::uint16_t addr) const {
    const std::uint8_t low = static_cast<std::uint8_t>(addr & 0xFF);
    if (low == 0 || low == kAddrTerminalServer) return nullptr;
    for (const auto& s : sockets_) {
        if (s.get() != fs_link_ && !s->closed() && s->terminal_address() == low) return s.get();
    }
    return nullptr;
}

CTerminalSocket* CVORKDoc::FindOtherSocket(const CTerminalSocket* socket) const {
    for (const auto& s : sockets_) {
        // Unlike FindSocket, this also returns closed connections and the file server's link.
        if (s.get() != socket && s->terminal_address() == socket->terminal_address()) return s.get();
    }
    return nullptr;
}

void CVORKDoc::RemoveSocket(CTerminalSocket* socket) {
    // Counted even if the connection is not listed, since frames may still be purged below and
    // walk_pending must notice that its index no longer fits.
    ++removals_;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->owner == socket) {
            tracef("Trans Removed %p socket %p ", static_cast<void*>(&*it), static_cast<void*>(socket));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    auto it = std::find_if(sockets_.begin(), sockets_.end(), [&](const auto& s) { return s.get() == socket; });
    if (it == sockets_.end()) return;
    tracef("Socket Removed from sockList %p %p", static_cast<void*>(this), static_cast<void*>(socket));
    credit_links_.erase(socket);
    if (fs_link_ == socket) {
        fs_link_ = nullptr;
        reset_routes();
    }
    forget_routes_of(socket);
    // Erasing destroys the connection, so this comes last, after each step that still uses the
    // pointer.
    sockets_.erase(it);
}

void CVORKDoc::SweepClosedSockets() {
    const std::size_t before = sockets_.size();
    std::vector<CTerminalSocket*> closed;
    for (const auto& s : sockets_) {
        if (s->closed()) closed.push_back(s.get());
    }
    for (CTerminalSocket* s : closed) {
        if (!listed(s)) continue;
        const std::uint8_t addr = s->terminal_address();
        // Tells the file server that the terminal's connection is gone. Nothing is sent if the
        // link itself is the one that closed, or was already removed earlier in this sweep.
        if (addr > kAddrFileServer && fs_link_ && fs_link_ != s) SendMsg(fs_link_, make_link_drop_notice(addr));
        RemoveSocket(s);
    }
    if (sockets_.size() != before) ShowStatusBarText(socket_count_text(static_cast<int>(sockets_.size())));
}

void CVORKDoc::SendMsg(CTerminalSocket* socket, const CTermMsg& msg) {
    // Checked before anything else touches the pointer. For an unlisted one RemoveSocket still
    // clears the queued frames that name it.
    if (!listed(socket)) {
        trace("Unconnected Socket");
        RemoveSocket(socket);
        return;
    }
    // Works on a copy because an empty message is changed before sending; the trace below then
    // shows the frame as it went out.
    CTermMsg out = msg;
    blank_if_empty(out);
    socket->SendMsg(out, false);  // sent at the end of the round (flush_output)
    if (socket->frame_trace && tracing()) trace(out.LogWrite(write_direction(socket == fs_link_, out.m_addr)));
}

// Everything a round of the loop queued for a peer goes out in one send.
void CVORKDoc::flush_output() {
    for (const auto& s : sockets_) {
        if (s->wants_write() && !s->closed()) s->FlushOutput();
    }
}

// ---------------------------------------------------------------- routing

// Frames are routed in arrival order per connection. A frame that waits for a file holds back
// the later frames of its own connection only; everybody else goes on being served.
void CVORKDoc::ProcessCommandList() {
    // A nested call returns at once: the outer walk tests the queue's size at every step and so
    // reaches frames appended meanwhile.
    if (processing_) return;
    processing_ = true;
    do {
        // Cleared before the walk, so a release that happens during it is noticed and leads to
        // another walk.
        rewalk_ = false;
        walk_pending();
    } while (rewalk_);
    processing_ = false;
    flush_output();
}

void CVORKDoc::walk_pending() {
    // Connections with a waiting frame. For a queue A1, B1, A2 where A1 must wait, B1 is served
    // and A2 is skipped, so A's order is kept.
    std::vector<const CTerminalSocket*> held;
    auto is_held = [&](const CTerminalSocket* s) { return s && std::find(held.begin(), held.end(), s) != held.end(); };
    // Read once for the whole walk. A frame put off during it is due later than `t`, so starting
    // again from index 0 does not retry it straight away.
    const std::int64_t t = now();
    std::size_t i = 0;
    while (i < pending_.size()) {
        CPendingMsg& head = pending_[i];
        if (is_held(head.owner)) {
            ++i;
            continue;
        }
        if (head.retry_at_ms > t) {
            if (head.owner) held.push_back(head.owner);
            ++i;
            continue;
        }
        // Moved out before routing, because route() may append to or erase from `pending_` and
        // leave `head` dangling.
        CPendingMsg element = std::move(head);
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        if (element.owner) --element.owner->queued_frames;
        const std::uint64_t removals = removals_;
        // A frame that wants to wait is dropped if its connection was removed while it was being
        // routed.
        if (route(element) == Route::kWait && (!element.owner || listed(element.owner))) {
            element.retry_at_ms = t + (element.forward_only ? kBarrierRetryMs : kRequeueRetryMs);
            if (element.owner) {
                held.push_back(element.owner);
                ++element.owner->queued_frames;
            }
            // Goes back to its old place, ahead of its connection's later frames. The index is
            // capped because removals during routing may have shortened the queue.
            const std::size_t at = std::min(i, pending_.size());
            pending_.insert(pending_.begin() + static_cast<std::ptrdiff_t>(at), std::move(element));
            ++i;
        }
        // A removed connection took its frames out of the queue: walk it again from the start
        // (what lies before `i` is waiting or held, and stays so).
        if (removals_ != removals) i = 0;
    }
}

CVORKDoc::Route CVORKDoc::route(CPendingMsg& element) {
    CTermMsg& msg = element.msg;
    // Already served here in an earlier pass; running the services again would repeat their
    // effects.
    if (element.forward_only) return forward_to_file_server(element);
    const bool from_link = element.owner && element.owner == fs_link_;
    // Short frames to address 0 or 1 from the link are answers to the server's own requests. They
    // end here, and a barrier answer counts only while some barrier is outstanding.
    if (from_link && msg.m_addr <= kAddrTerminalServer && msg.m_length <= 2) {
        if (is_barrier_answer(msg) && !sent_barriers_.empty()) {
            barrier_answered();
        } else {
            trace("Deleting TKV_FS Response message");
        }
        return Route::kDone;
    }
    if (from_link && msg.m_addr != 0 && msg.m_addr != file_server_address()) {
        relay_from_file_server(msg);
        return Route::kDone;
    }
    if (SvMesg1(msg, element.owner)) return Route::kDone;
    // `queued_ms` is unchanged by retries, so a service can measure its wait from when the frame
    // first arrived. Any result other than 0 or 2 sends the frame on to the file server.
    switch (SvMesg2(msg, element.owner, element.queued_ms)) {
        case 0:
            return Route::kDone;
        case 2:
            return Route::kWait;
        default:
            return forward_to_file_server(element);
    }
}

}  // namespace pos::ts
