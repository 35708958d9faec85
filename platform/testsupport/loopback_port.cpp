/*
 * Listens on port 0, which makes the system choose a free port itself.
 */
#include "platform/testsupport/loopback_port.h"

#include "platform/socket.h"

namespace pos::testsupport {

std::uint16_t free_loopback_port() {
    platform::TcpSocket probe;
    if (!probe.listen(0, 5, "127.0.0.1")) return 0;
    return probe.local_port();
}

}  // namespace pos::testsupport
