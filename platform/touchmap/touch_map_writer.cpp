#include "platform/touchmap/touch_map_writer.h"

#include <QApplication>
#include <QEvent>
#include <cstdlib>

#include "platform/file.h"
#include "platform/touchmap/touch_targets.h"

namespace pos::touchmap {

namespace {
namespace writer {

// What can move, show, hide, cover or re-caption a target (a new caption repaints its key).
bool may_change_targets(QEvent::Type type) {
    switch (type) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
        case QEvent::EnabledChange:
        case QEvent::ZOrderChange:
        case QEvent::WindowStateChange:
        case QEvent::ChildRemoved:
        case QEvent::ParentChange:
            return true;
        default:
            return false;
    }
}

}  // namespace writer
}  // namespace

TouchMapWriter::TouchMapWriter(std::filesystem::path file, WidgetKinds kinds)
    : file_(std::move(file)), kinds_(std::move(kinds)) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    QObject::connect(&settle_, &QTimer::timeout, this, [this] { refresh(); });
    recheck_.setInterval(kRecheckMs);
    QObject::connect(&recheck_, &QTimer::timeout, this, [this] { refresh(); });
    recheck_.start();
    qApp->installEventFilter(this);
    settle_.start();
}

std::unique_ptr<TouchMapWriter> TouchMapWriter::from_environment(WidgetKinds kinds) {
    const char* file = std::getenv(kTouchMapVariable);
    if (!file || !*file) return nullptr;
    auto writer = std::make_unique<TouchMapWriter>(file, std::move(kinds));
    // The map is this program's: a program it starts (TKV_TS's file server with its frame) must
    // not write its own windows over it.
    ::unsetenv(kTouchMapVariable);
    return writer;
}

bool TouchMapWriter::eventFilter(QObject* watched, QEvent* event) {
    if (watched->isWidgetType() && writer::may_change_targets(event->type()) && !settle_.isActive())
        settle_.start();
    return false;
}

bool TouchMapWriter::refresh() {
    std::string map = format_touch_map(generation_ + 1, visible_touch_targets(kinds_));
    const std::string targets = map.substr(map.find('\n') + 1);
    if (generation_ > 0 && targets == written_) return false;
    if (!platform::write_file_atomic(platform::default_fs(), file_, map.data(), map.size())) return false;
    written_ = targets;
    ++generation_;
    return true;
}

}  // namespace pos::touchmap
