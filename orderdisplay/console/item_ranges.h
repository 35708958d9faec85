// The item numbers that concern this station, from the site's range file: lines
// "console,low,high" for each console; a station without lines of its own sees every item.
#pragma once

#include <filesystem>
#include <vector>

namespace pos::od {

inline constexpr const char* kItemRangeFile = "C:\\pos\\VpluList.doc";
inline constexpr int kMaxItemRanges = 100;
inline constexpr int kMinItem = 1;
inline constexpr int kMaxItem = 99999;
// Console numbers a line may name.
inline constexpr int kMinRangeConsole = 1;
inline constexpr int kMaxRangeConsole = 10;

struct ItemRange {
    int low;
    int high;
    bool operator==(const ItemRange&) const = default;
};

class ItemRanges {
  public:
    ItemRanges() { SetDefault(); }

    // Replaces the table with the lines of `file` for `console_number`, reading up to the first
    // empty line. Returns false when the file cannot be opened (the table is then the default).
    bool Load(const std::filesystem::path& file, int console_number);

    // True when `item` lies in a range, both ends included.
    bool Concerns(int item) const;

    const std::vector<ItemRange>& ranges() const { return ranges_; }

  private:
    void SetDefault() { ranges_.assign(1, ItemRange{kMinItem, kMaxItem}); }

    std::vector<ItemRange> ranges_;
};

// Where kItemRangeFile lies on this site.
std::filesystem::path item_range_file();

}  // namespace pos::od
