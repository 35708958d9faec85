/*
 * Answers an exchange by either road with -1 and the link's own text, after recording the road,
 * serial and card type of the call. Both entry points go through Refuse.
 */
#include "creditauth/processors/seam_links.h"

#include "creditauth/exchange/auth_queues.h"

namespace pos::cr {

int SeamLink::Authorize(CAuthRequest& request, std::string& message) {
    return Refuse(SeamCall::Road::kDialUp, request, message);
}

std::vector<SeamCall> SeamLink::calls() const {
    std::lock_guard<std::mutex> lock(lock_);
    return calls_;
}

int SeamLink::Refuse(SeamCall::Road road, CAuthRequest& request, std::string& message) {
    SeamCall call;
    call.road = road;
    call.serial = request.serial;
    ctx_.queues.GetCardType(request.record(), call.card_type);
    {
        // Guards calls_ against a reader copying it in calls(); the card-type lookup stays outside
        // the lock.
        std::lock_guard<std::mutex> lock(lock_);
        calls_.push_back(std::move(call));
    }
    message = unavailable_;
    return -1;
}

int SeamPaymentExchangeLink::IntAuthorize(CAuthRequest& request, std::string& message) {
    return Refuse(SeamCall::Road::kPaymentExchange, request, message);
}

}  // namespace pos::cr
