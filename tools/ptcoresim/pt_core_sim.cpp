// The stand-in payment library: the PT_* entries of the processor's library, each processor and
// send asked of the modem simulator's Paymentech host over the site's payment socket
// (tools/modemsim/payment_wire.h; the site root from POS_ROOT). A send waits for the answer
// without a limit, as the processor's own library may: the caller ends a send that takes too
// long by ending itself. Without the simulator a processor is still made, and each send fails
// with kNoSimulator and a text naming the socket.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#pragma GCC visibility push(default)
#include "consoletools/txlink/pt_core_sdk.h"
#pragma GCC visibility pop

#include "platform/paths.h"
#include "tools/modemsim/payment_wire.h"

namespace {

namespace payment = pos::modemsim::payment;

struct Processor {
    int options = 0;
};

struct Transaction {
    std::string merchant;
    std::string terminal;
    int method = PT_METHOD_DEFAULT;
    std::string response;
    int error_code = 0;
    std::string error_message;
};

std::string socket_path() {
    return (pos::platform::site_root() / payment::kSocketName).string();
}

int connect_simulator(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        const int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

// One message and its answer; false with the failure's code and text in `*failure`.
bool ask(const payment::Message& m, payment::Answer* answer, payment::Answer* failure) {
    const std::string path = socket_path();
    const int fd = connect_simulator(path);
    if (fd < 0) {
        *failure = {payment::kNoSimulator,
                    "cannot reach the payment simulator at " + path + ": " + std::strerror(errno)};
        return false;
    }
    bool answered = false;
    if (payment::write_all(fd, payment::encode(m))) {
        std::string in;
        for (;;) {
            std::size_t used = 0;
            const payment::Parsed p = payment::parse(in, answer, &used);
            if (p != payment::Parsed::kMore) {
                answered = p == payment::Parsed::kDone;
                break;
            }
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            in.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (!answered)
        *failure = {payment::kNoAnswer, "the payment simulator ended the exchange without an answer"};
    return answered;
}

}  // namespace

extern "C" {

PT_processor PT_create_processor(int options) {
    payment::Message m;
    m.op = payment::kCreate;
    payment::Answer answer, failure;
    // Unreachable, the simulator cannot refuse: the send says what is wrong.
    if (ask(m, &answer, &failure) && answer.code == payment::kNoProcessor) return nullptr;
    return new Processor{options};
}

PT_transaction PT_create_transaction(void) {
    return new Transaction;
}

void PT_merchant_ID(PT_transaction transaction, const char* merchant_id) {
    if (transaction) static_cast<Transaction*>(transaction)->merchant = merchant_id ? merchant_id : "";
}

void PT_terminal_ID(PT_transaction transaction, const char* terminal_id) {
    if (transaction) static_cast<Transaction*>(transaction)->terminal = terminal_id ? terminal_id : "";
}

void PT_set_method(PT_transaction transaction, int method) {
    if (transaction) static_cast<Transaction*>(transaction)->method = method;
}

int PT_send_transaction(PT_processor processor, PT_transaction transaction, const char* request, int length) {
    auto* t = static_cast<Transaction*>(transaction);
    if (!t) return payment::kBadCall;
    t->response.clear();
    t->error_code = 0;
    t->error_message.clear();
    if (!processor || length < 0 || (!request && length > 0)) {
        t->error_code = payment::kBadCall;
        t->error_message = "no processor, or no request to send";
        return t->error_code;
    }
    payment::Message m;
    m.op = payment::kSend;
    m.method = t->method;
    m.merchant = t->merchant;
    m.terminal = t->terminal;
    m.request.assign(request ? request : "", static_cast<std::size_t>(length));
    payment::Answer answer, failure;
    if (!ask(m, &answer, &failure)) answer = failure;
    if (answer.code != 0) {
        t->error_code = answer.code;
        t->error_message = answer.bytes;
        return answer.code;
    }
    t->response = answer.bytes;
    return 0;
}

int PT_error_code(PT_transaction transaction) {
    return transaction ? static_cast<Transaction*>(transaction)->error_code : payment::kBadCall;
}

const char* PT_error_message(PT_transaction transaction) {
    return transaction ? static_cast<Transaction*>(transaction)->error_message.c_str() : "";
}

int PT_response_size(PT_transaction transaction) {
    return transaction ? static_cast<int>(static_cast<Transaction*>(transaction)->response.size()) : 0;
}

void PT_response_data(PT_transaction transaction, char* buffer, int size) {
    if (!transaction || !buffer || size <= 0) return;
    const std::string& r = static_cast<Transaction*>(transaction)->response;
    std::memcpy(buffer, r.data(), std::min(r.size(), static_cast<std::size_t>(size)));
}

void PT_free_transaction(PT_transaction transaction) {
    delete static_cast<Transaction*>(transaction);
}

void PT_destroy_processor(PT_processor processor) {
    delete static_cast<Processor*>(processor);
}

}  // extern "C"
