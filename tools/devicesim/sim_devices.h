// The devices of devicesim, each on a pseudo-terminal of its own. Each takes what the terminal's
// port wrote and answers as the device does; what a person should see (the pole display's lines,
// the PIN pad's display) goes to the notice callback.
//   scale:       "W" CR is answered with the weight as "  1.25 LB" CR ETX; a settling sequence
//                gives its weights in turn (the last one stays); silence answers nothing.
//   PIN pad:     frames STX text ETX check are checked and answered ACK (or NAK); a display
//                command shows its text; a PIN typed on the console is sent as "81." and a block
//                that is not the PIN (after a debit request "70": "71", the key's serial number
//                and the block); the next reply can be an EOT or carry a bad check byte.
//   pole display: clear (0x0C), home (0x0B), ESC '_' 0; shows its two 20-character lines.
//   reply line:  sends a typed line and CR.
//   card terminal: each STX ... ETX message is answered from a table by the message's second
//                character (its kind; '*' any other): a framed reply, silence, or a reply of
//                120 characters without ETX. The notices show a message's kind and length only.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/printersim/sim_pty.h"

namespace pos::tools {

using Notice = std::function<void(const std::string& line)>;

class SimDevice {
  public:
    SimDevice(std::string kind, std::string port) : kind_(std::move(kind)), port_(std::move(port)) {}
    virtual ~SimDevice() = default;
    const std::string& kind() const { return kind_; }
    const std::string& port() const { return port_; }
    SimPty& pty() { return pty_; }
    // Takes what the port wrote and answers it.
    void take(const Notice& notice);
    // Everything the port wrote since the start.
    std::string received();

  protected:
    virtual void on_bytes(const Notice& notice) = 0;
    void send(const std::string& bytes);
    std::mutex mu_;
    std::string pending_;   // taken and not yet answered
    std::string received_;  // everything

  private:
    std::string kind_;
    std::string port_;
    SimPty pty_;
};

class SimScale : public SimDevice {
  public:
    explicit SimScale(std::string port) : SimDevice("scale", std::move(port)) {}
    void set_weight(double w);
    void set_settling(std::vector<double> weights);
    void set_silent();
    static std::string reply_for(double w);

  protected:
    void on_bytes(const Notice& notice) override;

  private:
    std::deque<double> weights_{1.25};
    bool silent_ = false;
};

class SimPinPad : public SimDevice {
  public:
    explicit SimPinPad(std::string port) : SimDevice("PIN pad", std::move(port)) {}
    // The key serial number a debit reply carries before the block.
    static constexpr char kKeySerial[] = "FFFF012345";
    // The PIN's reply frame goes out now: "81." and the block, or after a debit request ("70",
    // the card number, 0x1C and the amount) "71", '0', the key serial number and the block.
    void type_pin(const std::string& pin);
    void next_reply_eot() { eot_next_ = true; }
    void next_reply_bad_check() { bad_check_next_ = true; }
    void nak_next_frame() { nak_next_ = true; }
    std::string display();
    // The block the pad sends for a PIN: never the PIN's digits themselves.
    static std::string pin_block(const std::string& pin);

  protected:
    void on_bytes(const Notice& notice) override;

  private:
    void send_reply(const std::string& text);
    std::string display_;
    std::string last_reply_;
    bool eot_next_ = false;
    bool bad_check_next_ = false;
    bool nak_next_ = false;
    bool debit_request_ = false;  // a debit request waits for the PIN
};

class SimPoleDisplay : public SimDevice {
  public:
    static constexpr std::size_t kLine = 20;
    explicit SimPoleDisplay(std::string port) : SimDevice("pole display", std::move(port)) { clear(); }
    std::string line(int n);

  protected:
    void on_bytes(const Notice& notice) override;

  private:
    void clear();
    std::string screen_;  // 40 characters
    std::size_t cursor_ = 0;
};

class SimReplyLine : public SimDevice {
  public:
    explicit SimReplyLine(std::string port) : SimDevice("reply line", std::move(port)) {}
    void type_line(const std::string& text) { send(text + "\r"); }

  protected:
    void on_bytes(const Notice&) override {}
};

class SimCardTerminal : public SimDevice {
  public:
    static constexpr std::size_t kLongReply = 120;
    explicit SimCardTerminal(std::string port);
    // Messages of `kind` ('*': every kind without its own answer) are answered with STX, the
    // body and ETX; silent: not at all; long: STX and 119 characters, no ETX.
    void set_reply(char kind, const std::string& body);
    void set_silent(char kind);
    void set_long(char kind);
    // Bodies of the replies the terminal's callers read: off line ('O' second), a decline ('D'
    // second, then its text), a state reply ("SW" busy), an ID result ('I', then from the 8th
    // character the result and the member account), and the mode-2 balance reply of a
    // frequent-shopper account (its 6th character 'R', the 40 kept characters from the 4th:
    // 'O'/'D' 2nd, 'R' 3rd, the balance in cents 5th-12th, '-' 13th, the prefix 30th-33rd); no
    // balance reply for a balance of more than those 8 digits.
    static std::string id_body(const std::string& result10, const std::string& account12);
    static std::optional<std::string> balance_body(long cents, const std::string& prefix = "");
    static std::string shopper_body(char mark, const std::string& prefix = "");
    int messages();

  protected:
    void on_bytes(const Notice& notice) override;

  private:
    struct Answer {
        enum Kind { kFramed, kSilent, kLong } kind = kFramed;
        std::string body;
    };
    std::map<char, Answer> answers_;
    int messages_ = 0;
};

}  // namespace pos::tools
