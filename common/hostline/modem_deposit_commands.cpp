// The deposit program's command exchange with the modem: every command, byte and result line is
// traced, and the "+++" escape is answered by the modem itself rather than proved with "AT".
#include "common/hostline/modem_if.h"
#include "common/hostline/modem_text.h"
#include "common/services/trace_log.h"

namespace pos::cr {
namespace {

constexpr int kDepositResultByteSeconds = 1;
constexpr int kDepositAttentionTries = 3;
constexpr int kDepositAttentionSeconds = 2;
// A command sent without a wait still gives up on a line that will not go quiet, rather than
// drain it for ever.
constexpr int kDrainSecondsWithoutWait = 1;

}  // namespace

int CModemIf::SendDepositCommand(const std::string& command, std::string& response, int seconds) {
    response.clear();
    shared::write_log_line(CommandTraceLine(command));
    if (!IsOpen()) return kModemFailure;
    if (command.empty()) return kModemOk;

    // What the modem said before this command is no answer to it.
    const std::int64_t limit = timing_.seconds(seconds > 0 ? seconds : kDrainSecondsWithoutWait);
    const std::int64_t start = NowMs();
    std::uint8_t stale = 0;
    while (ReadPendingByte(stale)) {
        if (ElapsedMs(start) >= limit) {
            shared::write_log_line("Purged too Much");
            return kModemFailure;
        }
    }
    if (!WriteBytes(reinterpret_cast<const std::uint8_t*>(command.data()), command.size())) {
        shared::write_log_line("Write Failure");
        return kModemFailure;
    }
    if (seconds <= 0) return kModemOk;
    return ReadModemResponse(response, seconds);
}

int CModemIf::ReadModemResponse(std::string& line, int seconds) {
    if (!IsOpen()) return kModemFailure;
    line.clear();
    const std::int64_t start = NowMs();
    // A stop ends the wait as a time-out: the program is ending and nothing will use the line.
    while (ElapsedMs(start) < timing_.seconds(seconds) && !StopAsked()) {
        std::uint8_t c = 0;
        if (!ReadByte(c, kDepositResultByteSeconds, false)) continue;
        if (c != '\r' && c != '\n') {
            shared::write_log_line(ReceiveTraceLine(c));
            line.push_back(static_cast<char>(c));
            continue;
        }
        shared::write_log_line(ResultLineTraceLine(line, static_cast<char>(c)));
        if (line.empty()) continue;
        const int code = GetIntModemResponse(line);
        if (code != kModemEcho && code != kModemUnknown) return code;
        line.clear();
    }
    shared::write_log_line("TIMEOUT RCV: |" + line + "|");
    return kModemTimeout;
}

int CModemIf::GetDepositAttention() {
    std::string response;
    for (int i = 0; i < kDepositAttentionTries; ++i) {
        const int result = SendModemCommand("+++", response, kDepositAttentionSeconds);
        if (result != kModemFailure && result != kModemTimeout && result != kModemUnknown) return 1;
    }
    return 0;
}

}  // namespace pos::cr
