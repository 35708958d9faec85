// The Paymentech family: credit cards (`CPaymentechAuthorization`), checks (`CPMTCheckVerify`),
// debit cards (`CPMTDebit`) and gift cards (`CPMTStoredValue`). Each runs the common exchange
// on the modem, or, when the site's Paymentech terminal number is "002", the payment exchange
// files with Txlink (`IntAuthorize`: at most two runs; no answer after them is the refusal "Auth
// Error - Retry"; a request that cannot be built is refused "Format Auth Msg Error" without a
// run). The card-verification value goes only to the processor: journal records carry "*" for
// each of its characters.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "creditauth/processors/common_exchange.h"
#include "creditauth/processors/payment_exchange_files.h"

namespace pos::cr {

struct PmtBody;

class PaymentechLink : public CommonExchangeLink {
  public:
    explicit PaymentechLink(LinkContext context);

    int IntAuthorize(CAuthRequest& request, std::string& message) override;

  protected:
    // Paymentech answers (positions from STX at 0): "A" at 1 approves, approval 3-8, message
    // 29-60, card type 61-62; the check, debit and gift links also copy the answer's first 120
    // bytes into 79-198 and keep the answer reference at 15.
    void StoreHostAnswer(const std::uint8_t* record, std::uint8_t* answer, std::string_view response,
                         const std::string& card_type) override;
    // The verification value as "*", and the cash back of checks and debit cards after both texts.
    void JournaledTexts(std::string& request, std::string& response) const override;
    // The request goes to the payment exchange files: its journal records go with it.
    void NoteSent(CAuthRequest& request, const std::string& framed) const;

    // Whether the link keeps the answer text (79-198) and the answer reference.
    virtual bool KeepsAnswerText() const { return false; }
    // One run of the payment exchange files (a test puts its own outcome here).
    virtual PaymentExchangeFiles::Outcome RunExchangeFiles(const std::string& framed_request,
                                                           Connection* connection, std::string& response);

    // The framed request: `prefix`, the head (which takes the next transaction number and sets
    // the keep-line flag), `body`. Always 1.
    int FrameRequest(std::string_view prefix, const PmtBody& body, std::string& request_msg);
    // A request that could not be built: 0, the keep-line flag cleared.
    int RefuseRequest();
    // The answer reference of the last answer to the record's terminal (empty when none).
    std::string ReferenceFor(const std::uint8_t* record) const;

  private:
    std::size_t secret_at_ = 0, secret_size_ = 0;  // in the last request's text
    std::string journal_tail_;
    // By terminal (the key's three digits): a gift card's reversal names its own terminal's
    // transaction, never another's.
    std::map<std::string, std::string> references_;
};

class CPaymentechAuthorization : public PaymentechLink {
  public:
    using PaymentechLink::PaymentechLink;
    int FormatAuthRequestMsg(const std::uint8_t* record, std::string& request_msg,
                             std::string& message) override;
};

// The check, debit and gift links: their answers also give the terminal the answer's text
// (79-198) and leave the answer reference for the next reversal.
class PaymentechAnswerTextLink : public PaymentechLink {
  public:
    using PaymentechLink::PaymentechLink;

  protected:
    bool KeepsAnswerText() const override { return true; }
};

class CPMTCheckVerify : public PaymentechAnswerTextLink {
  public:
    using PaymentechAnswerTextLink::PaymentechAnswerTextLink;
    int FormatAuthRequestMsg(const std::uint8_t* record, std::string& request_msg,
                             std::string& message) override;
};

class CPMTDebit : public PaymentechAnswerTextLink {
  public:
    using PaymentechAnswerTextLink::PaymentechAnswerTextLink;
    int FormatAuthRequestMsg(const std::uint8_t* record, std::string& request_msg,
                             std::string& message) override;
};

class CPMTStoredValue : public PaymentechAnswerTextLink {
  public:
    using PaymentechAnswerTextLink::PaymentechAnswerTextLink;
    int FormatAuthRequestMsg(const std::uint8_t* record, std::string& request_msg,
                             std::string& message) override;
};

}  // namespace pos::cr
