// The Hayes command set as the credit and deposit programs use it, with a card processor's host
// behind a connected call (the host the dialled number names, CES unless told otherwise). In
// command state the modem reads command lines ("AT..." up to CR), echoes what it reads while echo
// is on (E1) and answers each line with a result: verbal (V1) as CR LF, the text, CR LF; numeric
// (V0) as the code and CR; none while quiet (Q1). A dial ("ATDT<number>") gives the number's
// result after its delay; CONNECT raises carrier and hands the line to the host. Online, "+++"
// returns to command state with the call kept (ATH then hangs up, ATO goes back online). A DTR
// drop hangs up at once; a host that lets the call go drops carrier and the modem says
// NO CARRIER.
//
// Result codes (V0): OK 0, CONNECT 1 (also a speed other than 1200 or 2400), RING 2,
// NO CARRIER 3, ERROR 4, CONNECT 1200 5, NO DIALTONE 6, BUSY 7, NO ANSWER 8, CONNECT 2400 10,
// RINGING 11.
//
// No I/O and no clock of its own: the simulator feeds it bytes, line changes and the monotonic
// time, and takes its output and carrier state.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/modemsim/paymentech_answer.h"
#include "tools/modemsim/sim_behaviour.h"
#include "tools/modemsim/sim_host.h"

namespace pos::modemsim {

// A dialled number as the simulator compares it: its digits and the * and # keys.
std::string dialled_digits(std::string_view text);

class HayesModem {
  public:
    HayesModem();
    ~HayesModem();

    // Bytes from the terminal's port.
    void input(std::string_view bytes, std::int64_t now_ms);
    void tick(std::int64_t now_ms);
    void dtr_changed(bool on, std::int64_t now_ms);
    // The line is lost now (the simulator's operator pulls it).
    void lose_carrier();

    std::string take_output();
    bool carrier() const { return state_ == State::kOnline || state_ == State::kOnlineCommand; }
    bool dtr() const { return dtr_; }

    void set_present(bool present) { present_ = present; }
    void set_number(const std::string& number, const NumberBehaviour& b) {
        numbers_[dialled_digits(number)] = b;
    }
    void set_default_number(const NumberBehaviour& b) { default_number_ = b; }
    void set_host(const std::string& number, HostKind kind) { hosts_[dialled_digits(number)] = kind; }
    void set_default_host(HostKind kind) { default_host_ = kind; }
    void fail_command(const std::string& prefix);
    void set_scenario(const HostScenario& s) { scenario_ = s; }
    void queue_scenario(const HostScenario& s) { queued_.push_back(s); }
    // The conduct of the next exchange (a call, or a send of the payment library): the first
    // queued, else the standing one. take_scenario() uses a queued one up.
    const HostScenario& next_scenario() const { return queued_.empty() ? scenario_ : queued_.front(); }
    HostScenario take_scenario();
    // While held, a dial's result waits (after its delay) until the hold is let go; the modem says
    // RINGING every few seconds meanwhile, so the dialler keeps waiting however long the hold.
    void hold_dial_results(bool held) { dial_results_held_ = held; }
    // Shared by the calls and the payment library, so that no two answers carry one reference.
    AnswerReferences& references() { return references_; }
    void clear();

    const std::vector<std::string>& commands() const { return commands_; }
    const std::deque<CallRecord>& calls() const { return calls_; }

  private:
    enum class State { kCommand, kDialling, kOnline, kOnlineCommand };

    void command_byte(char c, std::int64_t now_ms);
    void online_byte(char c, std::int64_t now_ms);
    void run_line(const std::string& line, std::int64_t now_ms);
    // Runs the commands after "AT"; false on one it does not know.
    bool run_commands(const std::string& line, std::int64_t now_ms, bool* dialled);
    void dial(const std::string& line, const std::string& number, std::int64_t now_ms);
    void dial_result(std::int64_t now_ms);
    void result(int code, const std::string& text);
    void defaults();
    void end_call(const char* by);
    void pump_host(std::int64_t now_ms);

    bool present_ = true;
    bool echo_ = true, verbose_ = true, quiet_ = false;
    bool dtr_ = false;
    State state_ = State::kCommand;
    std::string line_;
    int pluses_ = 0;  // '+' held back online: two more make the escape
    std::string out_;
    std::int64_t result_at_ = 0;
    std::int64_t ringing_at_ = 0;  // the next RINGING of a held dial
    bool dial_results_held_ = false;
    NumberBehaviour dialling_;
    std::map<std::string, NumberBehaviour> numbers_;
    NumberBehaviour default_number_;
    std::map<std::string, HostKind> hosts_;
    HostKind default_host_ = HostKind::kCes;
    std::vector<std::string> failing_;
    HostScenario scenario_;
    std::deque<HostScenario> queued_;
    std::vector<std::string> commands_;
    std::deque<CallRecord> calls_;  // a deque: the host writes into the last one while more come
    std::unique_ptr<SimHost> host_;
    AnswerReferences references_;
};

}  // namespace pos::modemsim
