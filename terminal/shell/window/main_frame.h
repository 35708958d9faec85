// CMainFrame: the borderless full-screen window of the terminal, in three fixed rows: the top
// view, the order line list and the key screen. The rows cannot be dragged; their heights come
// from the views' layout rectangles (FrameLayout). The list gives room to the panels that stand
// over its row (the preset grid at its right, a panel beside the grid at its foot), so that none
// covers one of its lines.
#pragma once

#include <QWidget>

#include <functional>
#include <string_view>
#include <vector>

#include "terminal/shell/window/button_view.h"
#include "terminal/shell/window/model/frame_layout.h"
#include "terminal/shell/window/top_view.h"
#include "terminal/shell/window/vlist_view.h"

namespace pos::shell {

class CMainFrame : public QWidget {
  public:
    // `put_key` is the document's PutKey, which the key screen feeds.
    CMainFrame(ScreenSize screen, std::function<void(std::uint8_t)> put_key);

    CTopView& top_view() { return *top_; }
    CVListView& list_view() { return *list_; }
    CButtonView& key_view() { return *keys_; }
    FrameRows rows() const;
    // The list's row, whole, in the frame.
    PixelRect list_row() const;
    // The panels now shown over the list's row (in the frame): the list keeps clear of them
    // (order_list_room), and takes its row whole again when none is left.
    void KeepListClearOf(std::vector<PixelRect> panels);
    // The frame's title, in the system's code page.
    void SetTitle(std::string_view title);

    // The frame's commands by id: the About command (57664) runs the About box. The frame shows
    // no menu bar; its menu opens where the right button asks for it, but over the order line
    // list (whose right button opens its settings sheet).
    static constexpr int kAboutCommand = 57664;
    void OnCommand(int id);
    void OnAppAbout();

    // The window is being closed (the operator, or the system): the program closes.
    std::function<void()> on_close;

  protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

  private:
    void RecalcLayout();

    ScreenSize screen_;
    CTopView* top_;
    CVListView* list_;
    CButtonView* keys_;
    std::vector<PixelRect> over_list_;
};

// The screen the program lays its windows out for: the primary screen in logical pixels.
ScreenSize primary_screen_size();

}  // namespace pos::shell
