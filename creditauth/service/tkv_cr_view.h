// The credit program's main loop, in place of its hidden view and timer 1001. Each tick runs one
// step of the state machine and chooses when the next comes:
//   0  starting: takes "OnlyOneTKV_CR" (another copy holding it: state 3 without a worker), starts
//      the worker; next in 200 ms;
//   1  connecting: a connect pass; state 2 once some connection is up; next in 5 s;
//   2  running, one step a tick: a status line, else a journal record, else a write-back and a
//      poll of the token record and the pending terminals' records; next in 100 ms while output
//      waits, else 250 ms; connections that are down are tried again (each at most every 15 s);
//      once a connection is first up, the requests an earlier run took and never answered are
//      answered before it is polled (AnswerInterruptedRequests);
//   3  stopping: exit code 0, the worker stopped, the loop ends.
// Termination ("TKVTerminateAll", "CreditAuthEvent", SIGTERM, the end of the program that
// started this one) is looked at on every tick and between the steps of state 2. A request that
// fails with a connection reset ends the loop at once with exit code 1.
//
// run() sleeps until the next tick on an injected clock; tests call OnTimer() themselves.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "creditauth/exchange/auth_queues.h"
#include "creditauth/exchange/held_answers.h"
#include "creditauth/service/file_server_requests.h"
#include "platform/single_instance.h"

namespace pos::cr {

class Connection;
class CTkv_CrDoc;

inline constexpr const char* kSingleInstanceName = "OnlyOneTKV_CR";
inline constexpr const char* kCreditAuthInitialized = "Credit Auth Initialized";
// The answer to a request that an earlier run took and left without an answer: the host may or
// may not have approved it, so it is not sent again.
inline constexpr const char* kAuthInterrupted = "Auth Interrupted";

class CTkv_CrView {
  public:
    static constexpr int kFirstTickMs = 3000;
    static constexpr int kStartTickMs = 200;
    static constexpr int kConnectTickMs = 5000;
    static constexpr int kBusyTickMs = 100;
    static constexpr int kIdleTickMs = 250;
    static constexpr std::int64_t kReconnectSeconds = 15;
    // OnTimer's answer once state 3 has run: no further tick.
    static constexpr int kNoTimer = -1;

    explicit CTkv_CrView(CTkv_CrDoc& doc);
    ~CTkv_CrView();
    CTkv_CrView(const CTkv_CrView&) = delete;
    CTkv_CrView& operator=(const CTkv_CrView&) = delete;

    // Takes the single-instance lock unless held already; false when another copy holds it.
    bool TakeSingleInstance();

    // The first tick comes 3 s after this.
    void OnInitialUpdate();
    // One tick: the period until the next, or kNoTimer once the loop is to end.
    int OnTimer();
    // Ticks until the loop ends; returns the exit code. A worker still running is stopped.
    int run();

    // SIGTERM's stop (safe in a signal handler): the next tick stops as the termination events do.
    void request_stop();
    // The loop stops when `parent` (the program that started this one) has ended.
    void watch_parent(pid_t parent) { parent_ = parent; }
    // Monotonic milliseconds and the sleep between ticks (tests advance their own clock in it).
    void set_clock(std::function<std::int64_t()> now_ms, std::function<void(std::int64_t)> sleep_ms);

    // The main window's close: the loop ends after this tick with the exit code as it stands.
    void Close() { closed_ = true; }
    bool closed() const { return closed_; }
    void SetExitCode(int code) { exit_code_ = code; }
    int exit_code() const { return exit_code_; }
    int state() const { return state_; }
    int period() const { return period_; }

    bool IsTerminationRequested();
    bool AllSocketsDisconnected() const;
    bool AnySocketDisconnected() const;

    // The steps.
    void ConnectSockets();
    int PollForAuthRequests();
    // The number of journal records left that can go now (0 also when the head waits for its
    // connection to come back).
    int PostOrderQueueRecord();
    void PostCompletedRequest();
    void PostDisplayMsg();

    bool ReadTokenRecord(Connection& link, Reply& reply);
    bool ReadTerminalRecord(Connection& link, int terminal, Reply& reply);
    int ClearToken(Connection& link, int terminal);
    int WriteAuthResponse(CAuthRequest& request);
    // A request an earlier run took (marked taken in kept_answers() before its token was
    // cleared) and never wrote an answer for, its terminal's record still holding it at status 1
    // with its token no longer 1, is answered now: with the answer that run kept (the host's
    // own, and the journal records of its exchange), else "ER" kAuthInterrupted; a kept answer
    // whose request is gone is journaled and reported. Each is shown as a status line and
    // logged. True once every mark of the connection has been dealt with.
    bool AnswerInterruptedRequests(Connection& link, int link_index);
    HeldAnswers& kept_answers() { return held_; }
    int SendDisplayMsgToFileServer(Connection& link, const std::string& text);

  private:
    int running_step();
    int link_index(const Connection* link) const;
    void AnswerInterruptedOnce(std::size_t link_index);
    void report(Connection& link, const std::string& text);
    int stop();
    void deliver_close_notifications();
    std::int64_t now_ms() const;
    void sleep_ms(std::int64_t ms);

    CTkv_CrDoc& doc_;
    platform::SingleInstance only_one_;
    int state_ = 0;
    int period_ = kFirstTickMs;
    int exit_code_ = 1;
    bool closed_ = false;
    bool stopped_in_state3_ = false;
    std::atomic<bool> stop_requested_{false};
    pid_t parent_ = 0;
    int stop_pipe_[2] = {-1, -1};
    std::function<std::int64_t()> now_ms_;
    std::function<void(std::int64_t)> sleep_ms_;
    HeldAnswers held_;
    std::vector<bool> interrupted_answered_;  // per connection
};

}  // namespace pos::cr
