// One request from the queue to its answer: the road (payment exchange files or the modem), the
// line state, the checks, then up to two tries of opening, dialling and exchanging.
#include <cstdlib>
#include <cstring>

#include "creditauth/exchange/auth_queues.h"
#include "creditauth/exchange/credit_record.h"
#include "creditauth/processors/processor_link.h"
#include "common/cardsettings/credit_auth_config.h"
#include "creditauth/worker/modem_if_thread.h"

namespace pos::cr {

CAuthRequest* CModemIfThread::GetNextRequest(const std::string& card_type) {
    // Split dialling calls another host for American Express: a kept line only serves its group.
    if (!card_type.empty() && config_.amex_split_dial) return queues_.FindAuthRequest(card_type);
    return queues_.GetNextAuthRequest();
}

int CModemIfThread::AuthorizeCreditRequests() {
    CAuthRequest* request = queues_.GetNextAuthRequest();
    if (!request) return 1;
    if (UsesPaymentExchangeFiles()) return AuthorizeThroughExchangeFiles(*request);

    const bool line_up = CModemIf::IsCarrierDetected() == 1;
    if (line_up) {
        request = GetNextRequest(card_type_);
        if (!request) {
            HangUp();
            return 1;
        }
    }
    queues_.BeginWork(request);
    serial_in_hand_ = request->serial;

    if (!IsServiceDefined()) {
        PostCreditAuthErrorMsg(*request, "Credit Service Not Defined");
        HangUp();
        return 0;
    }
    // A kind of card the site does not take is refused before anything is approved, the checks
    // the worker approves below the threshold by itself included.
    if (!PassesCardChecks(*request)) {
        HangUp();
        return 0;
    }
    // A request the host must not see (a CES refund, say) is answered before anything is dialled.
    if (ProcessorLink* link = ChooseLink(card_type_)) {
        if (const std::string refusal = link->RefusedUnsent(request->record()); !refusal.empty()) {
            PostCreditAuthErrorMsg(*request, refusal);
            HangUp();
            return 0;
        }
    }
    if (IsForcedCheck(*request)) return ApproveForcedCheck(*request);
    return ExchangeWithHost(*request, line_up);
}

int CModemIfThread::ExchangeWithHost(CAuthRequest& request, bool line_up) {
    // Once a link has moved the request to the completed queue the main thread may free it at any
    // moment: what is needed afterwards is taken now.
    const std::uint64_t serial = request.serial;
    Connection* const connection = request.connection;
    std::string message;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        if (attempt > 1 || !line_up) {
            if (IsOpen()) {
                // The first try dials on the port that is open; the second on the other modem.
                if (attempt == 2) {
                    const bool main_was_open = IsPortOpen() == 1;
                    CModemIf::ClosePort();
                    if (main_was_open && !config_.HasBackupDevice()) {
                        return RefuseForPortOpen(request, message, false, false);
                    }
                    if (!OpenModemPort(main_was_open, message)) {
                        return RefuseForPortOpen(request, message, true, main_was_open);
                    }
                }
            } else if (!OpenModemPort(false, message) &&
                       (!config_.HasBackupDevice() || !OpenModemPort(true, message))) {
                // Without a backup the main port's text says why: the backup's "No Backup Port"
                // would hide it.
                PostCreditAuthErrorMsg(request, message);
                HangUp();
                return 0;
            }
            SetExchangeTimeouts();
            if (!Dial(&request, message, card_type_)) continue;
        }
        const int result = AuthorizeRequest(request, card_type_, message);
        if (result > 0) return 1;
        HangUp();
        if (result == 0) {
            post_status(connection, "Authorization is Idle");
            return 0;
        }
        post_status(connection, "Authorization Error");
        CModemIf::ClosePort();
        // A link that failed after it stored the answer (its acknowledgement could not be sent)
        // has answered the request: it is neither sent again nor refused.
        if (!queues_.IsQueued(serial)) return 1;
    }
    PostCreditAuthErrorMsg(request, message.empty() ? "Auth Error - Retry" : message);
    return 0;
}

int CModemIfThread::RefuseForPortOpen(CAuthRequest& request, std::string& message, bool backup_exists,
                                      bool backup) {
    if (message.empty()) {
        message =
            !backup_exists ? "Pri Port Open Error" : std::string(backup ? "Sec" : "Pri") + " Port Open Error";
    }
    PostCreditAuthErrorMsg(request, message);
    HangUp();
    return 0;
}

bool CModemIfThread::IsServiceDefined() const {
    return config_.IsServiceCES() || config_.IsServiceNDC() || config_.IsServiceNOVA() ||
           config_.IsServicePaymentech() || config_.IsServiceVisaNet();
}

bool CModemIfThread::UsesPaymentExchangeFiles() const {
    const std::string& terminal = config_.paymentech.terminal_nbr;
    return config_.IsServicePaymentech() && terminal.size() >= 3 &&
           terminal.compare(terminal.size() - 3, 3, "002") == 0;
}

int CModemIfThread::AuthorizeThroughExchangeFiles(CAuthRequest& request) {
    queues_.BeginWork(&request);
    serial_in_hand_ = request.serial;
    queues_.GetCardType(request.record(), card_type_);
    std::string message;
    const int result = ChooseExchangeFileLink(card_type_)->IntAuthorize(request, message);
    // 1: answered. Below 0: the link gave up (no answer after its runs, or a request it cannot
    // build) and its text answers the terminal, which would otherwise wait behind a request tried
    // again for ever. 0: the worker is stopping; the request stays queued and unanswered.
    if (result < 0 && queues_.IsQueued(serial_in_hand_)) {
        PostCreditAuthErrorMsg(request, message.empty() ? "Authorization Error" : message);
        return 0;
    }
    return result;
}

bool CModemIfThread::IsForcedCheck(const CAuthRequest& request) const {
    if (!config_.IsServiceNDC() || !config_.ndc.threshold_enabled) return false;
    const std::uint8_t* track = request.record() + rec::kTrack;
    if (std::memcmp(track, "C0", 2) != 0 && std::memcmp(track, "C1", 2) != 0) return false;
    // Numbers, not texts: "25.00" is not below a threshold of "25".
    const double amount =
        std::strtod(field_text(request.record(), rec::kAmount, rec::kAmountWidth).c_str(), nullptr);
    return amount < std::strtod(config_.ndc.check_threshold.c_str(), nullptr);
}

}  // namespace pos::cr
