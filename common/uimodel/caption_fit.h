// A key's caption fitted to its key. The font shrinks from the key's own size until every line is
// as wide as the room inside the bevel and the lines are as high as it, but never below the
// smallest size a person reads at a glance; a caption that does not fit even then is broken at
// its blanks onto more lines, and a word still too wide is cut at its end and marked "..". A
// caption is never wider than its key, so it is never cut at both edges (a centred text that is
// too wide loses its first and its last letters).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/uimodel/colour_button_rules.h"

namespace pos::shell {

inline constexpr int kSmallestCaptionPixels = 9;
inline constexpr std::string_view kElisionMark = "..";

// The font's measures at a pixel size: a text's width and a line's height.
struct CaptionMetrics {
    std::function<int(std::string_view text, int pixel_size)> width;
    std::function<int(int pixel_size)> line_height;
};

struct FittedCaption {
    int pixel_size = 0;
    // The lines to draw, trailing blanks dropped; the given lines when they fit as they are.
    std::vector<std::string> lines;
    bool rewrapped = false;  // broken onto lines of its own
    bool elided = false;     // something cut and marked
};

// The room a caption has inside a key of `key` pixels with a bevel of `depth`.
Size caption_room(Size key, int depth);

// `lines` are the caption's own lines (one, or two for a '~' caption); `lines_height` is the
// height they take at a pixel size when drawn as the key draws them (for a '~' caption more than
// two line heights). The largest size from `preferred` down to `smallest` at which they fit;
// else at `smallest`, rewrapped and elided to fit the room.
FittedCaption fit_caption(const std::vector<std::string>& lines, Size room, int preferred, int smallest,
                          const CaptionMetrics& metrics,
                          const std::function<int(int pixel_size, int lines)>& lines_height = {});

}  // namespace pos::shell
