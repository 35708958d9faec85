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

// Recall mode and moving through the recall list. Until they are built, each call is only
// recorded by name.
class RecallCommands {
  public:
    virtual ~RecallCommands() = default;
    virtual void ToggleRecall() { calls_.push_back("ToggleRecall"); }
    virtual void RecallNext() { calls_.push_back("RecallNext"); }
    virtual void RecallPrevious() { calls_.push_back("RecallPrevious"); }
    // A click on row `row` of the recall list.
    virtual void RecallClickedRow(int row) { calls_.push_back("RecallClickedRow " + std::to_string(row)); }

    const std::vector<std::string>& calls() const { return calls_; }

  private:
    std::vector<std::string> calls_;
};

class ConsoleCommands {
  public:
    using StatusListener = std::function<void(const std::string&)>;

    ConsoleCommands(TileBoard& board, RecallCommands& recall) : board_(board), recall_(recall) {}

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
    RecallCommands& recall_;
    std::string status_caption_ = kIdleStatus;
    StatusListener status_listener_;
    bool bump_active_ = false;
};

}  // namespace pos::od
