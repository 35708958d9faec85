// An overlapped transfer of a serial port: a read, a write or an event wait that goes on while
// its starter does other work. It runs on a thread of its own and ends with a completion that can
// be waited on (event_fd() turns readable, wait_done()) or, for a transfer started with a
// completion routine, handed back to the starter when it waits alertably
// (SerialPort::run_completions). The block and the buffer stay in place until it has ended; one
// block carries one transfer at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

namespace pos::platform {

class SerialTransfer;
// error (kErrorSuccess or the failure), bytes transferred, the block.
using SerialCompletion = std::function<void(std::uint32_t, std::size_t, SerialTransfer&)>;

class SerialTransfer {
public:
    SerialTransfer();
    // Waits for a transfer still running to end (cancel it on its port first).
    ~SerialTransfer();
    SerialTransfer(const SerialTransfer&) = delete;
    SerialTransfer& operator=(const SerialTransfer&) = delete;

    // Readable once the transfer has ended; reading it is left to the owner of the block.
    int event_fd() const { return event_fd_; }
    bool running() const { return running_.load(); }
    // Waits up to `ms` (-1 for ever) for the end; true once it has ended.
    bool wait_done(long long ms) const;

    // After the end: the failure (kErrorSuccess), the bytes transferred, the events seen.
    std::uint32_t error() const { return error_; }
    std::size_t bytes() const { return bytes_; }
    std::uint32_t events() const { return events_; }

    // The starter's own word (the port object of a completion routine).
    void* context = nullptr;

private:
    friend class SerialPort;
    void begin();
    void finish(std::uint32_t error, std::size_t bytes, std::uint32_t events);
    void join();

    int event_fd_ = -1;
    std::atomic<bool> running_{false};
    std::thread thread_;
    std::uint32_t error_ = 0;
    std::size_t bytes_ = 0;
    std::uint32_t events_ = 0;
    SerialCompletion completion_;
};

}  // namespace pos::platform
