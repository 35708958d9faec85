// The item, group and preset tables that program load copies from the servers: the item file
// into the PLU index (table 4) and the item records (table 5), the groups and special items of
// the same pass, and the preset keys of every group.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pos::engine {

struct Engine;

inline constexpr std::uint16_t kFunctionItemFile = 1;
inline constexpr std::int16_t kFullLoad = 1;
inline constexpr std::int16_t kPresetsOnly = 2;
// After this many failed block requests the load stops with what it has.
inline constexpr int kItemFileFailures = 100;
// A load that has not finished by then stops too: a silent server must not hold the terminal.
inline constexpr std::int64_t kItemFileDeadlineMs = 180000;

// The item file's blocks as the servers send them: a 5-byte head (marker, block number, length)
// taken into the result block, then the data.
namespace item_file {
inline constexpr std::uint16_t kFirstHeader = 0xFFFF;
inline constexpr std::uint16_t kSecondHeader = 0xFFFE;
inline constexpr std::size_t kFirstHeaderSize = 440;
inline constexpr std::size_t kSecondHeaderSize = 200;
inline constexpr std::uint8_t kLastBlock = 3;
inline constexpr int kItemsPerBlock = 4;
inline constexpr std::size_t kItemSize = 110;
// The position table.
inline constexpr std::size_t kTotal = 0;
inline constexpr std::size_t kOneCharCount = 2;    // list C
inline constexpr std::size_t kTwoCharCount = 4;    // list A
inline constexpr std::size_t kThreeCharCount = 6;  // list B
inline constexpr std::size_t kFirstNine = 8;
inline constexpr std::size_t kOneCharList = 10;
inline constexpr std::size_t kTwoCharList = 30;
inline constexpr std::size_t kThreeCharList = 200;
inline constexpr int kOneCharMax = 10;
inline constexpr int kTwoCharMax = 85;
inline constexpr int kThreeCharMax = 220;
inline constexpr int kThreeCharInFirstHeader = 120;
// An item.
inline constexpr std::size_t kCode = 0;
inline constexpr std::size_t kDescription = 5;
inline constexpr std::size_t kShortName = 29;
inline constexpr std::size_t kRecordData = 41;
inline constexpr std::size_t kRecordDataSize = 60;
inline constexpr std::size_t kGroup = 105;
inline constexpr std::size_t kPromptKind = 107;
}  // namespace item_file

// Mode 1: the whole item file and then the presets; mode 2: the presets only.
void load_item_tables(Engine& e, std::int16_t mode);
void move_presets_to_memory(Engine& e);
void resolve_preset_items(Engine& e);

}  // namespace pos::engine
