#include "orderdisplay/console/console_commands.h"

#include <array>

namespace pos::od {

void ConsoleCommands::SetStatusCaption(const std::string& caption) {
    status_caption_ = caption;
    if (status_listener_) status_listener_(caption);
}

void ConsoleCommands::Bump() {
    bump_active_ = true;
    SetStatusCaption(kBumpActiveStatus);
    if (!board_.AnySelected()) return;
    std::array<bool, kTileCount + 1> held{};
    for (int k = 1; k <= kTileCount; ++k) held[k] = board_.tile(k).occupied;
    board_.ClearSelectedTiles();
    board_.CompactTiles();
    board_.ColourOpenTiles();
    board_.WhitenClosedTiles();
    SetStatusCaption(kIdleStatus);
    // A tile left empty would otherwise go on showing the departed order's number and time.
    // The first tile's header is cleared too, unless an order stands in it: the compaction
    // gave that order its own header.
    for (int k = 1; k <= kTileCount; ++k)
        if ((held[k] || k == 1) && !board_.tile(k).occupied) board_.tile(k).header = kFreedHeader;
}

void ConsoleCommands::HandleBumpBarText(std::string_view text) {
    // The recall words end the handling at once: the status keeps "~Recall Active".
    if (text == "recall") {
        if (recall_) recall_->ToggleRecall();
        return;
    }
    if (text == "down") {
        if (recall_) recall_->RecallNext();
        return;
    }
    if (text == "up") {
        if (recall_) recall_->RecallPrevious();
        return;
    }
    if (text == "bump") {
        Bump();
    } else if (text.size() == 1 && text[0] >= '1' && text[0] <= '0' + kTileCount) {
        board_.ToggleTileSelection(text[0] - '0');
    }
    bump_active_ = false;
    SetStatusCaption(kIdleStatus);
}

}  // namespace pos::od
