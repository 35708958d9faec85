// Who may connect, and what a connection may speak as. Every frame the terminal server takes is
// from an address of the site: a terminal (4 to 32) that the file server's terminal map holds
// (once a logon has given one), or a program the terminal server started itself, seen by the
// kernel's view of the connection (the file server 3, the credit program 2). A peer outside the
// site's terminal network is closed as it connects, and so is a connection whose first frame names
// any other address, and one that sends a frame no site program sends. Connections are bounded in
// all and per peer address; when a bound is reached the oldest connection that has not yet named
// itself makes room, or else the one idle longest, so that idle or junk connections never keep a
// terminal out. A terminal's new connection takes the place of its older ones from its address.
//
// The refusals are logged (the terminal server's log and its standard error), every one of them
// through the one bound of shared::RefusalLog: a flood is logged kRefusalsLogged lines at a time,
// with the count of the rest.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/socket.h"
#include "termserver/server/ts_document.h"

namespace pos::ts {

using namespace pos::frames;

void CVORKDoc::refusal_notice(const std::string& line) { refusals_.refuse(line); }

void CVORKDoc::flush_refusal_count() { refusals_.flush(); }

bool CVORKDoc::refuse(CTerminalSocket* socket, const std::string& why) {
    char line[256];
    std::snprintf(line, sizeof line, "Connection from %s Port: %d refused: %s", socket->peer_name().c_str(),
                  socket->peer_port(), why.c_str());
    refusal_notice(line);
    if (listed(socket)) {
        RemoveSocket(socket);
    } else {
        socket->Close();
    }
    return false;
}

bool CVORKDoc::admit_peer(CTerminalSocket& socket) {
    if (!access_.allows_peer(socket.peer_name())) return refuse(&socket, "not on the site's terminal network");
    if (!make_room_for(socket.peer_name())) return refuse(&socket, "too many connections");
    return true;
}

// Whether a connection may be closed to make room: one that has not named itself, and one that
// has but is idle (nothing sent for kNamedIdleMs, nothing of it queued either way). Never the
// links of the programs started here.
bool CVORKDoc::may_make_room(const CTerminalSocket& s) const {
    if (&s == fs_link_ || credit_links_.count(&s)) return false;
    if (s.terminal_address() == 0) return true;
    return s.queued_frames == 0 && !s.wants_write() && now() - s.last_active_ms() >= kNamedIdleMs;
}

// Room for one more connection from `peer`; false when every connection that counts against the
// bound is busy. The silent ones go first, oldest first; then the idle ones, idle longest first.
bool CVORKDoc::make_room_for(const std::string& peer) {
    auto from_peer = [&] {
        return static_cast<std::size_t>(std::count_if(sockets_.begin(), sockets_.end(), [&](const auto& s) {
            return s->peer_name() == peer;
        }));
    };
    for (;;) {
        const bool peer_full = from_peer() >= kMaxConnectionsPerPeer;
        const bool all_full = sockets_.size() >= kMaxConnections;
        if (!peer_full && !all_full) return true;
        CTerminalSocket* oldest = nullptr;
        auto before = [](const CTerminalSocket* a, const CTerminalSocket* b) {
            const bool a_silent = a->terminal_address() == 0, b_silent = b->terminal_address() == 0;
            if (a_silent != b_silent) return a_silent;
            return a->last_active_ms() < b->last_active_ms();
        };
        for (const auto& s : sockets_) {
            if (!may_make_room(*s)) continue;
            if (peer_full && !all_full && s->peer_name() != peer) continue;
            if (!oldest || before(s.get(), oldest)) oldest = s.get();
        }
        if (!oldest) return false;
        if (oldest->terminal_address() == 0) {
            refuse(oldest, "silent, making room for a new connection");
        } else {
            char why[96];
            std::snprintf(why, sizeof why, "terminal %d idle, making room for a new connection",
                          oldest->terminal_address());
            refuse(oldest, why);
        }
    }
}

// A terminal that connects again from its address gives its older connections up: they go, with
// what they had queued and any answer still owed to them.
void CVORKDoc::replace_older_links(CTerminalSocket* socket) {
    const std::uint8_t a = socket->terminal_address();
    if (a < kFirstTerminalAddr) return;
    std::vector<CTerminalSocket*> older;
    for (const auto& s : sockets_) {
        if (s.get() != socket && s.get() != fs_link_ && !credit_links_.count(s.get()) && s->terminal_address() == a &&
            s->peer_name() == socket->peer_name()) {
            older.push_back(s.get());
        }
    }
    for (CTerminalSocket* s : older) {
        char why[96];
        std::snprintf(why, sizeof why, "terminal %d connected again from Port: %d", a, socket->peer_port());
        refuse(s, why);
    }
}

bool CVORKDoc::admit_first_frame(CTerminalSocket* socket, const CTermMsg& msg) {
    const std::uint16_t a = msg.m_addr;
    char why[96];
    if (a == 0 || a > kLastTerminalAddr) {
        std::snprintf(why, sizeof why, "address %u is no address of the site", a);
        return refuse(socket, why);
    }
    if (a == kAddrTerminalServer) return refuse(socket, "address 1 is the terminal server's own");
    if (a == kAddrFileServer) return true;  // the file server's claim is taken with the frame
    if (a == kAddrCreditProgram) return claim_credit_link(socket);
    if (!still_admitted(socket)) return false;
    replace_older_links(socket);
    return true;
}

bool CVORKDoc::still_admitted(CTerminalSocket* socket) {
    const int a = socket->terminal_address();
    if (a < kFirstTerminalAddr || !map_known_ || terminal_flags_[static_cast<std::size_t>(a - 1)]) return true;
    char why[96];
    std::snprintf(why, sizeof why, "terminal %d is not in the site's terminal map", a);
    return refuse(socket, why);
}

// Only the credit program started here speaks as address 2 (one connection per host it serves).
bool CVORKDoc::claim_credit_link(CTerminalSocket* socket) {
    const char* refusal = nullptr;
    if (!socket->peer_is_local()) {
        refusal = "address 2 from a peer not on this machine";
    } else {
        const ServerState cr = runner_.server_state(kCreditProgram);
        if (!cr.running) {
            refusal = "address 2 while no credit program started here runs";
        } else if (!options_.peer_is_process(*socket, cr.pid)) {
            refusal = "address 2 from a program other than the credit program started here";
        }
    }
    if (refusal) return refuse(socket, refusal);
    credit_links_.insert(socket);
    return true;
}

bool CVORKDoc::may_control(const CTerminalSocket* socket, const char* what) {
    if (!socket || socket == fs_link_ || credit_links_.count(socket)) return true;
    const int a = socket->terminal_address();
    if (access_.is_control_terminal(a)) return true;
    char line[256];
    std::snprintf(line, sizeof line, "%s refused from terminal %d (%s Port: %d): not a control terminal of the site",
                  what, a, socket->peer_name().c_str(), socket->peer_port());
    refusal_notice(line);
    return false;
}

}  // namespace pos::ts
