/*
 * Sets up and tears down what the credit program runs on. OnNewDocument must come first: it builds
 * the queues and the worker from the settings, then one connection per host, then the termination
 * events. StartAuthThread and StopAuthThread share one started flag, so repeated calls are
 * harmless. The clock and reset handler reach connections whether they are set before or after the
 * hosts are known.
 */
#include "creditauth/service/tkv_cr_doc.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "common/services/command_line.h"
#include "platform/registry.h"

namespace pos::cr {

namespace {

constexpr std::size_t kHostNameBuffer = 256;

std::string trimmed(const std::string& s) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto b = std::find_if_not(s.begin(), s.end(), blank);
    auto e = std::find_if_not(s.rbegin(), s.rend(), blank).base();
    // For an all-blank string b is at the end and e at the beginning, so the test yields an empty
    // string instead of an inverted range.
    return b < e ? std::string(b, e) : std::string();
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

long read_decimal(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping here keeps a long digit string from overflowing. Callers narrow the result to
        // 16 bits, so "70000" becomes 4464.
        if (value > 0xFFFFFF) break;  // far past any address or port
    }
    return negative ? -value : value;
}

CTkv_CrDoc::CTkv_CrDoc(AuthWorkerFactory make_worker) : make_worker_(std::move(make_worker)) {}

CTkv_CrDoc::~CTkv_CrDoc() {
    // Runs before any member is destroyed, so the worker stops while the queues and connections
    // still exist.
    StopAuthThread();
}

bool CTkv_CrDoc::OnNewDocument(const shared::CMyCommandLineInfo& info, platform::Registry* reg) {
    // Missing settings take their defaults; the program runs either way.
    if (reg) {
        config_.ReadRegistry(*reg);
    } else {
        config_.ReadRegistry();
    }
    card_types_ = std::make_unique<frames::CValidateCreditCard>(frames::CardTableMode::kCreditProgram);
    queues_ = std::make_unique<AuthQueues>(*card_types_);
    // worker_ is looked up at each signal, so the queues can be wired before the worker exists,
    // and without one the signal does nothing.
    queues_->set_work_signal([this] {
        if (worker_) worker_->SignalWork();
    });
    if (make_worker_) worker_ = make_worker_(*queues_, config_);

    own_address_ = static_cast<std::uint16_t>(read_decimal(info.m_strTermAddr));
    port_ = static_cast<std::uint16_t>(read_decimal(info.m_strPort));

    std::vector<std::string>& hosts = config_.host_list;
    if (!info.m_strIP.empty()) {
        const bool listed = std::any_of(hosts.begin(), hosts.end(), [&](const std::string& h) {
            return strcasecmp(trimmed(h).c_str(), info.m_strIP.c_str()) == 0;
        });
        if (!listed) hosts.push_back(info.m_strIP);
    }
    if (hosts.empty()) {
        char name[kHostNameBuffer] = {};
        // One byte less than the zeroed buffer, so even a truncated name stays terminated.
        if (::gethostname(name, sizeof name - 1) == 0) hosts.push_back(upper(trimmed(name)));
    }
    // List order fixes each connection's index, under which the view keeps its held answers.
    for (const std::string& host : hosts) {
        const std::string h = trimmed(host);
        if (!h.empty()) add_connection(h);
    }

    if (!credit_auth_event_.create(kCreditAuthEventName, true, false) ||
        !terminate_all_.create(kTerminateAllEventName, true, false)) {
        credit_auth_event_.close();
        terminate_all_.close();
        return false;
    }
    // TerminationEventSet reads this event, so one left set would stop the view at its first
    // working tick.
    terminate_all_.reset();
    return true;
}

void CTkv_CrDoc::add_connection(const std::string& host) {
    auto c = std::make_unique<Connection>(host, port_, own_address_);
    if (seconds_) c->set_seconds_clock(seconds_);
    if (on_reset_) c->set_reset_handler(on_reset_);
    connections_.push_back(std::move(c));
}

void CTkv_CrDoc::StartAuthThread() {
    if (worker_started_ || !worker_) return;
    // A failed start leaves the flag false, so a later call may try again.
    worker_started_ = worker_->Start(this);
}

void CTkv_CrDoc::StopAuthThread() {
    if (!worker_started_ || !worker_) return;
    worker_->Stop();
    worker_started_ = false;
}

bool CTkv_CrDoc::TerminationEventSet() {
    // Events not yet created, or closed after a failed start, count as not set.
    return (terminate_all_.is_open() && terminate_all_.is_set()) ||
           (credit_auth_event_.is_open() && credit_auth_event_.is_set());
}

void CTkv_CrDoc::set_seconds_clock(std::function<std::int64_t()> now) {
    seconds_ = std::move(now);
    for (auto& c : connections_) c->set_seconds_clock(seconds_);
}

void CTkv_CrDoc::set_reset_handler(std::function<void(shell::CTSock&)> handler) {
    on_reset_ = std::move(handler);
    for (auto& c : connections_) c->set_reset_handler(on_reset_);
}

}  // namespace pos::cr
