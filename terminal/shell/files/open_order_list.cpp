/*
 * Records an order's text in a list file of fixed 16-byte slots. The search runs from slot 0,
 * remembers the first wrap mark it passes, and ends early at an entry for the same order or at an
 * empty slot. What it met decides which slots are written, and success is reported only after the
 * writes and the sync.
 */
#include "terminal/shell/files/open_order_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "terminal/shell/files/local_copies.h"

namespace pos::shell {

namespace {

using Slot = std::array<std::uint8_t, kOpenOrderSlotBytes>;
constexpr std::uint8_t kWrapMark = '~';
constexpr int kOpenOrderRing = kOpenOrderSlots - 1;

Slot slot_of(const std::uint8_t* text14) {
    Slot s{};
    std::memcpy(s.data(), text14, kOpenOrderTextBytes);
    s[kOpenOrderTextBytes] = '\r';
    s[kOpenOrderTextBytes + 1] = '\n';
    return s;
}

Slot filled_slot(std::uint8_t c) {
    std::uint8_t text[kOpenOrderTextBytes];
    std::memset(text, c, sizeof text);
    return slot_of(text);
}

bool is_empty(const Slot& s) {
    return s[0] == 0 || s[1] == 0;
}

bool is_wrap_mark(const Slot& s) {
    // The CR LF is left out of the test, since each slot written here carries it.
    return std::all_of(s.begin(), s.begin() + kOpenOrderTextBytes,
                       [](std::uint8_t c) { return c == kWrapMark; });
}

bool write_slot(platform::RandomFile& f, int n, const Slot& s) {
    return f.write_at(static_cast<std::uint64_t>(n) * kOpenOrderSlotBytes, s.data(), s.size());
}

}  // namespace

std::string open_order_list_path(int server, std::string_view server_name, bool on_server_pc) {
    char name[32];
    // The width pads with blanks, and the precision of 0 makes server number 0 print as four
    // blanks.
    std::snprintf(name, sizeof name, "Srvr%4.0d.Opn", server);
    if (on_server_pc) return std::string("C:\\Report\\") + name;
    return "\\\\" + std::string(server_name) + "\\C\\Report\\" + name;
}

bool RecordServerOpenOrder(platform::FileSystem& fs, std::string_view windows_path,
                           const OpenOrderText& text) {
    const auto path = resolved(windows_path);
    auto f = path.empty() ? nullptr : fs.open(path, platform::OpenMode::kCreate);
    if (!f) return false;
    const Slot entry = slot_of(text.data());
    std::optional<int> mark;
    // The last slot only ever holds the empty slot that ends a full list.
    for (int n = 0; n < kOpenOrderRing; ++n) {
        Slot s{};
        const long got = f->read_at(static_cast<std::uint64_t>(n) * kOpenOrderSlotBytes, s.data(), s.size());
        // A read error stops here with nothing written; a short read only means the file ends.
        if (got < 0) return false;
        // A slot beyond the end of the file counts as empty.
        if (got < static_cast<long>(s.size())) s.fill(0);
        // The same six characters mean the same entry, which is replaced in place without moving
        // the mark.
        if (std::memcmp(s.data(), entry.data(), kOpenOrderMatchBytes) == 0)
            return write_slot(*f, n, entry) && f->sync();
        if (is_empty(s)) {
            // The list has wrapped before, so the text belongs at the mark and not in this empty
            // slot.
            if (mark) break;
            // The slot after the entry is emptied so that the list ends there; for n = 98 that is
            // slot 99.
            return write_slot(*f, n, entry) && write_slot(*f, n + 1, slot_of(Slot{}.data())) && f->sync();
        }
        if (!mark && is_wrap_mark(s)) mark = n;
    }
    // The list is full: the wrap mark takes the new text and moves on to the oldest entry.
    const int at = mark.value_or(0);
    // With the mark at slot 98 the text goes there and the mark to (98 + 1) % 99 = 0. A full list
    // without a mark takes the text in slot 0 and the mark in slot 1.
    return write_slot(*f, at, entry) && write_slot(*f, (at + 1) % kOpenOrderRing, filled_slot(kWrapMark)) &&
           f->sync();
}

}  // namespace pos::shell
