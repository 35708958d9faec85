// The road to the Paymentech processor without a modem: the framed request goes into the payment
// exchange request file "C:\POS\pmtrequest.dat", the payment transmission tool Txlink
// ("C:\POS\txlink.EXE" request-file response-file merchant terminal) hands it to the processor's
// library and writes what the library answered into "C:\POS\pmtresponse.dat", from which the
// answer is read (at most 255 bytes, up to a NUL; fewer than 2 bytes: no answer).
//
// No stale answer: the response file is removed before Txlink starts, and both files (which hold
// card data) are created for the owner only and removed when the run ends. The wait for Txlink is
// bounded (the Paymentech "Txlink Wait Seconds", 45 s) and ends at the worker's stop; a tool
// still running then is ended and reaped, so that none writes the fixed files later.
#pragma once

#include <string>

#include "creditauth/processors/processor_link.h"

namespace pos::cr {

class Connection;

inline constexpr const char* kPaymentRequestFile = "C:\\POS\\pmtrequest.dat";
inline constexpr const char* kPaymentResponseFile = "C:\\POS\\pmtresponse.dat";
inline constexpr const char* kTxlinkProgram = "C:\\POS\\txlink.EXE";

class PaymentExchangeFiles {
  public:
    explicit PaymentExchangeFiles(LinkContext& ctx) : ctx_(ctx) {}

    enum class Outcome {
        kAnswer,    // `response` holds the answer (2 to 255 bytes, STX first)
        kNoAnswer,  // the tool wrote none (failed start, exit code 1, time limit, failed send)
        kStopped,   // the worker was asked to stop while the tool ran
    };
    // One run: the request file, Txlink with the Paymentech merchant (its last 12 characters) and
    // terminal numbers as held, the bounded wait, the response file. A run without an answer
    // posts "Authorization Error" on `connection` and writes a trace line saying why.
    Outcome Run(const std::string& framed_request, Connection* connection, std::string& response);

  private:
    LinkContext& ctx_;
};

}  // namespace pos::cr
