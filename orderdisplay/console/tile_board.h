// The console's five order tiles and the detail list (tile 0) as data: each list's rows as the
// screen shows them (colour markers included), the tile flags and the order each tile holds.
// The dialog draws this state; timer 2, the bump commands and the recall operations change it.
#pragma once

#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "orderdisplay/console/item_ranges.h"
#include "orderdisplay/console/list_colours.h"
#include "orderdisplay/console/order_history.h"
#include "orderdisplay/console/order_line_texts.h"

namespace pos::od {

inline constexpr int kTileCount = 5;
inline constexpr int kDetailList = 0;
inline constexpr Rgb kOpenBackground{150, 255, 255};
inline constexpr Rgb kSelectedBackground{255, 255, 150};
// What a tile's header shows when it holds no order any more.
inline constexpr const char* kFreedHeader = "~";
inline constexpr int kMinutesPerDay = 1440;

struct Tile {
    // Top row first; a tile's rows carry their text in column 0 only.
    std::vector<ListRow> rows;
    bool occupied = false;
    bool selected = false;
    // hhmm as a number: closing time of a closed order, else its order time.
    int time = 0;
    int order_number = 0;
    bool open = false;
    Rgb background = kWhite;
    std::string header;
};

class TileBoard {
  public:
    explicit TileBoard(const ItemRanges& ranges) : ranges_(ranges) {}

    // 0 the detail list (no flags, no header), 1 to 5 the tiles.
    Tile& tile(int k) { return tiles_.at(static_cast<std::size_t>(k)); }
    const Tile& tile(int k) const { return tiles_.at(static_cast<std::size_t>(k)); }

    bool recall_mode() const { return recall_mode_; }
    void set_recall_mode(bool on) { recall_mode_ = on; }
    // The header's record number in the local copy.
    int order_to_show() const { return order_to_show_; }
    void set_order_to_show(int record) { order_to_show_ = record; }

    bool AllOccupied() const;
    bool AnySelected() const;

    // Draws the order to show from the local copy into the leftmost free tile, or onto the
    // detail list in recall mode or when every tile is taken. `lines_had` of the order's lines,
    // counted from its first, were shown before: only the lines after them are drawn. An order
    // `waiting` in the history leaves off its tile the lines a transfer moved in from an order
    // that had its tile here; a recalled order shows them, as the staff asked for it whole.
    void FillTile(const std::filesystem::path& local_copy, int lines_had = 0, bool waiting = false);
    // Timer 2: the oldest order still waiting in the history into a free tile. Returns whether
    // an order was taken (it may show no line here and leave the tile free).
    bool ShowNextWaitingOrder(OrderHistory& history, const std::filesystem::path& local_copy);
    // Timer 2: the occupied tiles' headers with order number and waiting time; `now_minutes` is
    // the local time of day in minutes.
    void UpdateTileHeaders(const OrderHistory& history, int now_minutes);

    void ToggleTileSelection(int k);
    void ClearSelectedTiles();
    void CompactTiles();
    void ColourOpenTiles();
    void WhitenClosedTiles();

  private:
    int TargetTile() const;

    const ItemRanges& ranges_;
    std::array<Tile, kTileCount + 1> tiles_;
    bool recall_mode_ = false;
    int order_to_show_ = 0;
    std::set<int> tiled_orders_;  // order numbers that had a tile since the console started
};

// " %d  %2.2d:%2.2d ": order number, hours and minutes waited since `time_hhmm`, across midnight.
std::string tile_header_caption(int order_number, int time_hhmm, int now_minutes);

}  // namespace pos::od
