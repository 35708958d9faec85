// CLumacorDlg: the order display's one window (dialog 102). It shows the console's state (the
// tiles, their headers, the detail and recall lists, the status caption), forwards the buttons
// to the console's commands, and runs the three timers: 1 the main link, 2 the next waiting
// order into a tile and the headers' waiting times, 3 the bump bar. It carries out the recall
// commands: it holds the recall list as the screen shows it.
#pragma once

#include <QDialog>
#include <QTimer>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "orderdisplay/console/bump_bar_reader.h"
#include "orderdisplay/console/console_commands.h"
#include "orderdisplay/console/console_options.h"
#include "orderdisplay/console/order_line_texts.h"
#include "orderdisplay/dialog/console_state.h"
#include "orderdisplay/dialog/line_text.h"
#include "orderdisplay/dialog/main_link.h"
#include "orderdisplay/dialog/sort_list_ctrl.h"
#include "common/ui/btn_enh.h"

namespace pos::od {

struct LumacorSettings {
    ConsoleOptions options;
    // The build's date and time as the compiler writes them, for the title.
    std::string build_date;
    std::string build_time;
    // Null: no link (the window alone, in tests).
    MainLink* link = nullptr;
    CBumpBarReader* bump_bar = nullptr;
    // The local time of day in minutes; the platform clock when empty.
    std::function<int()> now_minutes;
};

class CLumacorDlg : public QDialog, public RecallCommands {
  public:
    static constexpr int kLinkTimer = 1;
    static constexpr int kTileTimer = 2;
    static constexpr int kBumpBarTimer = 3;
    static constexpr int kFirstIntervalMs = 3000;
    static constexpr int kLinkIntervalMs = 1000;
    static constexpr int kTileIntervalMs = 1000;
    static constexpr int kBumpBarIntervalMs = 500;
    // What each line operation adds to a line's width: the detail list, tile 1, tiles 2 to 5.
    static constexpr int kDetailMargin = 10;
    static constexpr int kFirstTileMargin = 15;
    static constexpr int kTileMargin = 10;

    CLumacorDlg(ConsoleState& state, LumacorSettings settings, QWidget* parent = nullptr);
    ~CLumacorDlg() override;

    // Title, place, list columns, status, the start-up connection, the timers and the item
    // ranges. False when the first connection failed: the program ends.
    bool OnInitDialog();
    bool StartUp();
    // Runs timer `id`'s handler with the timer stopped, then starts it again for its next interval.
    void OnTimer(int id);
    // The status caption, white on blue.
    void SetStatus(const std::string& caption);
    // Ends the window with the cancel result.
    void OnExit();
    // One word of the bump bar (or of the screen's buttons standing for it).
    void HandleBumpBarText(std::string_view text);
    // Timer 3: one read of the bump bar and the word it brought. A failing port throws
    // serial::CSerialException.
    void ReadBumpBar();
    // Recall mode on or off: the recall and detail lists over tiles 3 to 5, or the tiles.
    void ToggleRecall() override;
    // The next or previous row of the recall list, its order shown.
    void RecallNext() override;
    void RecallPrevious() override;
    // A click on the recall list: the row it selected, its order shown.
    void RecallClickedRow();
    // The order whose record number starts `row_text` (the order shown before when it is empty)
    // drawn on the detail list in recall mode, else into the first free tile.
    void ShowRecalledOrder(std::string_view row_text);
    // The recall list's row the recall commands stand on; -1 for none.
    int recall_selection() const { return recall_selection_; }
    // The line operation of the list `list_id` (the detail list or a tile).
    void AddLineText(int list_id, int column, std::size_t length, std::string_view text);
    // Draws what changed of the tiles, their headers and backgrounds, and the detail list.
    void DrawBoard();
    // Draws the recall rows when they changed.
    void DrawRecallList();

    QTimer& timer(int id) { return timers_.at(static_cast<std::size_t>(id - 1)); }
    // The list of that control id (a tile, 1455 or 1456); null for another id.
    CSortListCtrl* list(int id) const;
    // The enhanced button of that control id; null for another id.
    shell::CBtnEnh* enhanced_button(int id) const;
    const LineWidthTable& line_widths() const { return line_widths_; }

    // Every way the window ends (Exit, Escape, a close) goes through here.
    void reject() override;

  private:
    void CreateControls();
    void PrepareColumns();
    void Command(std::string_view word);
    void DrawList(int k);
    int Margin(int list_id) const;
    int NowMinutes() const;
    void StepRecall(int by);
    // The console's copy of the order queue.
    std::filesystem::path LocalCopy() const;

    ConsoleState& state_;
    LumacorSettings settings_;
    std::array<QTimer, 3> timers_;
    std::array<CSortListCtrl*, 5> tiles_{};
    std::array<shell::CBtnEnh*, 5> headers_{};
    CSortListCtrl* detail_ = nullptr;
    CSortListCtrl* recall_ = nullptr;
    shell::CBtnEnh* status_ = nullptr;
    LineWidthTable line_widths_{};
    // What each list (0 the detail list, 1-5 the tiles) and header last drew.
    std::array<std::vector<ListRow>, 6> drawn_rows_;
    std::array<std::string, 6> drawn_headers_;
    std::vector<std::array<std::string, 5>> drawn_recall_;
    int recall_selection_ = -1;
    // The word the bump bar sent last.
    std::string bump_text_;
};

}  // namespace pos::od
