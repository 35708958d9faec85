// The queue of bytes that the engine reads its keys from (request 1), with the rules that keys
// from the key view pass: programmable keys are translated through a 12-entry table, and a
// scanner's 0x11 ... CR sequence is taken only while the engine has enabled acceptance, which
// switches itself off at the sequence's CR. Window thread only; the engine waits on its arrivals
// from its own thread.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "terminal/shell/bridge/key_arrival.h"

namespace pos::shell {

inline constexpr std::uint8_t kSequenceStart = 0x11;
inline constexpr std::uint8_t kCarriageReturn = 13;
inline constexpr std::uint8_t kQueueEmpty = 0xFF;
inline constexpr int kProgramKeyCount = 12;

class InputQueue {
  public:
    InputQueue() { program_keys_.fill(0); }

    // A key from the key view or a pad, with the rules above.
    void PutKey(std::uint8_t b);
    // A byte fed by a dialog, panel or the document itself: appended as it is.
    void PushInput(std::uint8_t b) {
        bytes_.push_back(b);
        arrival_.notify();
    }
    // The first byte, taken off; 255 when the queue is empty.
    std::uint8_t GetKey();
    // The digits at the head of the queue, at most `most` of them, taken off; what follows the
    // first other byte stays. An operator types his number before the sign-on dialog opens
    // (while the program load runs, or as the last order goes): the dialog takes those digits.
    std::string TakeDigits(std::size_t most);
    void clear() { bytes_.clear(); }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    std::uint8_t at(std::size_t i) const { return bytes_[i]; }

    // Request 9 sets and clears acceptance.
    void set_accept(bool on) { accept_ = on; }
    bool accept() const { return accept_; }
    void clear_flags() { accept_ = sequence_open_ = false; }
    bool sequence_open() const { return sequence_open_; }

    // Entry i translates key code 255 - i.
    void set_program_key(int i, std::uint8_t code) { program_keys_.at(static_cast<std::size_t>(i)) = code; }
    std::uint8_t program_key(int i) const { return program_keys_.at(static_cast<std::size_t>(i)); }

    // Every byte put in is signalled here, for the engine waiting on an empty queue (the
    // document signals a list line selected here too).
    KeyArrival& arrival() { return arrival_; }

  private:
    std::deque<std::uint8_t> bytes_;
    bool accept_ = false;
    bool sequence_open_ = false;
    std::array<std::uint8_t, kProgramKeyCount> program_keys_;
    KeyArrival arrival_;
};

}  // namespace pos::shell
