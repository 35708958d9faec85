#include "creditauth/worker/modem_if_thread.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "creditauth/exchange/auth_queues.h"
#include "creditauth/processors/amx_authorization.h"
#include "creditauth/processors/ces_authorization.h"
#include "creditauth/processors/ndc_authorization.h"
#include "creditauth/processors/nova_authorization.h"
#include "creditauth/processors/paymentech_link.h"
#include "creditauth/processors/visanet_authorization.h"
#include "common/cardsettings/credit_auth_config.h"
#include "platform/clock.h"
#include "platform/named_event.h"
#include "platform/paths.h"

namespace pos::cr {

namespace {

constexpr const char* kCreditLog = "C:\\Pos\\TKV_CR.Log";
constexpr const char* kPreviousLogSuffix = ".prev";

// The log of the run before stays beside the new one, one copy: after a crash and restart it is
// the only trace of what the crashed run sent and received. It holds what the log held, so only
// the owner reads it.
void KeepPreviousLog() {
    const std::filesystem::path log = platform::resolve_path(kCreditLog);
    std::error_code ec;
    if (log.empty() || !std::filesystem::exists(log, ec)) return;
    std::filesystem::path kept = log;
    kept += kPreviousLogSuffix;
    std::filesystem::rename(log, kept, ec);
    if (ec) {
        // Nothing kept; the run still starts a log of its own.
        std::filesystem::remove(log, ec);
        return;
    }
    using std::filesystem::perms;
    std::filesystem::permissions(kept, perms::owner_read | perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
}

}  // namespace

CModemIfThread::CModemIfThread(AuthQueues& queues, CCreditAuthConfig& config)
    : shared::CWorkerThread(shared::WorkerVariant::kCredit), queues_(queues), config_(config) {
    // The links live as long as the worker; they reach the modem through the worker's line.
    const LinkContext context = link_context();
    links_[kAmxLink] = std::make_unique<CAmxAuthorization>(context);
    links_[kCesLink] = std::make_unique<CCesAuthorization>(context);
    links_[kNdcLink] = std::make_unique<CNdcGlobalPaymentsAuthorization>(context);
    links_[kPmtCheckLink] = std::make_unique<CPMTCheckVerify>(context);
    links_[kNovaLink] = std::make_unique<CNovaAuthorization>(context);
    links_[kPaymentechLink] = std::make_unique<CPaymentechAuthorization>(context);
    links_[kVisaNetLink] = std::make_unique<CVisaNetAuthorization>(context);
    links_[kPmtStoredValueLink] = std::make_unique<CPMTStoredValue>(context);
    links_[kPmtDebitLink] = std::make_unique<CPMTDebit>(context);
}

LinkContext CModemIfThread::link_context() {
    return LinkContext{queues_, config_, *this};
}

void CModemIfThread::ReplaceLink(LinkIndex index, std::unique_ptr<ProcessorLink> link) {
    links_[index] = std::move(link);
}

CModemIfThread::~CModemIfThread() {
    // Run works on this object: it must have ended before the links and the modem go. The port is
    // closed while the object is whole, since the modem asks its owner (this object) for settings.
    if (IsRunning()) Stop();
    CModemIf::ClosePort();
}

shared::WorkerThreadObject* CModemIfThread::Start(void* context) {
    // Before the thread runs, so that no line of the new run (the main thread's included) can
    // land in the log that is being put aside.
    if (!GetThread() && config_.log_transactions) KeepPreviousLog();
    return shared::CWorkerThread::Start(context);
}

int CModemIfThread::Run() {
    Initialize(this, &GetStopEvent());
    while (!stop_flag_) {
        if (WaitForWork() != 1) continue;
        card_type_.clear();
        while (queues_.GetAuthRequestCount() > 0) {
            serial_in_hand_ = 0;
            const int result = AuthorizeCreditRequests();
            // A request that is still queued after a 0 was not answered (no answer came from the
            // payment exchange): wait before it is tried again. One that was answered, if only
            // with a refusal, leaves the rest of the queue to be worked now; waiting for a work
            // event that was already taken would hold them up to ten seconds.
            if (result == 0 && serial_in_hand_ != 0 && queues_.IsQueued(serial_in_hand_)) break;
            stop_flag_ = GetStopEvent().is_set() ? 1 : 0;
        }
    }
    return stop_flag_;
}

int CModemIfThread::WaitForWork() {
    const std::int64_t deadline = platform::monotonic_ms() + kWorkWaitMs;
    for (;;) {
        const std::int64_t left = std::max<std::int64_t>(0, deadline - platform::monotonic_ms());
        const bool may_be_released = release_request_event() != nullptr;
        const int got = WaitForStopOrWork(may_be_released ? std::min(left, kReleasePollMs) : left);
        if (got == 0) {
            stop_flag_ = 1;
            return 0;
        }
        if (got == 1) {
            work_event().reset();
            return 1;
        }
        if (platform::NamedEvent* release = release_request_event(); release && release->is_set()) {
            CModemIf::ClosePort();
            release->reset();
            return 1;
        }
        if (platform::monotonic_ms() >= deadline) return queues_.GetAuthRequestCount() > 0 ? 1 : 0;
    }
}

const CCreditAuthConfig& CModemIfThread::modem_config() const {
    return config_;
}

void CModemIfThread::modem_status_line(const void* request, const std::string& text) {
    // A status line without a request has no connection to be shown on.
    if (request) post_status(static_cast<const CAuthRequest*>(request)->connection, text);
}

void CModemIfThread::post_status(Connection* connection, const std::string& text) {
    queues_.AddDisplayMsg(connection, text);
}

bool CModemIfThread::ReceiveChar(std::uint8_t& byte, int seconds, bool stop_on_carrier_loss) {
    // Read a second at a time, so that a stop ends a long wait for the host within a second.
    // The seconds are the modem's, which a test may shorten.
    const std::int64_t deadline = platform::monotonic_ms() + timing().seconds(seconds);
    for (;;) {
        if (StopRequested()) return false;
        if (CModemIf::ReceiveChar(byte, std::min(seconds, 1), stop_on_carrier_loss) == 1) return true;
        if (stop_on_carrier_loss && CModemIf::IsCarrierDetected() != 1) return false;
        if (platform::monotonic_ms() >= deadline) return false;
    }
}

bool CModemIfThread::WriteBuffer(const std::uint8_t* data, std::size_t n) {
    return !StopRequested() && CModemIf::WriteBuffer(data, n) == 1;
}

bool CModemIfThread::IsCarrierDetected() {
    return !StopRequested() && CModemIf::IsCarrierDetected() == 1;
}

bool CModemIfThread::StopRequested() {
    return GetStopEvent().is_set();
}

bool CModemIfThread::DialledFirstNumber() {
    return first_number();
}

std::int64_t CModemIfThread::NowSeconds() {
    return platform::monotonic_ms() / std::max<std::int64_t>(1, timing().ms_per_second);
}

}  // namespace pos::cr
