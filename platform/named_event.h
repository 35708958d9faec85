// Events as the programs use them on Windows: "TKVTerminateAll", "CreditAuthEvent",
// "TKV_ACQUIRE_MODEM_%s", "TKV_RELEASE_MODEM", and unnamed ones for a program's own threads.
//
// A named event is the file $POS_ROOT/run/<name>.event. Its state (signalled, manual or automatic
// reset) is read and changed under an exclusive lock on the file's first byte; every open handle
// holds a shared lock on the second byte. As on Windows, an event exists while some handle to it is
// open anywhere: create() tells "existed before" by asking whether another handle holds that lock,
// and it asks under the state lock, so of two programs racing to create an event exactly one is
// told it was first. When the last handle closes, or its holder is killed, the kernel drops the
// lock and the event is gone: the next create() starts it afresh from its own arguments, so a
// crashed program never leaves a signalled event behind for the next start.
//
// Waits in other processes see a set() within one polling interval (10 ms); waits in this process
// are woken at once. An automatic-reset event releases exactly one wait per set(), across processes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace pos::platform {

enum class WaitResult { kSignaled, kTimeout, kFailed };

// A time-out that never ends (INFINITE).
constexpr std::int64_t kWaitForever = -1;

class NamedEvent {
public:
    NamedEvent();
    ~NamedEvent();
    NamedEvent(NamedEvent&&) noexcept;
    NamedEvent& operator=(NamedEvent&&) noexcept;

    // CreateEvent: opens `name`, creating it when no handle to it is open anywhere; then the
    // arguments set its reset mode and state, otherwise they are ignored and `existed` is true.
    // An empty name makes an unnamed event of this process. False with error() on a failure.
    bool create(const std::string& name, bool manual_reset, bool initially_set, bool* existed = nullptr);
    // OpenEvent: fails when no handle to `name` is open anywhere.
    bool open(const std::string& name);
    // CloseHandle.
    void close();
    bool is_open() const;

    bool set();
    bool reset();
    // Whether it is signalled now. Unlike wait(0) this never takes an automatic-reset event's
    // signal away.
    bool is_set();
    // WaitForSingleObject: a signalled automatic-reset event is reset by the wait that sees it.
    WaitResult wait(std::int64_t timeout_ms);

    const std::string& name() const;
    const std::string& error() const;

private:
    class Impl;
    friend WaitResult wait_any(std::span<NamedEvent* const> events, std::int64_t timeout_ms, std::size_t* index);
    std::unique_ptr<Impl> impl_;
};

// WaitForMultipleObjects for any one: waits until one of `events` is signalled and sets `index`
// to the first signalled one in the list (only that one's automatic reset is applied).
WaitResult wait_any(std::span<NamedEvent* const> events, std::int64_t timeout_ms, std::size_t* index);

}  // namespace pos::platform
