// CProgressPopup: a small top-most window with a message line, a progress bar and a Cancel
// button, titled with the percentage done. The bar's arithmetic is ProgressBarState's; the
// window remembers where it was in the program's settings when asked to.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "terminal/shell/window/model/progress_model.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace pos::shell {

// Where a window that remembers its place writes it when it goes ("X" and "Y" of the
// program's settings). Such a window always opens at the same rectangle, so the place is
// written, never needed back.
class PopupPositionStore {
  public:
    virtual ~PopupPositionStore() = default;
    virtual void save(int x, int y) = 0;
};

// The program's settings key in the registry store.
class RegistryPositionStore : public PopupPositionStore {
  public:
    static constexpr char kKey[] = "Software\\Local AppWizard-Generated Applications\\Pelmora\\Settings";
    void save(int x, int y) override;
};

class CProgressPopup : public QWidget {
  public:
    static constexpr int kWidth = 390;
    static constexpr int kTextLines = 4;
    static constexpr char kCancelCaption[] = " Cancel ";
    // Where a remembering window is placed.
    static constexpr int kPlacedLeft = 202;
    static constexpr int kPlacedTop = 400;
    static constexpr int kPlacedRight = 602;
    static constexpr int kPlacedBottom = 580;

    // Owned by `parent` (the main window when none); `positions` null: centred, not remembered.
    CProgressPopup(QWidget* parent, std::string_view title, bool smooth, PopupPositionStore* positions = nullptr);
    ~CProgressPopup() override;

    void SetText(std::string_view text);
    void SetRange(int lower, int upper, int step);
    int SetStep(int step);
    void SetPos(int pos);
    int StepIt();
    void Reset();
    void ShowPopup();
    void HidePopup();
    // Handles what waits on the window thread while not cancelled; a typed Escape cancels when
    // allowed.
    void PumpMessages(bool escape_cancels);
    void Cancel();

    bool cancelled() const { return state_.cancelled(); }
    const ProgressBarState& state() const { return state_; }
    std::string message() const { return message_; }
    QProgressBar* bar() const { return bar_; }
    QPushButton* cancel_button() const { return cancel_; }

    // Cancel also brings the main window forward.
    std::function<void()> on_cancel;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void lay_out();
    void place();
    void show_position();

    ProgressBarState state_;
    std::string message_;
    PopupPositionStore* positions_;
    QLabel* text_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    bool escape_cancels_ = false;
};

// A popup as the progress display drives it.
class PopupProgressWindow : public ProgressWindow {
  public:
    explicit PopupProgressWindow(std::unique_ptr<CProgressPopup> popup) : popup_(std::move(popup)) {}

    void reset() override { popup_->Reset(); }
    void show() override { popup_->ShowPopup(); }
    void hide() override { popup_->HidePopup(); }
    bool visible() const override { return popup_->isVisible(); }
    void set_text(std::string_view text) override { popup_->SetText(text); }
    void set_range(int lower, int upper, int step) override { popup_->SetRange(lower, upper, step); }
    int step_it() override { return popup_->StepIt(); }
    void pump(bool escape_cancels) override { popup_->PumpMessages(escape_cancels); }
    bool cancelled() const override { return popup_->cancelled(); }

    CProgressPopup& popup() { return *popup_; }

  private:
    std::unique_ptr<CProgressPopup> popup_;
};

}  // namespace pos::shell
