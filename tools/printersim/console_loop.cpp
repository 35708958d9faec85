/*
 * Polls standard input, cuts what arrives into lines for the command callback, and calls look
 * after each wait, all on the caller's thread.
 */
#include "tools/printersim/console_loop.h"

#include <poll.h>
#include <unistd.h>

namespace pos::tools {

void run_console(volatile std::sig_atomic_t& stop, const std::function<bool(const std::string&)>& command,
                 const std::function<void()>& look, int wait_ms) {
    std::string pending;
    bool input_open = true;
    while (!stop) {
        // poll passes over a negative descriptor, so after the end of input it serves as a plain
        // sleep of wait_ms.
        pollfd p{input_open ? 0 : -1, POLLIN, 0};
        if (::poll(&p, 1, wait_ms) > 0 && (p.revents & (POLLIN | POLLHUP))) {
            char buf[256];
            const ssize_t r = ::read(0, buf, sizeof buf);
            if (r <= 0)
                input_open = false;  // run on without commands
            else
                pending.append(buf, static_cast<std::size_t>(r));
            for (auto nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n')) {
                // The flag is tested only by the outer loop: complete lines already read still
                // run, and look is called once more.
                if (!command(pending.substr(0, nl))) stop = 1;
                pending.erase(0, nl + 1);
            }
        }
        look();
    }
}

}  // namespace pos::tools
