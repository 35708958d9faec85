/*
 * Ties the common exchange to the NOVA message code. The constructor sets the timing and answer
 * rules the base works by; one override gathers the card type, the queue count and the number
 * dialled for the request, and the other passes the answer on to be stored.
 */
#include "creditauth/processors/nova_authorization.h"

#include "creditauth/exchange/auth_queues.h"
#include "common/hostline/link_line.h"
#include "creditauth/processors/nova_message.h"
#include "common/cardsettings/credit_auth_config.h"

namespace pos::cr {

namespace {
constexpr int kNovaStxWaitSeconds = 32;
}

CNovaAuthorization::CNovaAuthorization(LinkContext context)
    : CommonExchangeLink(context, CommonExchangeRules{.send_status = "Snd Auth Request",
                                                      .stx_wait_seconds = kNovaStxWaitSeconds,
                                                      .accept_rs = true,
                                                      .may_send_second_message = true}) {}

int CNovaAuthorization::FormatAuthRequestMsg(const std::uint8_t* record, std::string& request_msg,
                                             std::string& message) {
    std::string card_type;
    ctx_.queues.GetCardType(record, card_type);
    // The request being worked is still in the queue: more than one means another waits.
    const NovaCall call{.more_waiting = ctx_.queues.GetAuthRequestCount() > 1,
                        .first_number = ctx_.line.DialledFirstNumber(),
                        .card_type = card_type};
    // Set from the same flag that picks the request's first character, so this side's setting
    // agrees with what the host is asked to do.
    keep_line_ = call.more_waiting ? 1 : 0;
    return FormatNovaRequest(ctx_.config.nova, record, call, request_msg, message);
}

void CNovaAuthorization::StoreHostAnswer(const std::uint8_t* record, std::uint8_t* answer,
                                         std::string_view response, const std::string& card_type) {
    StoreNovaAnswer(record, answer, response, card_type);
}

}  // namespace pos::cr
