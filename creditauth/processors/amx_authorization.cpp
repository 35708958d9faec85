/*
 * Connects the American Express message functions to the common exchange, which calls these
 * overrides to build the request and to store the answer.
 */
#include "creditauth/processors/amx_authorization.h"

#include "creditauth/processors/amx_message.h"
#include "common/cardsettings/credit_auth_config.h"
#include "platform/clock.h"

namespace pos::cr {

CAmxAuthorization::CAmxAuthorization(LinkContext context)
    : CommonExchangeLink(context,
                         CommonExchangeRules{.send_status = "Snd Auth Request", .stx_wait_seconds = 15}) {}

int CAmxAuthorization::FormatAuthRequestMsg(const std::uint8_t* record, std::string& request_msg,
                                            std::string& message) {
    // Every American Express request is a call of its own.
    keep_line_ = 0;
    // A result of 0 means the amount was refused, with the reason in message; keep_line_ is
    // already cleared by then.
    return FormatAmxRequest(ctx_.config.amx, record, request_msg, message);
}

void CAmxAuthorization::StoreHostAnswer(const std::uint8_t* record, std::uint8_t* answer,
                                        std::string_view response, const std::string& card_type) {
    StoreAmxAnswer(record, answer, response, card_type, platform::local_now());
}

}  // namespace pos::cr
