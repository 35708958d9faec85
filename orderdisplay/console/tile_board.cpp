#include "orderdisplay/console/tile_board.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "common/records/field.h"

namespace pos::od {

namespace oq = shared::oq;

namespace {

// A header that gives fewer bytes than this names no order.
constexpr std::streamsize kMinHeaderRead = 120;

// Reads record `number` of the local copy; returns how many bytes came (0 for numbers below 1).
std::streamsize read_record(std::ifstream& copy, int number, OrderRecord& r) {
    r.fill(0);
    if (number < 1) return 0;
    copy.clear();
    copy.seekg(static_cast<std::streamoff>(number - 1) * static_cast<std::streamoff>(oq::kRecordBytes));
    copy.read(reinterpret_cast<char*>(r.data()), static_cast<std::streamsize>(r.size()));
    return copy.gcount();
}

int value(const OrderRecord& r, shared::QueueField f) {
    return shared::field_to_int(reinterpret_cast<const char*>(r.data()) + f.at, f.len);
}

// The mark an accepted transfer leaves on the lines it moves into the order that takes them.
constexpr std::uint8_t kMovedInMark = 'A';

bool moved_in(const OrderRecord& line) {
    return line[oq::kLnCarry] == kMovedInMark;
}

// On a line a transfer moved in: the number of the order it came from.
constexpr shared::QueueField kMovedFrom{102, 6};

int minutes_of(int hhmm) {
    return hhmm / 100 * 60 + hhmm % 100;
}

}  // namespace

std::string tile_header_caption(int order_number, int time_hhmm, int now_minutes) {
    int waited = now_minutes - minutes_of(time_hhmm);
    if (waited < 0) waited += kMinutesPerDay;
    char caption[48];
    std::snprintf(caption, sizeof caption, " %d  %2.2d:%2.2d ", order_number, waited / 60, waited % 60);
    return caption;
}

bool TileBoard::AllOccupied() const {
    return std::all_of(tiles_.begin() + 1, tiles_.end(), [](const Tile& t) { return t.occupied; });
}

bool TileBoard::AnySelected() const {
    return std::any_of(tiles_.begin() + 1, tiles_.end(), [](const Tile& t) { return t.selected; });
}

int TileBoard::TargetTile() const {
    if (recall_mode_) return kDetailList;
    for (int k = 1; k <= kTileCount; ++k)
        if (!tile(k).occupied) return k;
    return kDetailList;
}

void TileBoard::FillTile(const std::filesystem::path& local_copy, int lines_had, bool waiting) {
    const int target = TargetTile();
    Tile& to = tile(target);
    tile(kDetailList).rows.clear();
    to.rows.clear();
    if (order_to_show_ <= 0) return;
    std::ifstream copy(local_copy, std::ios::binary);
    if (!copy) return;
    OrderRecord header;
    if (read_record(copy, order_to_show_, header) < kMinHeaderRead) return;

    const int lines = line_count(header);
    const int first = value(header, oq::kHdrFirstLine);
    if (lines <= 0) return;
    const bool closed = header[oq::kHdrClosed] == '1';
    to.time = value(header, closed ? oq::kHdrClosedTime : oq::kHdrOpenTime);
    to.order_number = value(header, oq::kOrderNumber);
    to.open = !closed;

    // The lines are linked backwards from the last; rows go in at the top, so each list reads
    // from the order's first line down. Lines added to an order stand after those it had, so
    // the newest are the first steps of the walk.
    int next = value(header, oq::kHdrLastLine);
    int shown = 0;
    int running = 0;
    const int steps = lines - std::max(lines_had, 0);
    for (int step = 0; step < steps; ++step) {
        OrderRecord line;
        if (read_record(copy, next, line) < static_cast<std::streamsize>(line.size())) break;
        if (is_gap(line)) break;
        const int previous = value(line, oq::kLnPrevious);
        next = previous == 0 ? first : previous;
        // Special items are notes for the whole order, never a station's work; a line an
        // accepted transfer moved in was the kitchen's work under the order it came from, when
        // that order had its tile here. The order a transfer emptied is no longer shown, so a
        // console that started after the transfer, or started again, sees the lines only here.
        const bool tiled_before =
            waiting && moved_in(line) && tiled_orders_.count(value(line, kMovedFrom)) > 0;
        if (target != kDetailList && (is_special_item(line) || tiled_before)) continue;
        if (target == kDetailList) to.rows.insert(to.rows.begin(), detail_row(running, line));
        if (recall_mode_ || ranges_.Concerns(item_number(line))) {
            if (target != kDetailList) to.rows.insert(to.rows.begin(), ListRow{tile_text(line)});
            ++shown;
        }
        ++running;
    }
    if (shown == 0) return;
    if (target != kDetailList) {
        to.occupied = true;
        tiled_orders_.insert(to.order_number);
    }
    ColourOpenTiles();
}

bool TileBoard::ShowNextWaitingOrder(OrderHistory& history, const std::filesystem::path& local_copy) {
    if (history.count() == 0 || recall_mode_ || AllOccupied()) return false;
    std::optional<OrderHistory::WaitingOrder> order = history.TakeOldestWaitingOrder();
    if (!order) return false;
    order_to_show_ = order->record;
    FillTile(local_copy, order->lines_had, true);
    return true;
}

void TileBoard::UpdateTileHeaders(const OrderHistory& history, int now_minutes) {
    if (history.count() == 0) return;
    for (int k = 1; k <= kTileCount; ++k) {
        Tile& t = tile(k);
        if (t.occupied) t.header = tile_header_caption(t.order_number, t.time, now_minutes);
    }
}

void TileBoard::ToggleTileSelection(int k) {
    if (k < 1 || k > kTileCount) return;
    Tile& t = tile(k);
    t.selected = !t.selected;
    t.background = t.selected ? kSelectedBackground : kWhite;
}

void TileBoard::ClearSelectedTiles() {
    // Time, number and open flag stay: compaction moves them with whatever comes next.
    for (int k = 1; k <= kTileCount; ++k) {
        Tile& t = tile(k);
        if (!t.selected) continue;
        t.rows.clear();
        t.occupied = false;
        t.background = kWhite;
        t.selected = false;
    }
}

void TileBoard::CompactTiles() {
    for (int k = 1; k < kTileCount; ++k) {
        Tile& to = tile(k);
        Tile& from = tile(k + 1);
        if (to.occupied) continue;
        to.rows = std::move(from.rows);
        to.occupied = !to.rows.empty();
        to.time = from.time;
        to.order_number = from.order_number;
        to.open = from.open;
        // The header goes with its order: left behind, it would name the order one tile over
        // until timer 2 writes the headers again.
        if (from.occupied) {
            to.header = std::move(from.header);
            from.header = kFreedHeader;
        }
        from.rows.clear();
        from.occupied = false;
        from.time = 0;
        from.order_number = 0;
        from.open = false;
    }
}

// Only a tile that shows an order takes the open colour: a bumped tile keeps its order's open
// flag, and so does a tile whose order had no line for this station; painted, either would look
// like an open order with nothing on it.
void TileBoard::ColourOpenTiles() {
    for (int k = 1; k <= kTileCount; ++k)
        if (tile(k).open && tile(k).occupied) tile(k).background = kOpenBackground;
}

void TileBoard::WhitenClosedTiles() {
    for (int k = 1; k <= kTileCount; ++k)
        if (!tile(k).open) tile(k).background = kWhite;
}

}  // namespace pos::od
