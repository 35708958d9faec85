/*
 * Fits caption text to a rectangle in two stages, working only from the widths and heights its
 * caller's callbacks report. The first stage walks the font size down one pixel at a time and
 * returns at the first size where the trimmed lines fit. If none does, the second stage stays at
 * the smallest size and wraps, then limits the line count, then shortens each line still too wide.
 * That order matters, because the mark added when lines are dropped can itself make the last line
 * too wide. No state is kept between calls.
 */
#include "common/uimodel/caption_fit.h"

#include <algorithm>
#include <cstdlib>

namespace pos::shell {

namespace {

// Two pixels of face between the bevel and the caption.
constexpr int kCaptionPadding = 2;

std::string trimmed(std::string_view s) {
    const std::size_t end = s.find_last_not_of(' ');
    // An empty or all-blank line has no last non-blank, so it becomes an empty string and still
    // counts as a line.
    if (end == std::string_view::npos) return {};
    const std::size_t start = s.find_first_not_of(' ');
    return std::string(s.substr(start, end - start + 1));
}

std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        const std::size_t end = line.find(' ', start);
        words.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        at = end == std::string::npos ? line.size() : end;
    }
    return words;
}

// The text's first characters and the mark, as many as fit in `width` (one at least).
std::string elide(const std::string& text, int width, int px, const CaptionMetrics& m) {
    // The loop stops at one character, so in a very narrow room the result can still be wider than
    // `width`.
    std::string cut = text;
    while (cut.size() > 1 && m.width(cut + std::string(kElisionMark), px) > width) cut.pop_back();
    return cut + std::string(kElisionMark);
}

}  // namespace

Size caption_room(Size key, int depth) {
    // The absolute value gives raised and sunken bevels the same room. For a 94 x 50 key with
    // depth 3 the edge is 5, which leaves 84 x 40.
    const int edge = std::abs(depth) + kCaptionPadding;
    return {std::max(0, key.width - 2 * edge), std::max(0, key.height - 2 * edge)};
}

FittedCaption fit_caption(const std::vector<std::string>& given, Size room, int preferred, int smallest,
                          const CaptionMetrics& m, const std::function<int(int, int)>& lines_height) {
    auto height_of = [&](int px, int n) {
        return lines_height ? lines_height(px, n) : n * m.line_height(px);
    };
    std::vector<std::string> lines;
    for (const std::string& l : given) lines.push_back(trimmed(l));
    const int n = static_cast<int>(lines.size());

    FittedCaption f;
    f.lines = lines;
    // A preferred size already below the smallest becomes the lower limit itself, so the loop
    // below tries at least one size and the font is never enlarged.
    smallest = std::min(smallest, preferred);
    for (int px = preferred; px >= smallest; --px) {
        const bool wide_enough = std::all_of(
            lines.begin(), lines.end(), [&](const std::string& l) { return m.width(l, px) <= room.width; });
        if (wide_enough && height_of(px, n) <= room.height) {
            f.pixel_size = px;
            return f;
        }
    }

    // At the smallest size: word by word onto as many lines as the room is high.
    f.pixel_size = smallest;
    const int px = smallest;
    // The inner maximum prevents a division by zero, and the outer one keeps at least one line,
    // which `out.back()` relies on after the resize.
    const int most_lines = std::max(1, room.height / std::max(1, m.line_height(px)));
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        std::string current;
        for (const std::string& word : words_of(line)) {
            const std::string joined = current.empty() ? word : current + " " + word;
            // A word that starts a line is accepted even when it is too wide. Otherwise an empty
            // line would be pushed ahead of it; the last loop shortens it instead.
            if (m.width(joined, px) <= room.width || current.empty()) {
                current = joined;
                continue;
            }
            out.push_back(current);
            current = word;
        }
        out.push_back(current);
    }
    // Compared before surplus lines are dropped, so a caption broken in two and then cut back to
    // one line still counts as rewrapped.
    f.rewrapped = out.size() != lines.size();
    if (static_cast<int>(out.size()) > most_lines) {
        out.resize(static_cast<std::size_t>(most_lines));
        out.back() += std::string(kElisionMark);
        f.elided = true;
    }
    for (std::string& line : out) {
        if (m.width(line, px) <= room.width) continue;
        // A mark already there is measured again with what is left.
        const bool marked = line.size() > kElisionMark.size() && line.ends_with(kElisionMark);
        // The old mark comes off first so that shortening cannot leave two marks or cut into the
        // first one.
        line = elide(marked ? line.substr(0, line.size() - kElisionMark.size()) : line, room.width, px, m);
        f.elided = true;
    }
    f.lines = out;
    return f;
}

}  // namespace pos::shell
