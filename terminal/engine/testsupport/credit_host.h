// A file server whose terminal credit record "21ttt" is answered as the credit program answers
// it: each request written with status 1 takes the next scripted answer, which appears after a
// number of reads of the record (status 2, the request's kind + 10, the answer over bytes 25-78,
// every other byte as the terminal wrote it). A raw answer puts its text at 25 instead (the
// hotel interface's room-charge answers). Every write of the record is kept. The terminal
// server's card verification is answered too.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "terminal/engine/testsupport/fake_host.h"

namespace pos::engine::testing {

class CreditHost : public RecordServer {
  public:
    struct Answer {
        std::string code = "AP";
        std::string message = "APPROVED";
        std::string approval = "123456";
        std::string card_type = "VI";
        int after_reads = 1;     // the read that first finds the answer (1: the first after the post)
        bool silent = false;     // never answered
        bool raw = false;        // `text` at 25, status 2 and kind + 10, nothing else changed
        std::string text;
        int kind_adds = 10;      // what the answer adds to the posted kind
    };

    // The terminal's record, blank, status 0, record number 40 + terminal.
    explicit CreditHost(int terminal);

    // The terminal server's card verification (function 30) answers by the number's first
    // digits; a number no entry begins is "ER", not accepted.
    struct CardType {
        std::string prefix;
        bool accepted = true;
        std::string code;
    };
    std::vector<CardType> card_types{{"4", true, "VI"}, {"5", true, "MC"}, {"6", false, "DS"}};
    std::vector<std::string> verified;  // the numbers asked about

    std::deque<Answer> answers;     // one per posted request; none left: silent
    std::vector<Record> posts;      // the record as each request was written (status 1)
    std::vector<Record> writes_of;  // every write of the credit record, in order
    int reads_of = 0;               // reads of the credit record
    // The server fails every read or write of the credit record (no answer), counting none.
    bool fail_reads = false;
    bool fail_writes = false;

    const std::string& key() const { return key_; }
    Record current() const { return record(key_); }

    std::uint16_t request1(std::uint16_t function, const void* data, std::uint16_t length, std::uint8_t* head,
                           std::uint8_t* reply) override;

  private:
    void answer_now();

    std::string key_;
    bool armed_ = false;
    Answer pending_;
    int reads_left_ = 0;
};

}  // namespace pos::engine::testing
