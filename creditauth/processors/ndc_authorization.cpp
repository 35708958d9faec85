/*
 * Fits the NDC messages into the common exchange: a record is formatted as a purchase or a check
 * request, and the host's answer is stored with the local time. Both formatters look at the
 * request queue to decide whether the line should be kept, and leave the outcome in keep_line_,
 * which the exchange reads after its ACK. A forced check approval makes no call and journals and
 * stores its answer directly.
 */
#include "creditauth/processors/ndc_authorization.h"

#include <cstdio>

#include "creditauth/exchange/answer_fields.h"
#include "creditauth/exchange/auth_queues.h"
#include "creditauth/exchange/exchange_journal.h"
#include "creditauth/processors/ndc_message.h"
#include "common/cardsettings/credit_auth_config.h"
#include "platform/clock.h"

namespace pos::cr {

namespace {

// With keep_format_reason a refusal such as "Check Auth Not Allowed" reaches the caller in its own
// words.
constexpr CommonExchangeRules kNdcRules{
    .send_status = "Send Auth Request", .keep_format_reason = true, .stx_wait_seconds = 15};

constexpr std::string_view kNdcForcedCheckCardType = "CK";
constexpr std::size_t kNdcForcedCodeWidth = 6;

}  // namespace

CNdcGlobalPaymentsAuthorization::CNdcGlobalPaymentsAuthorization(LinkContext context)
    : CommonExchangeLink(context, kNdcRules) {}

bool CNdcGlobalPaymentsAuthorization::MoreRequestsWaiting(const std::string& card_type) {
    // The request being built is still queued: it counts itself.
    return ctx_.queues.CountAuthRequests(card_type) > 1;
}

int CNdcGlobalPaymentsAuthorization::FormatAuthRequestMsg(const std::uint8_t* record,
                                                          std::string& request_msg, std::string& message) {
    if (IsNdcCheck(record)) return FormatCheckRequestMsg(record, request_msg, message);
    // Cleared before anything can fail, so a refused request does not inherit the flag of the one
    // before.
    keep_line_ = 0;
    std::string card_type;
    ctx_.queues.GetCardType(record, card_type);
    const bool more = MoreRequestsWaiting(card_type);
    if (!FormatNdcPurchaseRequest(ctx_.config.ndc, record, card_type, more, request_msg, message)) return 0;
    keep_line_ = more ? 1 : 0;
    return 1;
}

int CNdcGlobalPaymentsAuthorization::FormatCheckRequestMsg(const std::uint8_t* record,
                                                           std::string& request_msg, std::string& message) {
    keep_line_ = 0;
    if (!ctx_.config.check_verification_accepted) {
        message = "Check Auth Not Allowed";
        return 0;
    }
    std::string card_type;
    ctx_.queues.GetCardType(record, card_type);
    const bool more = MoreRequestsWaiting(card_type);
    if (!FormatNdcCheckRequest(ctx_.config.ndc, record, more, platform::local_now(), request_msg, message)) {
        return 0;
    }
    keep_line_ = more ? 1 : 0;
    return 1;
}

// Runs after the check byte matched and before the ACK; the request moves to the completed queue
// right afterwards, so the answer must be complete on return.
void CNdcGlobalPaymentsAuthorization::StoreHostAnswer(const std::uint8_t* record, std::uint8_t* answer,
                                                      std::string_view response,
                                                      const std::string& card_type) {
    StoreNdcAnswer(record, answer, response, card_type, platform::local_now());
}

int CNdcGlobalPaymentsAuthorization::ForcedCheckApproval(CAuthRequest& request,
                                                         const std::string& approval_code) {
    // The journal shows the request that would have gone out, when the site could send one.
    std::string check_request, reason;
    // A request that cannot be built does not stop the approval: its reason is dropped and the
    // journal gets an empty request.
    if (!FormatCheckRequestMsg(request.record(), check_request, reason)) check_request.clear();
    // No call follows: nothing may keep a line.
    keep_line_ = 0;
    JournalExchange(ctx_.queues, request.connection, check_request,
                    "FORCED CHECK VERIFICATION, Approval# " + approval_code);

    char text[32];
    // Pads or cuts the code to six: "123" gets three leading blanks, "12345678" becomes "123456".
    // With the 17 characters before it the text fits the buffer.
    std::snprintf(text, sizeof text, "APPROVED FORCED# %6.6s", approval_code.c_str());
    const std::tm now = platform::local_now();
    const std::string date = AnswerDate(now), time = AnswerTime(now);
    StoreAnswer(request.record(), request.answer(),
                {.code = "AP",
                 .message = text,
                 .approval = std::string_view(approval_code).substr(0, kNdcForcedCodeWidth),
                 .date = date,
                 .time = time,
                 .card_type = kNdcForcedCheckCardType});
    return 1;
}

}  // namespace pos::cr
