// Serves the payment library's socket (payment_wire.h): any number of libraries at once, each
// message answered in turn by the handlers on the server's thread. A send the handler holds gets
// no answer; its connection stays open until the library closes it (the handler hears of that)
// or the server ends.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "tools/modemsim/payment_wire.h"

namespace pos::modemsim {

class PaymentServer {
  public:
    struct SendOutcome {
        bool hold = false;
        payment::Answer answer;
        std::uint64_t ticket = 0;  // given back to gave_up for a held send
    };
    struct Handlers {
        std::function<bool()> create;  // true: the library gets a processor
        std::function<SendOutcome(const payment::Message&)> send;
        std::function<void(std::uint64_t ticket)> gave_up;
    };

    // Listens at `socket_path` (a file left there is replaced; only this user may connect); null
    // with `*error` set when the socket cannot be made. The socket file stays when the server
    // ends: its owner removes it.
    static std::unique_ptr<PaymentServer> listen(const std::string& socket_path, Handlers handlers,
                                                 std::string* error);
    ~PaymentServer();
    PaymentServer(const PaymentServer&) = delete;
    PaymentServer& operator=(const PaymentServer&) = delete;

  private:
    struct Connection {
        std::string in;
        bool held = false;
        std::uint64_t ticket = 0;
    };

    PaymentServer(int listen_fd, Handlers handlers);
    void run();
    void accept_one();
    // False when the connection is to be closed.
    bool serve(int fd, Connection& c);
    void close_connection(int fd, bool library_left);

    Handlers handlers_;
    int listen_fd_;
    int stop_fd_;
    std::map<int, Connection> connections_;  // on the server's thread only
    std::thread thread_;
};

}  // namespace pos::modemsim
