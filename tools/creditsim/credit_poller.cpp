/*
 * Works one tick at a time: stored answers that are due go first, then the token scan clears,
 * matches and answers or queues each waiting request. A false return ends the tick early; unsent
 * answers stay in late_, and a token still at 1 brings its request up again.
 */
#include "tools/creditsim/credit_poller.h"

namespace pos::creditsim {

bool CreditPoller::poll(std::time_t now) {
    for (auto it = late_.begin(); it != late_.end();) {
        if (it->due > now) {
            ++it;
            continue;
        }
        Image now_held{};
        if (!link_.read(credit_key(it->terminal), now_held)) return false;
        // The whole 258-byte image must be unchanged for the answer to go out; a changed record
        // just drops the entry. A failed write returns before the erase, so the entry stays.
        if (now_held == it->request && !link_.write(answer_to(it->request, it->rule, now))) return false;
        it = late_.erase(it);
    }
    Image tokens{};
    if (!link_.read(token_key(), tokens)) return false;
    for (int terminal = 1; terminal <= kTokensRead; ++terminal) {
        if (token_of(tokens, terminal) != 1) continue;
        if (!take_request(terminal, now)) return false;
    }
    return true;
}

bool CreditPoller::take_request(int terminal, std::time_t now) {
    Image request{};
    // A record that cannot be read now is tried again at the next poll: its token stays 1.
    if (!link_.read(credit_key(terminal), request)) return true;
    if (!is_request(request)) return true;
    if (!link_.write(token_clearing_image(terminal))) return false;
    std::string number;
    const RequestFacts facts = read_facts(request, number);
    const Rule rule = pick_rule(rules_, facts);
    print_(request_line(terminal, request, rule));
    if (rule.act == Act::kSilent) return true;
    if (rule.delay_seconds > 0) {
        // With a delay of 20 at second 1000 the answer is due at 1020, and a poll at 1020 already
        // writes it.
        late_.push_back(Late{now + rule.delay_seconds, terminal, request, rule});
        return true;
    }
    if (link_.write(answer_to(request, rule, now))) return true;
    // The token is cleared already: the answer is written at the next poll instead.
    late_.push_back(Late{now, terminal, request, rule});
    return false;
}

Image CreditPoller::answer_to(const Image& request, const Rule& rule, std::time_t now) const {
    if (request_kind(request) <= 2) return room_answer(request, rule);
    return card_answer(request, rule, types_, now);
}

}  // namespace pos::creditsim
