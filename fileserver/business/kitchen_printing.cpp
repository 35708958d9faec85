/*
 * Brings order lines, journal records and reports to the remote printer spool. An order line is
 * filtered, merged with bytes of the order header into an image kept between calls, and given to
 * the ticket formatter. The formatter and the journal get this object as their way into the spool,
 * so their text can come back through put_ticket. The routing tables must be loaded before the
 * worker starts, because its printer ports are taken from them; the first text sees to that when
 * nothing else has.
 */
#include "fileserver/business/kitchen_printing.h"

#include <cstdio>
#include <cstring>

#include "platform/byte_order.h"

namespace pos::biz {
namespace {

// Bytes of the routed line image that the order header's bytes replace.
struct HeaderCopy {
    std::size_t to, from, n;
};
// {95, 31, 4} copies header bytes 31 to 34 over line bytes 95 to 98. The last entry ends at byte
// 119, just below kRoutedMark, and all of them must stay inside the 128 bytes of last_line_.
constexpr HeaderCopy kHeaderCopies[] = {{94, 74, 1}, {95, 31, 4}, {99, 75, 5}, {109, 23, 2}, {111, 25, 9}};
constexpr std::size_t kRoutedMark = 120;

// An order line that no kitchen printer prints: printed before, a special item, held or void, a
// line with a state mark, a fuel or carried-over line.
bool never_routed(const std::uint8_t* l) {
    return l[78] == '1' || l[30] == '9' || l[29] == 'H' || l[29] == 'V' || l[102] != ' ' || l[79] == 'f' ||
           l[79] == 'F';
}

bool read_location_record(BizShared& s) {
    std::string key = "001601";
    // Keys are compared at full length, so the short key is blank padded. A hit leaves the record
    // in s.record until the next read.
    key.resize(kKeyBytes, ' ');
    return read_record_by_key(s, key.c_str(), 1) == 0;
}

}  // namespace

KitchenPrinting::KitchenPrinting(BizShared& s, platform::FileSystem& fs)
    : s_(s), spool_(fs), worker_(spool_), ticket_(s, tables_, *this), journal_(tables_, *this) {}

KitchenPrinting::~KitchenPrinting() {
    // The thread works on spool_ and was started with this object, so it has to end before any
    // member is destroyed.
    if (worker_.GetThread()) worker_.Stop();
}

void KitchenPrinting::set_outputs(routing::RoutingOutputs out) {
    // The spool gets its copy first, since `out` is given away by the move.
    spool_.set_outputs(out);
    worker_.set_outputs(std::move(out));
}

std::array<int, kKitchenPrinters> KitchenPrinting::printer_ports() const {
    std::array<int, kKitchenPrinters> ports{};
    for (int p = 1; p <= kKitchenPrinters; ++p)
        ports[static_cast<std::size_t>(p - 1)] = tables_.printers[static_cast<std::size_t>(p)].location;
    return ports;
}

void KitchenPrinting::load_printer_routing() {
    // Set before the reads, so that a missing record does not cause a new load with every line.
    tables_loaded_ = true;
    biz::load_printer_routing(s_, tables_);
    if (read_location_record(s_)) {
        remote_off_ = platform::get_i16(s_.record + location_word::kRemotePrinting) == 1;
        journal_.set_mode(platform::get_i16(s_.record + location_word::kJournalMode));
    }
    int printers = 0, terminals = 0;
    for (int p : printer_ports()) printers += p > 0;
    for (int t = 1; t <= kRoutedTerminals; ++t) terminals += tables_.terminal_routed(t);
    char text[128];
    std::snprintf(text, sizeof text, "[load_printer_routing] %d printers in service, %d terminals routed%s",
                  printers, terminals, remote_off_ ? ", remote printing off" : "");
    s_.ctx.log(text);
}

void KitchenPrinting::ready_for_text() {
    if (!tables_loaded_) load_printer_routing();
    // The tables are in place by now, as start_routing_worker takes the ports from them.
    if (start_with_first_text_)
        start_routing_worker();
    else
        spool_.prepare();
}

void KitchenPrinting::load_ticket_settings() {
    settings_loaded_ = true;
    if (read_location_record(s_))
        ticket_.set_feed_lines(platform::get_i16(s_.record + location_word::kTicketFeedLines));
}

void KitchenPrinting::start_routing_worker() {
    if (worker_.GetThread()) return;
    spool_.prepare();
    // Text put in wakes the worker at once rather than at its next quarter second.
    spool_.set_on_text([this] { worker_.SignalWork(); });
    // The wake-up and the ports are set before the thread runs; the ports are a copy, not a view
    // of tables_.
    worker_.configure(printer_ports());
    worker_.Start(this);
}

void KitchenPrinting::stop_routing_worker() {
    if (worker_.GetThread()) worker_.Stop();
}

void KitchenPrinting::route_order_to_printers(int mode, std::int16_t& kitchen_count,
                                              const std::uint8_t* record) {
    // Must precede the test of remote_off_, which the load sets.
    ready_for_text();
    if (remote_off_) return;
    if (!settings_loaded_) load_ticket_settings();
    if (mode == 0) {
        if (never_routed(record)) return;
        ++kitchen_count;
        // The whole line goes in first, then the header bytes over it; the other order would lose
        // the header. `record` must have 128 readable bytes.
        std::memcpy(last_line_, record, sizeof last_line_);
        const std::uint8_t* header = s_.ctx.posting_header();
        for (const HeaderCopy& c : kHeaderCopies) std::memcpy(last_line_ + c.to, header + c.from, c.n);
        last_line_[kRoutedMark] = 'W';
    } else {
        // An order without a routed line has no ticket to end. With three lines, one of them
        // filtered out, the count is 2 and the end is formatted.
        if (kitchen_count < 1) return;
        // Only the first byte changes: the rest is still the last routed line with its header
        // bytes.
        last_line_[0] = kEndOfOrder;
    }
    ticket_.format_kitchen_ticket(last_line_);
}

void KitchenPrinting::journal_print_record(const std::uint8_t* record) {
    ready_for_text();
    journal_.journal_print_record(record);
}

void KitchenPrinting::spool_report(int address, int printer, const ReportLineOut& out) {
    biz::spool_report(spool_, address, printer, out);
}

bool KitchenPrinting::put_ticket(int printer, const std::string& bytes, const char* what) {
    if (spool_.put_text(printer, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
        return true;
    char text[96];
    std::snprintf(text, sizeof text, "Remote Printer %d Spool %s, %s Refused", printer,
                  spool_.ready() ? "Full" : "Not Ready", what);
    s_.ctx.show_error(text);
    s_.ctx.log(std::string("[route_order_to_printers] ") + text);
    return false;
}

}  // namespace pos::biz
