/*
 * Carries a card or check request to the processor through exchange files instead of the modem,
 * and supplies the framing, storing and journaling steps for its request kinds. A kind's
 * FormatAuthRequestMsg builds a body; FrameRequest adds the head and remembers where the
 * verification value lies and what the journal appends. JournaledTexts relies on that memory, so
 * it must follow the format call of the same request. IntAuthorize then runs the files, journals
 * the exchange, stores the answer and completes the request. References kept per terminal tie an
 * answer to a later gift-card reversal.
 */
#include "creditauth/processors/paymentech_link.h"

#include "creditauth/exchange/auth_queues.h"
#include "creditauth/exchange/credit_record.h"
#include "creditauth/exchange/exchange_journal.h"
#include "common/hostline/link_line.h"
#include "common/hostline/lrc.h"
#include "creditauth/processors/pmt_answer.h"
#include "creditauth/processors/pmt_family_request.h"
#include "creditauth/processors/pmt_request.h"
#include "common/cardsettings/credit_auth_config.h"
#include "platform/clock.h"

namespace pos::cr {

namespace {

constexpr int kPmtFileRuns = 2;  // as the modem road's two tries
constexpr int kPmtTransactionDigits = 3;
constexpr std::string_view kPmtCreditPrefix = "K.", kPmtCheckPrefix = "M.", kPmtFamilyPrefix = "L.";
constexpr std::size_t kPmtKeyTerminalAt = 2, kPmtKeyTerminalWidth = 3;  // in the record's key "21ttt"

// The key "21005" gives "005"; the width is fixed, so no NUL is looked for.
std::string PmtTerminalOf(const std::uint8_t* record) {
    return std::string(reinterpret_cast<const char*>(record) + kPmtKeyTerminalAt, kPmtKeyTerminalWidth);
}

}  // namespace

PaymentechLink::PaymentechLink(LinkContext context) : CommonExchangeLink(context, CommonExchangeRules{}) {}

// One look at the queue sets both the head's flag and keep_line_, so the two agree. Each call uses
// up a transaction number, so formatting the same record twice gives two different messages.
int PaymentechLink::FrameRequest(std::string_view prefix, const PmtBody& body, std::string& request_msg) {
    // The request being worked is still in the queue: more than one means another waits.
    const bool more_waiting = ctx_.queues.GetAuthRequestCount() > 1;
    keep_line_ = more_waiting ? 1 : 0;
    const std::string head = PmtHead(prefix, ctx_.config.paymentech, more_waiting,
                                     ctx_.config.NextTransactionNbr(kPmtTransactionDigits));
    // The body counts from its own start, the journal from the start of the head: a 40-character
    // head and a value at 25 give 65. The STX is not counted, because JournaledTexts masks the
    // text without its frame.
    secret_at_ = body.secret_size == 0 ? 0 : head.size() + body.secret_at;
    secret_size_ = body.secret_size;
    journal_tail_ = body.journal_tail;
    request_msg = FrameMessage(head + body.text);
    return 1;
}

// Drops what FrameRequest left from an earlier request, so that its mask position and journal tail
// are not applied to another one. The format methods pass the 0 on as their failure.
int PaymentechLink::RefuseRequest() {
    keep_line_ = 0;
    secret_at_ = secret_size_ = 0;
    journal_tail_.clear();
    return 0;
}

std::string PaymentechLink::ReferenceFor(const std::uint8_t* record) const {
    const auto found = references_.find(PmtTerminalOf(record));
    return found == references_.end() ? std::string() : found->second;
}

void PaymentechLink::StoreHostAnswer(const std::uint8_t* record, std::uint8_t* answer,
                                     std::string_view response, const std::string& /*card_type*/) {
    StorePmtAnswer(record, answer, response, platform::local_now());
    // Credit cards return here, so they neither overwrite 79-198 nor leave a reference.
    if (!KeepsAnswerText()) return;
    CopyPmtAnswerText(answer, response);
    // The latest answer replaces the terminal's earlier reference. One that ends before position
    // 15 leaves an empty reference, and a reversal is then refused as if there had been no answer.
    references_[PmtTerminalOf(record)] = PmtAnswerReference(response);
}

void PaymentechLink::JournaledTexts(std::string& request, std::string& response) const {
    const char stx = static_cast<char>(kStx), etx = static_cast<char>(kEtx);
    std::string text(MessageText(request));
    // Replaced one for one, so the text keeps its length. A value of 3 characters at 65 needs a
    // text of at least 68; without a value the size is 0 and nothing changes.
    if (secret_at_ + secret_size_ <= text.size()) text.replace(secret_at_, secret_size_, secret_size_, '*');
    // Both messages are rebuilt to end at the ETX, with the tail just before it.
    request = stx + text + journal_tail_ + etx;
    response = stx + std::string(MessageText(response)) + journal_tail_ + etx;
}

PaymentExchangeFiles::Outcome PaymentechLink::RunExchangeFiles(const std::string& framed_request,
                                                               Connection* connection,
                                                               std::string& response) {
    return PaymentExchangeFiles(ctx_).Run(framed_request, connection, response);
}

void PaymentechLink::NoteSent(CAuthRequest& request, const std::string& framed) const {
    // Handed on for the host: should no answer come back, the host may hold it all the same.
    std::string journaled_request = framed, journaled_response;
    // Works on copies, since `framed` must still go out unmasked. JournaledTexts rewrites a pair,
    // and the response made here from an empty one is not used.
    JournaledTexts(journaled_request, journaled_response);
    std::vector<std::array<std::uint8_t, kJournalBodySize>> bodies;
    for (const ExchangeJournalRecord& r :
         MakeJournalRecords(MessageText(journaled_request), kJournalSent, platform::local_now())) {
        bodies.push_back(JournalBody(r));
    }
    ctx_.queues.NoteRequestSent(request, framed, std::move(bodies));
}

// Gives 1 with the answer stored, 0 when a stop was asked for, and -1 with the reason in
// `message`. On 0 the message stays empty and the request is not moved to the completed ones.
int PaymentechLink::IntAuthorize(CAuthRequest& request, std::string& message) {
    message.clear();
    Connection* const connection = request.connection;
    ctx_.queues.AddDisplayMsg(connection, "Enter IntAuthorize");
    std::string framed, reason;
    // Nothing is run for a request that cannot be built: the file would hold half a request.
    if (!FormatAuthRequestMsg(request.record(), framed, reason)) {
        message = "Format Auth Msg Error";
        return -1;
    }
    ctx_.queues.AddDisplayMsg(connection, "Snd Auth Request");
    // The message is built once, before the loop, so both runs send the same transaction number.
    // Each run is noted before it starts, because the tool may reach the host even when no answer
    // is read.
    for (int run = 0; run < kPmtFileRuns; ++run) {
        if (ctx_.line.StopRequested()) return 0;
        NoteSent(request, framed);
        std::string response;
        switch (RunExchangeFiles(framed, connection, response)) {
            case PaymentExchangeFiles::Outcome::kAnswer: {
                std::string journaled_request = framed, journaled_response = response;
                JournaledTexts(journaled_request, journaled_response);
                JournalExchange(ctx_.queues, connection, journaled_request, journaled_response);
                // The fields must be stored before the request moves to the completed ones, where
                // it counts as answered.
                StoreHostAnswer(request.record(), request.answer(), PmtFramedAnswer(response), std::string());
                ctx_.queues.MoveToCompleted(&request);
                return 1;
            }
            case PaymentExchangeFiles::Outcome::kStopped:
                return 0;
            case PaymentExchangeFiles::Outcome::kNoAnswer:
                break;
        }
    }
    message = "Auth Error - Retry";
    return -1;
}

int CPaymentechAuthorization::FormatAuthRequestMsg(const std::uint8_t* record, std::string& request_msg,
                                                   std::string& message) {
    PmtBody body;
    if (!PmtCreditBody(record, body, message)) return RefuseRequest();
    return FrameRequest(kPmtCreditPrefix, body, request_msg);
}

int CPMTCheckVerify::FormatAuthRequestMsg(const std::uint8_t* record, std::string& request_msg,
                                          std::string& message) {
    PmtBody body;
    if (!PmtCheckBody(record, body, message)) return RefuseRequest();
    return FrameRequest(kPmtCheckPrefix, body, request_msg);
}

int CPMTDebit::FormatAuthRequestMsg(const std::uint8_t* record, std::string& request_msg,
                                    std::string& message) {
    PmtBody body;
    if (!PmtDebitBody(record, body, message)) return RefuseRequest();
    return FrameRequest(kPmtFamilyPrefix, body, request_msg);
}

int CPMTStoredValue::FormatAuthRequestMsg(const std::uint8_t* record, std::string& request_msg,
                                          std::string& message) {
    PmtBody body;
    // The reference is looked up for whatever gift-card code the record holds, but only "78" uses
    // it; the others go through with an empty one.
    if (!PmtStoredValueBody(record, ReferenceFor(record), body, message)) return RefuseRequest();
    return FrameRequest(kPmtFamilyPrefix, body, request_msg);
}

}  // namespace pos::cr
