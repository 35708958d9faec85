// The credit simulator's poll: once a tick it reads the token record "21000"; for each of the
// first 36 terminals whose token is 1 it reads the terminal's credit record, and when that holds a
// request (status 1, kind 3 or 4, or a room charge's 1 or 2) it writes the token-clearing image,
// picks the rule and writes the answer (at once, or when a late rule's time has come; a silent
// rule never). The answer is the record as read with the answer laid over it, written with the
// record number as read, so that the file server sets the terminal's token to 2. An answer whose
// write failed is written again at the next poll (its token no longer calls for it). A late
// answer is written only while the record still holds the request it answers: a terminal that
// gave up and cleared its record, or posted another request, does not have it overwritten.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "common/frames/card_type_table.h"
#include "tools/creditsim/credit_answer.h"
#include "tools/creditsim/credit_rules.h"

namespace pos::creditsim {

// The file server's records as the simulator reaches them (through the terminal server).
class RecordLink {
  public:
    virtual ~RecordLink() = default;
    // Function 2, mode 1: true with the image when the reply is 258 bytes and its key begins
    // with the first five characters of `key`.
    virtual bool read(const std::string& key, Image& out) = 0;
    // Function 9: true when the write was acknowledged.
    virtual bool write(const Image& image) = 0;
};

class CreditPoller {
  public:
    using Print = std::function<void(const std::string&)>;

    CreditPoller(RecordLink& link, std::vector<Rule> rules, const frames::CValidateCreditCard& types,
                 Print print)
        : link_(link), rules_(std::move(rules)), types_(types), print_(std::move(print)) {}

    // One poll at `now` (seconds): the answers that are due, then the new requests. False when
    // the link failed (a read or a write not answered).
    bool poll(std::time_t now);

    // Late answers still to be written.
    std::size_t waiting() const { return late_.size(); }

  private:
    struct Late {
        std::time_t due;
        int terminal;
        Image request;
        Rule rule;
    };

    Image answer_to(const Image& request, const Rule& rule, std::time_t now) const;

    bool take_request(int terminal, std::time_t now);

    RecordLink& link_;
    std::vector<Rule> rules_;
    const frames::CValidateCreditCard& types_;
    Print print_;
    std::vector<Late> late_;
};

}  // namespace pos::creditsim
