// The VisaNet link. Like CES its host reacts to every request (ACK, NAK, ENQ, STX or EOT) before
// it answers, so the link runs an exchange of its own; a failed exchange is closed from our side
// with DLE EOT.
#pragma once

#include <cstdint>
#include <string>

#include "creditauth/processors/processor_link.h"

namespace pos::cr {

inline constexpr std::uint8_t kDle = 0x10;

class CVisaNetAuthorization : public ProcessorLink {
  public:
    using ProcessorLink::ProcessorLink;

    int Authorize(CAuthRequest& request, std::string& message) override;
    // The framed request; takes the next transaction number. `resend_count` above 0 marks a
    // resent request; `more_requests` asks the host to keep the line ("K2.").
    int FormatAuthRequestMsg(const std::uint8_t* record, std::string& request_msg, int resend_count,
                             bool more_requests, std::string& message);
};

}  // namespace pos::cr
