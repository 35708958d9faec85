// The Paymentech links with what their tests look at made reachable: the answer store, the
// terminal's answer reference and the journaled texts, and a payment exchange file road whose
// outcomes the test scripts.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "creditauth/processors/paymentech_link.h"

namespace pos::cr::testing {

template <typename Link>
class OpenLink : public Link {
  public:
    using Link::JournaledTexts;
    using Link::Link;
    using Link::ReferenceFor;
    using Link::StoreHostAnswer;

    // Each run of the exchange files takes the next outcome (no answer once they are used up).
    struct Run {
        PaymentExchangeFiles::Outcome outcome;
        std::string response;
    };
    std::deque<Run> runs;
    std::vector<std::string> requests_run;  // the framed request of every run

  protected:
    PaymentExchangeFiles::Outcome RunExchangeFiles(const std::string& framed_request, Connection*,
                                                   std::string& response) override {
        requests_run.push_back(framed_request);
        if (runs.empty()) return PaymentExchangeFiles::Outcome::kNoAnswer;
        const Run next = runs.front();
        runs.pop_front();
        response = next.response;
        return next.outcome;
    }
};

// The check byte as the hosts compute it: the XOR of the low seven bits of every byte after STX
// up to and including ETX.
inline char CheckByteOf(const std::string& text_and_etx) {
    unsigned char x = 0;
    for (unsigned char c : text_and_etx) x ^= static_cast<unsigned char>(c & 0x7F);
    return static_cast<char>(x);
}

// STX, the text, ETX and its check byte.
inline std::string Framed(const std::string& text) {
    return "\x02" + text + "\x03" + CheckByteOf(text + "\x03");
}

}  // namespace pos::cr::testing
