// What the queues and posting need of the file server's link to the terminal server and of its
// status view, as interfaces the program implements over its transports (socket or mailbox)
// and the status-display records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pos::queues {

class TerminalTransport {
public:
    virtual ~TerminalTransport() = default;
    // Sends one message to the address by the transport of the request being served; an empty
    // message (length 0) goes as two zero bytes. True when sent; never retried here.
    virtual bool send_to_terminal(int address, const std::uint8_t* data, std::size_t length) = 0;
    // Waits up to timeout_ms for the next message from `address` and copies at most `capacity`
    // bytes of it. Messages of other senders that arrive meanwhile are set aside for the request
    // loop, never handed to this caller. The message's length, or -1 on a time-out.
    virtual long receive_from_terminal(int address, std::uint8_t* buffer, std::size_t capacity, int timeout_ms) = 0;
};

class StatusDisplay {
public:
    virtual ~StatusDisplay() = default;
    // Kind 1: a terminal's line on the status view.
    virtual void display_terminal_line(int terminal, int line, int column, std::string_view text) = 0;
    // Kind 2: status bar text.
    virtual void display_pane_text(std::string_view text) = 0;
    // Kind 3: status bar text for errors.
    virtual void display_error_text(std::string_view text) = 0;
};

}  // namespace pos::queues
