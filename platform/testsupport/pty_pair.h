// A pseudo-terminal pair for serial tests and device simulators: the port under test opens the
// slave by its path (directly or through the "Ports" registry value); the test plays the device
// on the master. The slave starts in raw mode, so nothing the test writes is echoed back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pos::testsupport {

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // False when no pair could be made (error() says why).
    bool ok() const { return master_ >= 0; }
    const std::string& error() const { return error_; }
    const std::string& slave_path() const { return slave_path_; }
    int master_fd() const { return master_; }

    // The default time of the calls below: only bytes that never come (or never go) run into it,
    // so it is generous for a loaded machine.
    static constexpr int kEventLimitMs = 60000;

    // Writes all bytes to the master within the time; false when they did not all go.
    bool write(std::string_view bytes, int timeout_ms = kEventLimitMs);
    // Reads until n bytes have come or the time is up; returns what came.
    std::string read(std::size_t n, int timeout_ms = kEventLimitMs);
    // Reads until `end` has come (returned with it) or the time is up.
    std::string read_until(std::string_view end, int timeout_ms = kEventLimitMs);
    // Closes the master side: the port sees its device hang up.
    void close_master();
    // Everything that has come and goes on coming, until `quiet_ms` pass without a byte.
    std::string drain(int quiet_ms = 50);

private:
    int master_ = -1;
    int slave_keep_ = -1;  // keeps the slave side alive between opens of the port
    std::string slave_path_;
    std::string error_;
};

}  // namespace pos::testsupport
