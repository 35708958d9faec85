// The process at the other end of a TCP connection on this machine, from the kernel's own tables
// (see socket.h for why not SO_PEERCRED).
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/socket.h"

namespace pos::platform {
namespace {

bool address_of(int fd, bool peer, sockaddr_in* out) {
    socklen_t len = sizeof *out;
    auto* sa = reinterpret_cast<sockaddr*>(out);
    int r = peer ? ::getpeername(fd, sa, &len) : ::getsockname(fd, sa, &len);
    return r == 0 && out->sin_family == AF_INET;
}

// One row of /proc/net/tcp. Addresses are printed as the 32-bit value of the address in network
// byte order as it lies in memory, so they compare directly with sin_addr.s_addr; ports are
// printed in host order.
struct TcpRow {
    unsigned local_addr = 0, local_port = 0, remote_addr = 0, remote_port = 0;
    unsigned uid = 0;
    unsigned long inode = 0;
};

bool parse_row(const char* line, TcpRow* row) {
    return std::sscanf(line, " %*u: %8X:%4X %8X:%4X %*X %*X:%*X %*X:%*X %*X %u %*d %lu", &row->local_addr,
                       &row->local_port, &row->remote_addr, &row->remote_port, &row->uid, &row->inode) == 6;
}

}  // namespace

bool find_local_peer(int fd, LocalPeer* out) {
    sockaddr_in self{}, peer{};
    if (fd < 0 || !address_of(fd, false, &self) || !address_of(fd, true, &peer)) return false;
    std::FILE* table = std::fopen("/proc/net/tcp", "re");
    if (!table) return false;
    char line[512];
    bool found = false;
    if (std::fgets(line, sizeof line, table)) {  // the heading
        TcpRow row;
        while (!found && std::fgets(line, sizeof line, table)) {
            found = parse_row(line, &row) && row.inode != 0 && row.local_addr == peer.sin_addr.s_addr &&
                    row.local_port == ntohs(peer.sin_port) && row.remote_addr == self.sin_addr.s_addr &&
                    row.remote_port == ntohs(self.sin_port);
        }
        if (found) {
            out->inode = row.inode;
            out->uid = row.uid;
        }
    }
    std::fclose(table);
    return found;
}

bool process_holds_socket(pid_t pid, unsigned long inode) {
    if (pid <= 0 || inode == 0) return false;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = ::opendir(folder.c_str());
    if (!d) return false;
    const std::string wanted = "socket:[" + std::to_string(inode) + "]";
    char target[64];
    bool held = false;
    while (!held) {
        const dirent* e = ::readdir(d);
        if (!e) break;
        if (e->d_name[0] == '.') continue;
        ssize_t n = ::readlinkat(::dirfd(d), e->d_name, target, sizeof target);
        held = n > 0 && static_cast<std::size_t>(n) == wanted.size() &&
               wanted.compare(0, wanted.size(), target, n) == 0;
    }
    ::closedir(d);
    return held;
}

bool peer_is_process(int fd, pid_t pid) {
    LocalPeer peer;
    return find_local_peer(fd, &peer) && process_holds_socket(pid, peer.inode);
}

bool TcpSocket::peer_is_process(pid_t pid) const {
    return platform::peer_is_process(fd_, pid);
}

}  // namespace pos::platform
