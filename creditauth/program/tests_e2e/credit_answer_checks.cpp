/*
 * Gives the end-to-end tests their checks on what a card request left behind: the answer record,
 * the modem's calls and the exchange journal. The answer is compared at fixed byte positions, with
 * dates and times measured against a clock pinned to 10:30 on 03/14/24 unless the test names the
 * host's own. Journal records are joined back into whole messages before they are compared. The
 * polling helpers wait for the programs under test up to a limit; those that return records or
 * calls hand back what they last saw, so callers still have to check the count.
 */
#include "creditauth/program/tests_e2e/credit_answer_checks.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/testsupport/poll.h"

namespace pos::cr::e2e {

namespace {

// Control bytes and bytes from 7F up appear as hexadecimal, an FS as "<1c>", so that a failure
// message stays readable.
std::string shown(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02x>", c);
            out += hex;
        }
    }
    return out;
}

// HHMM no earlier than the pinned 10:30 and no later than `elapsed_ms` allows.
bool time_after_pin(const std::string& hhmm, std::int64_t elapsed_ms) {
    // Must come first: stoi throws on text that does not start with a number.
    if (hhmm.size() != 4 || hhmm.find_first_not_of("0123456789") != std::string::npos) return false;
    // "1032" gives 632 - 630 = 2 minutes after the pin.
    const int minutes = std::stoi(hhmm.substr(0, 2)) * 60 + std::stoi(hhmm.substr(2)) - (10 * 60 + 30);
    // The extra minute covers the seconds that HHMM drops: after 50000 ms the division gives 0,
    // yet the clock may already show 10:31.
    return minutes >= 0 && minutes <= elapsed_ms / 60000 + 1;
}

}  // namespace

// The date, time and from_79 members stay empty, which makes answered_as expect the pinned day, a
// time near the pin and blanks from 79 on.
ExpectedAnswer approval_of(const std::string& card_type, int input_type) {
    return {"AP", "APPROVED", "123456", input_type, card_type};
}

ExpectedAnswer refusal_of(const std::string& text, const std::string& card_type, int input_type) {
    return {"ER", text, "000000", input_type, card_type};
}

::testing::AssertionResult answered_as(const Record& answer, const Record& posted, const ExpectedAnswer& want,
                                       std::int64_t elapsed_ms) {
    // The fixed positions below rely on this length; substr would throw on a shorter record.
    if (answer.size() != 258) return ::testing::AssertionFailure() << "no answer was read back";
    std::string wrong;
    // Compares only as many bytes as `expected` has, and collects differences instead of stopping,
    // so that one failure lists them all.
    auto compare = [&](const char* what, std::size_t at, const std::string& expected) {
        const std::string got = answer.substr(at, expected.size());
        if (got != expected)
            wrong += std::string("\n  ") + what + ": \"" + shown(got) + "\", not \"" + shown(expected) + "\"";
    };
    if (word_at(answer, 22) != 2) wrong += "\n  status " + std::to_string(word_at(answer, 22));
    if (static_cast<unsigned char>(answer[24]) != 13) wrong += "\n  type " + std::to_string(answer[24]);
    compare("code", 25, want.code);
    compare("message", 27, padded(want.text, 30));
    compare("approval", 57, want.approval);
    compare("date", 63, want.date.empty() ? "031424" : want.date);
    if (!want.time.empty()) {
        compare("time", 69, want.time);
    } else if (!time_after_pin(answer.substr(69, 4), elapsed_ms)) {
        wrong += "\n  time \"" + shown(answer.substr(69, 4)) + "\"";
    }
    // The byte holds the number 1 or 2 itself, not the digit character.
    if (answer[73] != static_cast<char>(want.input_type))
        wrong += "\n  input type " + std::to_string(answer[73]);
    compare("card type", 74, want.card_type.empty() ? "  " : want.card_type);
    compare("after the card type", 76, "000");
    // Both branches end the comparison with the posted record at byte 255 (97 + 159 and 199 + 57
    // are both 256); the last two bytes are not compared. A posted record of another length skips
    // that part.
    if (want.from_79.empty()) {
        compare("rest of the track field", 79, std::string(18, ' '));
        if (posted.size() == 258) compare("the request from 97", 97, posted.substr(97, 159));
    } else {
        compare("the host's answer at 79", 79, want.from_79);
        if (posted.size() == 258) compare("the request from 199", 199, posted.substr(199, 57));
    }
    if (!wrong.empty())
        return ::testing::AssertionFailure() << "answer \"" << shown(answer.substr(22, 57)) << "\":" << wrong;
    return ::testing::AssertionSuccess();
}

std::int64_t ms_since(std::int64_t since_ms) {
    return platform::monotonic_ms() - since_ms;
}

std::vector<std::string> dialled_numbers(const std::vector<modemsim::CallRecord>& calls) {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.number);
    return out;
}

std::vector<std::string> request_frames(const std::vector<modemsim::CallRecord>& calls) {
    std::vector<std::string> out;
    for (const auto& c : calls) out.insert(out.end(), c.requests.begin(), c.requests.end());
    return out;
}

bool asks_for_cents(const std::string& frame, const std::string& cents) {
    // The literals are split because a hexadecimal escape takes every hex digit after it: "\x1c11"
    // would be read as one character. The closing FS keeps "2500" from matching "25001".
    return frame.find(
               "\x1c"
               "11"
               "\x1c" +
               cents + "\x1c") != std::string::npos;
}

std::size_t count_of(const std::string& bytes, char c) {
    return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), c));
}

std::string framed(const std::string& text) {
    // Starting from the ETX puts it into the check: for the text "A" (0x41) the check byte is 0x03
    // XOR 0x41 = 0x42.
    unsigned char check = 0x03;
    for (unsigned char c : text) check ^= static_cast<unsigned char>(c & 0x7F);
    return "\x02" + text + "\x03" + std::string(1, static_cast<char>(check));
}

// GoogleTest finds this overload through the namespace of JournalMessage, so it has to stay in the
// same one.
void PrintTo(const JournalMessage& m, std::ostream* os) {
    *os << m.direction << ":\"" << shown(m.text) << "\"";
}

std::vector<JournalMessage> journal_messages(const std::vector<QueueRecord>& records) {
    std::vector<JournalMessage> out;
    for (const QueueRecord& r : records) {
        // The positions read below exist only in a full record: direction at 18, piece number at
        // 19, text at 21-125.
        if (r.size() != 128) continue;
        // Piece "0" begins a message; later pieces continue the one before.
        if (r[19] == '0' || out.empty() || out.back().direction != r[18]) out.push_back({r[18], ""});
        out.back().text += r.substr(21, 105);
    }
    // Trimmed only after joining, since blanks at the end of an earlier piece belong to the
    // message. For a text of blanks alone find_last_not_of gives npos, and npos + 1 is 0, so all
    // of it goes.
    for (JournalMessage& m : out) m.text.erase(m.text.find_last_not_of(' ') + 1);
    return out;
}

std::size_t journal_record_count(const std::vector<JournalMessage>& messages) {
    std::size_t n = 0;
    // Rounds up: 105 characters take one record, 106 take two. An empty message still counts as
    // one.
    for (const JournalMessage& m : messages) n += std::max<std::size_t>(1, (m.text.size() + 104) / 105);
    return n;
}

std::vector<QueueRecord> journal_records_once(const CreditSite& site, std::size_t count, int limit_ms) {
    std::vector<QueueRecord> records;
    testsupport::poll_for(
        [&] {
            records = site.order_que_journal();
            return records.size() >= count;
        },
        limit_ms);
    return records;
}

std::vector<modemsim::CallRecord> calls_since(modemsim::ModemSim& modem, std::size_t from, int limit_ms) {
    std::vector<modemsim::CallRecord> calls;
    modem.wait_until(
        [&] {
            calls = modem.calls();
            // With no call after the first `from` the wait ends at once, so a caller must know
            // that its call has begun. This test also keeps back() off an empty list.
            return calls.size() <= from || calls.back().ended;
        },
        limit_ms);
    if (calls.size() <= from) return {};
    return std::vector<modemsim::CallRecord>(calls.begin() + static_cast<std::ptrdiff_t>(from), calls.end());
}

std::string terminal_controls(const modemsim::CallRecord& call) {
    std::string rest = call.received;
    // Takes out one occurrence for each listed frame, so a frame sent twice and listed twice
    // disappears twice, and the control bytes around it keep their order.
    for (const std::string& frame : call.requests) {
        const std::size_t at = rest.find(frame);
        if (at != std::string::npos) rest.erase(at, frame.size());
    }
    return rest;
}

bool request_taken(CreditSite& site, int terminal, int limit_ms) {
    return testsupport::poll_for(
        [&] {
            const int token = site.token(terminal);
            // A negative token does not count as taken; 2, which an answered request shows, does.
            return token >= 0 && token != 1;
        },
        limit_ms);
}

::testing::AssertionResult post_all_before_the_call(CreditSite& site,
                                                    const std::vector<std::pair<int, CardRequest>>& requests,
                                                    std::vector<Record>& posted) {
    posted.clear();
    // Held before the first post, because TKV_CR may dial as soon as it finds one request.
    site.modem().hold_dial_results(true);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (const auto& [terminal, request] : requests) {
        posted.push_back(site.post(terminal, request));
        if (posted.back().empty()) {
            result = ::testing::AssertionFailure() << "terminal " << terminal << " could not post";
            break;
        }
    }
    if (result) {
        for (const auto& [terminal, request] : requests) {
            if (!request_taken(site, terminal)) {
                result = ::testing::AssertionFailure()
                         << "TKV_CR never took terminal " << terminal << "'s request\n"
                         << site.diagnostics();
                break;
            }
        }
    }
    // The loops above leave by break rather than return, so the modem is released after a failure
    // too.
    site.modem().hold_dial_results(false);
    return result;
}

bool take_modem_ownership(platform::NamedEvent& owner, const std::string& port, int limit_ms) {
    const std::string name = "TKV_ACQUIRE_MODEM_" + port;
    return testsupport::poll_for(
        [&] {
            bool existed = true;
            if (!owner.create(name, true, false, &existed)) return false;
            if (!existed) return true;
            // A handle kept here would itself keep the event in existence, and no later try could
            // find it new.
            owner.close();
            return false;
        },
        limit_ms);
}

bool modem_owned_elsewhere(const std::string& port) {
    platform::NamedEvent probe;
    bool existed = false;
    // Also false when the event cannot be created or opened at all.
    return probe.create("TKV_ACQUIRE_MODEM_" + port, true, false, &existed) && existed;
}

}  // namespace pos::cr::e2e
