// One card processor's link: builds the processor's request from a queued request, runs the line
// exchange with its host and stores the host's answer in the request's working copy, then moves
// the request to the completed queue (before it acknowledges the host). The worker has dialled
// the host before it calls a link and hangs up after, as the result says:
//   1  answered, and the host keeps the line for the next waiting request;
//   0  answered (or, for CES, the call closed with EOT) and the call is over;
//  -1  the exchange failed; `message` says why ("Authorization Error" when nothing better).
// After -1 the request may already be answered (moved to the completed queue): the worker asks
// the queues before it works it again.
#pragma once

#include <cstdint>
#include <string>

namespace pos::cr {

class AuthQueues;
class CCreditAuthConfig;
class LinkLine;
struct CAuthRequest;

// What every link works with: the queues (status lines, journal, completed), the settings and
// the line.
struct LinkContext {
    AuthQueues& queues;
    CCreditAuthConfig& config;
    LinkLine& line;
};

class ProcessorLink {
  public:
    explicit ProcessorLink(LinkContext context) : ctx_(context) {}
    virtual ~ProcessorLink() = default;
    ProcessorLink(const ProcessorLink&) = delete;
    ProcessorLink& operator=(const ProcessorLink&) = delete;

    // The dial-up exchange; `message` is cleared first.
    virtual int Authorize(CAuthRequest& request, std::string& message) = 0;
    // The exchange through the payment exchange files (the Paymentech links only).
    virtual int IntAuthorize(CAuthRequest& request, std::string& message);
    // Why the host must not be asked about `record` at all (the worker answers it with this
    // text before dialling); empty when it may. Nothing by default.
    virtual std::string RefusedUnsent(const std::uint8_t* record) const;

  protected:
    LinkContext ctx_;
};

}  // namespace pos::cr
