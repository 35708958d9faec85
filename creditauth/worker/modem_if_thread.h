// The credit program's authorization worker: its second thread, and itself the modem. It takes
// the requests the main thread queued, checks each card (type, acceptance, expiry), opens and
// dials the modem (main, then backup), lets the processor link chosen by the Service and the
// card type run the exchange, and turns every failure into an error answer on the request, so
// that a queued request is always answered. Answers leave it only by the completed queue.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "common/hostline/link_line.h"
#include "common/hostline/modem_if.h"
#include "common/hostline/modem_owner.h"
#include "creditauth/processors/processor_link.h"
#include "common/cardsettings/credit_auth_config.h"
#include "common/services/worker_thread.h"

namespace pos::cr {

class AuthQueues;
class Connection;
struct CAuthRequest;

// How long the worker sleeps without work before it looks at the queue again, and how often it
// looks at another program's release request meanwhile (that event lives outside the process, so
// nothing wakes the worker when it is set).
inline constexpr std::int64_t kWorkWaitMs = 10000;
inline constexpr std::int64_t kReleasePollMs = 50;

class CModemIfThread : public shared::CWorkerThread, public CModemIf, private ModemOwner, private LinkLine {
  public:
    CModemIfThread(AuthQueues& queues, CCreditAuthConfig& config);
    ~CModemIfThread() override;

    // The worker's start: the log of the run before is first put aside ("TKV_CR.Log.prev") while
    // logging is on, so that each run's log begins with it and the last one is not lost.
    shared::WorkerThreadObject* Start(void* context);
    int WaitForWork();
    int AuthorizeCreditRequests();
    CAuthRequest* GetNextRequest(const std::string& card_type);
    int AuthorizeRequest(CAuthRequest& request, const std::string& card_type, std::string& message);
    void PostCreditAuthErrorMsg(CAuthRequest& request, const std::string& message);
    int IsCardAccepted(const std::string& card_type) const;
    int IsCardExpired(const std::uint8_t* record, const std::string& card_type) const;

  protected:
    // The processor links, one object each.
    enum LinkIndex {
        kAmxLink,
        kCesLink,
        kNdcLink,
        kPmtCheckLink,
        kNovaLink,
        kPaymentechLink,
        kVisaNetLink,
        kPmtStoredValueLink,
        kPmtDebitLink,
        kLinkCount
    };

    int Run() override;
    // Puts another object in a processor link's place: a test's link that fails in ways a host
    // cannot be made to (an answer stored, then its acknowledgement not sent).
    void ReplaceLink(LinkIndex index, std::unique_ptr<ProcessorLink> link);
    LinkContext link_context();

  private:
    // ModemOwner.
    const CCreditAuthConfig& modem_config() const override;
    void modem_status_line(const void* request, const std::string& text) override;

    // LinkLine: the modem, refused once the worker is asked to stop.
    bool ReceiveChar(std::uint8_t& byte, int seconds, bool stop_on_carrier_loss) override;
    bool WriteBuffer(const std::uint8_t* data, std::size_t n) override;
    bool IsCarrierDetected() override;
    bool StopRequested() override;
    std::int64_t NowSeconds() override;
    bool DialledFirstNumber() override;

    bool IsServiceDefined() const;
    bool UsesPaymentExchangeFiles() const;
    bool IsForcedCheck(const CAuthRequest& request) const;
    ProcessorLink* ChooseLink(const std::string& card_type) const;
    ProcessorLink* ChooseExchangeFileLink(const std::string& card_type) const;
    int AuthorizeThroughExchangeFiles(CAuthRequest& request);
    int ApproveForcedCheck(CAuthRequest& request);
    // The checks before any call: each failure is answered on the request.
    bool PassesCardChecks(CAuthRequest& request);
    // The two tries of opening, dialling and exchanging.
    int ExchangeWithHost(CAuthRequest& request, bool line_up);
    int RefuseForPortOpen(CAuthRequest& request, std::string& message, bool backup_exists, bool backup);
    void post_status(Connection* connection, const std::string& text);

    AuthQueues& queues_;
    CCreditAuthConfig& config_;
    // Set once the stop event was seen; also the thread's result.
    int stop_flag_ = 0;
    // The card type of the request in hand; its host group picks the next request on a kept line.
    std::string card_type_;
    // The request in hand by its serial number: once a link has moved it to the completed queue
    // it belongs to the main thread, and only the queue can tell whether that happened.
    std::uint64_t serial_in_hand_ = 0;
    std::array<std::unique_ptr<ProcessorLink>, kLinkCount> links_;
};

}  // namespace pos::cr
