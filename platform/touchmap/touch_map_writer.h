// The touch map: when POS_TOUCH_MAP names a file, the program keeps in it the touch targets on
// its screen (touch_targets.h), written under a temporary name and renamed, whenever what a
// touch can reach has changed, so that a reader never sees half a map. A test drives the real
// window by it with real input events. Nothing is watched or written without the variable.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/touchmap/touch_targets.h"

namespace pos::touchmap {

inline constexpr char kTouchMapVariable[] = "POS_TOUCH_MAP";

class TouchMapWriter : public QObject {
  public:
    // A change is written this long after it was seen, so that a screen built in many steps is
    // written once; the map is also looked at every kRecheckMs, for changes no event tells of.
    static constexpr int kSettleMs = 50;
    static constexpr int kRecheckMs = 1000;

    // Watches the application's windows (QApplication must exist) and writes to `file` their
    // targets, the program's own widget kinds among them.
    explicit TouchMapWriter(std::filesystem::path file, WidgetKinds kinds = {});
    // The writer for POS_TOUCH_MAP, which it takes out of the environment (the programs this one
    // starts write no map over it); null when the variable is unset or empty.
    static std::unique_ptr<TouchMapWriter> from_environment(WidgetKinds kinds = {});

    // Writes the map now when it differs from the one last written; true when written.
    bool refresh();
    // Counts the maps written, from 1; the map's first line carries it.
    std::uint64_t generation() const { return generation_; }
    const std::filesystem::path& file() const { return file_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::filesystem::path file_;
    WidgetKinds kinds_;
    QTimer settle_;
    QTimer recheck_;
    std::string written_;  // the targets' lines of the last map, without its first line
    std::uint64_t generation_ = 0;
};

}  // namespace pos::touchmap
