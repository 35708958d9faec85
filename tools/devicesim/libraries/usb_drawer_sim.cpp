// The simulated USB cash-drawer library: a shared object exporting the four entries of the USB
// cash-drawer library, its drawers kept by devicesim, which it asks over its library link
// (tools/devicesim/library_link.h) at each call: devicesim shows the call, opens a drawer on
// OpenDrawer (answered 3) and keeps it open (GetDrawerStatus 2) until its close command
// (GetDrawerStatus then 1). Drawers 0 and 1 have the handles 1 and 2, with or without devicesim;
// without devicesim no drawer opens (OpenDrawer and GetDrawerStatus answer 0). No thread: each
// call connects when there is no link yet and waits for the answer.
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "terminal/shell/devices/pos_device_library.h"
#include "tools/devicesim/library_link.h"

#define POS_SIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kAnswerMs = 2000;  // devicesim answers at once; a link that does not is dropped

std::mutex g_mu;
int g_fd = -1;
long g_next_id = 0;
pos::tools::link::LineReader* g_reader = nullptr;

void drop_link() {
    if (g_fd >= 0) ::close(g_fd);
    g_fd = -1;
    delete g_reader;
    g_reader = nullptr;
}

// Asks devicesim; `fallback` when there is no link or no answer.
int ask(const std::string& entry, int argument, int fallback) {
    std::lock_guard lock(g_mu);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (g_fd < 0) {
            g_fd = pos::tools::link::connect_link(pos::tools::link::link_socket_path());
            if (g_fd < 0) return fallback;
            g_reader = new pos::tools::link::LineReader;
            if (!pos::tools::link::send_line(g_fd, {"hello", "usb"})) {
                drop_link();
                return fallback;
            }
        }
        const std::string id = std::to_string(++g_next_id);
        if (!pos::tools::link::send_line(g_fd, {"call", id, entry, std::to_string(argument)})) {
            drop_link();  // devicesim went away since the last call: once more on a new link
            continue;
        }
        for (;;) {
            std::string line;
            while (g_reader->next(line)) {
                const auto f = pos::tools::link::split_fields(line);
                if (f.size() >= 4 && f[0] == "re" && f[1] == id)
                    return static_cast<int>(std::strtol(f[3].c_str(), nullptr, 10));
            }
            pollfd p{g_fd, POLLIN, 0};
            if (::poll(&p, 1, kAnswerMs) <= 0 || !g_reader->read_from(g_fd)) break;
        }
        drop_link();
        return fallback;
    }
    return fallback;
}

bool valid(int handle) {
    return handle == 1 || handle == 2;
}

}  // namespace

POS_SIM_EXPORT int GetDrawerHandle(int number) {
    if (number != 0 && number != 1) return 0;
    ask("GetDrawerHandle", number, 0);
    return number + 1;
}

POS_SIM_EXPORT int OpenDrawer(int handle) {
    if (!valid(handle)) return 0;
    return ask("OpenDrawer", handle - 1, 0);
}

POS_SIM_EXPORT int GetDrawerStatus(int handle) {
    if (!valid(handle)) return 0;
    return ask("GetDrawerStatus", handle - 1, 0);
}

POS_SIM_EXPORT int ReleaseDrawerHandle(int handle) {
    if (!valid(handle)) return 0;
    ask("ReleaseDrawerHandle", handle - 1, 0);
    return 0;
}

// The link is closed when the library is unloaded.
__attribute__((destructor)) static void close_link() {
    std::lock_guard lock(g_mu);
    drop_link();
}
