// The communication counters of the terminal addresses (polls, receives, sends, time-outs,
// errors; only the errors are counted in this system: an order whose lines failed to arrive),
// appended now and then to COMMUN.LOG, and report 10, which lists the log's last 4000 bytes
// and sums them per terminal.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "fileserver/business/shared/report_output.h"
#include "fileserver/service/queues/posting_context.h"

namespace pos::biz {

inline constexpr int kCommunAddresses = 70;
inline constexpr int kCommunCounters = 5;  // polls, receives, sends, time-outs, errors
inline constexpr int kCounterErrors = 4;
inline constexpr char kCommunLogName[] = "COMMUN.LOG";

using CommunCounters = std::array<std::array<std::int32_t, kCommunCounters>, kCommunAddresses>;

class LanStatistics {
public:
    explicit LanStatistics(queues::ServerContext& ctx) : ctx_(ctx) { clear_commun_counters(); }

    // Appends a block (stamp line and counter lines) and clears the counters, unless report 10
    // reads the log or, for an interval above 0, fewer minutes than that have passed.
    void write_commun_log(int interval);
    // The block that write_commun_log(-1) would append now, for a closing that puts it in place
    // with its other changes (and then clears the counters with clear_commun_counters).
    std::string commun_block();
    void clear_commun_counters();
    void count_intake_error(int address);
    void lan_statistics_report(ReportOutput& out, int address);

    const CommunCounters& counters() const { return counters_; }

private:
    std::string block(long minutes);
    void report_body(ReportOutput& out, int address, const std::string& text);

    queues::ServerContext& ctx_;
    CommunCounters counters_{};
    bool first_call_ = true;
    bool busy_ = false;
    std::time_t last_write_ = 0;
};

}  // namespace pos::biz
