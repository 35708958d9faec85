#include "fileserver/business/kitchen/kitchen_printing.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "fileserver/service/queues/open_order_cycle.h"
#include "fileserver/service/queues/order_queue_fields.h"
#include "fileserver/service/queues/posting_order.h"
#include "fileserver/service/queues/queue_events.h"
#include "fileserver/service/shared/event_log.h"
#include "platform/byte_order.h"

namespace pos::biz {
namespace {

namespace oq = shared::oq;

// Bytes of the routed line image that the order header's bytes replace.
struct HeaderCopy {
    std::size_t to, from, n;
};
constexpr HeaderCopy kHeaderCopies[] = {{94, 74, 1}, {95, 31, 4}, {99, 75, 5}, {109, 23, 2}, {111, 25, 9}};
constexpr std::size_t kRoutedMark = 120;

// An order line that no kitchen printer prints: printed before, a special item, held or void, a
// line with a state mark, a fuel or carried-over line.
bool never_routed(const std::uint8_t* l) {
    return l[oq::kLnPrinted] == '1' || l[30] == '9' || l[29] == 'H' || l[29] == 'V' || l[102] != ' ' || l[79] == 'f' ||
           l[79] == 'F';
}

// Text that waits for room in the spool beyond this is not kept: its order's tickets stay owed
// and are printed at the next start.
constexpr std::size_t kMostWaitingTexts = 4096;
constexpr char kKitchenPrefix[] = "[kitchen printing] ";

bool is_line(const std::uint8_t* r) { return r[oq::kKind] == oq::kKindLine || r[oq::kKind] == oq::kKindMessage; }

std::string printers_text(std::uint32_t mask) {
    std::string t;
    for (int p = 1; p <= kKitchenPrinters; ++p)
        if (mask & (1u << (p - 1))) t += (t.empty() ? "" : ", ") + std::to_string(p);
    return t;
}

bool read_location_record(BizShared& s) {
    std::string key = "001601";
    key.resize(kKeyBytes, ' ');
    return read_record_by_key(s, key.c_str(), 1) == 0;
}

}  // namespace

KitchenPrinting::KitchenPrinting(BizShared& s, platform::FileSystem& fs)
    : s_(s), spool_(fs), worker_(spool_), ticket_(s, tables_, *this), journal_(tables_, *this), dues_(fs) {
    spool_.set_on_ticket_done([this](int printer, long id, bool printed) { ticket_done(printer, id, printed); });
}

KitchenPrinting::~KitchenPrinting() {
    if (worker_.GetThread()) worker_.Stop();
}

void KitchenPrinting::set_outputs(routing::RoutingOutputs out) {
    out_ = out;
    spool_.set_outputs(out);
    worker_.set_outputs(std::move(out));
}

void KitchenPrinting::alert(const std::string& text, const std::string& event) {
    s_.ctx.show_error(text);
    s_.ctx.log(kKitchenPrefix + text);
    queues::note_event(s_.ctx, shared::kEventError, "KITCHEN", event);
    if (out_.console) out_.console(text);
}

std::array<int, kKitchenPrinters> KitchenPrinting::printer_ports() const {
    std::array<int, kKitchenPrinters> ports{};
    for (int p = 1; p <= kKitchenPrinters; ++p)
        ports[static_cast<std::size_t>(p - 1)] = tables_.printers[static_cast<std::size_t>(p)].location;
    return ports;
}

void KitchenPrinting::load_printer_routing() {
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
    for (const RoutingProblem& p : tables_.problems) alert(p.text, p.event);
}

void KitchenPrinting::ready_for_text() {
    if (!tables_loaded_) load_printer_routing();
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
    worker_.configure(printer_ports());
    worker_.Start(this);
    route_owed_tickets();
}

void KitchenPrinting::route_owed_tickets() {
    if (owed_routed_) return;
    owed_routed_ = true;
    if (!tables_loaded_) load_printer_routing();
    if (remote_off_) return;
    for (const TicketDue& due : dues_.load()) route_again(due);
    release_tickets();
}

void KitchenPrinting::route_again(const TicketDue& due) {
    char text[160], event[48];
    queues::QueueRecord header;
    // An entry noted before a closing names records of the queue that closing archived.
    const std::string queue_name =
        due.generation == 0 ? std::string("ORDER.QUE") : queues::order_file_name("Order", due.generation);
    std::unique_ptr<platform::RandomFile> archive;
    if (due.generation > 0) archive = s_.ctx.fs.open(s_.ctx.resolve(queue_name), platform::OpenMode::kRead);
    auto read = [&](long n, std::uint8_t* r) {
        if (due.generation == 0) return s_.ctx.queue.is_open() && s_.ctx.queue.read_order_que(n, r) == 1;
        return archive && queues::read_queue_record(*archive, n, r) == 1;
    };
    if (!read(due.header_record, header) || header[oq::kKind] != oq::kKindHeader ||
        std::memcmp(header + oq::kOrderNumber.at, due.order.data(), oq::kOrderNumber.len) != 0) {
        std::snprintf(text, sizeof text,
                      "Kitchen tickets of order %s owed since before the start cannot be printed: record %ld of "
                      "%s is not its header",
                      due.order.c_str(), due.header_record, queue_name.c_str());
        std::snprintf(event, sizeof event, "Order %s tickets not printed", due.order.c_str());
        alert(text, event);
        dues_.printers_due(due.id, 0);
        return;
    }
    std::vector<queues::OrderLine> lines;
    for (long n : due.line_records) {
        queues::OrderLine l;
        if (read(n, l.data()) && is_line(l.data()) &&
            std::memcmp(l.data() + oq::kOrderNumber.at, due.order.data(), oq::kOrderNumber.len) == 0 &&
            queues::field_number(l.data(), oq::kLnHeader) == due.header_record) {
            lines.push_back(l);
        } else {
            std::snprintf(text, sizeof text, "%sOrder %s: record %ld is none of its lines, not printed again",
                          kKitchenPrefix, due.order.c_str(), n);
            s_.ctx.log(text);
        }
    }
    const std::uint32_t owed = due.owed();
    current_due_ = due.id;
    due_printers_known_ = due.printers_known;
    ticket_.set_printer_filter(owed);
    // The posting listed only lines that were not printed before it, and marked those the
    // kitchen took: they are routed as they were posted, without that mark.
    std::int16_t count = 0;
    for (queues::OrderLine& l : lines) {
        l[oq::kLnPrinted] = ' ';
        route_with_header(0, count, l.data(), header);
    }
    route_with_header(1, count, header, header);
    ticket_.clear_printer_filter();
    const std::uint32_t made = ticket_.last_order_printers() & owed;
    std::snprintf(text, sizeof text, "kitchen tickets of order %s owed since before the start: printer %s",
                  due.order.c_str(), made ? printers_text(made).c_str() : "none");
    s_.ctx.log(kKitchenPrefix + std::string(text));
    if (out_.console && made) out_.console(text);
    // A printer it was owed to that its routing no longer gives a ticket: given up, and said so.
    if (due.printers_known) {
        for (int p = 1; p <= kKitchenPrinters; ++p) {
            if (!(owed & (1u << (p - 1))) || (made & (1u << (p - 1)))) continue;
            std::snprintf(text, sizeof text,
                          "Kitchen ticket of order %s for printer %d owed since before the start cannot be printed: "
                          "its routing gives that printer none now",
                          due.order.c_str(), p);
            std::snprintf(event, sizeof event, "Order %s printer %d not printed", due.order.c_str(), p);
            alert(text, event);
            dues_.printed(due.id, p);
        }
    }
}

void KitchenPrinting::stop_routing_worker() {
    if (worker_.GetThread()) worker_.Stop();
}

void KitchenPrinting::route_order_to_printers(int mode, std::int16_t& kitchen_count,
                                              const std::uint8_t* record) {
    ready_for_text();
    if (remote_off_) return;
    route_with_header(mode, kitchen_count, record, s_.ctx.posting_header());
}

void KitchenPrinting::route_with_header(int mode, std::int16_t& kitchen_count, const std::uint8_t* record,
                                        const std::uint8_t* header) {
    if (!settings_loaded_) load_ticket_settings();
    if (mode == 0) {
        if (never_routed(record)) return;
        ++kitchen_count;
        std::memcpy(last_line_, record, sizeof last_line_);
        for (const HeaderCopy& c : kHeaderCopies) std::memcpy(last_line_ + c.to, header + c.from, c.n);
        last_line_[kRoutedMark] = 'W';
        ticket_.format_kitchen_ticket(last_line_);
        return;
    }
    std::uint32_t made = 0;
    bool unrouted = false;
    if (kitchen_count >= 1) {
        last_line_[0] = kEndOfOrder;
        ticket_.format_kitchen_ticket(last_line_);
        made = ticket_.last_order_printers();
        unrouted = ticket_.last_order_unrouted();
    }
    // The order's entry now names its printers; with none it owes nothing. Served in a batch of
    // requests, the note is synced with the batch's notes, before any of its tickets is printed
    // (they are released after the batch's syncs): lost before that, the entry is routed again
    // whole at the next start, and nothing of it has printed.
    const bool batch = s_.ctx.batch.open;
    if (current_due_ >= 0 && !due_printers_known_ && made == 0 && unrouted) {
        // Kitchen dishes that no printer took (alerted): the order still owes its tickets, which
        // a start with its terminal's routing set up prints.
        const std::string order(reinterpret_cast<const char*>(last_line_ + oq::kOrderNumber.at),
                                oq::kOrderNumber.len);
        s_.ctx.log(std::string(kKitchenPrefix) + "Order " + order + ": no printer took its tickets, still owed");
    } else if (current_due_ >= 0 && !due_printers_known_) {
        if (!dues_.printers_due(current_due_, made, !batch)) {
            s_.ctx.log(std::string(kKitchenPrefix) +
                       "Remotes.Due: the printers of an order's tickets not written");
        } else if (batch) {
            sync_dues_with_batch();
        }
    }
    current_due_ = -1;
}

void KitchenPrinting::kitchen_tickets_due(const std::uint8_t* header, const std::vector<long>& line_records) {
    ready_for_text();
    if (remote_off_) return;
    const std::string order(reinterpret_cast<const char*>(header + oq::kOrderNumber.at), oq::kOrderNumber.len);
    // Served in a batch of requests, the note is synced once for all the batch's orders, ahead of
    // every other file of the batch: before the order's records are synced and before it is
    // answered.
    const bool batch = s_.ctx.batch.open;
    current_due_ = dues_.order_due(queues::record_link(header), order, line_records, !batch);
    due_printers_known_ = false;
    if (current_due_ >= 0 && batch) sync_dues_with_batch();
    if (current_due_ < 0) {
        alert("Kitchen tickets of order " + order +
                  ": C:\\TDrive\\Remotes.Due cannot be written; they are lost if the server ends before they print",
              "Order " + order + " tickets not noted");
    }
}

void KitchenPrinting::sync_dues_with_batch() {
    if (dues_sync_noted_) return;
    dues_sync_noted_ = true;
    s_.ctx.batch.ahead.push_back([this] {
        dues_sync_noted_ = false;
        if (dues_.sync()) return true;
        s_.ctx.log(std::string(kKitchenPrefix) + "Remotes.Due: the notes of orders' tickets not synced");
        return false;
    });
}

void KitchenPrinting::journal_print_record(const std::uint8_t* record) {
    ready_for_text();
    journal_.journal_print_record(record);
}

void KitchenPrinting::spool_report(int address, int printer, const ReportLineOut& out) {
    biz::spool_report(spool_, address, printer, out);
}

bool KitchenPrinting::put_ticket(int printer, const std::string& bytes, const char* what) {
    Text t;
    t.printer = printer;
    t.bytes = bytes;
    if (std::strcmp(what, "Ticket") == 0) {
        t.ticket = true;
        t.due = current_due_;
        t.order.assign(reinterpret_cast<const char*>(last_line_ + oq::kOrderNumber.at), oq::kOrderNumber.len);
    }
    made_.push_back(std::move(t));
    return true;
}

void KitchenPrinting::ticket_dropped(const char* order, const std::string& why) {
    alert("Order " + std::string(order) + ": a line is not printed on the kitchen printers: " + why,
          "Order " + std::string(order) + " ticket dropped");
}

std::size_t KitchenPrinting::waiting_text() const {
    std::lock_guard lock(waiting_mu_);
    return made_.size() + waiting_.size();
}

void KitchenPrinting::release_tickets() {
    if (made_.empty()) return;
    {
        std::lock_guard lock(waiting_mu_);
        for (Text& t : made_) {
            if (waiting_.size() >= kMostWaitingTexts) {
                char text[160];
                std::snprintf(text, sizeof text,
                              "Remote Printer %d Spool Full, %d texts wait: a ticket of order %s waits for the next "
                              "start",
                              t.printer, static_cast<int>(waiting_.size()), t.order.c_str());
                s_.ctx.show_error(text);
                s_.ctx.log(kKitchenPrefix + std::string(text));
                continue;
            }
            waiting_.push_back(std::move(t));
        }
    }
    made_.clear();
    pump_waiting();
}

void KitchenPrinting::pump_waiting() {
    std::lock_guard lock(waiting_mu_);
    std::uint32_t blocked = 0;
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        const std::uint32_t bit = 1u << (it->printer - 1);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(it->bytes.data());
        // Journal lines are marked too (with no entry of the dues): their end also makes room.
        if (!(blocked & bit) && spool_.put_ticket(it->printer, bytes, it->bytes.size(), it->due)) {
            it = waiting_.erase(it);
            continue;
        }
        // The printer's text keeps its order: what follows waits behind it.
        if (!(blocked & bit) && !it->told) {
            char text[128];
            std::snprintf(text, sizeof text, "Remote Printer %d Spool %s, %s Waits", it->printer,
                          spool_.ready() ? "Full" : "Not Ready", it->ticket ? "Ticket" : "Journal Record");
            s_.ctx.show_error(text);
            s_.ctx.log(kKitchenPrefix + std::string(text));
            it->told = true;
        }
        blocked |= bit;
        ++it;
    }
}

void KitchenPrinting::ticket_done(int printer, long id, bool printed) {
    if (id >= 0 && !dues_.printed(id, printer)) {
        s_.ctx.log(std::string(kKitchenPrefix) + "Remotes.Due: a printed ticket not noted");
    }
    if (!printed) {
        char text[96];
        std::snprintf(text, sizeof text, "Remote printer %d: a ticket was thrown away", printer);
        s_.ctx.log(kKitchenPrefix + std::string(text));
        if (out_.console) out_.console(text);
    }
    pump_waiting();
}

}  // namespace pos::biz
