// The engine's one channel to the window side. The engine does no input or output of its own:
// it puts its text into the bridge's text buffer, issues a numbered request and waits for the
// window side to carry it out (terminal/shell's PmBios in the program, a scripted fake in the
// engine's tests). One request is outstanding at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "terminal/shell/core/bridge_text.h"
#include "terminal/shell/core/request_codes.h"

namespace pos::shell {

// Leaves the engine at once: thrown on the engine thread (by the engine itself, or by the bridge
// when the window side closes) and caught at the top of that thread, which then ends.
struct engine_abort {};

// The 5-byte head of a Type 1 reply that a host transaction hands back: a 32-bit word and a
// status byte. The engine reads its bytes 1-2 as the status and 3-4 as the payload length.
inline constexpr std::size_t kHostResultSize = 5;
// The 8-byte header of a Type 2 request and of its reply.
inline constexpr std::size_t kType2HeaderSize = 8;
// The most reply data a host transaction copies back: the engine's reply areas hold this much.
inline constexpr std::size_t kHostReplyLimit = 2000;
inline constexpr std::size_t kHost8ReplyLimit = 10000;

// Results of the host transactions.
inline constexpr std::uint16_t kHostDone = 1;
inline constexpr std::uint16_t kHostNotDone = 0xFFFE;   // code 100 answered without success
inline constexpr std::uint16_t kHost8NotDone = 0xFFFF;  // codes 101, 200, 201 likewise
inline constexpr std::uint16_t kHostTimedOut = 0;       // the window side did not answer in time

class EngineBridge {
  public:
    virtual ~EngineBridge() = default;

    // Runs request `code` and returns its 16-bit result; 0 for codes the window side never sees
    // and for a request whose wait ran out. Code 0 registers the block and returns 0.
    virtual std::uint16_t bios_request(RequestCode code, std::uint16_t count, std::uint16_t value) = 0;

    // Host transactions on the main link. A Type 1 request with `function` (code 100): the reply's
    // 5-byte head into reply_header, at most kHostReplyLimit bytes of reply data into reply_data.
    virtual std::uint16_t bios_host_request(std::uint16_t function, const void* data, std::uint16_t length,
                                            std::uint8_t* reply_header, void* reply_data) = 0;
    // A whole frame body sent as it is, one reply consumed (code 101).
    virtual std::uint16_t bios_host_send_raw(const void* data, std::uint16_t length, std::uint8_t* reply_header,
                                             void* reply_data) = 0;
    // A Type 2 request behind the caller's 8-byte header (code 200); reply header and at most
    // kHost8ReplyLimit bytes of reply data back.
    virtual std::uint16_t bios_host_request8(const std::uint8_t* caller_header, const void* data,
                                             std::uint16_t length, std::uint8_t* reply_header, void* reply_data) = 0;
    // One more reply read without sending (code 201).
    virtual std::uint16_t bios_host_receive8(const std::uint8_t* caller_header, const void* data,
                                             std::uint16_t length, std::uint8_t* reply_header, void* reply_data) = 0;

    // The text buffer, engine side.
    void put_bridge_text(const void* source, std::size_t n) { text_.put(source, n); }
    std::size_t take_bridge_text(void* destination, std::size_t max) { return text_.take(destination, max); }
    std::size_t get_bridge_text(void* destination, std::size_t n) const { return text_.get(destination, n); }
    BridgeText& bridge_text() { return text_; }
    const BridgeText& bridge_text() const { return text_; }

  private:
    BridgeText text_;
};

}  // namespace pos::shell
