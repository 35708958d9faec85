/*
 * Chooses between a held send, a failure, an empty success and a framed answer; the first that
 * applies wins, so hold_send outranks send_error_code.
 */
#include "tools/modemsim/payment_road.h"

#include "tools/modemsim/sim_host.h"

namespace pos::modemsim {

PaymentTurn payment_turn(const std::string& request, const HostScenario& s, const std::tm& now,
                         AnswerReferences& references) {
    PaymentTurn t;
    if (s.hold_send) {
        t.hold = true;
    } else if (s.send_error_code != 0) {
        // With empty_response neither branch fills the answer: code 0, no bytes.
        t.answer = {s.send_error_code, s.send_error_text};
    } else if (!s.empty_response) {
        const std::string text = s.raw_answer.empty()
                                     ? paymentech_answer(frame_text(request), s, now, references.next())
                                     : s.raw_answer;
        t.answer.bytes = framed(text);
    }
    return t;
}

}  // namespace pos::modemsim
