#include "creditauth/processors/payment_exchange_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "creditauth/exchange/auth_queues.h"
#include "common/hostline/link_line.h"
#include "common/cardsettings/credit_auth_config.h"
#include "common/services/trace_log.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/process.h"

namespace pos::cr {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMerchantArgWidth = 12;
constexpr std::size_t kResponseReadMax = 255;
constexpr std::size_t kShortestAnswer = 2;
// How often the wait for Txlink looks at the worker's stop.
constexpr std::int64_t kWaitSliceMs = 100;
// A killed tool is gone within moments; one that is not (stuck in the kernel) is left to the
// platform to reap rather than hold the worker.
constexpr std::int64_t kReapWaitMs = 5000;

void Trace(const std::string& text) {
    shared::write_log_line("[PaymentExchangeFiles::Run] " + text);
}

// The files hold card data: for the owner only, whatever mode a file left behind had.
bool WriteRequestFile(const fs::path& path, const std::string& bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = ::fchmod(fd, 0600) == 0;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (!ok) error = std::strerror(errno);
    if (::close(fd) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    return ok;
}

// The first 255 bytes, up to a NUL; empty when the file cannot be read.
std::string ReadResponseFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string bytes(kResponseReadMax, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    const std::size_t nul = bytes.find('\0');
    if (nul != std::string::npos) bytes.resize(nul);
    return bytes;
}

// False when a file is still there afterwards.
bool RemoveFile(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
    return !ec;
}

std::string LastChars(const std::string& text, std::size_t n) {
    return text.size() > n ? text.substr(text.size() - n) : text;
}

enum class TxlinkEnd { kExited, kLimit, kStopped, kWaitFailed };

// Waits in slices, so that the worker's stop ends the wait at once. A tool that has not ended is
// killed and reaped: left running, it would write the fixed files in the middle of a later run.
TxlinkEnd WaitForTxlink(platform::Process& txlink, LinkLine& line, std::int64_t limit_ms) {
    const std::int64_t deadline = platform::monotonic_ms() + limit_ms;
    TxlinkEnd end = TxlinkEnd::kLimit;
    for (;;) {
        if (line.StopRequested()) {
            end = TxlinkEnd::kStopped;
            break;
        }
        const std::int64_t left = deadline - platform::monotonic_ms();
        if (left <= 0) break;
        const platform::Process::Wait waited = txlink.wait(std::min(left, kWaitSliceMs));
        if (waited == platform::Process::Wait::kExited) return TxlinkEnd::kExited;
        if (waited == platform::Process::Wait::kFailed) {
            end = TxlinkEnd::kWaitFailed;
            break;
        }
    }
    txlink.kill();
    if (txlink.wait(kReapWaitMs) != platform::Process::Wait::kExited) Trace("Txlink did not end when killed");
    return end;
}

}  // namespace

PaymentExchangeFiles::Outcome PaymentExchangeFiles::Run(const std::string& framed_request,
                                                        Connection* connection, std::string& response) {
    response.clear();
    bool error_posted = false;
    auto report = [&](const std::string& why) {
        Trace(why);
        if (!error_posted) ctx_.queues.AddDisplayMsg(connection, "Authorization Error");
        error_posted = true;
    };

    const fs::path request_file = platform::resolve_path(kPaymentRequestFile);
    const fs::path response_file = platform::resolve_path(kPaymentResponseFile);
    if (request_file.empty() || response_file.empty()) {
        report("The payment exchange files name no file");
        return Outcome::kNoAnswer;
    }
    // Whatever happens below, no card data is left in the fixed files for the next run to find.
    struct Cleanup {
        const fs::path& request;
        const fs::path& response;
        ~Cleanup() {
            RemoveFile(request);
            RemoveFile(response);
        }
    } cleanup{request_file, response_file};

    if (ctx_.line.StopRequested()) return Outcome::kStopped;
    // An answer left by an earlier run must never answer this request.
    if (!RemoveFile(response_file)) {
        report(std::string("Cannot remove the old ") + kPaymentResponseFile);
        return Outcome::kNoAnswer;
    }
    std::string error;
    if (!WriteRequestFile(request_file, framed_request, error)) {
        report(std::string("Cannot write ") + kPaymentRequestFile + ": " + error);
        return Outcome::kNoAnswer;
    }

    const CPaymentechSettings& settings = ctx_.config.paymentech;
    platform::ProcessOptions options;
    options.program = kTxlinkProgram;
    // The tool is a program of this machine: it gets the files as this machine names them.
    options.args = {request_file.string(), response_file.string(),
                    LastChars(settings.merchant_nbr, kMerchantArgWidth), settings.terminal_nbr};
    options.hidden = true;
    platform::Process txlink;
    if (!txlink.start(options)) {
        report("Cannot start Txlink: " + txlink.error());
        return Outcome::kNoAnswer;
    }
    switch (WaitForTxlink(txlink, ctx_.line, std::int64_t{settings.txlink_wait_seconds} * 1000)) {
        case TxlinkEnd::kExited:
            break;
        case TxlinkEnd::kStopped:
            Trace("Txlink ended: the credit program stops");
            return Outcome::kStopped;
        case TxlinkEnd::kLimit:
            report("No answer from Txlink within " + std::to_string(settings.txlink_wait_seconds) +
                   " s: Txlink ended");
            return Outcome::kNoAnswer;
        case TxlinkEnd::kWaitFailed:
            report("Cannot wait for Txlink: " + txlink.error());
            return Outcome::kNoAnswer;
    }

    // A failing tool is reported, and what it wrote all the same is still read.
    if (txlink.exit_code() == 1) report("Txlink failed (exit code 1)");
    std::string answer = ReadResponseFile(response_file);
    if (answer.size() < kShortestAnswer) {
        report(std::string("No answer in ") + kPaymentResponseFile + " (Txlink exit code " +
               std::to_string(txlink.exit_code()) + ")");
        return Outcome::kNoAnswer;
    }
    response = std::move(answer);
    return Outcome::kAnswer;
}

}  // namespace pos::cr
