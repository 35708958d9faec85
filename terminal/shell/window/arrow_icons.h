// The program's arrow pictures that programmable keys show in place of a caption: ids 181
// (right), 250 (up), 251 (left) and 252 (down).
#pragma once

#include <QPixmap>

namespace pos::shell {

// A null pixmap for an id the program has no picture for (0 among them).
QPixmap arrow_icon(int id, int width, int height);

}  // namespace pos::shell
