// The modem as the deposit program uses it: the owner answers for deposit posting, the trace goes
// to the deposit program's log, and the peer answers the "+++" escape itself as a modem does after
// its guard time.
#pragma once

#include <string>
#include <vector>

#include "common/hostline/tests/modem_fixture.h"

namespace pos::cr::test {

class DepositModemFixture : public ModemFixture {
  protected:
    DepositModemFixture();
    ~DepositModemFixture() override;

    // Opens the main (or backup) port, the peer answering "AT", and takes the LF that ends the
    // "OK" off the line.
    void OpenDeposit(bool backup = false);
    // The deposit log's messages, without their stamps, in order.
    std::vector<std::string> TraceMessages() const;
    std::size_t CommandCount(const std::string& command) const;

    shared::TraceLog deposit_log_{shared::TraceProgram::kDeposit};
};

}  // namespace pos::cr::test
