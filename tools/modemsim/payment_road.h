// The Paymentech host on the payment library's road (no modem): what it does with one send of
// the stand-in library, by the host's conduct, and what the simulator keeps of it. The answer is
// the host's own framed answer (paymentech_answer.h) or the scenario's text framed; the
// scenario's send_error_code, hold_send, empty_response and no_processor bend it. The other
// faults of a scenario (NAKs, keep-alives, carrier drops, bad check bytes) belong to the line
// and do not touch this road.
#pragma once

#include <ctime>
#include <string>

#include "tools/modemsim/payment_wire.h"
#include "tools/modemsim/paymentech_answer.h"
#include "tools/modemsim/sim_behaviour.h"

namespace pos::modemsim {

// One send of the payment library.
struct PaymentRecord {
    std::string merchant;  // as the library was given them
    std::string terminal;
    int method = 0;
    std::string request;  // the bytes sent, as they came
    std::string answer;   // the bytes given back on a send that succeeded
    int error_code = 0;   // a send that failed: the code and the text it was given
    std::string error_text;
    bool held = false;             // no answer was given
    bool library_gave_up = false;  // held, and the library closed its end
};

struct PaymentTurn {
    bool hold = false;
    payment::Answer answer;
};

// What the host does with `request` (the bytes the library sends) under `s`; a reference is
// taken from `references` only for an answer of the host's own.
PaymentTurn payment_turn(const std::string& request, const HostScenario& s, const std::tm& now,
                         AnswerReferences& references);

}  // namespace pos::modemsim
