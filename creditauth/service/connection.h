// The credit program's link to one file-server host: the port-700 client socket with the credit
// program's behaviour (every request awaits its reply; a reset ends the program; a peer that
// closes only disconnects), made by the document for each listed host and kept for the whole run.
// Queue entries point at the connection their request came from and their answer goes back on.
#pragma once

#include <cstdint>
#include <string>

#include "common/hostlink/ctsock.h"

namespace pos::cr {

class Connection : public shell::CTSock {
  public:
    Connection(std::string host, std::uint16_t port, std::uint16_t own_address)
        : CTSock(std::move(host), port, own_address) {}

    // The close notification, looked for between exchanges: a connected link whose peer has
    // closed it is disconnected. True when that happened now.
    bool TakeCloseNotification();
};

}  // namespace pos::cr
