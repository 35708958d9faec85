/*
 * Draws the server's console as framed boxes on a canvas inside a scroll area. A display record
 * goes to the model, which answers with the line it changed; that line's text is copied into its
 * box and just the rectangle the box gives back is repainted, while a status bar change goes to
 * the main window instead. The canvas holds no text and paints by calling back into the view. A
 * stop box is answered by the installed replacement if there is one, then by the program's boxes
 * when there is no display, and otherwise by a modal message box.
 */
#include "termserver/window/status_view.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <cstdio>

#include "termserver/server/view_strings.h"
#include "termserver/window/main_frame.h"
#include "termserver/window/ts_message_box.h"

namespace pos::tswindow {

using ts::ViewBox;

namespace {

constexpr std::size_t kBoxCount = 6;

// A static inside the function is built on first use, so a replacement can be installed at any
// point of the program's start.
StopBox& stop_box_replacement() {
    static StopBox box;
    return box;
}

std::array<CDisplayBox, kBoxCount> make_boxes() {
    auto box = [](ViewBox b) {
        return CDisplayBox(ts::kViewBoxes[static_cast<std::size_t>(b)], ts::kViewCellHeight,
                           ts::kViewCellWidth, kBoxPenWidth);
    };
    // LineChanged and box() index the array with the ViewBox value, so this order has to match the
    // enumerators' values.
    return {box(ViewBox::kTitle), box(ViewBox::kLeft),         box(ViewBox::kBanner),
            box(ViewBox::kRight), box(ViewBox::kTerminalsLow), box(ViewBox::kTerminalsHigh)};
}

// The scrolled area the boxes are drawn on.
class StatusCanvas : public QWidget {
  public:
    explicit StatusCanvas(const CStatusView& view) : view_(view) {
        setFixedSize(ts::kViewScrollWidth, ts::kViewScrollHeight);
        // A line's repaint draws over what was there without erasing it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAutoFillBackground(false);
    }

  protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter painter(this);
        // The canvas is marked opaque, so Qt erases nothing beforehand and the whole clip must be
        // filled here.
        painter.fillRect(e->rect(), palette().color(QPalette::Window));
        view_.Draw(painter, e->rect());
    }

  private:
    const CStatusView& view_;
};

}  // namespace

void set_stop_box(StopBox box) {
    stop_box_replacement() = std::move(box);
}

void show_stop_box(QWidget* owner, std::string_view text) {
    if (const StopBox& box = stop_box_replacement()) {
        box(owner, text);
        return;
    }
    // Without a display the program's boxes say it on standard error and the trace log.
    if (!TsMessageBoxes::has_display()) {
        TsMessageBoxes().box(owner, text, Buttons::kOk);
        return;
    }
    std::unique_ptr<QMessageBox> box = make_message_box(owner, text, Buttons::kOk);
    box->setIcon(QMessageBox::Critical);
    box->exec();
}

// model_ may point into own_model_, so own_model_ has to stay declared before it in the class.
CStatusView::CStatusView(ts::StatusViewModel* model, QWidget* parent)
    : QScrollArea(parent),
      own_model_(model ? nullptr : new ts::StatusViewModel(static_cast<ts::StatusViewHost*>(this))),
      model_(model ? model : own_model_.get()),
      boxes_(make_boxes()) {
    setWidget(new StatusCanvas(*this));
    setWidgetResizable(false);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { OnTimer(timer_id_); });
    OnInitialUpdate();
}

CStatusView::~CStatusView() = default;

void CStatusView::OnInitialUpdate() {
    for (std::size_t b = 0; b < kBoxCount; ++b)
        for (int line = 1; line <= boxes_[b].lines(); ++line)
            boxes_[b].SetLine(line, model_->line(static_cast<ViewBox>(b), line));
    canvas()->update();
}

void CStatusView::ShowRecord(const frames::DisplayRecord& rec) {
    if (auto change = model_->ShowRecord(rec)) LineChanged(*change);
}

void CStatusView::LineChanged(ts::ViewChange change) {
    if (change.box == ViewBox::kStatusBar) {
        ShowStatusBarText(0, model_->status_bar());
        return;
    }
    CDisplayBox& b = boxes_[static_cast<std::size_t>(change.box)];
    // An empty rectangle means there is nothing to repaint.
    const QRect r = b.SetLine(change.line, model_->line(change.box, change.line));
    if (!r.isEmpty()) canvas()->update(r);
}

void CStatusView::Draw(QPainter& painter, const QRect& clip) const {
    for (const CDisplayBox& b : boxes_) b.Draw(painter, clip);
}

void CStatusView::StartTimer(int id, int milliseconds) {
    // One timer runs at a time: a second start is ignored, even with another id or interval. Id 0
    // stands for no timer.
    if (timer_id_ != 0) return;
    timer_id_ = id;
    timer_.start(milliseconds);
}

void CStatusView::StopTimer(int id) {
    if (id != timer_id_ || timer_id_ == 0) return;
    timer_.stop();
    timer_id_ = 0;
}

void CStatusView::OnTimer(int id) {
    // Without a tick function the timer keeps running and does nothing.
    if (tick && tick() == 0) StopTimer(id);
}

void CStatusView::ShowFatal(unsigned string_number) {
    const auto text = ts::view_string(string_number);
    ShowStop(text ? *text : std::string_view());
}

void CStatusView::ShowStop(std::string_view text) {
    // The lower part of the view, where the terminals' lines end, comes into sight.
    if (QLayout* layout = window()->layout()) layout->activate();
    horizontalScrollBar()->setValue(ts::kViewScrollWidth);
    verticalScrollBar()->setValue(ts::kViewScrollHeight);
    show_stop_box(this, text);
}

}  // namespace pos::tswindow
