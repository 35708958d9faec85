// The report routines' part of the closing: the request (report 99, its answer to the report
// file) and the closing itself, handed to the closing once the program has wired it.
#include "fileserver/business/reports/closing_hooks.h"
#include "fileserver/business/reports/report_routines.h"
#include "common/frames/message_bodies.h"

namespace pos::biz {

namespace {

constexpr std::size_t kTextAfterServer = 4;  // payload: number, server, then the text

}  // namespace

bool ReportRoutines::closing() { return closing_ ? closing_->closing() : pending_.closing(); }

void ReportRoutines::closing_request(int address, int server) {
    if (!closing_) {
        pending_.report_dispatch();
        lines_.empty_report();
        return;
    }
    const std::uint8_t* payload = ctx_.message + frames::type1::kPayload;
    // The message buffer is zero-filled past the frame: the text ends at its first NUL.
    const std::size_t room = queues::kMessageBufferBytes - frames::type1::kPayload - kTextAfterServer;
    closing_->closing_request(address, area_.number, server, payload + kTextAfterServer, room);
}

}  // namespace pos::biz
