/*
 * Walks a printer's byte stream one command at a time and builds readable text or a cut count from
 * it. step_at looks at the byte at an index and says how long the command there is and what it
 * does to the paper; the decoding loop applies that to a Page and moves on by the length. Both
 * public walkers share step_at, so the count agrees with the cut lines in the text. No state
 * survives a call: the same bytes give the same answer.
 */
#include "tools/printersim/printer_decoder.h"

#include <algorithm>
#include <cstdint>

#include "platform/codepage.h"

namespace pos::tools {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kGs = 0x1D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kFf = 0x0C;
constexpr std::uint8_t kDle = 0x10;
constexpr std::uint8_t kEot = 0x04;

// What one command does to the page.
struct Step {
    // May reach past the end of the bytes when a command is incomplete; the loops then simply
    // stop. A zero would keep them from ever ending.
    std::size_t length = 1;  // bytes the command takes (at least 1)
    int feeds = 0;           // line feeds
    bool cut = false;
    bool text = false;  // a printing character
    bool drawer = false;  // the cash drawer kicked open
};

Step escpos_escape(std::string_view b, std::size_t i) {
    if (i + 1 >= b.size()) return {b.size() - i};
    switch (static_cast<std::uint8_t>(b[i + 1])) {
        case '!':
        case 'r':
        case 'a':
        case 'E':
        case '-':
        case 'G':
        case 't':
        case 'R':
        case '2':
            return {3};
        case 'd':
            // The count is a raw byte, not a digit: ESC d 5 gives five feeds, and a count that has
            // not arrived gives none.
            return {3, i + 2 < b.size() ? static_cast<std::uint8_t>(b[i + 2]) : 0};
        case 'i':
        case 'm':
            return {2, 0, true};
        case 'p':
            return {std::min<std::size_t>(5, b.size() - i), 0, false, false, true};
        default:
            return {2};
    }
}

Step escpos_group(std::string_view b, std::size_t i) {
    if (i + 1 >= b.size()) return {b.size() - i};
    std::uint8_t c = static_cast<std::uint8_t>(b[i + 1]);
    if (c == 'V') {
        std::uint8_t m = i + 2 < b.size() ? static_cast<std::uint8_t>(b[i + 2]) : 0;
        // These two forms carry one more byte, the feed amount. Taken as three bytes long, GS V A
        // 0x30 would leave a "0" in the text.
        bool with_feed = m == 'A' || m == 'B' || m == 65 || m == 66;
        return {with_feed ? std::size_t{4} : std::size_t{3}, 0, true};
    }
    if (c == '!' || c == 'B' || c == 'h' || c == 'w') return {3};
    return {2};
}

Step legacy_escape(std::string_view b, std::size_t i) {
    if (i + 1 >= b.size()) return {b.size() - i};
    switch (static_cast<std::uint8_t>(b[i + 1])) {
        case 'W':
        case 'h':
        case 'r':
            return {3};
        // The letters differ from ESC/POS: here ESC a feeds and ESC d cuts, while there ESC d
        // feeds and ESC a only takes an argument.
        case 'a':
            return {3, i + 2 < b.size() ? static_cast<std::uint8_t>(b[i + 2]) : 0};
        case 'd':
            return {3, 0, true};
        case 'Z':
        case '8':
            return {2, 0, true};
        case '[':
            return {4, 0, true};
        default:
            return {2};  // ESC 4, ESC 5, ESC P, ESC M and the rest without argument
    }
}

Step step_at(std::string_view b, std::size_t i, CommandSet set) {
    std::uint8_t c = static_cast<std::uint8_t>(b[i]);
    if (c == kLf) return {1, 1};
    if (c == kEsc) return set == CommandSet::kEscPos ? escpos_escape(b, i) : legacy_escape(b, i);
    if (c == kGs && set == CommandSet::kEscPos) return escpos_group(b, i);
    if (c == kDle && set == CommandSet::kEscPos && i + 1 < b.size() && static_cast<std::uint8_t>(b[i + 1]) == kEot)
        return {std::min<std::size_t>(3, b.size() - i)};
    if (c == kFf && set == CommandSet::kLegacy) return {1, 0, true};
    // Must come after the tests above, since LF, ESC, GS, DLE and FF are all below 0x20 too. Bytes
    // from 0x80 up pass as text.
    if (c < 0x20 || c == 0x7F) return {1};  // CR, HT and the print-mode controls
    return {1, 0, false, true};
}

class Page {
  public:
    void character(char c) { line_ += c; }
    void feed() {
        while (!line_.empty() && line_.back() == ' ') line_.pop_back();
        if (line_.empty()) {
            // Only the first blank line of a run is written: "A", four line feeds and "B" give
            // "A", one blank line and "B".
            if (blank_run_++ == 0 && !out_.empty()) out_ += '\n';
        } else {
            out_ += platform::to_utf8(platform::CodePage::kWindows1252, line_) + '\n';
            blank_run_ = 0;
        }
        line_.clear();
    }
    void note(const char* line) {
        if (!line_.empty()) feed();
        out_ += std::string(line) + '\n';
        blank_run_ = 0;
    }
    void cut() {
        if (!line_.empty()) feed();
        // The feed before a cut is paper, not text.
        while (out_.size() >= 2 && out_[out_.size() - 1] == '\n' && out_[out_.size() - 2] == '\n')
            out_.pop_back();
        out_ += std::string(kCutLine) + '\n';
        // Counts as a blank line already written, so the feeds after a cut add nothing; the
        // initial value does the same at the top of the paper.
        blank_run_ = 1;
    }
    std::string finish() {
        if (!line_.empty()) feed();
        return out_;
    }

  private:
    std::string line_;
    std::string out_;
    int blank_run_ = 1;
};

}  // namespace

// Any number not listed, even one outside 1 to 23, gets kLegacy, so no type is refused.
CommandSet command_set_for_type(int printer_type) {
    return (printer_type >= 12 && printer_type <= 15) || printer_type == 22 ? CommandSet::kEscPos
                                                                            : CommandSet::kLegacy;
}

std::string decode_printer_bytes(std::string_view bytes, CommandSet set) {
    Page page;
    for (std::size_t i = 0; i < bytes.size();) {
        Step s = step_at(bytes, i, set);
        if (s.text) page.character(bytes[i]);
        for (int f = 0; f < s.feeds; ++f) page.feed();
        // "Tea", LF, ESC i: three characters, a feed that writes the line, then a cut of two
        // bytes, giving "Tea" and the cut line.
        if (s.cut) page.cut();
        if (s.drawer) page.note(kDrawerLine);
        i += s.length;
    }
    return page.finish();
}

int count_cuts(std::string_view bytes, CommandSet set) {
    int cuts = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        Step s = step_at(bytes, i, set);
        cuts += s.cut;
        i += s.length;
    }
    return cuts;
}

}  // namespace pos::tools
