// The words the bump bar sends (and the screen buttons that stand for them): select tiles, bump
// the selected ones, and the recall commands.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "orderdisplay/console/tile_board.h"

namespace pos::od {

inline constexpr const char* kIdleStatus = "~";
inline constexpr const char* kBumpActiveStatus = "Bump Active";
inline constexpr const char* kRecallActiveStatus = "~Recall Active";

// What the recall words do. The window carries them out: it holds the recall list as the screen
// shows it (sorted by whichever column was clicked) and the lists it shows or hides.
class RecallCommands {
  public:
    virtual ~RecallCommands() = default;
    virtual void ToggleRecall() = 0;
    virtual void RecallNext() = 0;
    virtual void RecallPrevious() = 0;
};

class ConsoleCommands {
  public:
    using StatusListener = std::function<void(const std::string&)>;

    explicit ConsoleCommands(TileBoard& board) : board_(board) {}

    // Who carries out "recall", "down" and "up"; without one those words change nothing.
    void set_recall_commands(RecallCommands* recall) { recall_ = recall; }

    // One read of the bump bar, compared whole and case-sensitive; other text is dropped.
    void HandleBumpBarText(std::string_view text);

    // The dialog's status caption; the listener sees every change as it is made.
    void SetStatusCaption(const std::string& caption);
    const std::string& status_caption() const { return status_caption_; }
    void set_status_listener(StatusListener listener) { status_listener_ = std::move(listener); }

    bool bump_active() const { return bump_active_; }

  private:
    void Bump();

    TileBoard& board_;
    RecallCommands* recall_ = nullptr;
    std::string status_caption_ = kIdleStatus;
    StatusListener status_listener_;
    bool bump_active_ = false;
};

}  // namespace pos::od
