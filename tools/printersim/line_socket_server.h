// Serves one simulated port's line socket (serial_line_bridge.h) for a port opened by another
// program: one client at a time, each two-byte request (operation, value) answered with one
// byte, the input lines as the simulator has them after the request.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace pos::tools {

class LineSocketServer {
  public:
    // Runs on the server's thread for each request; returns the input lines.
    using Answer = std::function<std::uint8_t(std::uint8_t op, std::uint8_t value)>;

    // Listens at `socket_path` (a file left there is replaced); null when the socket cannot be
    // made. The socket file stays when the server ends: its owner removes it.
    // `closed` runs on the server's thread when a port's connection ends: the port was closed,
    // or its program died without closing it.
    static std::unique_ptr<LineSocketServer> listen(const std::string& socket_path, Answer answer,
                                                    std::function<void()> closed = {});
    ~LineSocketServer();
    LineSocketServer(const LineSocketServer&) = delete;
    LineSocketServer& operator=(const LineSocketServer&) = delete;

  private:
    LineSocketServer(int listen_fd, Answer answer, std::function<void()> closed);
    // Waits for `fd` or the stop; false on the stop.
    bool wait(int fd);
    void run();
    // Serves one port's requests; true when the port's side ended, false on the stop.
    bool serve(int conn);

    Answer answer_;
    std::function<void()> closed_;
    int listen_fd_;
    int stop_fd_;
    std::thread thread_;
};

}  // namespace pos::tools
