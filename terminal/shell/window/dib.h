// CDib: a picture loaded from a file at its own size (a device-independent bitmap), with the
// palette built from its colour table, or a halftone palette for a true-colour picture. The
// document holds one for the key pictures.
#pragma once

#include <QImage>

#include <string_view>
#include <vector>

#include "common/uimodel/colour_ref.h"

namespace pos::shell {

class CDib {
  public:
    static constexpr int kMaxColours = 256;

    // The picture of the file (a Windows path); 0 when it cannot be loaded, which leaves the
    // object empty.
    int LoadFromFile(std::string_view windows_path);
    // 0 for no picture; else the palette is built anew (BuildPalette's answer).
    int AttachBitmap(const QImage& section);
    int BuildPalette();
    // The picture's colour table, at most `capacity` entries; how many.
    int ReadColorTable(std::vector<Rgb>& colours, int capacity) const;
    void Release();

    bool empty() const { return image_.isNull(); }
    const QImage& image() const { return image_; }
    // The logical palette in colour-table order; empty with a halftone palette.
    const std::vector<Rgb>& palette() const { return palette_; }
    bool halftone() const { return halftone_; }

  private:
    QImage image_;
    std::vector<Rgb> palette_;
    bool halftone_ = false;
};

}  // namespace pos::shell
