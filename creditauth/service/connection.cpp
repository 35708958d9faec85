/*
 * Polls a connected socket for the peer's close and runs OnClose on finding one.
 */
#include "creditauth/service/connection.h"

#include "common/hostlink/socket_wait.h"

namespace pos::cr {

bool Connection::TakeCloseNotification() {
    if (!IsConnected() || fd() < 0 || !shell::peer_has_closed(fd())) return false;
    OnClose();
    return true;
}

}  // namespace pos::cr
