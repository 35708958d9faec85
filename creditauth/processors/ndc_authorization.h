// The NDC and Global Payments host: credit purchases and returns, and checks verified by their
// MICR line. It also writes the approval of a check below the site's threshold, which needs no
// call.
#pragma once

#include "creditauth/processors/common_exchange.h"

namespace pos::cr {

class CNdcGlobalPaymentsAuthorization : public CommonExchangeLink {
  public:
    explicit CNdcGlobalPaymentsAuthorization(LinkContext context);

    // The purchase or return request, or the check request when the track field begins "C0" or
    // "C1" (either case). The host keeps the line when more than one request of this one's kind
    // (American Express or not) waits, this one included.
    int FormatAuthRequestMsg(const std::uint8_t* record, std::string& request_msg,
                             std::string& message) override;
    // "Check Auth Not Allowed" while the site does not take checks.
    int FormatCheckRequestMsg(const std::uint8_t* record, std::string& request_msg, std::string& message);

    // The check's transit, account and check numbers from its MICR text ("C0T...T...T...").
    static void GetMicrValues(std::string_view micr, std::string& transit, std::string& account,
                              std::string& check_number);

    // The approval of a check below the threshold, with the site's approval code: journals the
    // check request and the forced approval text, writes the answer into the working copy and
    // returns 1. The worker moves the request to the completed queue.
    int ForcedCheckApproval(CAuthRequest& request, const std::string& approval_code);

  protected:
    void StoreHostAnswer(const std::uint8_t* record, std::uint8_t* answer, std::string_view response,
                         const std::string& card_type) override;

  private:
    // Whether more than one request of this card type's kind waits.
    bool MoreRequestsWaiting(const std::string& card_type);
};

// Whether the record's track field holds a check ("C0" or "C1", either case).
bool IsNdcCheck(const std::uint8_t* record);

}  // namespace pos::cr
