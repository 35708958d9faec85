// Per-connection frame reader. The program feeds it whatever the socket gave when it was
// readable and takes complete frames out in arrival order; one read is never assumed to be one
// frame, and a partial frame simply waits for its remaining bytes, so the stream never loses
// step however the peer's bytes are cut.
//
// A length word above 1032 is a broken stream. The rule is to read and discard everything
// pending; for a reader that is fed as bytes arrive, "pending" is everything that has arrived
// up to the moment the bad length is taken: the whole buffer is discarded, and the next frame is
// read from the first byte fed after that. The program should therefore feed all it read in one
// readable event before it takes frames out.
//
// The first frame decides the connection's terminal address (its low byte; 0 means not yet
// learned). Frames with address 3 are reported, since address 3 marks the file server's link;
// whether the program accepts that is its own check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/frames/term_msg.h"

namespace pos::frames {

class FrameReader {
  public:
    enum class Result {
        kNeedMore,  // no complete frame buffered
        kFrame,     // `out` holds the next frame (body bytes beyond m_length are 0)
        kDrained,   // a bad length word: everything buffered was discarded
    };

    void feed(std::span<const std::uint8_t> bytes);
    Result next(CTermMsg& out);

    // Bytes waiting for the rest of their frame.
    std::size_t buffered() const { return buf_.size() - head_; }

    // 0 until the first frame with a non-zero low address byte; never changed afterwards.
    std::uint8_t terminal_address() const { return terminal_address_; }
    // True once any frame on this connection carried address 3.
    bool claimed_file_server() const { return claimed_file_server_; }

    // What the last drain saw: the bad length word and the bytes thrown away (its header
    // included).
    std::uint16_t drained_length() const { return drained_length_; }
    std::size_t drained_bytes() const { return drained_bytes_; }

  private:
    std::vector<std::uint8_t> buf_;
    std::size_t head_ = 0;
    std::uint8_t terminal_address_ = 0;
    bool claimed_file_server_ = false;
    std::uint16_t drained_length_ = 0;
    std::size_t drained_bytes_ = 0;
};

// The address under which a frame read on a connection is served: the learned address once
// there is one, whatever a later frame claims. Not for the file server's link, whose frames
// name their destination.
std::uint16_t served_address(const FrameReader& reader, const CTermMsg& msg);

}  // namespace pos::frames
