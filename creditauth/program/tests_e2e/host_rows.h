// Rows of card requests worked one after the other on one running site: each row sets the host's
// conduct, posts one card from a terminal of its own, reads the answer back and compares it and
// the calls it cost (the number dialled, the host that answered, the request frames) with what
// the row says. A site start is the slow part of a test: the rows of one processor share it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "creditauth/program/tests_e2e/credit_answer_checks.h"
#include "creditauth/program/tests_e2e/credit_site.h"
#include "tools/modemsim/sim_behaviour.h"

namespace pos::cr::e2e {

struct HostRow {
    const char* name;
    int terminal;
    CardRequest request;
    modemsim::HostScenario scenario;
    ExpectedAnswer answer;
    // Every request frame the host took for the row, in order, over all its calls; not compared
    // when `frames_compared` is false.
    std::vector<std::string> frames = {};
    bool frames_compared = true;
    // The number of each call, in order; empty: no call at all.
    std::vector<std::string> dials = {kPhone1};
    modemsim::HostKind host = modemsim::HostKind::kCes;
    // On each call: NAKs the terminal sent for answers, and whether it ended the call with EOT
    // or with DLE EOT.
    std::size_t naks_per_call = 0;
    bool terminal_sends_eot = false;
    bool terminal_sends_dle_eot = false;
    // Keep-alives the host sent, at least.
    std::size_t keepalives = 0;
    // Status lines TKV_TS must show once the row is answered.
    std::vector<std::string> status_lines = {};
};

void PrintTo(const HostRow& row, std::ostream* os);

// Works the rows in order on the started site; `began_ms` is when the site was started (the
// answers' times lie between the pin and then). The calls of each row are returned for the
// caller's further checks, one list per row.
std::vector<std::vector<modemsim::CallRecord>> work_rows(CreditSite& site, const std::vector<HostRow>& rows,
                                                         std::int64_t began_ms);

// The terminal's credit record tail from byte 106 with an order number and further data (NUL
// padded), so that the fields a request takes from there are known.
std::string tail_with(const std::string& order_number, const std::string& further_data);

}  // namespace pos::cr::e2e
