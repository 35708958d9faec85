// The processor links of the Paymentech family, whose hosts this site does not reach yet. Each
// stands in its place in the worker and answers every exchange with a failure that names it, so a
// request routed to it is refused with that text instead of hanging; each keeps the calls it got.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "creditauth/processors/processor_link.h"

namespace pos::cr {

struct SeamCall {
    enum class Road { kDialUp, kPaymentExchange };
    Road road = Road::kDialUp;
    std::uint64_t serial = 0;
    std::string card_type;  // as looked up on the request
};

class SeamLink : public ProcessorLink {
  public:
    SeamLink(LinkContext context, std::string unavailable)
        : ProcessorLink(context), unavailable_(std::move(unavailable)) {}

    int Authorize(CAuthRequest& request, std::string& message) override;
    std::vector<SeamCall> calls() const;

  protected:
    int Refuse(SeamCall::Road road, CAuthRequest& request, std::string& message);

  private:
    const std::string unavailable_;  // at most 30 characters: it becomes the refusal's text
    mutable std::mutex lock_;
    std::vector<SeamCall> calls_;
};

// A link that also has the road through the payment exchange files.
class SeamPaymentExchangeLink : public SeamLink {
  public:
    using SeamLink::SeamLink;
    int IntAuthorize(CAuthRequest& request, std::string& message) override;
};

class CPaymentechAuthorization : public SeamPaymentExchangeLink {
  public:
    explicit CPaymentechAuthorization(LinkContext context)
        : SeamPaymentExchangeLink(context, "Paymentech Link Not Available") {}
};

class CPMTCheckVerify : public SeamPaymentExchangeLink {
  public:
    explicit CPMTCheckVerify(LinkContext context)
        : SeamPaymentExchangeLink(context, "PMT Check Link Not Available") {}
};

class CPMTDebit : public SeamPaymentExchangeLink {
  public:
    explicit CPMTDebit(LinkContext context)
        : SeamPaymentExchangeLink(context, "PMT Debit Link Not Available") {}
};

class CPMTStoredValue : public SeamPaymentExchangeLink {
  public:
    explicit CPMTStoredValue(LinkContext context)
        : SeamPaymentExchangeLink(context, "PMT Gift Link Not Available") {}
};

}  // namespace pos::cr
