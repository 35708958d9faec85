// Where the console's window stands: on a machine with several screens, over the whole screen its
// monitor number names (in the order Qt lists the screens); else centred on the primary screen.
#pragma once

#include <QList>
#include <QRect>
#include <optional>

class QWidget;

namespace pos::od {

// The rectangle the window covers: the monitor's screen when there are at least two screens and
// the number is below their count; nullopt when the window stays centred.
std::optional<QRect> monitor_rect(const QList<QRect>& screens, int monitor);

// Places the top-level `window` (its frame included) as above on the application's screens.
void place_on_monitor(QWidget* window, int monitor);

}  // namespace pos::od
