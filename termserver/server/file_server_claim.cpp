// Who may be the file server's link. Whoever holds it answers the terminals' record reads, so it
// is not given to any peer that says it is the file server: only to a connection whose other end
// the kernel shows is held by the file server this program started, and never while the link it
// has is still up. A refused claim is logged and its connection dropped with its queued frames.
#include <string>

#include "platform/socket.h"
#include "termserver/server/ts_document.h"

namespace pos::ts {

using namespace pos::frames;

bool CVORKDoc::claim_file_server_link(CTerminalSocket* socket, const char* what) {
    if (socket == fs_link_) return true;
    const char* refusal = nullptr;
    if (!socket->peer_is_local()) {
        refusal = "not on this machine";
    } else if (fs_link_ && !fs_link_->closed()) {
        refusal = "the file server's link is up";
    } else {
        const ServerState fs = runner_.server_state(kFileServerProgram);
        if (!fs.running) {
            refusal = "no file server started here is running";
        } else if (!options_.peer_is_process(*socket, fs.pid)) {
            refusal = "not the file server started here";
        }
    }
    if (!refusal) {
        set_file_server_link(socket);
        return true;
    }
    platform::LocalPeer peer;
    const std::string user =
        platform::find_local_peer(socket->fd(), &peer) ? " user " + std::to_string(peer.uid) : "";
    refusalf("%s refused from %s Port: %d%s: %s", what, socket->peer_name().c_str(), socket->peer_port(),
             user.c_str(), refusal);
    RemoveSocket(socket);
    return false;
}

}  // namespace pos::ts
