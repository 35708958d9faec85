// CStatusView: the terminal server's console in its main window, a scrolling view of six framed
// boxes (message line, clock, banner, closing field, the 32 terminals' lines). What the boxes say
// is kept by a StatusViewModel (the document's, or the view's own); the view draws it, repaints a
// line that changed, runs the server's timer and shows the fatal stop box.
#pragma once

#include <QScrollArea>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/frames/display_record.h"
#include "termserver/server/status_view_model.h"
#include "termserver/window/display_box.h"

namespace pos::tswindow {

// Every stop box of the window goes through one function, so that a test answers it instead of
// an operator. It returns once the box is closed. Without a display the default writes the text
// to standard error and counts the box as answered.
using StopBox = std::function<void(QWidget* owner, std::string_view text)>;
// Installs (or, with an empty function, removes) the replacement.
void set_stop_box(StopBox box);
void show_stop_box(QWidget* owner, std::string_view text);

// The pen width of the boxes' frames.
inline constexpr int kBoxPenWidth = 2;

class CStatusView : public QScrollArea, private ts::StatusViewHost {
  public:
    // Shows `model` (the document's), whose records the document applies and reports through
    // LineChanged; without one the view keeps a model of its own, whose fatal record shows the
    // stop box and then calls on_shutdown_request.
    explicit CStatusView(ts::StatusViewModel* model = nullptr, QWidget* parent = nullptr);
    ~CStatusView() override;

    // Applies one record to the model and repaints the line it changed.
    void ShowRecord(const frames::DisplayRecord& rec);
    // A line of the model changed: the box takes its text and repaints that line's rectangle;
    // the status bar's text goes to the main window's pane 0.
    void LineChanged(ts::ViewChange change);
    // The model's lines, all of them again (the banner lines after the view's set-up).
    void OnInitialUpdate();

    // Starts the timer unless one runs; stops it when `id` is the running one.
    void StartTimer(int id, int milliseconds);
    void StopTimer(int id);
    // One tick of the timer: `tick`; when that answers 0 the timer stops.
    void OnTimer(int id);
    int timer_id() const { return timer_id_; }
    std::function<int()> tick;

    // Brings the lower part of the view into sight and shows string `string_number` in a stop box.
    void ShowFatal(unsigned string_number);
    // The same with a text.
    void ShowStop(std::string_view text);
    // The fatal record's stop box has been closed (the view's own model only).
    std::function<void()> on_shutdown_request;

    const ts::StatusViewModel& model() const { return *model_; }
    const CDisplayBox& box(ts::ViewBox b) const { return boxes_[static_cast<std::size_t>(b)]; }
    // The drawn area (840 x 1040), inside the scroll area.
    QWidget* canvas() const { return widget(); }
    void Draw(QPainter& painter, const QRect& clip) const;

  private:
    void show_alert(std::string_view text) override { ShowStop(text); }
    void request_shutdown() override {
        if (on_shutdown_request) on_shutdown_request();
    }

    std::unique_ptr<ts::StatusViewModel> own_model_;
    ts::StatusViewModel* model_;
    std::array<CDisplayBox, 6> boxes_;
    QTimer timer_;
    int timer_id_ = 0;
};

}  // namespace pos::tswindow
