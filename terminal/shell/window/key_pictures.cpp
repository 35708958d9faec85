/*
 * Keeps one CDib for each picture slot. Slots run from 1 to kSlots and index dibs_ directly; other
 * numbers are turned away before the array is touched.
 */
#include "terminal/shell/window/key_pictures.h"

namespace pos::shell {

namespace {

bool valid(int slot) { return slot >= 1 && slot <= KeyPictures::kSlots; }

}  // namespace

int KeyPictures::Load(int slot, const std::string& windows_path) {
    if (!valid(slot)) return 0;
    CDib& d = dibs_[static_cast<std::size_t>(slot)];
    d.Release();
    return d.LoadFromFile(windows_path);
}

void KeyPictures::Set(int slot, const QImage& image) {
    if (!valid(slot)) return;
    CDib& d = dibs_[static_cast<std::size_t>(slot)];
    d.Release();
    // A null image leaves the slot empty, as the old picture is already released.
    if (!image.isNull()) d.AttachBitmap(image);
}

void KeyPictures::Release() {
    for (CDib& d : dibs_) d.Release();
}

// The pointer leads into the slot's own CDib, so a later Load, Set or Release changes the image
// behind it.
const QImage* KeyPictures::Picture(int slot) const {
    if (!valid(slot)) return nullptr;
    const CDib& d = dibs_[static_cast<std::size_t>(slot)];
    return d.empty() ? nullptr : &d.image();
}

}  // namespace pos::shell
