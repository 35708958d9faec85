// The Paymentech links on both roads: the common exchange over the modem and the payment
// exchange files (their outcomes scripted), with what each leaves in the answer, the status
// lines and the journal. The card-verification value never reaches the journal.
#include <gtest/gtest.h>

#include <cstring>

#include "creditauth/processors/paymentech_link.h"
#include "creditauth/processors/tests/common_exchange_fixture.h"
#include "creditauth/processors/tests/pmt_test_links.h"

namespace pos::cr::paymentech_test {

using testing::AnswerBytes, testing::LinkFixture, testing::OpenLink;
using testing::Bytes, testing::Framed, testing::ScriptedLine, testing::TestRequest;
using testing::ENQ, testing::ACK, testing::EOT, testing::STX, testing::ETX, testing::FS;
using Outcome = PaymentExchangeFiles::Outcome;
using namespace std::string_literals;

// Client "0123", merchant "700000001234", terminal "001", the counter at 6: the head of the next
// request ends "1" (or "2"), "000", "007", "F".
std::string Head(const std::string& prefix, char more = '1', const std::string& number = "007") {
    // `prefix` is "K." for the credit link and "L." for debit and gift. `more` is '2' when another
    // request waits behind this one. The default number 007 follows from the fixture's counter of
    // 6.
    return prefix + "A02000" + "0123" + "700000001234" + "001" + more + "000" + number + "F";
}

// The amount, terminal and further data are left at the test record's defaults, which
// KeyedCreditBody relies on.
TestRequest KeyedCredit() {
    TestRequest t;
    t.card_input = 0;
    t.account = "4111111111111111";
    t.expiry = "1227";
    t.address = "12345";
    t.cvv = "737";
    return t;
}

// The keyed credit request after its head: sale, the card, 25.00, the fixed fields, the further
// data "WXYZ" of the test record, the address and the verification block with `value`.
std::string KeyedCreditBody(const std::string& value) {
    // `value` is a parameter because the line and the journal differ there alone: "737" is sent
    // and "***" is journaled.
    return "021"
           "02"
           "4111111111111111" +
           FS + "1227" + FS + "25.00" + FS + "00000000" + FS + FS + FS + "0020000000200000.000000WXYZ" + FS +
           FS + FS + FS + "12345" + FS + FS + "CVPI1VF3" + value + FS;
}

// An answer text (after STX): code letter, approval, the reference at 15, the message at 29 and
// the card type at 61.
std::string AnswerText(char code, const std::string& reference = "RF000001") {
    // The message is padded to 32 characters so that the card type stays in place: with STX at 0,
    // the message fills 29-60 and the type 61-62. The reference has to be 8 characters long for
    // the same reason. The text is 62 bytes, or 64 with STX and ETX.
    std::string message = "APPROVED 654321";
    message.resize(32, ' ');
    return std::string(1, code) + "0" + "654321" + "000000" + reference + "000000" + message + "VI";
}

// Fixes the client, merchant, terminal and counter that Head spells out; changing one here means
// changing it there.
class Paymentech : public LinkFixture {
  protected:
    Paymentech() {
        config.paymentech.client_nbr = "0123";
        config.paymentech.merchant_nbr = "700000001234";
        config.paymentech.terminal_nbr = "001";
        config.transaction_counter = 6;
    }

    // The journal's pieces of one direction joined, FS shown as "\".
    static std::string Joined(const std::vector<std::string>& texts, char direction) {
        // A journal piece starts with its direction, '1' for a request and '2' for an answer, and
        // its text begins at the fourth character. Joining the pieces lets a test compare the
        // whole text wherever the journal split it.
        std::string all;
        for (const auto& t : texts)
            if (t[0] == direction) all += t.substr(3);
        return all;
    }
    // Turns an expected line text into the form the journal shows. It works on its own copy, so
    // the caller's text can still be compared with what was sent.
    static std::string Journaled(std::string text) {
        for (char& c : text)
            if (c == '\x1c') c = '\\';
        return text;
    }

    // The whole working copy of the first completed request, which is taken off the queue.
    std::array<std::uint8_t, 258> TakeRecord() {
        // With nothing completed the record stays all zeros, so the caller's comparison fails
        // instead of reading through a null pointer. The bytes are copied before the request is
        // removed from the queue.
        std::array<std::uint8_t, 258> r{};
        CAuthRequest* done = queues.GetNextCompleted();
        if (!done) return r;
        std::memcpy(r.data(), done->answer(), r.size());
        queues.RemoveCompleted(done);
        return r;
    }

    // What AnswerText's reply must leave for a keyed card. The input type here is 2 for
    // `card_input` 0; the debit test expects 1 for a swiped card.
    const std::string approved =
        AnswerBytes("AP", "APPROVED 654321", "654321", "030725", "0905", '\x02', "VI");
};

// A full call with one request waiting: the host sends ENQ, answers the request, and closes with
// EOT after the ACK. The result 0 goes with the line being hung up.
TEST_F(Paymentech, AKeyedCreditCardOnTheModemRoad) {
    ScriptedLine host;
    CPaymentechAuthorization link{LinkContext{queues, config, host}};
    const std::string request_text = Head("K.") + KeyedCreditBody("737");
    host.Send(ENQ).Reply(Framed(AnswerText('A'))).Reply(EOT);
    CAuthRequest* request = Queue(KeyedCredit());
    std::string message;
    EXPECT_EQ(link.Authorize(*request, message), 0);
    EXPECT_EQ(message, "");
    // Exactly two writes: the framed request, with the real verification value in it, and the ACK
    // for the answer.
    EXPECT_EQ(host.writes(), (std::vector<std::string>{Framed(request_text), ACK}));
    EXPECT_EQ(TakeAnswer(), approved);
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"Waiting ENQ", "Snd Auth Request", "Rcv Auth Response",
                                                       "Waiting EOT", "Hanging Up"}));
    const auto journal = JournalTexts();
    // The same request as sent, but with the verification value masked.
    EXPECT_EQ(Joined(journal, '1'), Journaled(Head("K.") + KeyedCreditBody("***")));
    EXPECT_EQ(Joined(journal, '2'), Journaled(AnswerText('A')));
    EXPECT_EQ(config.transaction_counter, 7);
}

// With a second request waiting, the head carries '2', Authorize returns 1, and the status lines
// stop before "Waiting EOT" and "Hanging Up". The script holds no EOT for that reason.
TEST_F(Paymentech, TwoWaitingKeepTheLineForTheSecond) {
    ScriptedLine host;
    CPaymentechAuthorization link{LinkContext{queues, config, host}};
    TestRequest other = KeyedCredit();
    other.terminal = 5;
    const auto first = testing::MakeReply(KeyedCredit()), second = testing::MakeReply(other);
    queues.AddAuthRequest(connection, first.data());
    queues.AddAuthRequest(connection, second.data());
    CAuthRequest* request = queues.GetNextAuthRequest();
    // A lower-case code letter must leave the same approved answer as 'A'.
    host.Send(ENQ).Reply(Framed(AnswerText('a')));
    std::string message;
    EXPECT_EQ(link.Authorize(*request, message), 1);
    EXPECT_EQ(host.writes(),
              (std::vector<std::string>{Framed(Head("K.", '2') + KeyedCreditBody("737")), ACK}));
    EXPECT_EQ(TakeAnswer(), approved);
    // Only the first request was completed; the second still waits for the next exchange on the
    // open line.
    EXPECT_EQ(queues.GetAuthRequestCount(), 1u);
    EXPECT_EQ(StatusLines(),
              (std::vector<std::string>{"Waiting ENQ", "Snd Auth Request", "Rcv Auth Response"}));
}

// A debit request with its two 16-character texts and 5.00 cash back.
TestRequest Debit(int terminal = 4) {
    TestRequest t;
    t.terminal = terminal;
    t.card_input = 1;
    t.track = "6011000000000004=2712101";
    t.tender_kind = 'D';
    return t;
}

// Unlike a bare copy, this ends the text with a NUL, so a shorter text cuts off whatever the
// record held there. The text and its NUL both have to fit: 16 characters at 129 end at 144 and
// the NUL takes 145, just before the field at 146.
void PutField(std::uint8_t* record, std::size_t offset, const std::string& text) {
    std::memcpy(record + offset, text.data(), text.size());
    record[offset + text.size()] = 0;
}

// Covers what the debit link does beyond credit: it formats the cash back, copies the host's
// answer into the record and adds the amount to both journal texts.
TEST_F(Paymentech, ADebitCardJournalsItsCashBackAndGetsTheAnswerText) {
    ScriptedLine host;
    CPMTDebit link{LinkContext{queues, config, host}};
    auto reply = testing::MakeReply(Debit());
    std::uint8_t* record = reply.data() + 5;
    PutField(record, 27, "01");
    PutField(record, 129, "PINBLOCK00000001");
    PutField(record, 146, "KSN00001");
    PutField(record, 163, "5");
    queues.AddAuthRequest(connection, reply.data());
    CAuthRequest* request = queues.GetNextAuthRequest();
    // The 8 characters from 146 are sent right-aligned in 16, and the "5" from 163 goes out as
    // "5.00".
    const std::string request_text = Head("L.") + "01" + "1" + "03" + "6011000000000004=2712101" + FS +
                                     "25.00" + FS + "00000000" + FS + "PINBLOCK00000001" +
                                     "        KSN00001" + FS + "5.00" + FS;
    const std::string answer_text = AnswerText('A');
    host.Send(ENQ).Reply(Framed(answer_text)).Reply(EOT);
    std::string message;
    EXPECT_EQ(link.Authorize(*request, message), 0);
    EXPECT_EQ(host.writes(), (std::vector<std::string>{Framed(request_text), ACK}));
    const auto answered = TakeRecord();
    // Bytes 79-198: the answer from STX through ETX (64 bytes), then blanks.
    const std::string copied = STX + answer_text + ETX;
    // The 56 blanks expected below rest on this length: 64 + 56 = 120 bytes, positions 79-198.
    ASSERT_EQ(copied.size(), 64u);
    EXPECT_EQ(Bytes(answered.data() + 79, 120), copied + std::string(56, ' '));
    // Swiped: input type 1.
    EXPECT_EQ(Bytes(answered.data() + 22, 57),
              AnswerBytes("AP", "APPROVED 654321", "654321", "030725", "0905", '\x01', "VI").substr(0, 57));
    const auto journal = JournalTexts();
    // The cash back is journaled once more after the request and also after the answer, although
    // the host's answer does not contain it.
    EXPECT_EQ(Joined(journal, '1'), Journaled(request_text + "5.00"));
    EXPECT_EQ(Joined(journal, '2'), Journaled(answer_text + "5.00"));
}

// A gift reversal, code "78", has to name the reference of the transaction before it. The link
// keeps that reference per terminal, and the test asks from the right terminal, from another one,
// and through a link that has none.
TEST_F(Paymentech, AGiftReversalNamesOnlyItsOwnTerminalsLastTransaction) {
    ScriptedLine host;
    CPMTStoredValue link{LinkContext{queues, config, host}};
    // The code goes straight into the record at 27; everything else is the same for activation and
    // reversal, so only terminal and code decide the outcome.
    auto gift = [&](int terminal, const char* code) {
        TestRequest t;
        t.terminal = terminal;
        t.card_input = 1;
        t.track = "6035710000000001";
        t.tender_kind = 'G';
        auto reply = testing::MakeReply(t);
        PutField(reply.data() + 5, 27, code);
        return reply;
    };
    // Terminal 5's activation (number 007) is answered with reference "RF005555"; the refused
    // reversal takes no number.
    const auto activation = gift(5, "70");
    queues.AddAuthRequest(connection, activation.data());
    host.Send(ENQ).Reply(Framed(AnswerText('A', "RF005555"))).Reply(EOT);
    std::string message;
    ASSERT_EQ(link.Authorize(*queues.GetNextAuthRequest(), message), 0);
    Clear();

    std::string framed;
    const auto from_four = gift(4, "78");
    // Terminal 4 has had no answer on this link, so the builder refuses instead of using terminal
    // 5's reference.
    EXPECT_EQ(link.FormatAuthRequestMsg(from_four.data() + 5, framed, message), 0);
    EXPECT_EQ(message, "Invalid Response...Retry");

    const auto from_five = gift(5, "78");
    ASSERT_EQ(link.FormatAuthRequestMsg(from_five.data() + 5, framed, message), 1);
    // The test record: order "0004711", further data "WXYZ"; nothing at 76 inside the track.
    EXPECT_EQ(framed, Framed(Head("L.", '1', "008") + "78" + "RF005555" + FS + "" + FS + "6035710000000001" +
                             FS + "014" + "000471100000000" + "WXYZ000000" + "N0101"));

    // On the modem road the refusal is the exchange's own.
    ScriptedLine second_host;
    // References live in the link object, so a new link refuses even terminal 5. Authorize then
    // returns -1 with its own text in place of the builder's, and nothing is written although the
    // host has sent ENQ.
    CPMTStoredValue fresh{LinkContext{queues, config, second_host}};
    queues.AddAuthRequest(connection, from_five.data());
    second_host.Send(ENQ);
    EXPECT_EQ(fresh.Authorize(*queues.GetNextAuthRequest(), message), -1);
    EXPECT_EQ(message, "Format Auth Msg Error");
    EXPECT_TRUE(second_host.writes().empty());
}

// The file road, its runs scripted.
class PaymentechFiles : public Paymentech {};

// The first run brings no answer and the second does. Here 1 means answered and completed, whereas
// Authorize on the modem road returns 1 when it keeps the line.
TEST_F(PaymentechFiles, AnAnswerIsJournaledStoredAndCompleted) {
    ScriptedLine line;
    OpenLink<CPaymentechAuthorization> link{LinkContext{queues, config, line}};
    link.runs = {{Outcome::kNoAnswer, ""}, {Outcome::kAnswer, Framed(AnswerText('A'))}};
    CAuthRequest* request = Queue(KeyedCredit());
    // Starts with a leftover text to show that success clears it.
    std::string message = "stale";
    EXPECT_EQ(link.IntAuthorize(*request, message), 1);
    EXPECT_EQ(message, "");
    const std::string framed = Framed(Head("K.") + KeyedCreditBody("737"));
    // The repeat sends the very same bytes, so it takes no new transaction number.
    EXPECT_EQ(link.requests_run, (std::vector<std::string>{framed, framed}));
    EXPECT_EQ(TakeAnswer(), approved);
    EXPECT_EQ(queues.GetAuthRequestCount(), 0u);
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"Enter IntAuthorize", "Snd Auth Request"}));
    const auto journal = JournalTexts();
    // Two runs, but the request is journaled once, with the verification value masked.
    EXPECT_EQ(Joined(journal, '1'), Journaled(Head("K.") + KeyedCreditBody("***")));
    EXPECT_EQ(Joined(journal, '2'), Journaled(AnswerText('A')));
    EXPECT_TRUE(line.writes().empty()) << "no modem on this road";
}

TEST_F(PaymentechFiles, NoAnswerAfterTwoRunsIsAnError) {
    ScriptedLine line;
    OpenLink<CPaymentechAuthorization> link{LinkContext{queues, config, line}};
    // The third outcome is an answer on purpose: a link that ran once too often would find it and
    // succeed, which the checks below would show.
    link.runs = {
        {Outcome::kNoAnswer, ""}, {Outcome::kNoAnswer, ""}, {Outcome::kAnswer, Framed(AnswerText('A'))}};
    CAuthRequest* request = Queue(KeyedCredit());
    std::string message;
    EXPECT_EQ(link.IntAuthorize(*request, message), -1);
    EXPECT_EQ(message, "Auth Error - Retry");
    EXPECT_EQ(link.requests_run.size(), 2u);
    // On failure the link completes nothing and leaves the request waiting, and the journal stays
    // empty even though the request was run twice.
    EXPECT_EQ(queues.GetCompletedCount(), 0u);
    EXPECT_EQ(queues.GetAuthRequestCount(), 1u) << "the worker writes the error answer";
    EXPECT_TRUE(JournalTexts().empty());
}

// A stop is neither an answer nor an error: the result is 0, there is no second run even though an
// answer is scripted for it, and the request remains in the queue.
TEST_F(PaymentechFiles, AStopEndsTheRunsWithoutAnAnswer) {
    ScriptedLine line;
    OpenLink<CPaymentechAuthorization> link{LinkContext{queues, config, line}};
    link.runs = {{Outcome::kStopped, ""}, {Outcome::kAnswer, Framed(AnswerText('A'))}};
    CAuthRequest* request = Queue(KeyedCredit());
    std::string message;
    EXPECT_EQ(link.IntAuthorize(*request, message), 0);
    EXPECT_EQ(link.requests_run.size(), 1u);
    EXPECT_EQ(queues.GetCompletedCount(), 0u);
    EXPECT_EQ(queues.GetAuthRequestCount(), 1u);
}

TEST_F(PaymentechFiles, ARequestThatCannotBeBuiltIsNeverRun) {
    ScriptedLine line;
    OpenLink<CPaymentechAuthorization> link{LinkContext{queues, config, line}};
    TestRequest no_point = KeyedCredit();
    // The builder refuses an amount without a decimal point, which makes this request impossible
    // to build.
    no_point.amount = "2500";
    CAuthRequest* request = Queue(no_point);
    std::string message;
    EXPECT_EQ(link.IntAuthorize(*request, message), -1);
    EXPECT_EQ(message, "Format Auth Msg Error");
    EXPECT_TRUE(link.requests_run.empty());
    // "Snd Auth Request" is absent because the refusal comes before that step.
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"Enter IntAuthorize"}));
    EXPECT_EQ(config.transaction_counter, 6) << "no number taken";
}

// The framed answer goes on after its ETX, but the copy in the record must end with the ETX: 64
// bytes at 79-142, then blanks up to 198.
TEST_F(PaymentechFiles, AGiftAnswerWithItsCheckByteCopiesThroughItsEtx) {
    ScriptedLine line;
    OpenLink<CPMTStoredValue> link{LinkContext{queues, config, line}};
    TestRequest t;
    t.card_input = 1;
    t.track = "6035710000000001";
    t.tender_kind = 'G';
    auto reply = testing::MakeReply(t);
    PutField(reply.data() + 5, 27, "81");
    queues.AddAuthRequest(connection, reply.data());
    const std::string answer_text = AnswerText('A', "RF000042");
    link.runs = {{Outcome::kAnswer, Framed(answer_text)}};
    std::string message;
    ASSERT_EQ(link.IntAuthorize(*queues.GetNextAuthRequest(), message), 1);
    const auto answered = TakeRecord();
    EXPECT_EQ(Bytes(answered.data() + 79, 120), STX + answer_text + ETX + std::string(56, ' '));
    // The file road also has to keep the reference for the terminal, since a later reversal needs
    // it.
    EXPECT_EQ(link.ReferenceFor(reply.data() + 5), "RF000042");
}

}  // namespace pos::cr::paymentech_test
