// The order host's feed lines and the replay of an active order into the check.
#include "terminal/engine/core/order_feed.h"

#include <algorithm>
#include <cstring>

#include "terminal/engine/core/engine.h"
#include "terminal/engine/core/order_fields.h"
#include "terminal/engine/core/order_list.h"
#include "terminal/engine/core/order_stream.h"

namespace pos::engine {

namespace {

// Follows the order host's feed during idle polls and can turn an active order back into keys.
// Lines taken leave their order number in the active list, where a positive entry counts as active
// and a negative one does not. The replay builder picks the entered order's positive entries,
// reads their feed lines again and stores keys, which the key reader then draws one at a time.
// Drawing a key marks the order header, and the close after a send acts only on a header with that
// mark.
constexpr std::int16_t kPollsPerRead = 100;
constexpr int kRingLines = 1000;
constexpr int kLineNumberDigits = 4;
constexpr std::size_t kReplyKept = 5000;
constexpr std::int16_t kStreamFiller = 0;

// A feed line's columns.
constexpr int kKindColumn = 0;  // '0' an order line
constexpr char kOrderLine = '0';
constexpr int kEventColumn = 1;  // ' ' an item, 'F' finished, 'C' closed
constexpr char kItemEvent = ' ';
constexpr char kFinishedEvent = 'F';
constexpr char kClosedEvent = 'C';
constexpr int kOrderColumn = 5;  // 3 digits
constexpr int kOrderDigits = 3;
constexpr int kQuantityColumn = 19;  // 2 digits
constexpr int kItemColumn = 21;      // 5 digits
constexpr int kItemDigits = 5;

// The order numbers the host keeps for terminals.
constexpr std::int16_t kLowestOrder = 101;
constexpr std::int16_t kHighestOrder = 899;

// The shown list's modes.
constexpr std::int16_t kShowAdd = 2;
constexpr std::int16_t kShowFind = 3;
constexpr std::int16_t kShowRemove = 1;

// A line of the active orders: "a Active xxx  # xxx", marked at column 70.
constexpr char kActiveText[] = "a Active xxx  # xxx";
constexpr int kActiveOrderColumn = 9;
constexpr int kActiveCountColumn = 16;
constexpr int kListedMarkColumn = 70;
constexpr char kShownMark = 'V';
constexpr char kNotShownMark = '^';
constexpr std::size_t kListedCompared = sizeof kActiveText - 1;
constexpr std::size_t kListLineRead = 75;

// A replayed item: quantity (2), item number (5) and the code-entry key, in 9 places.
constexpr int kReplayEntry = 9;
constexpr char kCodeEntryKey = 'P';
constexpr int kReplayTail = 2;
constexpr int kMostQuantity = 20;
// What the key reader takes as no key: a negative byte.
constexpr char kNoKeyByte = static_cast<char>(-1);
constexpr char kReplayState = 'K';

bool stream_on(const Engine& e) {
    return e.state.facility.order_stream_option > 0;
}

// The entered order number's digits 3-6.
std::int16_t entered_order(const Engine& e) {
    return static_cast<std::int16_t>(field_digits(e.state.orders.entered + 2, 4));
}

bool any_active(const OrderFeed& d) {
    return std::any_of(std::begin(d.active), std::end(d.active), [](std::int16_t a) { return a > 0; });
}

void negate_order(OrderFeed& d, std::int16_t order) {
    // A negative number must not pass: -1 would match the empty entries and turn them into order
    // 1.
    if (order <= 0) return;
    for (std::int16_t& a : d.active)
        if (a == order) a = static_cast<std::int16_t>(-a);
}

void clear_replay(OrderFeed& d) {
    // The fill is the no-key byte and not zero because the builder writes 8 of an entry's 9 places
    // and leaves the ninth as it finds it.
    std::memset(d.replay, kNoKeyByte, sizeof d.replay);
    d.replay_length = 0;
    d.replay_position = 0;
}

void start_feed(Engine& e) {
    OrderFeed& d = e.state.orders.feed;
    d.started = true;
    // Four separate first digits, not one number: 1200 takes orders beginning with 1 or 2, and its
    // zeros take none because orders below 101 are refused.
    put_digits(d.prefix, e.state.facility.feed_prefix, 4);
    std::fill(std::begin(d.active), std::end(d.active), OrderFeed::kEmptyEntry);
    d.cursor = 0;
    send_order_stream_record(e, kStreamFiller);
}

bool takes_prefix(const OrderFeed& d, char first) {
    return std::memchr(d.prefix, first, sizeof d.prefix) != nullptr;
}

// A feed line taken: its entry in the active list and the shown list.
void take_feed_line(Engine& e, const char* line) {
    OrderFeed& d = e.state.orders.feed;
    const auto order = static_cast<std::int16_t>(field_digits(line + kOrderColumn, kOrderDigits));
    d.cursor = static_cast<std::int16_t>(d.cursor % OrderFeed::kActiveEntries + 1);
    const char event = line[kEventColumn];
    std::int16_t unused = 0;
    if (event == kItemEvent) track_shown_order(e, kShowAdd, order, unused);
    // A finished order leaves the shown list only; its earlier item entries stay positive and can
    // still be replayed. A closed one is negated below as well.
    if (event == kFinishedEvent || event == kClosedEvent) track_shown_order(e, kShowRemove, order, unused);
    std::int16_t entry = order;
    // A line that fails one of these tests is stored negated rather than dropped, so it still uses
    // up its entry. With 5 among the prefix digits, an item line of order 512 gives 512 and a
    // finished line gives -512.
    if (order < kLowestOrder || order > kHighestOrder || line[kKindColumn] != kOrderLine ||
        event != kItemEvent || !takes_prefix(d, line[kOrderColumn]))
        entry = static_cast<std::int16_t>(-entry);
    if (entry == 0) entry = OrderFeed::kEmptyEntry;
    d.active[d.cursor - 1] = entry;
    if (event == kClosedEvent) negate_order(d, order);
}

}  // namespace

void read_feed_line(Engine& e, std::int16_t index, char* line, std::int16_t& status) {
    char number[kLineNumberDigits];
    put_digits(number, index, kLineNumberDigits);
    std::memset(line, ' ', kFeedLine);
    request_text(e, shell::REQ_READ_FEED_LINE, number, sizeof number);
    // A window side that did not answer leaves the request's own number in the buffer.
    char reply[kReplyKept];
    const std::size_t n = e.bridge.take_bridge_text(reply, sizeof reply);
    status = n == sizeof number && std::memcmp(reply, number, n) == 0 ? 0 : 1;
    if (status == 1) std::memcpy(line, reply, std::min<std::size_t>(n, kFeedLine));
}

void poll_order_feed_run(Engine& e, std::int16_t, std::int16_t) {
    OrderFeed& d = e.state.orders.feed;
    if (!stream_on(e)) {
        d.cursor = 0;
        return;
    }
    if (!d.started) start_feed(e);
    // Counts 1 to 100 and wraps, so 99 calls in 100 return below without a request to the window
    // side.
    d.polls = static_cast<std::int16_t>(d.polls % kPollsPerRead + 1);
    if (d.polls != kPollsPerRead) return;
    const std::uint16_t index = request(e, shell::REQ_GET_FEED_INDEX);
    const int last = d.last_line % kRingLines;
    if (index == last) return;
    const auto next = static_cast<std::int16_t>(last + 1);
    char line[kFeedLine];
    std::int16_t status = 0;
    read_feed_line(e, next, line, status);
    // last_line has not moved yet, so an unanswered line is asked for again at a later read
    // instead of being skipped.
    if (status != 1) return;
    d.last_line = next;
    take_feed_line(e, line);
}

void track_shown_order(Engine& e, std::int16_t mode, std::int16_t order, std::int16_t& position) {
    OrderFeed& d = e.state.orders.feed;
    std::int16_t* end = d.shown + d.shown_count;
    std::int16_t* found = std::find(d.shown, end, order);
    if (mode == kShowAdd) {
        if (found == end && d.shown_count < OrderFeed::kShownOrders) d.shown[d.shown_count++] = order;
    } else if (mode == kShowFind) {
        position = found == end ? 0 : static_cast<std::int16_t>(found - d.shown + 1);
    } else if (found != end) {
        // Closes the gap and keeps the sequence of the rest: 105, 230, 410 without 230 becomes
        // 105, 410.
        std::copy(found + 1, end, found);
        --d.shown_count;
    }
}

void check_listed_order(Engine& e, std::int16_t position, const char* line, std::int16_t& result) {
    char number[3];
    put_digits(number, position - 1, 3);
    request_text(e, shell::REQ_LIST_READ_LINE, number, sizeof number);
    char listed[kListLineRead + 1];
    std::memset(listed, ' ', sizeof listed);
    e.bridge.take_bridge_text(listed, kListLineRead);
    result =
        listed[kListedMarkColumn] == kShownMark || std::memcmp(listed, line, kListedCompared) == 0 ? 1 : 0;
}

void show_active_orders_run(Engine& e) {
    OrderFeed& d = e.state.orders.feed;
    if (!stream_on(e) || !any_active(d)) return;
    std::int16_t orders[OrderFeed::kShownOrders];
    std::int16_t counts[OrderFeed::kShownOrders];
    int distinct = 0;
    for (std::int16_t a : d.active) {
        if (a <= 0) continue;
        int at = static_cast<int>(std::find(orders, orders + distinct, a) - orders);
        if (at == distinct) {
            if (distinct == OrderFeed::kShownOrders) continue;
            orders[distinct] = a;
            counts[distinct++] = 0;
        }
        ++counts[at];
    }
    for (int n = 0; n < distinct; ++n) {
        char line[kListLine];
        std::memset(line, ' ', sizeof line);
        std::memcpy(line, kActiveText, sizeof kActiveText - 1);
        // Two item lines of order 512 give "a Active 512  # 002".
        put_digits(line + kActiveOrderColumn, orders[n], 3);
        put_digits(line + kActiveCountColumn, counts[n], 3);
        std::int16_t shown_at = 0;
        track_shown_order(e, kShowFind, orders[n], shown_at);
        line[kListedMarkColumn] = shown_at > 0 ? kShownMark : kNotShownMark;
        std::int16_t listed = 0;
        check_listed_order(e, static_cast<std::int16_t>(n + 1), line, listed);
        if (listed == 0) add_list_line(e, line, kListLine);
    }
}

void build_replay_keys_run(Engine& e) {
    OrderFeed& d = e.state.orders.feed;
    if (!stream_on(e) || !any_active(d)) return;
    const std::int16_t order = entered_order(e);
    if (order <= 0 || std::find(std::begin(d.active), std::end(d.active), order) == std::end(d.active))
        return;
    clear_replay(d);
    int length = 0;
    // At most 110 entries fit: 110 times 9 is 990, and another 9 would pass the limit of 998.
    for (int n = 1; n <= OrderFeed::kActiveEntries; ++n) {
        if (d.active[n - 1] != order) continue;
        // The buffer keeps its last places for the two that end the replay.
        if (length + kReplayEntry > OrderFeed::kReplayBytes - kReplayTail) break;
        char line[kFeedLine];
        std::int16_t status = 0;
        read_feed_line(e, static_cast<std::int16_t>(n), line, status);
        // The feed line may have been rewritten since its entry was made, so its order number must
        // match again.
        if (status != 1 || field_digits(line + kOrderColumn, kOrderDigits) != order) continue;
        int quantity = field_digits(line + kQuantityColumn, 2);
        if (quantity < 1 || quantity > kMostQuantity) quantity = 1;
        char* at = d.replay + length;
        // Quantity 2 of item 00417 is stored as 0200417P, followed by one no-key place.
        put_digits(at, quantity, 2);
        std::memcpy(at + 2, line + kItemColumn, kItemDigits);
        at[2 + kItemDigits] = kCodeEntryKey;
        length += kReplayEntry;
    }
    if (length == 0) return;
    d.replay_length = static_cast<std::int16_t>(length + kReplayTail);
    e.state.order.order_source = kReplayState;
}

void next_replay_key_run(Engine& e, std::int16_t& key, std::int16_t& status) {
    OrderFeed& d = e.state.orders.feed;
    if (d.replay_position < d.replay_length) {
        // The cast through signed char makes the filler come out as -1 even where plain char is
        // unsigned.
        key = static_cast<signed char>(d.replay[d.replay_position++]);
        status = 1;
        e.state.order.header[order_header::kSendState] = kReplayState;
        return;
    }
    // The header keeps its mark: the order came from the host.
    status = 0;
    clear_replay(d);
    // This end is also reached when no replay was built, so the source is reset only if it still
    // holds the replay's own value.
    if (e.state.order.order_source == kReplayState) e.state.order.order_source = ' ';
}

void close_active_order_run(Engine& e) {
    OrderFeed& d = e.state.orders.feed;
    // The header mark limits this to orders that drew replayed keys; one typed by hand under the
    // same number leaves the active list alone.
    if (!stream_on(e) || !any_active(d) || e.state.order.header[order_header::kSendState] != kReplayState)
        return;
    // The entered number must still be the sent order's when this runs. Afterwards that order
    // cannot be replayed until new item lines for it arrive.
    negate_order(d, entered_order(e));
}

}  // namespace pos::engine
