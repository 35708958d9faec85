// A scripted Hayes modem on the far side of a pseudo-terminal, for driving the real modem class:
// it answers the AT commands it receives (verbal or numeric results, with or without echo),
// takes its dial results from a queue, and drives carrier detect through the port's simulated
// lines: up with a connecting dial result, down on "ATH" and on a DTR drop, unless told to be a
// modem that will not let go of the line.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial_simulated.h"
#include "platform/testsupport/pty_pair.h"

namespace pos::cr::test {

// A result as the modem sends it: "\r\nBUSY\r\n" (V1) or "7\r" (V0).
std::string Verbal(const std::string& text);
std::string Numeric(int code);

class HayesPeer {
  public:
    HayesPeer(testsupport::PtyPair& pty, std::shared_ptr<platform::SimulatedLines> lines);
    ~HayesPeer();
    HayesPeer(const HayesPeer&) = delete;
    HayesPeer& operator=(const HayesPeer&) = delete;

    // Results in words (V1, the default) or numbers (V0).
    void set_verbal(bool on);
    // Echoes each command line before its result.
    void set_echo(bool on);
    // Answers nothing at all: no modem on the line.
    void set_silent(bool on);
    // Whether a DTR drop and "ATH" bring the line down (both on by default).
    void set_drops_on_dtr(bool on);
    void set_drops_on_hang_up(bool on);
    // The answer to the next "ATD...": bytes sent, and whether the carrier comes up with them.
    // With none queued the dial goes unanswered.
    void queue_dial_result(const std::string& bytes, bool carrier);
    void clear_dial_results();
    // The bytes sent for `command` (without its CR) instead of the usual OK.
    void set_reply(const std::string& command, const std::string& bytes);
    // The bytes sent for the next `command` only, before any set_reply().
    void queue_reply(const std::string& command, const std::string& bytes);
    // Whether the escape "+++" is answered OK itself (as the deposit program expects), or only
    // leads to the next "AT" being answered. Either way a bare "+++" is taken as a command at
    // once, without waiting for a CR.
    void set_answers_escape(bool on);
    // Sends bytes of its own, now.
    void send(const std::string& bytes);
    // Sends bytes without end while on: a line that will not go quiet.
    void set_flood(bool on);
    // The flood has filled everything between here and the port.
    bool line_full() const { return line_full_.load(); }
    void set_carrier(bool on);

    // Every command line received, without its CR, in order.
    std::vector<std::string> commands() const;
    // Every byte received, in order.
    std::string received() const;
    // Times the port dropped DTR.
    int dtr_drops() const { return dtr_drops_.load(); }

  private:
    void Run();
    void Answer(const std::string& command);

    testsupport::PtyPair& pty_;
    std::shared_ptr<platform::SimulatedLines> lines_;
    mutable std::mutex mu_;
    bool verbal_ = true;
    bool echo_ = false;
    bool silent_ = false;
    bool drops_on_dtr_ = true;
    bool drops_on_hang_up_ = true;
    std::deque<std::pair<std::string, bool>> dial_results_;
    std::map<std::string, std::string> replies_;
    std::map<std::string, std::deque<std::string>> queued_replies_;
    bool answers_escape_ = false;
    bool after_escape_ = false;  // a CR right after "+++" ends no command
    std::vector<std::string> commands_;
    std::string partial_;
    std::string received_;
    bool last_dtr_ = false;
    std::atomic<int> dtr_drops_{0};
    std::atomic<bool> flood_{false};
    std::atomic<bool> line_full_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace pos::cr::test
