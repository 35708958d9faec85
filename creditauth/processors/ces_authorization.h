// The CES link. Its host acknowledges a request before it answers, may keep the call for several
// transactions ("Multi-Trans Capable") and leaves the closing EOT to us, so it runs an exchange
// of its own instead of the common one of the other links.
#pragma once

#include <cstdint>
#include <string>

#include "creditauth/processors/processor_link.h"

namespace pos::cr {

class CCesAuthorization : public ProcessorLink {
  public:
    using ProcessorLink::ProcessorLink;

    int Authorize(CAuthRequest& request, std::string& message) override;
    // A refund (the host's request has none), an amount that is no money text and one above
    // "Maximum Authorization Amount".
    std::string RefusedUnsent(const std::uint8_t* record) const override;
    // The framed request for `record`, its card type looked up; 0 with the reason in `message`.
    int FormatAuthRequestMsg(const std::uint8_t* record, std::string& request_msg, std::string& message);
};

}  // namespace pos::cr
