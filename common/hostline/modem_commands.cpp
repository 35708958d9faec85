// The modem's command exchange and the byte services the processor links use.
#include <algorithm>

#include "common/hostline/modem_if.h"
#include "common/hostline/modem_text.h"
#include "common/services/trace_log.h"
#include "platform/serial_error.h"

namespace pos::cr {
namespace {

// A read that failed at once (a device that hung up) is not retried faster than this, so that a
// wait on a dead line sleeps rather than spins.
constexpr std::int64_t kFailedReadPauseMs = 100;

constexpr int kAttentionTries = 3;
constexpr int kModemThereSeconds = 2;
constexpr int kAttentionSeconds = 1;
constexpr int kResultByteSeconds = 1;

}  // namespace

bool CModemIf::ReadPendingByte(std::uint8_t& byte) {
    platform::Timeouts kept;
    if (!port_.GetTimeouts(&kept)) return false;
    platform::Timeouts at_once;
    at_once.read_interval = platform::kMaxDword;
    port_.SetTimeouts(at_once);
    const bool got = port_.Read(&byte, 1) == 1;
    port_.SetTimeouts(kept);
    return got;
}

int CModemIf::SendModemCommand(const std::string& command, std::string& response, int seconds) {
    if (ForDeposit()) return SendDepositCommand(command, response, seconds);
    response.clear();
    if (!port_.IsOpen()) return kModemFailure;
    if (command.empty()) return kModemOk;

    // What the modem said before this command is no answer to it.
    std::uint8_t stale = 0;
    const std::int64_t start = NowMs();
    if (seconds <= 0) {
        ReadPendingByte(stale);
    } else {
        while (ElapsedMs(start) < timing_.seconds(seconds) && ReadPendingByte(stale)) {
        }
        if (ElapsedMs(start) >= timing_.seconds(seconds)) {
            shared::write_log_line("Purged too Much");
            return kModemFailure;
        }
    }
    if (!WriteBuffer(reinterpret_cast<const std::uint8_t*>(command.data()), command.size())) {
        shared::write_log_line("Write Failure");
        return kModemFailure;
    }
    if (seconds <= 0) return kModemOk;
    return WaitModemResponse(response, seconds);
}

int CModemIf::WaitModemResponse(std::string& response, int seconds) {
    response.clear();
    if (!port_.IsOpen()) return kModemFailure;
    std::string line;
    const std::int64_t start = NowMs();
    // A stop ends the wait as a time-out: the program is ending and no link will use the line.
    while (ElapsedMs(start) < timing_.seconds(seconds) && !StopAsked()) {
        std::uint8_t c = 0;
        if (!ReceiveChar(c, kResultByteSeconds, false)) continue;
        if (c != '\r' && c != '\n') {
            line.push_back(static_cast<char>(c));
            continue;
        }
        if (line.empty()) continue;
        const int code = GetIntModemResponse(line);
        if (code != kModemEcho && code != kModemUnknown) {
            response = line;
            return code;
        }
        line.clear();
    }
    shared::write_log_line("TIMEOUT RCV: |" + line + "|");
    return kModemTimeout;
}

int CModemIf::GetIntModemResponse(const std::string& line) {
    if (!port_.IsOpen()) return kModemFailure;
    return ModemResultOfLine(line);
}

int CModemIf::IsModemThere() {
    std::string response;
    return SendModemCommand("AT\r", response, kModemThereSeconds) == kModemOk ? 1 : 0;
}

int CModemIf::GetModemAttention() {
    if (ForDeposit()) return GetDepositAttention();
    port_.ClearDtr();
    Pause(200, true);
    port_.SetDtr();
    Pause(50);
    std::string response;
    for (int i = 0; i < kAttentionTries; ++i) {
        SendModemCommand("+++\r", response, 0);
        if (SendModemCommand("AT\r", response, kAttentionSeconds) == kModemOk) return 1;
    }
    return 0;
}

int CModemIf::ReceiveChar(std::uint8_t& byte, int seconds, bool stop_on_carrier_loss) {
    if (!port_.IsOpen()) return 0;
    const std::int64_t start = NowMs();
    for (;;) {
        std::uint8_t c = 0;
        if (port_.Read(&c, 1) == 1) {
            shared::write_log_line(ReceiveTraceLine(c));
            byte = c;
            return 1;
        }
        if (port_.last_error() != platform::kErrorSuccess) Pause(kFailedReadPauseMs, true);
        if (stop_on_carrier_loss && !IsCarrierDetected()) return 0;
        if (ElapsedMs(start) >= timing_.seconds(seconds)) return 0;
    }
}

int CModemIf::WriteBuffer(const std::uint8_t* data, std::size_t n) {
    if (!port_.IsOpen()) return 0;
    if (n == 0) return 1;
    shared::write_log_line(SendTraceLine(data, n));
    return WriteBytes(data, n);
}

int CModemIf::ReadByte(std::uint8_t& byte, int seconds, bool check_carrier) {
    if (!IsOpen()) return 0;
    const std::int64_t start = NowMs();
    for (;;) {
        // A lost carrier fails every read that checks it, at once.
        if (check_carrier && !IsCarrierDetected()) return 0;
        std::uint8_t c = 0;
        if (port_.Read(&c, 1) == 1) {
            byte = c;
            return 1;
        }
        if (port_.last_error() != platform::kErrorSuccess) Pause(kFailedReadPauseMs, true);
        if (ElapsedMs(start) >= timing_.seconds(seconds)) return 0;
    }
}

int CModemIf::WriteBytes(const std::uint8_t* data, std::size_t count) {
    if (count == 0) return 1;
    if (!IsOpen()) return 0;
    // The port sends at most kNamedPortWriteMax bytes a write; a block that did not all go is a
    // failed write, never a sent one.
    for (std::size_t sent = 0; sent < count;) {
        const std::size_t chunk = std::min(count - sent, kNamedPortWriteMax);
        if (port_.Write(data + sent, chunk) != chunk) return 0;
        sent += chunk;
    }
    return 1;
}

}  // namespace pos::cr
