// The closing as the report routines reach it: the closing request of report 99 and the closing
// that the server loop runs through the later routines. The end-of-day closing
// (end_of_day_closing.h), which itself runs the day-end reports through the report routines, is
// one; the program wires it with ReportRoutines::set_closing. Until then both calls go on to the
// stand-in that notes them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pos::biz {

class ClosingHooks {
public:
    virtual ~ClosingHooks() = default;

    // `text` is the request's text after the server number (up to `length` bytes); the answer
    // goes to the report file of `address`.
    virtual void closing_request(int address, int number, int server, const std::uint8_t* text,
                                 std::size_t length) = 0;
    // True when a closing ran; false only when it could not start.
    virtual bool closing() = 0;
};

}  // namespace pos::biz
