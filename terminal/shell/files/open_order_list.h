// A server's list of open orders ("Srvr" + the server number in four places + ".Opn"), kept in
// the report folder of the server's share: up to 100 slots of 16 bytes, 14 characters of text
// and CR LF. A slot whose first or second byte is zero is empty and ends the list; a slot of 14
// '~' marks where the list wrapped, and the next new text is written there, the mark moving one
// slot on, so the newest entries are never the ones overwritten.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace pos::shell {

inline constexpr int kOpenOrderSlots = 100;
inline constexpr std::size_t kOpenOrderSlotBytes = 16;
inline constexpr std::size_t kOpenOrderTextBytes = 14;
inline constexpr std::size_t kOpenOrderMatchBytes = 6;

using OpenOrderText = std::array<std::uint8_t, kOpenOrderTextBytes>;

// "\\SERVER\C\Report\Srvr  42.Opn", or "C:\Report\Srvr  42.Opn" on the server PC itself.
std::string open_order_list_path(int server, std::string_view server_name, bool on_server_pc);

// Records the text: over the slot whose first six characters are the same, else at the wrap
// mark, else in the first empty slot (the next one made empty). False when the file cannot be
// opened or written.
bool RecordServerOpenOrder(platform::FileSystem& fs, std::string_view windows_path,
                           const OpenOrderText& text);

}  // namespace pos::shell
