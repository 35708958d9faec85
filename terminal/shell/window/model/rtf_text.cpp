#include "terminal/shell/window/model/rtf_text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/codepage.h"

namespace pos::shell {

namespace {

// Destinations whose contents are not the page's text.
constexpr std::string_view kSkippedDestinations[] = {
    "fonttbl",      "colortbl",  "stylesheet", "info",      "pict",
    "header",       "headerl",   "headerr",    "headerf",   "footer",
    "footerl",      "footerr",   "footerf",    "listtable", "listoverridetable",
    "rsidtbl",      "generator", "xmlnstbl",   "themedata", "colorschememapping",
    "latentstyles", "datastore", "fldinst",    "object",    "objdata",
    "filetbl",      "revtbl",    "pgdsctbl",   "footnote",
};

struct Special {
    std::string_view word;
    char byte;  // Windows-1252
};

constexpr Special kSpecials[] = {
    {"par", '\n'},         {"line", '\n'},        {"sect", '\n'},     {"page", '\n'},
    {"row", '\n'},         {"tab", '\t'},         {"cell", '\t'},     {"emdash", '\x97'},
    {"endash", '\x96'},    {"bullet", '\x95'},    {"lquote", '\x91'}, {"rquote", '\x92'},
    {"ldblquote", '\x93'}, {"rdblquote", '\x94'}, {"emspace", ' '},   {"enspace", ' '},
};

// Copied for each nested group, so a skip set inside a group ends with it, while groups nested in
// it inherit the skip.
struct GroupState {
    bool skip = false;
    int uc = 1;  // characters that stand in for each \u character
};

class RtfReader {
  public:
    explicit RtfReader(std::string_view rtf) : in_(rtf) {}

    std::string read() {
        while (at_ < in_.size()) {
            const char c = in_[at_++];
            switch (c) {
                case '{':
                    groups_.push_back(state_);
                    break;
                case '}':
                    // A closing brace without an opening one is ignored, and the state stays as it
                    // is.
                    if (!groups_.empty()) {
                        state_ = groups_.back();
                        groups_.pop_back();
                    }
                    break;
                case '\\':
                    control();
                    break;
                // Raw line ends only wrap the source; breaks in the text come from words such as
                // \par.
                case '\r':
                case '\n':
                    break;
                default:
                    emit(c);
                    break;
            }
        }
        return out_;
    }

  private:
    void emit(char c) {
        if (fallback_left_ > 0) {
            --fallback_left_;
            return;
        }
        if (!state_.skip) out_.push_back(c);
    }

    void control() {
        if (at_ >= in_.size()) return;
        const char c = in_[at_];
        if (std::isalpha(static_cast<unsigned char>(c))) {
            control_word();
            return;
        }
        ++at_;
        switch (c) {
            case '\'':
                hex_byte();
                break;
            case '\\':
            case '{':
            case '}':
                emit(c);
                break;
            case '~':
                emit('\xA0');
                break;
            case '_':
                emit('-');
                break;
            // \* marks a destination that a reader may ignore, so the rest of the group is
            // dropped, whatever word follows.
            case '*':
                state_.skip = true;
                break;
            // A backslash before a line end means a paragraph break. Of a CR LF pair this takes
            // the CR, and read() drops the LF, so one break comes out.
            case '\r':
            case '\n':
                emit('\n');
                break;
            default:
                break;  // optional hyphens and the rest show nothing
        }
    }

    void hex_byte() {
        int value = 0;
        for (int i = 0; i < 2 && at_ < in_.size() && std::isxdigit(static_cast<unsigned char>(in_[at_]));
             ++i) {
            const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(in_[at_++])));
            value = value * 16 + (h <= '9' ? h - '0' : h - 'a' + 10);
        }
        emit(static_cast<char>(value));
    }

    void control_word() {
        const std::size_t start = at_;
        while (at_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[at_]))) ++at_;
        const std::string_view word = in_.substr(start, at_ - start);
        bool has_param = false;
        long param = 0;
        const std::size_t digits = at_;
        if (at_ < in_.size() && (in_[at_] == '-' || std::isdigit(static_cast<unsigned char>(in_[at_])))) {
            ++at_;
            while (at_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[at_]))) ++at_;
            param = std::strtol(std::string(in_.substr(digits, at_ - digits)).c_str(), nullptr, 10);
            has_param = true;
        }
        // One blank after a control word is its delimiter and not text; a second blank is kept.
        if (at_ < in_.size() && in_[at_] == ' ') ++at_;
        apply(word, has_param, param);
    }

    void apply(std::string_view word, bool has_param, long param) {
        for (std::string_view d : kSkippedDestinations) {
            if (word == d) {
                state_.skip = true;
                return;
            }
        }
        for (const Special& s : kSpecials) {
            if (word == s.word) {
                emit(s.byte);
                return;
            }
        }
        if (word == "uc" && has_param && param >= 0) {
            state_.uc = static_cast<int>(param);
        } else if (word == "u" && has_param) {
            // RTF writes the parameter as a signed 16-bit number, so codes above 32767 come
            // negative: -4064 stands for 61472.
            const char32_t ch = static_cast<char32_t>(param < 0 ? param + 65536 : param);
            fallback_left_ = 0;
            emit(static_cast<char>(platform::from_unicode(platform::CodePage::kWindows1252, ch)));
            fallback_left_ = state_.uc;
        } else if (word == "bin" && has_param && param > 0) {
            // Raw binary data may hold braces and backslashes, so it is jumped over, at most to
            // the end of the input.
            at_ = std::min(in_.size(), at_ + static_cast<std::size_t>(param));
        }
    }

    std::string_view in_;
    std::size_t at_ = 0;
    std::string out_;
    GroupState state_;
    std::vector<GroupState> groups_;
    int fallback_left_ = 0;
};

}  // namespace

std::string rtf_to_text(std::string_view rtf) {
    return RtfReader(rtf).read();
}

}  // namespace pos::shell
