// The credit program's document: the credit settings, the card-type table, the four work queues,
// the authorization worker, one connection per file-server host, the termination events and the
// program's own address and port. The main thread (the view's loop) owns the connections; the
// worker reaches the document only through the queues.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "creditauth/exchange/auth_queues.h"
#include "creditauth/service/auth_worker.h"
#include "creditauth/service/connection.h"
#include "common/cardsettings/credit_auth_config.h"
#include "platform/named_event.h"
#include "common/frames/card_type_table.h"

namespace pos::platform {
class Registry;
}
namespace pos::shared {
class CMyCommandLineInfo;
}

namespace pos::cr {

inline constexpr const char* kCreditAuthEventName = "CreditAuthEvent";
inline constexpr const char* kTerminateAllEventName = "TKVTerminateAll";

// The command line's defaults for the credit program.
inline constexpr const char* kDefaultCreditAddress = "2";
inline constexpr const char* kDefaultCreditPort = "700";

// A number text as the program reads -ADDR and -PORT: leading blanks, an optional sign, the digits
// up to the first other character; 0 when there are none.
long read_decimal(const std::string& text);

class CTkv_CrDoc {
  public:
    explicit CTkv_CrDoc(AuthWorkerFactory make_worker);
    ~CTkv_CrDoc();
    CTkv_CrDoc(const CTkv_CrDoc&) = delete;
    CTkv_CrDoc& operator=(const CTkv_CrDoc&) = delete;

    // The document's start: settings (from `reg`, else the machine's registry), card-type table,
    // address and port, the host list and a connection per host (none opened), the events.
    // False when the events cannot be had (the program then ends with 1).
    bool OnNewDocument(const shared::CMyCommandLineInfo& info, platform::Registry* reg = nullptr);

    // Starts the worker with the document as its context; a second start does nothing.
    void StartAuthThread();
    // Stops a running worker, waiting up to 120 s for it.
    void StopAuthThread();
    bool AuthThreadStarted() const { return worker_started_; }

    AuthQueues& queues() { return *queues_; }
    CCreditAuthConfig& config() { return config_; }
    const std::vector<std::unique_ptr<Connection>>& connections() const { return connections_; }
    std::uint16_t own_address() const { return own_address_; }
    std::uint16_t port() const { return port_; }

    // "TKVTerminateAll" or "CreditAuthEvent" is set.
    bool TerminationEventSet();

    // Given to every connection, made or to be made: the clock of its attempt times, and what
    // runs when a request on it fails with a reset or shutdown.
    void set_seconds_clock(std::function<std::int64_t()> now);
    void set_reset_handler(std::function<void(shell::CTSock&)> handler);

  private:
    void add_connection(const std::string& host);

    // Destroyed in reverse: the connections, then the worker, before the queues it works on.
    CCreditAuthConfig config_;
    std::unique_ptr<frames::CValidateCreditCard> card_types_;
    std::unique_ptr<AuthQueues> queues_;
    AuthWorkerFactory make_worker_;
    std::unique_ptr<AuthWorker> worker_;
    bool worker_started_ = false;
    platform::NamedEvent credit_auth_event_;
    platform::NamedEvent terminate_all_;
    std::uint16_t own_address_ = 0;
    std::uint16_t port_ = 0;
    std::function<std::int64_t()> seconds_;
    std::function<void(shell::CTSock&)> on_reset_;
    std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace pos::cr
