/*
 * Filters incoming key bytes into a queue that is emptied from its front. A sequence, from
 * kSequenceStart to a carriage return, is queued only while accept_ is set, and its carriage
 * return clears accept_ again, so one setting lets one sequence through.
 */
#include "terminal/shell/document/input_queue.h"

namespace pos::shell {

void InputQueue::PutKey(std::uint8_t b) {
    if (b == kSequenceStart) {
        sequence_open_ = true;
        if (accept_) PushInput(b);
        return;
    }
    if (b == kCarriageReturn && sequence_open_) {
        sequence_open_ = false;
        if (accept_) {
            accept_ = false;
            PushInput(b);
        }
        return;
    }
    if (sequence_open_ && !accept_) return;
    // Only the twelve programmable keys (255 down to 244) have table entries; other high bytes
    // pass unchanged.
    const int entry = 255 - b;
    // Byte 250 gives entry 5. An entry equal to kQueueEmpty is dropped, since GetKey would seem to
    // report an empty queue.
    if (b > 128 && entry < kProgramKeyCount) {
        b = program_keys_[static_cast<std::size_t>(entry)];
        if (b == kQueueEmpty) return;
    }
    PushInput(b);
}

std::uint8_t InputQueue::GetKey() {
    if (bytes_.empty()) return kQueueEmpty;
    std::uint8_t b = bytes_.front();
    bytes_.pop_front();
    return b;
}

std::string InputQueue::TakeDigits(std::size_t most) {
    std::string digits;
    while (digits.size() < most && !bytes_.empty() && bytes_.front() >= '0' && bytes_.front() <= '9') {
        digits += static_cast<char>(bytes_.front());
        bytes_.pop_front();
    }
    return digits;
}

}  // namespace pos::shell
