/*
 * Turns rule lines into Rule values, picks the first that fits a request, and lays out the tagged
 * answer text. A line is eaten from the left: each step takes its word off a shrinking view and
 * hands the remainder on, down to the action and its arguments. Failures travel back as a false or
 * empty result with the reason in an error string. The parser enforces the field widths, and the
 * layout code relies on them without checking again.
 */
#include "tools/creditsim/credit_rules.h"

#include <cctype>
#include <cstdio>
#include <sstream>

namespace pos::creditsim {

namespace {

constexpr std::size_t kApprovalWidth = 6;
constexpr int kLongestDelay = 600;

// The casts matter: isspace is undefined for a negative char, which a byte above 127 can be. A
// text of blanks alone gives an empty string.
std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The next blank-separated word of `rest`, taken off it.
std::string next_word(std::string_view& rest) {
    std::size_t b = 0;
    while (b < rest.size() && std::isspace(static_cast<unsigned char>(rest[b]))) ++b;
    std::size_t e = b;
    while (e < rest.size() && !std::isspace(static_cast<unsigned char>(rest[e]))) ++e;
    std::string word(rest.substr(b, e - b));
    // The blank after the word stays in the view, so "card * 0002" leaves " * 0002". Callers that
    // need the argument text without it trim it themselves. With no word left the result is empty,
    // which the loops here use as their end.
    rest.remove_prefix(e);
    return word;
}

// An empty string is not a number here, so "CK=" with nothing after it is refused through this
// test.
bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<Want> parse_want(const std::string& w) {
    const std::string l = lower(w);
    if (l == "*") return Want::kAny;
    if (l == "card") return Want::kCard;
    if (l == "debit") return Want::kDebit;
    if (l == "check") return Want::kCheck;
    if (l == "gift") return Want::kGift;
    if (l == "room") return Want::kRoom;
    return std::nullopt;
}

// A single amount becomes a range of one: "28.95" gives 2895 to 2895, "10.00-20.00" gives 1000 to
// 2000, and a range written backwards is refused. On failure the rule is left half filled, so the
// caller must drop it.
bool parse_amount(const std::string& w, Rule& r) {
    if (w == "*") return true;
    r.any_amount = false;
    const std::size_t dash = w.find('-');
    auto low = parse_cents(w.substr(0, dash));
    auto high = dash == std::string::npos ? low : parse_cents(w.substr(dash + 1));
    if (!low || !high || *high < *low) return false;
    r.low_cents = *low;
    r.high_cents = *high;
    return true;
}

constexpr std::size_t kTagValueWidth = 8;
// Each name must be two characters long, because looks_like_tag and parse_tag cut words at that
// width. The match is case-sensitive: "ck=1" is read as message text.
constexpr const char* kTagNames[] = {"CK", "SV", "DB", "B1", "B3", "B4"};

// Whether a word is written as a tag (NAME=...), whichever its name.
bool looks_like_tag(std::string_view word) {
    const std::size_t eq = word.find('=');
    if (eq != 2) return false;
    for (const char* name : kTagNames)
        if (word.compare(0, 2, name) == 0) return true;
    return false;
}

bool tag_digits(std::string_view v) {
    return all_digits(v) && v.size() <= kTagValueWidth;
}

// One tag word; false with `error` when it is not one.
bool parse_tag(std::string_view word, AnswerTag& tag, std::string& error) {
    // The word must have passed looks_like_tag: that puts '=' at index 2, so the cut at 3 is in
    // range even for "CK=", where the value is empty.
    tag.name = std::string(word.substr(0, 2));
    const std::string_view value = word.substr(3);
    if (tag.name == "CK" || tag.name == "SV") {
        if (!tag_digits(value)) {
            error = tag.name + " wants 1 to 8 digits";
            return false;
        }
        tag.value = value;
        return true;
    }
    if (tag.name == "DB") {
        // Without a comma the cut takes the whole value and the fee keeps its default of 0.
        // "DB=00001234,0.50" gives the digits 00001234 and a fee of 50 cents.
        const std::size_t comma = value.find(',');
        const std::string_view number = value.substr(0, comma);
        if (!tag_digits(number)) {
            error = "DB wants 1 to 8 digits and the fee after a comma, e.g. DB=00001234,0.50";
            return false;
        }
        tag.value = number;
        if (comma != std::string_view::npos) {
            const auto fee = parse_cents(value.substr(comma + 1));
            // The fee's field is 8 characters wide ("%8.2f").
            if (!fee || *fee > 9999999) {
                error = "DB's fee is an amount such as 0.50 (at most 99999.99)";
                return false;
            }
            tag.fee_cents = *fee;
        }
        return true;
    }
    if (value == "*") {
        tag.request_amount = true;
        return true;
    }
    // parse_cents takes at most seven whole digits, so the largest amount, 9999999.99, is exactly
    // the 10 characters its field has.
    const auto cents = parse_cents(value);
    if (!cents) {
        error = tag.name + " wants an amount such as 25.00, or * (the request's amount)";
        return false;
    }
    tag.cents = *cents;
    return true;
}

// The words of an approval after its code: the message, then the tags.
bool parse_approval_words(std::string_view rest, Rule& r, std::string& error) {
    // The message is the text before the first tag, as written.
    std::string_view scan = rest;
    std::size_t message_end = rest.size();
    for (;;) {
        // The offset is taken before the word is read, so the message ends ahead of the tag and
        // its blank. For " APPROVED SV=4444" the second pass finds the tag with an offset of 9,
        // and the first 9 characters trim to "APPROVED". Cutting the original text, not joining
        // words, keeps the blanks inside a message.
        const std::size_t before = rest.size() - scan.size();
        const std::string word = next_word(scan);
        if (word.empty()) break;
        if (looks_like_tag(word)) {
            message_end = before;
            break;
        }
    }
    const std::string message = trim(rest.substr(0, message_end));
    r.text = message.empty() ? "APPROVED" : message;
    std::string_view tags = rest.substr(message_end);
    for (std::string word = next_word(tags); !word.empty(); word = next_word(tags)) {
        if (!looks_like_tag(word)) {
            error = "the answer text's tags come last: " + word;
            return false;
        }
        AnswerTag tag;
        if (!parse_tag(word, tag, error)) return false;
        for (const AnswerTag& t : r.tags) {
            if (t.name == tag.name) {
                error = "the tag " + tag.name + " twice";
                return false;
            }
        }
        r.tags.push_back(tag);
    }
    // The code is written into the same text as the tags, ahead of them. A code "SV1234" would
    // stand there as "00SV1234", and a search for "SV" from the start would stop at position 6
    // instead of at the tag.
    if (!r.tags.empty()) {
        for (const char* name : kTagNames) {
            if (r.code.find(name) != std::string::npos) {
                error = "an approval code with tags holds no tag's name";
                return false;
            }
        }
    }
    return true;
}

// Overwrites in place and keeps the length, provided the piece ends within the text; a piece
// running past the end would make the string longer.
void put_at(std::string& text, std::size_t at, std::string_view what) {
    text.replace(at, what.size(), what);
}

// The width is a minimum: 50 cents at width 8 gives "    0.50", but a longer number comes out
// longer than asked. Callers keep amounts within the width or cut the field.
std::string amount_of_width(long cents, int width) {
    char s[32];
    std::snprintf(s, sizeof s, "%*.2f", width, static_cast<double>(cents) / 100.0);
    return s;
}

// The action and its arguments from `rest`; false with `error` when they are not one.
bool parse_action(std::string_view rest, Rule& r, std::string& error, bool nested) {
    // Only the action word is lowered; messages and guest names keep their case. The word has to
    // come off first, since the arguments are whatever is then left.
    const std::string act = lower(next_word(rest));
    const std::string args = trim(rest);
    if (act == "approve") {
        std::string_view a = args;
        std::string_view after_code = a;
        std::string code = next_word(after_code);
        // "approve B1=5.00": no code, the default one.
        if (looks_like_tag(code)) code.clear();
        // When the first word is a tag, the view stays at the start so that the tag is parsed with
        // the others. Otherwise the first word is the code, so a message can only follow a code:
        // "approve 123456 CHECK OK".
        if (!code.empty()) a = after_code;
        if (code.empty()) code = "123456";
        if (code.size() > kApprovalWidth) {
            error = "an approval code has at most 6 characters";
            return false;
        }
        r.act = Act::kApprove;
        r.code = code;
        if (!parse_approval_words(a, r, error)) return false;
    } else if (act == "decline") {
        r.act = Act::kDecline;
        r.text = args.empty() ? "DECLINED" : args;
    } else if (act == "silent" && args.empty()) {
        r.act = Act::kSilent;
    } else if (act == "late" && !nested) {
        std::string_view a = args;
        const std::string seconds = next_word(a);
        // The digit and length tests come before stoi, which would throw on an empty or
        // non-numeric word or on a number too large for int.
        if (!all_digits(seconds) || seconds.size() > 3 || std::stoi(seconds) > kLongestDelay) {
            error = "late wants the seconds (0-600) and an action";
            return false;
        }
        // The inner action fills the same rule, and the delay is added to it afterwards. The
        // nested flag refuses a late inside a late, so the recursion goes one level deep.
        if (!parse_action(a, r, error, true)) return false;
        if (r.act == Act::kSilent) {
            error = "a late answer cannot be silent";
            return false;
        }
        r.delay_seconds = std::stoi(seconds);
    } else if (act == "guests") {
        r.act = Act::kGuests;
        std::string_view a = args;
        while (!a.empty()) {
            const std::size_t bar = a.find('|');
            std::string name = trim(a.substr(0, bar));
            // Taking the last name empties the view, which ends the loop. Empty pieces are
            // skipped, so "A||B|" gives two names; the count is tested after the loop.
            a = bar == std::string_view::npos ? std::string_view{} : a.substr(bar + 1);
            if (name.empty()) continue;
            if (name.size() > kGuestWidth) {
                error = "a guest name has at most 16 characters";
                return false;
            }
            r.guests.push_back(name);
        }
        if (r.guests.empty() || r.guests.size() > kMostGuests) {
            error = "guests wants 1 to 8 names between '|'";
            return false;
        }
    } else if (act == "posted" && args.empty()) {
        r.act = Act::kPosted;
    } else if (act == "refuse") {
        r.act = Act::kRefuse;
        r.text = args.empty() ? "NOT POSTED" : args;
    } else {
        // Also reached by "silent" or "posted" with words after them, and by a second "late".
        error = act.empty() ? "no action" : "unknown action or stray words: " + act;
        return false;
    }
    return true;
}

}  // namespace

std::optional<long> parse_cents(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view part =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (whole.empty() && part.empty()) return std::nullopt;
    // The limit of seven whole digits keeps the sum small: 9999999.99 is 999999999 cents, which
    // fits even a 32-bit long. Signs fail the digit test.
    if ((!whole.empty() && !all_digits(whole)) || whole.size() > 7) return std::nullopt;
    if (point != std::string_view::npos && (part.size() > 2 || (!part.empty() && !all_digits(part))))
        return std::nullopt;
    long cents = 0;
    for (char c : whole) cents = cents * 10 + (c - '0');
    cents *= 100;
    // A single decimal counts as tens of cents: "28.9" gives 2800 + 90 = 2890. "5." gives 500 and
    // ".5" gives 50, while "." alone was refused above.
    if (part.size() >= 1) cents += 10 * (part[0] - '0');
    if (part.size() == 2) cents += part[1] - '0';
    return cents;
}

std::optional<Rule> parse_rule(std::string_view line, std::string& error) {
    // Cleared first because an empty error is how the caller tells a blank or comment line from a
    // bad one.
    error.clear();
    const std::string t = trim(line);
    if (t.empty() || t[0] == '#') return std::nullopt;
    Rule r;
    r.source = t;
    // This view points into t, so t must live until the parse ends; whatever the rule keeps is
    // copied out.
    std::string_view rest = t;
    const auto want = parse_want(next_word(rest));
    if (!want) {
        error = "WHAT is card, debit, gift, check, room or *";
        return std::nullopt;
    }
    r.want = *want;
    if (!parse_amount(next_word(rest), r)) {
        error = "AMOUNT is *, an amount such as 28.95 or a range such as 10.00-20.00";
        return std::nullopt;
    }
    const std::string ending = next_word(rest);
    if (ending.empty()) {
        error = "no ENDING";
        return std::nullopt;
    }
    if (ending != "*") {
        // Only a room rule may end in letters, as it is matched against room or folio text. A '*'
        // rule is held to digits too.
        if (r.want != Want::kRoom && !all_digits(ending)) {
            error = "a card's ENDING is digits";
            return std::nullopt;
        }
        r.ending = ending;
    }
    if (!parse_action(rest, r, error, false)) return std::nullopt;
    // A silent rule is in neither group, so it goes with any WHAT. A '*' rule cannot use guests,
    // posted or refuse, which need "room" spelled out.
    const bool room_act = r.act == Act::kGuests || r.act == Act::kPosted || r.act == Act::kRefuse;
    const bool card_act = r.act == Act::kApprove || r.act == Act::kDecline;
    if ((room_act && r.want != Want::kRoom) || (card_act && r.want == Want::kRoom)) {
        error = "guests, posted and refuse answer room charges; approve and decline the others";
        return std::nullopt;
    }
    return r;
}

std::vector<Rule> parse_rules(std::string_view text, std::vector<std::string>& errors) {
    std::vector<Rule> rules;
    std::istringstream in{std::string(text)};
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number in an error is the line's place
        // in the whole text passed in.
        ++n;
        std::string error;
        if (auto r = parse_rule(line, error)) {
            rules.push_back(std::move(*r));
        } else if (!error.empty()) {
            errors.push_back("line " + std::to_string(n) + ": " + error);
        }
    }
    return rules;
}

// For "approve 654321 APPROVED SV=4444 B1=10.00" the reference 00654321 goes to 4-11. SV takes 11
// characters from 12, so B1 starts at 12 + 11 + 1 = 24 and a further tag would start at 37.
std::string answer_text(const Rule& rule, long request_cents) {
    if (rule.tags.empty()) return {};
    std::string text(kAnswerTextWidth, ' ');
    std::string reference = rule.code;
    if (reference.size() < kTagValueWidth) reference.insert(0, kTagValueWidth - reference.size(), '0');
    put_at(text, 4, reference);
    std::size_t at = kFirstTagAt;
    for (const AnswerTag& t : rule.tags) {
        std::string field = t.name;
        if (t.name == "CK" || t.name == "SV" || t.name == "DB") {
            std::string value = t.value;
            // This only ever pads, since parse_tag refuses more than 8 digits. The fixed width is
            // what keeps a debit's fee at a constant distance from its tag.
            value.resize(kTagValueWidth, ' ');
            field += " " + value;
            if (t.name == "DB") field += "   " + amount_of_width(t.fee_cents, 8);
        } else {
            field += amount_of_width(t.request_amount ? request_cents : t.cents, 10);
        }
        // The widest tags all fit (12 + 12 + 12 + 23 + 3 x 13 = 98); an amount of more digits
        // than its field would push the rest out, and is cut at the text's end.
        if (at >= text.size()) break;
        field.resize(std::min(field.size(), text.size() - at));
        put_at(text, at, field);
        at += field.size() + 1;
    }
    return text;
}

Rule pick_rule(const std::vector<Rule>& rules, const RequestFacts& request) {
    // The table order decides, so a narrow rule must stand above a broad one. A card rule also
    // takes checks, but not debit or gift requests.
    for (const Rule& r : rules) {
        if (r.want != Want::kAny && r.want != request.what &&
            !(r.want == Want::kCard && request.what == Want::kCheck))
            continue;
        // A rule for any request that approves or declines leaves room charges to the room rules.
        if (r.want == Want::kAny && request.what == Want::kRoom && r.act != Act::kSilent) continue;
        if (!r.any_amount && (request.cents < r.low_cents || request.cents > r.high_cents)) continue;
        const std::string& of = request.ending_of;
        // The length test comes first: without it the subtraction would wrap for a number shorter
        // than the ending, and compare would throw.
        if (!r.ending.empty() && (of.size() < r.ending.size() ||
                                  of.compare(of.size() - r.ending.size(), r.ending.size(), r.ending) != 0))
            continue;
        return r;
    }
    // The fallback leans on Rule's defaults, approve with no delay and no tags, so the card branch
    // sets only the code and the message.
    Rule fallback;
    fallback.source = "(no rule)";
    if (request.what == Want::kRoom) {
        fallback.want = Want::kRoom;
        fallback.act = Act::kGuests;
        fallback.guests = {"GUEST ONE"};
    } else {
        fallback.code = "123456";
        fallback.text = "APPROVED";
    }
    return fallback;
}

// Order carries meaning here. Card lines also match checks, so a check for 150.00 gets CALL CENTER
// before the check line is reached, and the plain card line has to stay below the narrower ones.
const char kDefaultRuleTable[] =
    "# The credit simulator's rules (creditsim --help tells the rest): one a line, the first\n"
    "# that matches a request answers it.\n"
    "# An approval's tags (CK=, DB=VALUE,FEE, SV=, B1=, B3=, B4=; * the request's amount) go\n"
    "# into the answer text that the check, debit and gift card forms read.\n"
    "# WHAT  AMOUNT       ENDING  ACTION\n"
    "card    *            0002    decline DENIED [755]\n"
    "card    *            0010    silent\n"
    "card    *            0028    late 20 approve 654321\n"
    "card    100.00-9999  *       decline CALL CENTER\n"
    "check   *            *       approve 222222 CHECK OK CK=1001\n"
    "debit   *            *       approve 333333 APPROVED DB=00003333,0.50\n"
    "gift    *            0002    decline CARD NOT ACTIVE\n"
    "gift    0            *       approve 444444 BALANCE B1=25.00\n"
    "gift    25.00        *       approve 444444 APPROVED SV=00004444 B1=10.00 B3=35.00 B4=25.00\n"
    "gift    *            *       approve 444444 APPROVED SV=00004444 B1=0.00 B3=* B4=*\n"
    "card    *            *       approve 123456\n"
    "room    *            999     refuse NO SUCH ROOM\n"
    "room    *            *       guests SMITH JOHN|SMITH MARY|JONES ALEX\n";

}  // namespace pos::creditsim
