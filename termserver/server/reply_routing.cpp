// The file server's frames reach only the connection whose request they answer.
//
// The file server names nothing but the destination address on the frames it sends, so a frame
// routed by address alone goes to whatever connection has that address now. After a stall, a
// terminal that had given up on its connection and connected again was handed the late answers
// meant for its old connection, and while the file server was taking an order from the old
// connection, the new connection's requests were taken as lines of that order. The bytes on the
// wire stay as they are (terminals and the file server are fixed programs); instead this side
// relies on two things the file server keeps: its link is one ordered stream each way, and it
// serves the requests of each sender in the order they came (an order intake takes its own
// terminal's frames ahead of others, never another sender's; requests of address 1 are never
// taken ahead of anything).
//
// - Per address, the connection whose frames went to the file server last is the reply owner:
//   the file server's frames for that address go to it, and once it has closed they are dropped,
//   never handed to another connection of the same address.
// - When a frame for the file server comes from another connection of that address, a reply
//   barrier goes first: a request of the terminal server's own (address 1, function 8), which the
//   file server answers for a server with two zero bytes and nothing else. What the file server
//   sends for the address before that answer answers the old owner. The new connection's frames,
//   and every other frame for the address, wait in the queue until the answer is back; the first
//   to go then makes its connection the owner. Barriers are answered in the order they were sent,
//   since the file server serves address 1 in arrival order, so one queue of addresses matches
//   each answer to its barrier. The file server answers most functions, not all: counting
//   answers could never tell which request a frame answers, the barrier does.
// - A frame for an address without an owner (nothing has gone for it since its last barrier, or
//   ever) is something the file server says of its own accord: it goes by address, as before.
// - A request of the same kind (function 18, naming the terminal) bounds what a connection has
//   at the file server: after each kSettleEvery frames a connection sends on (and at once when
//   it reaches its bound) one goes, and its answer says that the file server has served them,
//   answered or not. Until then they count against
//   the connection's kMaxQueuedFrames, so a terminal sending without pause is read only as fast
//   as the file server serves it, and the file server never holds more than that of it.
// - A new or lost file-server link answers nothing sent on the old one: owners, barriers and
//   what connections had at the file server are forgotten, and what waited goes on.
#include <algorithm>
#include <cstdio>

#include "common/frames/frame_builders.h"
#include "common/frames/little_endian.h"
#include "common/frames/message_bodies.h"
#include "termserver/server/ts_document.h"

namespace pos::ts {

using namespace pos::frames;

CTermMsg CVORKDoc::make_reply_barrier() {
    CTermMsg m;
    m.m_addr = kAddrTerminalServer;
    std::uint8_t body[type1::kHeaderSize] = {':', ':', ':', ':'};
    put_u16(body + type1::kLcode, LCODE_ASSIGN_ORDER_NUMBER);
    put_u16(body + type1::kMslng, type1::kHeaderSize);
    m.set_body(std::span<const std::uint8_t>(body, sizeof body));
    return m;
}

// The file server's refusal of a server's request: two zero bytes to address 1.
bool CVORKDoc::is_barrier_answer(const CTermMsg& msg) {
    return msg.m_addr == kAddrTerminalServer && msg.m_length == 2 && msg.m_mesg[0] == 0 && msg.m_mesg[1] == 0;
}

CVORKDoc::Route CVORKDoc::forward_to_file_server(CPendingMsg& element) {
    CTermMsg& msg = element.msg;
    if (fs_link_) {
        // Never back to the file server itself: what it sent and nobody here serves would only
        // come round again.
        if (msg.m_addr == file_server_address() || element.owner == fs_link_) {
            trace("Bad addr, can not Send Message To TKV_FS");
            return Route::kDone;
        }
        if (!element.owner) {
            SendMsg(fs_link_, msg);  // the terminal server's own request
            return Route::kDone;
        }
        return forward_for_connection(element);
    }
    trace("No socket connection to To TKV_FS");
    if (msg.m_addr > kAddrCreditProgram && element.owner) {
        SendMsg(element.owner, make_no_file_server_answer(msg.m_addr));
        char buf[64];
        std::snprintf(buf, sizeof buf, "Term %d No TKV_FS Socket, Msg Discarded", msg.m_addr);
        ShowStatusBarText(buf);
    }
    return Route::kDone;
}

CVORKDoc::Route CVORKDoc::forward_for_connection(CPendingMsg& element) {
    const std::uint8_t addr = static_cast<std::uint8_t>(element.msg.m_addr & 0xFF);
    ReplyRoute& r = routes_[addr];
    if (!r.barrier && (r.owner || r.owner_gone) && r.owner != element.owner) send_barrier(addr);
    if (r.barrier) {
        element.forward_only = true;
        return Route::kWait;
    }
    r.owner = element.owner;
    r.owner_gone = false;
    SendMsg(fs_link_, element.msg);
    CTerminalSocket* owner = element.owner;
    ++owner->at_file_server;
    ++owner->unsettled_frames;
    // At its bound with nothing more of it queued here, what is unsettled would otherwise wait
    // for frames that cannot come.
    if (owner->unsettled_frames >= kSettleEvery || (!has_room(*owner) && owner->queued_frames == 0))
        send_settle(owner);
    return Route::kDone;
}

void CVORKDoc::send_barrier(std::uint8_t addr) {
    tracef("Term %d on another connection: reply barrier sent to TKV_FS", addr);
    routes_[addr].barrier = true;
    barriers_.push_back(addr);
    sent_barriers_.push_back(SentBarrier{true, 0, 0});
    SendMsg(fs_link_, make_reply_barrier());
}

void CVORKDoc::send_settle(CTerminalSocket* socket) {
    sent_barriers_.push_back(SentBarrier{false, socket->serial(), socket->unsettled_frames});
    socket->unsettled_frames = 0;
    SendMsg(fs_link_, make_settle_request(socket->terminal_address()));
}

void CVORKDoc::barrier_answered() {
    const SentBarrier sent = sent_barriers_.front();
    sent_barriers_.pop_front();
    if (!sent.reply) {
        // The connection's frames before it are served: it may have as many more.
        for (const auto& s : sockets_) {
            if (s->serial() != sent.socket) continue;
            s->at_file_server = std::max(0, s->at_file_server - sent.frames);
            tracef("Term %d: %d frames served by TKV_FS", s->terminal_address(), sent.frames);
        }
        return;
    }
    const std::uint8_t addr = barriers_.front();
    barriers_.pop_front();
    tracef("Term %d reply barrier answered by TKV_FS", addr);
    routes_[addr] = ReplyRoute{};
    release_forwards(addr, false);
}

void CVORKDoc::relay_from_file_server(const CTermMsg& msg) {
    const ReplyRoute& r = routes_[msg.m_addr & 0xFF];
    if (r.owner || r.owner_gone) {
        if (r.owner && !r.owner->closed()) {
            SendMsg(r.owner, msg);
        } else {
            tracef("Term %d late reply for a closed connection, Msg Discarded", msg.m_addr);
        }
        return;
    }
    if (CTerminalSocket* peer = FindSocket(msg.m_addr)) {
        SendMsg(peer, msg);
        return;
    }
    if (msg.m_addr > kAddrTerminalServer) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "No Term %d Socket, Msg Discarded", msg.m_addr);
        ShowStatusBarText(buf);
    }
}

void CVORKDoc::forget_routes_of(const CTerminalSocket* socket) {
    for (ReplyRoute& r : routes_) {
        if (r.owner != socket) continue;
        r.owner = nullptr;
        r.owner_gone = true;
    }
}

void CVORKDoc::reset_routes() {
    if (!barriers_.empty())
        tracef("TKV_FS link changed: %d reply barriers dropped", static_cast<int>(barriers_.size()));
    routes_.fill(ReplyRoute{});
    barriers_.clear();
    sent_barriers_.clear();
    for (const auto& s : sockets_) s->at_file_server = s->unsettled_frames = 0;
    release_forwards(0, true);
}

// Frames that waited behind a barrier go on at once.
void CVORKDoc::release_forwards(std::uint8_t addr, bool every_address) {
    for (CPendingMsg& e : pending_) {
        if (!e.forward_only || (!every_address && (e.msg.m_addr & 0xFF) != addr)) continue;
        e.retry_at_ms = 0;
        rewalk_ = true;
    }
}

}  // namespace pos::ts
