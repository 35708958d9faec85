/*
 * Plays the devices on a terminal's serial ports, each behind its own pseudo-terminal.
 * SimDevice::take moves newly written bytes into pending_ and calls the device's on_bytes, which
 * cuts whole messages off the front, answers them through send and reports them to the notice
 * callback. A message that is still incomplete stays in pending_ until a later take brings the
 * rest. The answers depend on state set from the console, such as weights, typed PINs or a reply
 * table, and mu_ is held while on_bytes uses it.
 */
#include "tools/devicesim/sim_devices.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "terminal/shell/devices/pin_pad_frame.h"

namespace pos::tools {

namespace {

constexpr char kCr = '\r';
constexpr char kEsc = 0x1B;

}  // namespace

void SimDevice::take(const Notice& notice) {
    std::string got;
    pty_.take(&got);
    if (got.empty()) return;
    // Held through on_bytes and the notices it gives. The mutex is not recursive, so neither may
    // call a method of the same device that locks it, such as received() or display().
    std::lock_guard lock(mu_);
    pending_ += got;
    received_ += got;
    on_bytes(notice);
}

std::string SimDevice::received() {
    std::lock_guard lock(mu_);
    return received_;
}

// Takes no lock itself, as on_bytes calls it with mu_ already held. It returns once every byte is
// written or the master side is closed; a write that takes nothing is tried again after 1 ms.
void SimDevice::send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size() && pty_.master_fd() >= 0) {
        const ssize_t r = ::write(pty_.master_fd(), bytes.data() + done, bytes.size() - done);
        if (r > 0)
            done += static_cast<std::size_t>(r);
        else
            ::usleep(1000);
    }
}

// ---- scale ----

std::string SimScale::reply_for(double w) {
    char text[32];
    // A weight of 1.25 becomes two spaces, "1.25 LB", CR and ETX, 11 characters in all.
    std::snprintf(text, sizeof text, "%6.2f LB\r\x03", w);
    return text;
}

void SimScale::set_weight(double w) {
    std::lock_guard lock(mu_);
    weights_ = {w};
    silent_ = false;
}

void SimScale::set_settling(std::vector<double> weights) {
    std::lock_guard lock(mu_);
    // An empty list is ignored because on_bytes takes weights_.front(), so weights_ must hold at
    // least one value.
    if (weights.empty()) return;
    weights_.assign(weights.begin(), weights.end());
    silent_ = false;
}

void SimScale::set_silent() {
    std::lock_guard lock(mu_);
    silent_ = true;
}

void SimScale::on_bytes(const Notice& notice) {
    for (;;) {
        const std::size_t w = pending_.find('W');
        if (w == std::string::npos) {
            pending_.clear();
            return;
        }
        const std::size_t cr = pending_.find(kCr, w);
        if (cr == std::string::npos) {
            // Drops what came before the 'W' and keeps the request until its CR arrives.
            pending_.erase(0, w);
            return;
        }
        pending_.erase(0, cr + 1);
        // The request is used up without an answer, and a settling sequence does not move on.
        if (silent_) continue;
        const double weight = weights_.front();
        // With 1.00, 1.20, 1.25 set, three requests get these in turn and later ones get 1.25
        // again.
        if (weights_.size() > 1) weights_.pop_front();
        send(reply_for(weight));
        if (notice) {
            char line[64];
            std::snprintf(line, sizeof line, "%s scale: weighed %.2f LB", port().c_str(), weight);
            notice(line);
        }
    }
}

// ---- PIN pad ----

std::string SimPinPad::pin_block(const std::string& pin) {
    // An encrypted block stands in the real pad's place: 16 hex digits that carry the PIN's length
    // and a mix of its digits, never the digits as typed.
    std::uint64_t mix = 0x5A3C96E1F00D1234ULL ^ pin.size();
    // The product wraps modulo 2^64, as unsigned arithmetic defines, so a given PIN yields the
    // same block each time.
    for (char c : pin) mix = (mix * 1099511628211ULL) ^ static_cast<unsigned char>(c);
    char block[17];
    std::snprintf(block, sizeof block, "%016llX", static_cast<unsigned long long>(mix));
    return block;
}

void SimPinPad::send_reply(const std::string& text) {
    // The EOT goes in place of the reply: the text is not kept in last_reply_, and a bad check
    // byte asked for as well waits for the following reply.
    if (eot_next_) {
        eot_next_ = false;
        send(std::string(1, static_cast<char>(shell::kEot)));
        return;
    }
    std::string frame = shell::pin_pad_frame(text);
    if (bad_check_next_) {
        bad_check_next_ = false;
        // Only the last byte, the check, is spoiled. last_reply_ keeps the bare text, so a NAK
        // from the terminal gets it framed afresh with a good check.
        frame.back() = static_cast<char>(frame.back() ^ 0x01);
    }
    last_reply_ = text;
    send(frame);
}

void SimPinPad::type_pin(const std::string& pin) {
    std::lock_guard lock(mu_);
    // One debit request covers one PIN; the next PIN typed goes out as "81." unless another "70"
    // has come. The debit reply is 2 + 1 + 10 + 16 = 29 characters.
    if (debit_request_) {
        // The answer to a debit request: "71", the key's serial number and the block.
        debit_request_ = false;
        send_reply(std::string("71") + "0" + kKeySerial + pin_block(pin));
        return;
    }
    send_reply("81." + pin_block(pin));
}

std::string SimPinPad::display() {
    std::lock_guard lock(mu_);
    return display_;
}

void SimPinPad::on_bytes(const Notice& notice) {
    for (;;) {
        if (pending_.empty()) return;
        const auto first = static_cast<std::uint8_t>(pending_[0]);
        if (first == shell::kAck) {
            pending_.erase(0, 1);
            continue;
        }
        if (first == shell::kNak) {
            // The terminal asks for the reply again: it goes once more, good this time.
            pending_.erase(0, 1);
            if (!last_reply_.empty()) send(shell::pin_pad_frame(last_reply_));
            continue;
        }
        if (first != shell::kStx) {
            pending_.erase(0, 1);
            continue;
        }
        const std::size_t etx = pending_.find(static_cast<char>(shell::kEtx));
        // The check byte follows ETX, so the frame is left in pending_ until that byte is there
        // too.
        if (etx == std::string::npos || etx + 1 >= pending_.size()) return;
        const std::string frame = pending_.substr(0, etx + 2);
        pending_.erase(0, etx + 2);
        const shell::ScannedFrame f = shell::scan_pin_pad_reply(frame);
        // The frame is already off pending_, so a refused one has no effect unless the terminal
        // sends it again.
        if (!f.check_ok || nak_next_) {
            nak_next_ = false;
            send(std::string(1, static_cast<char>(shell::kNak)));
            if (notice) notice(port() + " PIN pad: NAK");
            continue;
        }
        send(std::string(1, static_cast<char>(shell::kAck)));
        if (f.text.size() >= 3 && f.text.compare(0, 2, "Z2") == 0 && f.text[2] == 0x1A) {
            display_ = f.text.substr(3);
            if (notice) notice(port() + " PIN pad shows: [" + display_ + "]");
        } else if (f.text.compare(0, 2, "70") == 0) {
            // A debit request carries the card number: the notice shows its last four digits only.
            debit_request_ = true;
            // For "70123456", 0x1C, "500" the separator is at 8, so 6 characters are taken and the
            // notice shows "3456". Without a separator the rest of the text is taken.
            const std::string number = f.text.substr(2, f.text.find('\x1C') - 2);
            if (notice)
                notice(port() + " PIN pad: 70 debit request, card ending " +
                       number.substr(number.size() > 4 ? number.size() - 4 : 0));
        } else if (notice) {
            notice(port() + " PIN pad: " + f.text);
        }
    }
}

// ---- pole display ----

void SimPoleDisplay::clear() {
    screen_.assign(2 * kLine, ' ');
    cursor_ = 0;
}

std::string SimPoleDisplay::line(int n) {
    std::lock_guard lock(mu_);
    return screen_.substr(static_cast<std::size_t>(n - 1) * kLine, kLine);
}

void SimPoleDisplay::on_bytes(const Notice& notice) {
    bool changed = false;
    std::size_t i = 0;
    for (; i < pending_.size(); ++i) {
        const char c = pending_[i];
        if (c == kEsc) {
            // An escape sequence is three bytes. Stopping with i on the ESC keeps it in pending_,
            // so its tail is not later shown as text.
            if (i + 2 >= pending_.size()) break;  // the rest of it is on its way
            i += 2;
        } else if (c == 0x0C) {
            clear();
            changed = true;
        } else if (c == 0x0B) {
            cursor_ = 0;
        } else if (static_cast<unsigned char>(c) >= 0x20 && cursor_ < screen_.size()) {
            screen_[cursor_++] = c;
            changed = true;
        }
    }
    pending_.erase(0, i);
    if (changed && notice)
        notice(port() + " pole display: [" + screen_.substr(0, kLine) + "] [" + screen_.substr(kLine) + "]");
}

// ---- card terminal ----

SimCardTerminal::SimCardTerminal(std::string port) : SimDevice("card terminal", std::move(port)) {
    // The '*' entry has to exist, since on_bytes falls back on it without a further check. The
    // setters replace entries and never remove one.
    answers_['*'] = {Answer::kFramed, "A0"};
    answers_['V'] = {Answer::kFramed, "OK"};
}

void SimCardTerminal::set_reply(char kind, const std::string& body) {
    std::lock_guard lock(mu_);
    answers_[kind] = {Answer::kFramed, body};
}

void SimCardTerminal::set_silent(char kind) {
    std::lock_guard lock(mu_);
    answers_[kind] = {Answer::kSilent, ""};
}

void SimCardTerminal::set_long(char kind) {
    std::lock_guard lock(mu_);
    answers_[kind] = {Answer::kLong, ""};
}

int SimCardTerminal::messages() {
    std::lock_guard lock(mu_);
    return messages_;
}

std::string SimCardTerminal::id_body(const std::string& result10, const std::string& account12) {
    // The result must be a full 10 characters: a longer one is cut, but a shorter one is not
    // padded and would move the account forward.
    std::string body = "I00000" + result10.substr(0, 10) + account12.substr(0, 12);
    return body;
}

// The reply's characters after STX: the kept 40 begin at the body's 3rd (the reply's 4th).
std::string SimCardTerminal::shopper_body(char mark, const std::string& prefix) {
    std::string kept(40, ' ');
    kept[0] = '0';
    kept[1] = mark;
    kept[2] = 'R';
    // As many characters are replaced as are put in, at most 4, so the kept part stays 40 long.
    if (!prefix.empty()) kept.replace(29, std::min<std::size_t>(prefix.size(), 4), prefix.substr(0, 4));
    return "A0" + kept;
}

std::optional<std::string> SimCardTerminal::balance_body(long cents, const std::string& prefix) {
    constexpr long kLargest = 99999999;  // the reply's 8 digits of cents
    if (cents < -kLargest || cents > kLargest) return std::nullopt;
    std::string body = shopper_body(' ', prefix);
    long rest = cents < 0 ? -cents : cents;
    // Digits are written from the right into body places 13 down to 6, with leading zeros: 1234
    // gives "00001234". Body place 6 is the 5th kept character, as the kept part starts at place
    // 2.
    for (int at = 13; at >= 6; --at) {
        body[static_cast<std::size_t>(at)] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    if (cents < 0) body[14] = '-';
    return body;
}

void SimCardTerminal::on_bytes(const Notice& notice) {
    for (;;) {
        const std::size_t stx = pending_.find('\x02');
        if (stx == std::string::npos) {
            pending_.clear();
            return;
        }
        const std::size_t etx = pending_.find('\x03', stx);
        if (etx == std::string::npos) {
            // Waits for the ETX; noise before the STX is dropped.
            pending_.erase(0, stx);
            return;
        }
        const std::string message = pending_.substr(stx, etx + 1 - stx);
        pending_.erase(0, etx + 1);
        ++messages_;
        // STX directly followed by ETX has no kind character, so it is answered as '*'.
        const char kind = message.size() > 2 ? message[1] : '*';
        auto it = answers_.find(kind);
        if (it == answers_.end()) it = answers_.find('*');
        const Answer& a = it->second;
        std::string what;
        if (a.kind == Answer::kFramed) {
            send("\x02" + a.body + "\x03");
            what = "answered " + std::to_string(a.body.size() + 2) + " characters";
        } else if (a.kind == Answer::kLong) {
            // STX and 119 nines make the 120 characters; with no ETX, the reader has to end the
            // reply by its own limit.
            send("\x02" + std::string(kLongReply - 1, '9'));
            what = "answered 120 characters without ETX";
        } else {
            what = "did not answer";
        }
        if (notice) {
            // A message may carry an ID or an account: its kind and length only.
            notice(port() + " card terminal: message '" + std::string(1, kind) + "' of " +
                   std::to_string(message.size()) + " characters, " + what);
        }
    }
}

}  // namespace pos::tools
