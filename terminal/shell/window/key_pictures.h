// The document's key pictures: one picture for each key number 1 to 100, loaded from
// "C:\POS Bitmaps" at start-up (a file whose extension is its key number) and freed at the close.
// The preset grid and the picture banner show them.
#pragma once

#include <QImage>

#include <array>
#include <string>

#include "terminal/shell/window/dib.h"

namespace pos::shell {

class KeyPictures {
  public:
    static constexpr int kSlots = 100;

    // 0 when the file cannot be loaded; the slot is then empty.
    int Load(int slot, const std::string& windows_path);
    // Takes a picture into the slot (an empty image empties it).
    void Set(int slot, const QImage& image);
    void Release();
    // The picture of the key number; null when there is none.
    const QImage* Picture(int slot) const;

  private:
    std::array<CDib, kSlots + 1> dibs_;
};

}  // namespace pos::shell
