// The failure of a serial port call in the programs that take it as an exception (the terminal and
// the order display): the system error code, and the system's text for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace pos::serial {

class CSerialException : public std::exception {
  public:
    explicit CSerialException(std::uint32_t error);

    // The system's message for the code, copied up to size - 1 characters and terminated; the
    // help context is 0. False, with an empty text, when the system has no message for it.
    bool GetErrorMessage(char* buffer, std::size_t size, unsigned* help_context = nullptr) const;
    std::string GetErrorMessage() const;
    const char* what() const noexcept override { return message_.c_str(); }

    std::uint32_t m_dwError;

  private:
    std::string message_;
};

}  // namespace pos::serial
