/*
 * Works a table of rows through one running site, strictly in turn: set the host's scenario, post,
 * take the answer, then check it and the calls it cost. The checks do not end the function, so
 * after a mismatch the later rows still run and their calls are still returned. A separate helper
 * lays out a record tail at fixed offsets.
 */
#include "creditauth/program/tests_e2e/host_rows.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/clock.h"

namespace pos::cr::e2e {

void PrintTo(const HostRow& row, std::ostream* os) {
    *os << row.name;
}

std::vector<std::vector<modemsim::CallRecord>> work_rows(CreditSite& site, const std::vector<HostRow>& rows,
                                                         std::int64_t began_ms) {
    std::vector<std::vector<modemsim::CallRecord>> out;
    for (const HostRow& row : rows) {
        SCOPED_TRACE(std::string("row ") + row.name + ", terminal " + std::to_string(row.terminal));
        // Taken before the post, so that calls recorded for earlier rows are not counted against
        // this one.
        const std::size_t before = site.modem().calls().size();
        site.modem().set_scenario(row.scenario);
        const Record posted = site.post(row.terminal, row.request);
        EXPECT_EQ(posted.size(), 258u) << site.diagnostics();
        const Record answer = site.answer(row.terminal);
        EXPECT_TRUE(answered_as(answer, posted, row.answer, ms_since(began_ms))) << site.diagnostics();

        const auto calls = calls_since(site.modem(), before);
        out.push_back(calls);
        EXPECT_EQ(dialled_numbers(calls), row.dials) << site.diagnostics();
        if (row.frames_compared) {
            const auto frames = request_frames(calls);
            EXPECT_EQ(frames.size(), row.frames.size());
            // A differing frame count does not stop the test, so the loop ends at the shorter
            // list: 2 frames against 3 wanted compares indexes 0 and 1.
            for (std::size_t i = 0; i < std::min(frames.size(), row.frames.size()); ++i) {
                EXPECT_EQ(frames[i], row.frames[i])
                    << "frame " << i << "\n  got:  " << modemsim::shown_bytes(frames[i])
                    << "\n  want: " << modemsim::shown_bytes(row.frames[i]);
            }
        }
        for (const auto& call : calls) {
            SCOPED_TRACE("call to " + call.number);
            EXPECT_EQ(call.host, row.host) << modemsim::host_kind_name(call.host);
            // A call that never connected is checked for its host but not for control bytes.
            if (!call.connected) continue;
            const std::string controls = terminal_controls(call);
            EXPECT_EQ(count_of(controls, '\x15'), row.naks_per_call) << modemsim::shown_bytes(controls);
            // DLE EOT ends in EOT: a call closed so is not asked about a plain EOT.
            if (!row.terminal_sends_dle_eot) {
                EXPECT_EQ(call.terminal_sent_eot, row.terminal_sends_eot) << modemsim::shown_bytes(controls);
            }
            EXPECT_EQ(call.terminal_sent_dle_eot, row.terminal_sends_dle_eot)
                << modemsim::shown_bytes(controls);
            EXPECT_GE(count_of(call.sent, '\x12') + count_of(call.sent, '\x16'), row.keepalives);
        }
        for (const std::string& line : row.status_lines) {
            EXPECT_TRUE(site.ts_log_shows(line)) << line << "\n" << site.diagnostics();
        }
    }
    return out;
}

std::string tail_with(const std::string& order_number, const std::string& further_data) {
    // Bytes 106-112 authorization code, 113-114, 115-121 order number, 122-125 further data.
    std::string tail(20, '\0');
    tail.replace(0, 7, "AUTH001");
    // Record byte 115 is index 9 here (115 - 106). Replacing exactly as many bytes as are put in
    // keeps the tail at 20: "12345678" goes in as "1234567", and a shorter number leaves NULs
    // after it.
    tail.replace(9, std::min<std::size_t>(order_number.size(), 7), order_number.substr(0, 7));
    tail.replace(16, std::min<std::size_t>(further_data.size(), 4), further_data.substr(0, 4));
    return tail;
}

}  // namespace pos::cr::e2e
