// The kitchen ticket formatter: the routed lines of one order become one ticket on each printer
// that gets a line, each line printed there once, in the printer type's command bytes.
//
// A printer's ticket is gathered in memory and put into the spool whole at the end of the order
// (the bytes are those the printer would have got character by character), so that a spool too
// full for it refuses the ticket rather than a part of it, and the routing worker never starts a
// ticket that is not all there.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fileserver/business/shared/biz_shared.h"
#include "fileserver/business/kitchen/kitchen_routing_tables.h"

namespace pos::biz {

inline constexpr std::uint8_t kEndOfOrder = ':';
inline constexpr int kDefaultFeedLines = 10;
inline constexpr int kMinFeedLines = 8;
inline constexpr int kMaxFeedLines = 49;
inline constexpr std::size_t kTicketWidth = 38;

// Where tickets and journal lines go.
class KitchenSpool {
  public:
    virtual ~KitchenSpool() = default;
    // All the bytes into the printer's spool, or none: false when refused (the spool alerts).
    virtual bool put_ticket(int printer, const std::string& bytes, const char* what) = 0;
    // A line of order `order` (six characters) that its routing names a printer for, which
    // cannot print it: `why` says what is wrong. The spool alerts.
    virtual void ticket_dropped(const char* order, const std::string& why) = 0;
    // The last location prefix ('\' and three bytes) put into each printer's text, empty when
    // none was; both the tickets and the journal keep it.
    std::array<std::string, kKitchenPrinters + 1> last_prefix;
};

class KitchenTicket {
  public:
    KitchenTicket(BizShared& s, const RoutingTables& tables, KitchenSpool& spool)
        : s_(s), t_(tables), spool_(spool) {}

    // The ticket feed-line count of the location record: 8 to 49 lines, else 10.
    void set_feed_lines(int n) {
        feed_count_ = n >= kMinFeedLines && n <= kMaxFeedLines ? n : kDefaultFeedLines;
    }
    int feed_lines() const { return feed_count_; }

    // One routed line image (128 bytes, order header data over bytes 94-120), or the end of the
    // order (':' in byte 0).
    void format_kitchen_ticket(const std::uint8_t* m);

    int sequence() const { return sequence_; }

    // Only these printers (bit p - 1 for printer p) get tickets, until the filter is cleared:
    // the tickets an order still owes after a restart.
    void set_printer_filter(std::uint32_t printers) { filter_ = printers; }
    void clear_printer_filter() { filter_ = kAllPrinters; }
    // The printers that got a ticket of the last order ended (bit p - 1 for printer p).
    std::uint32_t last_order_printers() const { return last_printers_; }
    // The last order ended had a kitchen line that its terminal's routing gives no printer: a
    // line of a kitchen category for which no group of the terminal (nor an extra group) names
    // that category. Such a line was told through ticket_dropped.
    bool last_order_unrouted() const { return last_unrouted_; }
    static constexpr std::uint32_t kAllPrinters = 0xFFFFFu;

  private:
    using Group = const std::int16_t*;
    void end_of_order();
    void print_line(const std::uint8_t* m, int p, Group g);
    void header(const std::uint8_t* m, int p, int type);
    void phone_block(const std::uint8_t* m, int p, int type);
    void line_text(const std::uint8_t* m, int p, int type);
    void message_text(const std::uint8_t* m, int p, int type);
    // Text: NUL, '\' and 0xFF go as blanks (no text may read as a prefix or as the end mark).
    void spool_text(int p, const void* text, std::size_t n);
    void spool_text(int p, const std::string& text) { spool_text(p, text.data(), text.size()); }
    void spool_bytes(int p, const std::string& bytes) { ticket_[static_cast<std::size_t>(p)] += bytes; }
    int type_of(int p) const { return t_.printers[static_cast<std::size_t>(p)].type; }

    BizShared& s_;
    const RoutingTables& t_;
    KitchenSpool& spool_;
    int feed_count_ = kDefaultFeedLines;
    int line_count_ = 0;
    std::array<int, kKitchenPrinters + 1> pending_{};
    std::array<bool, kKitchenPrinters + 1> printed_{};
    std::array<std::string, kKitchenPrinters + 1> ticket_;
    // The prefix last written into each printer's ticket of this order.
    std::array<std::string, kKitchenPrinters + 1> remembered_;
    int sequence_ = 0;
    char last_order_[6] = {0, 0, 0, 0, 0, 0};
    std::uint8_t saved_[12] = {};  // message bytes 109-120 of the order's first line
    std::string phone_line_;
    std::uint32_t filter_ = kAllPrinters;
    std::uint32_t last_printers_ = 0;
    bool unrouted_ = false;  // this order's
    bool last_unrouted_ = false;
    // What the order's lines named that cannot print them, each told once an order.
    std::vector<std::string> dropped_;
    void drop(const std::uint8_t* m, const std::string& why);
};

}  // namespace pos::biz
