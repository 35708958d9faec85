/*
 * Keeps a system error code with its text, which is looked up once at construction and then served
 * by what() and both GetErrorMessage forms.
 */
#include "common/serial/serial_exception.h"

#include <algorithm>
#include <cstring>

#include "platform/serial_error.h"

namespace pos::serial {

CSerialException::CSerialException(std::uint32_t error)
    : m_dwError(error), message_(platform::win32_error_message(error)) {}

bool CSerialException::GetErrorMessage(char* buffer, std::size_t size, unsigned* help_context) const {
    // Set before the checks, so it is 0 on a false return too.
    if (help_context) *help_context = 0;
    if (!buffer || size == 0) return false;
    buffer[0] = '\0';
    if (message_.empty()) return false;
    std::size_t n = std::min(message_.size(), size - 1);
    std::memcpy(buffer, message_.data(), n);
    buffer[n] = '\0';
    return true;
}

std::string CSerialException::GetErrorMessage() const {
    return message_;
}

}  // namespace pos::serial
