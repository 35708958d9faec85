// The NOVA host: a slow host (32 s for an answer) whose answers may hold RS and who may follow
// its answer with a second message, which replaces it, before it ends the call.
#pragma once

#include "creditauth/processors/common_exchange.h"

namespace pos::cr {

class CNovaAuthorization : public CommonExchangeLink {
  public:
    explicit CNovaAuthorization(LinkContext context);

    int FormatAuthRequestMsg(const std::uint8_t* record, std::string& request_msg,
                             std::string& message) override;

  protected:
    void StoreHostAnswer(const std::uint8_t* record, std::uint8_t* answer, std::string_view response,
                         const std::string& card_type) override;
};

}  // namespace pos::cr
