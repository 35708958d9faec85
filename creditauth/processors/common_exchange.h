// The exchange most processor hosts share: the host greets the call with ENQ, the request goes
// out framed, the host answers with a framed message (DC2/SYN keep-alives meanwhile; NAK or
// silence asks for the request again, at most three sends), a bad check byte is NAKed (at most
// three answers), the good answer is journaled, stored and moved to the completed queue before
// it is acknowledged, and the host ends the call with EOT unless the request asked it to keep the
// line for the next one. The links differ in their message, their answer and a few rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "creditauth/processors/processor_link.h"

namespace pos::cr {

struct CommonExchangeRules {
    // The status line once the request is built.
    const char* send_status = "Snd Auth Request";
    // The formatter's own reason becomes the message when a request cannot be built, instead of
    // "Format Auth Msg Error".
    bool keep_format_reason = false;
    int stx_wait_seconds = 15;
    // Answers may hold RS; journaled as "~".
    bool accept_rs = false;
    // After the ACK the host may send a further message (it replaces the answer) before its EOT;
    // neither within 15 s is "COMM Error". The request then stays ours until the call ends and
    // goes to the completed queue only then, with the last answer in it.
    bool may_send_second_message = false;
};

class CommonExchangeLink : public ProcessorLink {
  public:
    CommonExchangeLink(LinkContext context, CommonExchangeRules rules)
        : ProcessorLink(context), rules_(rules) {}

    int Authorize(CAuthRequest& request, std::string& message) override;

    // The framed request (STX, text, ETX, check byte) for `record`; sets or clears the keep-line
    // flag. 0 with the reason in `message`.
    virtual int FormatAuthRequestMsg(const std::uint8_t* record, std::string& request_msg,
                                     std::string& message) = 0;
    // Whether the last request built asked the host to keep the line.
    int keep_line() const { return keep_line_; }

  protected:
    // Stores the host's answer (`response`: STX through ETX) into `answer`, the working copy of
    // `record`. `card_type` is the record's looked-up code (empty when none).
    virtual void StoreHostAnswer(const std::uint8_t* record, std::uint8_t* answer, std::string_view response,
                                 const std::string& card_type) = 0;
    // What the journal keeps of an answered exchange: `request` and `response` come as framed on
    // the line and are journaled as they are left. A link whose request holds what must go only
    // to the processor, or whose journal wants more, changes them here.
    virtual void JournaledTexts(std::string& /*request*/, std::string& /*response*/) const {}

    int keep_line_ = 0;

  private:
    class Exchange;  // one call's state

    const CommonExchangeRules rules_;
};

}  // namespace pos::cr
