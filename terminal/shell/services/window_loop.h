// The window thread's loop as the shell sees it: tasks posted from any thread (the engine's
// requests among them), one-shot timers and socket notifications, all run on the window thread
// one at a time. The program runs the poll-based loop below until it has windows of its own;
// tests drive the shell with a loop they step by hand.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <deque>
#include <vector>

namespace pos::shell {

class WindowLoop {
  public:
    using Task = std::function<void()>;
    virtual ~WindowLoop() = default;

    // Any thread: runs the task on the window thread, after those posted before it.
    virtual void post(Task task) = 0;
    // Window thread: runs the task once, `ms` from now. Returns an id for stop_timer.
    virtual int start_timer(int ms, Task task) = 0;
    virtual void stop_timer(int id) = 0;
    // Window thread: calls on_event with the poll events each time `fd` reports one of `events`.
    // A watch may be removed from inside its own callback.
    virtual int watch(int fd, short events, std::function<void(short)> on_event) = 0;
    virtual void unwatch(int id) = 0;
    // Window thread: keeps the loop running for `ms` milliseconds, inside whatever task is
    // running (a wait that leaves the window side answering).
    virtual void keep_running_for(int ms) = 0;
};

// A WindowLoop over poll(2), woken by an eventfd when a task is posted. Its run calls may be
// nested (a wait inside a task keeps the window side answering).
class PollLoop : public WindowLoop {
  public:
    PollLoop();
    ~PollLoop() override;
    PollLoop(const PollLoop&) = delete;
    PollLoop& operator=(const PollLoop&) = delete;

    void post(Task task) override;
    int start_timer(int ms, Task task) override;
    void stop_timer(int id) override;
    int watch(int fd, short events, std::function<void(short)> on_event) override;
    void unwatch(int id) override;
    void keep_running_for(int ms) override { run_for(ms); }

    // Runs what is due, waiting up to timeout_ms (-1 without end) for something to become due.
    // Returns whether anything ran.
    bool run_once(int timeout_ms);
    // Runs until `done` holds, checking it after each step.
    void run_until(const std::function<bool()>& done);
    // Runs for `ms` milliseconds.
    void run_for(int ms);

  private:
    struct Timer {
        int id;
        std::int64_t due_ms;
        Task task;
    };
    struct Watch {
        int id;
        int fd;
        short events;
        std::function<void(short)> on_event;
        bool removed = false;
    };

    bool run_posted();
    bool run_due_timers();
    int next_timeout(int limit_ms) const;

    int wake_fd_ = -1;
    std::mutex mutex_;
    std::deque<Task> posted_;
    std::vector<Timer> timers_;
    std::vector<Watch> watches_;
    int next_id_ = 1;
};

}  // namespace pos::shell
