/*
 * Holds one picture and the palette that goes with it. LoadFromFile empties the object, reads the
 * file and passes the image to AttachBitmap, which stores it and has BuildPalette either copy the
 * image's colour table or set the halftone flag.
 */
#include "terminal/shell/window/dib.h"

#include <QString>

#include <algorithm>

#include "platform/paths.h"

namespace pos::shell {

int CDib::LoadFromFile(std::string_view windows_path) {
    Release();
    const std::filesystem::path path = platform::resolve_path(windows_path);
    QImage loaded;
    if (path.empty() || !loaded.load(QString::fromStdString(path.string()))) return 0;
    return AttachBitmap(loaded);
}

// A null section returns before anything changes, so a picture already held stays with its
// palette.
int CDib::AttachBitmap(const QImage& section) {
    if (section.isNull()) return 0;
    image_ = section;
    palette_.clear();
    halftone_ = false;
    return BuildPalette();
}

int CDib::ReadColorTable(std::vector<Rgb>& colours, int capacity) const {
    colours.clear();
    const QList<QRgb> table = image_.colorTable();
    // The smallest of table size, capacity and 256 counts: 16 entries with capacity 256 give 16. A
    // picture without a table gives 0, which BuildPalette answers with halftone.
    const int n = std::min<int>(static_cast<int>(table.size()), std::min(capacity, kMaxColours));
    for (int i = 0; i < n; ++i) {
        const QRgb c = table[i];
        colours.push_back({static_cast<std::uint8_t>(qRed(c)), static_cast<std::uint8_t>(qGreen(c)),
                           static_cast<std::uint8_t>(qBlue(c))});
    }
    return n;
}

int CDib::BuildPalette() {
    std::vector<Rgb> colours;
    if (ReadColorTable(colours, kMaxColours) > 0) {
        palette_ = std::move(colours);
        halftone_ = false;
    } else {
        palette_.clear();
        halftone_ = true;
    }
    return 1;
}

void CDib::Release() {
    image_ = QImage();
    palette_.clear();
    halftone_ = false;
}

}  // namespace pos::shell
