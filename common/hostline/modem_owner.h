// What the modem asks of the program that owns it: the lines it dials with, which program it
// serves, and the status lines it shows while dialling. The credit program's document answers for
// card authorization; the deposit program's settings answer for posting a deposit.
#pragma once

#include <string>

namespace pos::cr {

struct ModemLines;

// The two programs use one modem class with a few differences: how a modem that the other
// program holds is taken, how long a dial result is awaited, when number #2 is dialled, how the
// line is hung up, the command exchange, and where traces go.
enum class ModemUse { kCreditAuthorization, kDepositPosting };

class ModemOwner {
  public:
    virtual ~ModemOwner() = default;
    // Main and backup devices, phone numbers, the American Express switch, both modems' settings.
    virtual const ModemLines& modem_config() const = 0;
    virtual ModemUse modem_use() const { return ModemUse::kCreditAuthorization; }
    // A status line for the terminal server's view, sent on the connection of the request that
    // `request` names (opaque to the modem; null when there is none). The deposit program shows
    // none.
    virtual void modem_status_line(const void* request, const std::string& text) = 0;
};

}  // namespace pos::cr
