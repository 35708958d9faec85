// What the modem asks of the program that owns it: the settings it dials with, and the status
// lines it shows while dialling. The credit program's document answers both; the deposit program
// will answer with its posting parameters.
#pragma once

#include <string>

namespace pos::cr {

class CCreditAuthConfig;

class ModemOwner {
  public:
    virtual ~ModemOwner() = default;
    // Main and backup devices, phone numbers, "Amex Split Dial", both modems' settings.
    virtual const CCreditAuthConfig& modem_config() const = 0;
    // A status line for the terminal server's view, sent on the connection of the request that
    // `request` names (opaque to the modem; null when there is none).
    virtual void modem_status_line(const void* request, const std::string& text) = 0;
};

}  // namespace pos::cr
