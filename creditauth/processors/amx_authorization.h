// The American Express host, called on its own numbers for American Express cards when the site
// splits its dialling. Every request is a call of its own: the line is never kept.
#pragma once

#include "creditauth/processors/common_exchange.h"

namespace pos::cr {

class CAmxAuthorization : public CommonExchangeLink {
  public:
    explicit CAmxAuthorization(LinkContext context);

    int FormatAuthRequestMsg(const std::uint8_t* record, std::string& request_msg,
                             std::string& message) override;

  protected:
    void StoreHostAnswer(const std::uint8_t* record, std::uint8_t* answer, std::string_view response,
                         const std::string& card_type) override;
};

}  // namespace pos::cr
