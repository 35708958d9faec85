// Addresses, codes and the configured port: what the socket class and its callers share.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/socket.h"

namespace pos::platform {

inline constexpr std::uint16_t kDefaultPort = 700;

// Several errno values share one code, so the mapping cannot be reversed; TcpSocket keeps the
// errno beside it for that reason. EAGAIN needs no case of its own, as on Linux it equals
// EWOULDBLOCK and a second label would not compile.
int wsa_error_from_errno(int err) {
    switch (err) {
        case 0: return 0;
        case EINTR: return kWsaEintr;
        case EBADF: return kWsaEbadf;
        case EACCES:
        case EPERM: return kWsaEacces;
        case EFAULT: return kWsaEfault;
        case EMFILE:
        case ENFILE: return kWsaEmfile;
        case EWOULDBLOCK: return kWsaEwouldblock;
        case EINPROGRESS: return kWsaEwouldblock;  // what a non-blocking Winsock connect answers
        case EALREADY: return kWsaEalready;
        case ENOTSOCK: return kWsaEnotsock;
        case EMSGSIZE: return kWsaEmsgsize;
        case EAFNOSUPPORT: return kWsaEafnosupport;
        case EADDRINUSE: return kWsaEaddrinuse;
        case EADDRNOTAVAIL: return kWsaEaddrnotavail;
        case ENETDOWN: return kWsaEnetdown;
        case ENETUNREACH: return kWsaEnetunreach;
        case ENETRESET: return kWsaEnetreset;
        case ECONNABORTED: return kWsaEconnaborted;
        case ECONNRESET:
        case EPIPE: return kWsaEconnreset;  // writing to a peer that is gone
        case ENOBUFS:
        case ENOMEM: return kWsaEnobufs;
        case EISCONN: return kWsaEisconn;
        case ENOTCONN: return kWsaEnotconn;
        case ESHUTDOWN: return kWsaEshutdown;
        case ETIMEDOUT: return kWsaEtimedout;
        case ECONNREFUSED: return kWsaEconnrefused;
        case EHOSTDOWN: return kWsaEhostdown;
        case EHOSTUNREACH: return kWsaEhostunreach;
        default: return kWsaEinval;
    }
}

std::uint16_t default_port() {
    const char* env = std::getenv("POS_PORT");
    if (!env || !*env) return kDefaultPort;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(env, &end, 10);
    // strtol skips leading blanks and takes a sign, so the first character must be a digit: "+800"
    // and " 800" give the default, as do "800x" (text left over), "0" and "65536" (out of range).
    if (errno != 0 || *end != '\0' || v < 1 || v > 65535 || !(*env >= '0' && *env <= '9')) return kDefaultPort;
    return static_cast<std::uint16_t>(v);
}

bool is_local_address(const std::string& ipv4) {
    in_addr a{};
    if (inet_pton(AF_INET, ipv4.c_str(), &a) != 1) return false;
    if ((ntohl(a.s_addr) >> 24) == 127) return true;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
        // An interface without an address has a null ifa_addr, and the list also holds other
        // families, whose structures are not a sockaddr_in.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        sockaddr_in sin{};
        std::memcpy(&sin, i->ifa_addr, sizeof sin);
        found = sin.sin_addr.s_addr == a.s_addr;
    }
    // The loop only borrows the nodes, so the list is freed once, after the search.
    freeifaddrs(list);
    return found;
}

}  // namespace pos::platform
