#include "creditauth/processors/processor_link.h"

namespace pos::cr {

// Only the Paymentech links have a road through the payment exchange files; the worker never
// sends another link's request that way, so reaching here is a failed exchange.
int ProcessorLink::IntAuthorize(CAuthRequest& /*request*/, std::string& message) {
    message = "Authorization Error";
    return -1;
}

std::string ProcessorLink::RefusedUnsent(const std::uint8_t* /*record*/) const {
    return {};
}

}  // namespace pos::cr
