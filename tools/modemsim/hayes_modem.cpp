/*
 * Acts as a Hayes modem with simulated hosts behind it. Depending on state_, input() gives a byte
 * to the command line or to the host of the call, and whatever the terminal should read gathers in
 * out_ until take_output(). A dial command runs through run_line(), run_commands() and dial(), but
 * its result comes later, when tick() calls dial_result(); an answered call creates the host and
 * goes online. pump_host() then moves the host's output and notices a dropped carrier, and
 * end_call() brings the modem back to the command state. The last entry of calls_ is the record of
 * the current or latest dial.
 */
#include "tools/modemsim/hayes_modem.h"

#include <cctype>

namespace pos::modemsim {
namespace {

// These numbers go out in place of the words after ATV0.
enum Code {
    kOk = 0,
    kConnect = 1,
    kNoCarrier = 3,
    kError = 4,
    kConnect1200 = 5,
    kNoDialtone = 6,
    kBusy = 7,
    kNoAnswer = 8,
    kConnect2400 = 10,
    kRinging = 11
};

// While a dial's result is held, the modem says RINGING this often, as a modem does while the far
// end rings unanswered: the dialler's wait for a result starts again at each, so a hold of any
// length never turns into a dial that timed out.
constexpr std::int64_t kRingingEveryMs = 6000;

constexpr char kCr = '\r';
// Characters beyond this are echoed but not stored, and the CR then runs the shortened line.
constexpr std::size_t kLongestLine = 255;

// The cast to unsigned char is needed because toupper is undefined for negative values.
std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// The digits after a command letter; `i` moves past them.
int number_at(const std::string& s, std::size_t* i) {
    // Without digits the result is 0, so "ATE" means the same as "ATE0".
    int n = 0;
    while (*i < s.size() && std::isdigit(static_cast<unsigned char>(s[*i]))) n = n * 10 + (s[(*i)++] - '0');
    return n;
}

}  // namespace

// Dial modifiers, commas and blanks fall out: "T9,12" gives "912". An empty result makes
// run_commands() refuse the dial.
std::string dialled_digits(std::string_view text) {
    std::string d;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '*' || c == '#') d.push_back(c);
    return d;
}

HayesModem::HayesModem() = default;
HayesModem::~HayesModem() = default;

void HayesModem::fail_command(const std::string& prefix) {
    // Stored in capitals because run_line() compares it with the capitalised line, from its "AT"
    // on. "ATD" makes each dial fail, and an empty prefix matches any command.
    failing_.push_back(upper(prefix));
}

// Clears the history alone; queued scenarios and failing commands stay in force.
void HayesModem::clear() {
    commands_.clear();
    // The call in progress stays: its host still writes into it.
    while (calls_.size() > (host_ ? 1u : 0u)) calls_.pop_front();
}

HostScenario HayesModem::take_scenario() {
    // A queued scenario serves one answered call, in the order queued; a busy or failed dial uses
    // none up. Once the queue is empty, scenario_ serves the calls.
    if (queued_.empty()) return scenario_;
    HostScenario s = queued_.front();
    queued_.pop_front();
    return s;
}

std::string HayesModem::take_output() {
    std::string out;
    out.swap(out_);
    return out;
}

void HayesModem::defaults() {
    echo_ = true;
    verbose_ = true;
    quiet_ = false;
}

void HayesModem::result(int code, const std::string& text) {
    if (quiet_) return;
    // Code 0 reads as CR LF, "OK", CR LF in words, or as "0" and CR in numbers.
    out_ += verbose_ ? "\r\n" + text + "\r\n" : std::to_string(code) + kCr;
}

void HayesModem::input(std::string_view bytes, std::int64_t now_ms) {
    if (!present_) return;
    for (char c : bytes) {
        // Looked at for each byte, because a byte can change the state: after the third plus, the
        // rest of the chunk is command text.
        if (state_ == State::kOnline)
            online_byte(c, now_ms);
        else
            command_byte(c, now_ms);
    }
    // Lets the host react to these bytes at once, without waiting for the next tick.
    pump_host(now_ms);
}

void HayesModem::online_byte(char c, std::int64_t now_ms) {
    if (c == '+') {
        // A plus is held back until the next byte shows whether an escape is coming. No pause
        // around the three pluses is asked for.
        if (++pluses_ < 3) return;
        pluses_ = 0;
        state_ = State::kOnlineCommand;
        result(kOk, "OK");
        return;
    }
    // Pluses that did not make an escape were data after all.
    std::string data(static_cast<std::size_t>(pluses_), '+');
    pluses_ = 0;
    data.push_back(c);
    // host_ is set here: the online state is entered with a host in place, and end_call() leaves
    // that state when it removes the host.
    host_->input(data, now_ms);
}

void HayesModem::command_byte(char c, std::int64_t now_ms) {
    // A modem dialling takes no commands; the dial's result comes first.
    if (state_ == State::kDialling) return;
    // Echoed before the line runs, so the CR comes ahead of the result, and ATE0 itself is still
    // echoed.
    if (echo_) out_.push_back(c);
    if (c == kCr) {
        std::string line;
        line.swap(line_);
        run_line(line, now_ms);
    } else if (c == '\b') {
        if (!line_.empty()) line_.pop_back();
    } else if (c != '\n' && line_.size() < kLongestLine) {
        line_.push_back(c);
    }
}

void HayesModem::run_line(const std::string& line, std::int64_t now_ms) {
    std::string u = upper(line);
    // Blanks before the command and anything that is no command line (the CR after an escape)
    // are passed over, as a modem does.
    const std::size_t at = u.find("AT");
    if (at == std::string::npos) return;
    u.erase(0, at);
    // Kept as typed, without what came before "AT". The position found in the capitalised copy
    // fits here because capitalising keeps the length.
    commands_.push_back(line.substr(at));
    // Tested before anything runs, so a failing command is in the history but has no other effect.
    for (const std::string& f : failing_)
        if (u.compare(0, f.size(), f) == 0) return result(kError, "ERROR");
    bool dialled = false;
    // Commands ahead of the bad one have already taken effect: "ATE0!" turns the echo off and then
    // gives ERROR.
    if (!run_commands(u, now_ms, &dialled)) return result(kError, "ERROR");
    if (!dialled) result(kOk, "OK");
}

bool HayesModem::run_commands(const std::string& u, std::int64_t now_ms, bool* dialled) {
    // Skips the "AT" that run_line() left at the start.
    std::size_t i = 2;
    while (i < u.size()) {
        const char c = u[i++];
        if (c == ' ') continue;
        if (c == 'D') {
            if (state_ != State::kCommand) return false;  // a call is up already
            // The number takes the rest of the line, so nothing after a D runs as a command.
            const std::string number = dialled_digits(u.substr(i));
            if (number.empty()) return false;
            dial(u, number, now_ms);
            *dialled = true;
            return true;
        }
        if (c == '&' || c == '\\' || c == '%') {
            if (i >= u.size() || !std::isalpha(static_cast<unsigned char>(u[i]))) return false;
            const char what = u[i++];
            // The value is read just to move past it; of these commands &F alone has an effect.
            number_at(u, &i);
            if (c == '&' && what == 'F') defaults();
            continue;
        }
        // Registers are accepted but not kept: "S7=45" is passed over as a whole, and "S7?"
        // returns no value.
        if (c == 'S') {
            number_at(u, &i);
            if (i < u.size() && u[i] == '?') {
                ++i;
            } else if (i < u.size() && u[i] == '=') {
                ++i;
                number_at(u, &i);
            }
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
        const int n = number_at(u, &i);
        switch (c) {
            case 'E':
                echo_ = n != 0;
                break;
            case 'V':
                verbose_ = n != 0;
                break;
            case 'Q':
                quiet_ = n != 0;
                break;
            case 'Z':
                defaults();
                break;
            case 'H':
                // end_call() writes no result, so the terminal gets the OK from run_line(), as it
                // does when no call is up.
                if (carrier()) end_call("ATH");
                break;
            case 'O':
                if (state_ != State::kOnlineCommand) return false;
                state_ = State::kOnline;
                result(kConnect, "CONNECT");
                *dialled = true;  // CONNECT is the result
                return true;
            default:
                break;  // speaker, extended results, ...: taken and ignored
        }
    }
    return true;
}

void HayesModem::dial(const std::string& line, const std::string& number, std::int64_t now_ms) {
    CallRecord call;
    call.dial_command = line;
    call.number = number;
    const auto host = hosts_.find(number);
    // A number without an entry gets the default host here and the default outcome below.
    call.host = host == hosts_.end() ? default_host_ : host->second;
    calls_.push_back(call);
    auto it = numbers_.find(number);
    dialling_ = it == numbers_.end() ? default_number_ : it->second;
    state_ = State::kDialling;
    result_at_ = now_ms + dialling_.result_delay_ms;
    // Dialled at 10000 with a delay of 2000, the result is due at 12000, and a held dial first
    // reports RINGING at 18000.
    ringing_at_ = result_at_ + kRingingEveryMs;
}

void HayesModem::dial_result(std::int64_t now_ms) {
    CallRecord& call = calls_.back();
    state_ = State::kCommand;
    auto give = [&](int code, const std::string& text) {
        // The record gets the result even when ATQ1 keeps it from the terminal.
        call.result = text;
        result(code, text);
    };
    switch (dialling_.outcome) {
        case DialOutcome::kAnswer: {
            const int speed = dialling_.connect_speed;
            // A speed without a code of its own is told by the words alone: 9600 gives code 1 and
            // "CONNECT 9600".
            const int code = speed == 1200 ? kConnect1200 : speed == 2400 ? kConnect2400 : kConnect;
            // Written before the host starts, so the terminal reads CONNECT ahead of the host's
            // first byte.
            give(code, speed ? "CONNECT " + std::to_string(speed) : "CONNECT");
            call.connected = true;
            state_ = State::kOnline;
            pluses_ = 0;
            host_ = make_host(call.host, take_scenario(), call, references_);
            host_->connected(now_ms);
            return;
        }
        case DialOutcome::kBusy:
            give(kBusy, "BUSY");
            break;
        case DialOutcome::kNoCarrier:
            give(kNoCarrier, "NO CARRIER");
            break;
        case DialOutcome::kNoAnswer:
            give(kNoAnswer, "NO ANSWER");
            break;
        case DialOutcome::kNoDialtone:
            give(kNoDialtone, "NO DIALTONE");
            break;
        case DialOutcome::kError:
            give(kError, "ERROR");
            break;
        case DialOutcome::kSilent:
            // No result is written, but the modem is back in the command state and the call is
            // marked as ended below.
            break;
    }
    call.ended = true;
    call.ended_by = "no connection";
}

void HayesModem::tick(std::int64_t now_ms) {
    if (state_ == State::kDialling && now_ms >= result_at_) {
        if (!dial_results_held_) {
            dial_result(now_ms);
        } else if (now_ms >= ringing_at_) {
            result(kRinging, "RINGING");
            ringing_at_ = now_ms + kRingingEveryMs;
        }
    }
    // A call connected just above is served in the same tick, so a greeting without delay follows
    // CONNECT directly.
    pump_host(now_ms);
}

void HayesModem::pump_host(std::int64_t now_ms) {
    if (!host_) return;
    host_->tick(now_ms);
    std::string from_host = host_->take_output();
    // Escaped to command state the call stays up, but what the host sends is not passed on.
    if (state_ == State::kOnline) out_ += from_host;
    // Tested after the output was moved, so the host's last bytes come before NO CARRIER;
    // end_call() then destroys the host.
    if (host_->drops_carrier()) {
        end_call("carrier drop");
        result(kNoCarrier, "NO CARRIER");
    }
}

void HayesModem::end_call(const char* by) {
    // A call that has already ended keeps its first reason.
    if (!calls_.empty() && !calls_.back().ended) {
        calls_.back().ended = true;
        calls_.back().ended_by = by;
    }
    host_.reset();
    // For a dial in progress this also cancels the result, since tick() looks for one just while
    // dialling.
    state_ = State::kCommand;
    pluses_ = 0;
}

void HayesModem::lose_carrier() {
    if (!carrier()) return;
    end_call("carrier drop");
    result(kNoCarrier, "NO CARRIER");
}

void HayesModem::dtr_changed(bool on, std::int64_t now_ms) {
    (void)now_ms;
    // The change from on to off is what counts; a repeated off does nothing.
    const bool dropped = dtr_ && !on;
    dtr_ = on;
    if (!dropped) return;
    // &D2: a DTR drop hangs up, and a dial in progress is given up without a result.
    if (carrier() || state_ == State::kDialling) end_call("DTR");
    // A half-typed command is dropped too, whether or not a call was up.
    line_.clear();
}

}  // namespace pos::modemsim
