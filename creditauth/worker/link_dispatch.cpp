// Which processor link answers a request: the Service, and for split dialling or the Paymentech
// family the card type.
#include "creditauth/processors/processor_link.h"
#include "common/cardsettings/credit_auth_config.h"
#include "creditauth/worker/card_codes.h"
#include "creditauth/worker/modem_if_thread.h"

namespace pos::cr {

ProcessorLink* CModemIfThread::ChooseLink(const std::string& card_type) const {
    // Tested before the Service, so with split dialling on an "AX" card goes to its own link even
    // where the Service is CES or NDC.
    if (config_.amex_split_dial && IsCardCode(card_type, "AX")) return links_[kAmxLink].get();
    if (config_.IsServiceCES()) return links_[kCesLink].get();
    if (config_.IsServiceNDC()) return links_[kNdcLink].get();
    if (config_.IsServiceNOVA()) return links_[kNovaLink].get();
    if (config_.IsServicePaymentech()) return ChooseExchangeFileLink(card_type);
    if (config_.IsServiceVisaNet()) return links_[kVisaNetLink].get();
    // No Service matched: callers must test for null before using the link.
    return nullptr;
}

// The Paymentech family, on either road.
ProcessorLink* CModemIfThread::ChooseExchangeFileLink(const std::string& card_type) const {
    if (card_type == "SV") return links_[kPmtStoredValueLink].get();
    if (card_type == "DB") return links_[kPmtDebitLink].get();
    // "C1" gets here only by the exchange files, since the dial-up road's acceptance check refuses
    // it first.
    if (card_type == "C0" || card_type == "C1") return links_[kPmtCheckLink].get();
    return links_[kPaymentechLink].get();
}

// ExchangeWithHost reads the result: above 0 leaves the line up, 0 hangs up without another try,
// below 0 also closes the port and, if the request is still queued, allows the second try.
int CModemIfThread::AuthorizeRequest(CAuthRequest& request, const std::string& card_type,
                                     std::string& message) {
    ProcessorLink* link = ChooseLink(card_type);
    if (!link) return -1;
    return link->Authorize(request, message);
}

}  // namespace pos::cr
