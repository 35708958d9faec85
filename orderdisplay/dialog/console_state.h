// The console's order state, which the main link fills and the window shows: memory table 6
// with the history, the recall rows, the item ranges, the tiles and the commands over them.
#pragma once

#include "orderdisplay/console/console_commands.h"
#include "orderdisplay/console/item_ranges.h"
#include "orderdisplay/console/order_history.h"
#include "orderdisplay/console/recall_rows.h"
#include "orderdisplay/console/tile_board.h"
#include "common/records/record_table.h"

namespace pos::od {

struct ConsoleState {
    shell::RecordTable tables;
    OrderHistory history{tables};
    RecallRows recall_rows;
    ItemRanges ranges;
    TileBoard board{ranges};
    ConsoleCommands commands{board};
};

}  // namespace pos::od
