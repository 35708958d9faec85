// The worker's own answers: a refusal for every failure, and the approval of a check below the
// forced-check threshold.
#include "creditauth/exchange/answer_fields.h"
#include "creditauth/exchange/auth_queues.h"
#include "creditauth/processors/ndc_authorization.h"
#include "common/cardsettings/credit_auth_config.h"
#include "creditauth/worker/modem_if_thread.h"

namespace pos::cr {

void CModemIfThread::PostCreditAuthErrorMsg(CAuthRequest& request, const std::string& message) {
    // The request's own type, whatever the worker holds in hand.
    std::string card_type;
    queues_.GetCardType(request.record(), card_type);
    StoreErrorAnswer(request.record(), request.answer(), message, card_type);
    // What went to the host unanswered may be held there: the day's journal shows it, once
    // however often it was sent.
    for (const auto& body : request.sent_journal) {
        queues_.AddOrderQueueRecord(request.connection, body.data());
    }
    queues_.MoveToCompleted(&request);
}

int CModemIfThread::ApproveForcedCheck(CAuthRequest& request) {
    auto* ndc = dynamic_cast<CNdcGlobalPaymentsAuthorization*>(links_[kNdcLink].get());
    if (!ndc || ndc->ForcedCheckApproval(request, config_.ndc.forced_check_code) != 1) {
        // No approval was written: the terminal still gets an answer.
        PostCreditAuthErrorMsg(request, "Authorization Error");
        HangUp();
        return 0;
    }
    post_status(request.connection, "Forced Check Authorization");
    queues_.MoveToCompleted(&request);
    HangUp();
    return 1;
}

}  // namespace pos::cr
