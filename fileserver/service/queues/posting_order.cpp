#include "fileserver/service/queues/posting_order.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "fileserver/service/queues/charge_queue.h"
#include "fileserver/service/queues/order_index.h"
#include "fileserver/service/queues/order_queue_fields.h"
#include "fileserver/service/queues/posting_record.h"
#include "fileserver/service/queues/queue_events.h"
#include "fileserver/service/queues/table_status.h"
#include "platform/test_stop_point.h"

namespace pos::queues {
namespace {

constexpr char kBlank6[] = "      ";
constexpr char kRcvtrmf[] = "[rcvtrmf] ";

const char* setinx_name(int result) {
    switch (result) {
    case SX_EXISTS:
        return "SX_EXISTS";
    case SX_NEW:
        return "SX_NEW";
    case SX_NONCUR:
        return "SX_NONCUR";
    case SX_NOT_FOUND:
        return "SX_NOT_FOUND";
    default:
        return "Unknown Status";
    }
}

bool is_line_kind(std::uint8_t kind) { return kind == oq::kKindLine || kind == oq::kKindMessage; }

bool same_order(const std::uint8_t* a, const std::uint8_t* b) {
    return std::memcmp(a + oq::kOrderNumber.at, b + oq::kOrderNumber.at, oq::kOrderNumber.len) == 0;
}

// One order's posting: what it allocated and overwrote, so that a failed write can be undone.
class OrderPosting {
public:
    OrderPosting(ServerContext& ctx, std::vector<OrderLine>& lines, bool from_spool, const PostingNote& note)
        : ctx_(ctx), lines_(lines), spool_(from_spool), note_(note), h_(ctx.order.header),
          next_before_(ctx.queue.next_free) {}

    int run();

private:
    bool identify();
    void take_new_header_number();
    bool existing_record(long n, std::uint8_t kind_wanted, std::uint8_t* stored);
    bool own_line(long n);
    long chain_end();
    void number_lines();
    bool write_note();
    bool write_records();
    void undo();
    void post_records();
    void mark_printed(OrderLine& line, std::vector<OrderQueue::NumberedRecord>& printed);
    void grow_queue();
    void trace(const std::string& text) const { ctx_.log(kRcvtrmf + text); }

    struct Kept {
        long number;
        OrderLine image;
    };

    ServerContext& ctx_;
    std::vector<OrderLine>& lines_;
    bool spool_;
    const PostingNote& note_;
    std::uint8_t* h_;
    const long next_before_;
    bool renumber_ = false;
    bool header_new_ = false;
    bool key_added_ = false;
    bool write_header_ = false;
    bool chain_cut_ = false;
    long first_new_ = 0, last_new_ = 0;
    int new_count_ = 0;
    std::vector<std::array<std::uint8_t, 2>> marks_;  // bytes 80-81 as the terminal sent them
    std::vector<Kept> overwritten_;                   // records written over in place
};

void OrderPosting::take_new_header_number() {
    order_link_field(1, ctx_.queue.next_free++, h_);
    put_field_text(h_, oq::kHdrFirstLine, "");
    put_field_text(h_, oq::kHdrLastLine, "");
    renumber_ = true;
    header_new_ = true;
}

// A record that posting may write over: below the next free record, of the kind wanted and of
// the same order. Anything else would overwrite another order or leave a hole.
bool OrderPosting::existing_record(long n, std::uint8_t kind_wanted, std::uint8_t* stored) {
    if (n < 2 || n >= next_before_) return false;
    if (ctx_.queue.read_order_que(n, stored) != 1) return false;
    bool kind_ok = kind_wanted == oq::kKindHeader ? stored[oq::kKind] == oq::kKindHeader : is_line_kind(stored[oq::kKind]);
    return kind_ok && same_order(stored, h_);
}

bool OrderPosting::identify() {
    const char* order = reinterpret_cast<const char*>(h_ + oq::kOrderNumber.at);
    QueueRecord stored;
    if (h_[oq::kHdrState] != ' ') {
        if (!existing_record(record_link(h_), oq::kKindHeader, stored)) take_new_header_number();
        return true;
    }
    long n = 0;
    int r = setinx(ctx_, 0, ' ', order, kBlank6, &n);
    if (spool_) trace(std::string("setinx returned ") + setinx_name(r));
    switch (r) {
    case SX_NEW:
        key_added_ = true;
        take_new_header_number();
        break;
    case SX_EXISTS:
        if (record_link(h_) != n) {
            char counts[9];
            std::memcpy(counts, h_ + oq::kHdrCounts.at, sizeof counts);
            if (!open_order_by_number(ctx_, order, kBlank6, false, ctx_.terminal_slot)) return false;
            std::memcpy(h_ + oq::kHdrCounts.at, counts, sizeof counts);
            renumber_ = true;
        }
        break;
    default:
        // The index could not be used: the header's own number stands when it names this
        // order's stored header, otherwise the order is taken as new.
        if (!existing_record(record_link(h_), oq::kKindHeader, stored)) take_new_header_number();
        break;
    }
    if (spool_ && ctx_.queue.read_order_que(record_link(h_), stored) == 1) {
        trace("File Ord: |" + record_text(h_) + "|");
        for (QueueField f : {oq::kHdrFirstLine, oq::kHdrLastLine}) {
            long v = field_number(stored, f);
            if (v >= 1 && v <= 99999) std::memcpy(h_ + f.at, stored + f.at, f.len);
        }
    }
    return true;
}

// A line of this order that names this header, below the records this posting takes.
bool OrderPosting::own_line(long n) {
    QueueRecord stored;
    return existing_record(n, oq::kKindLine, stored) && field_number(stored, oq::kLnHeader) == record_link(h_);
}

// The line the order's next line is chained to: the header's last line. A last line that is not
// this order's own (past the day's records after a cut queue, or another order's record by now)
// would chain the new lines into another order: the stored header's chain is taken instead, or
// the chain starts anew.
long OrderPosting::chain_end() {
    const long last = field_number(h_, oq::kHdrLastLine);
    if (last == 0 || own_line(last)) return last;
    const std::string was(reinterpret_cast<const char*>(h_ + oq::kHdrLastLine.at), oq::kHdrLastLine.len);
    QueueRecord stored;
    const bool kept = existing_record(record_link(h_), oq::kKindHeader, stored) &&
                      own_line(field_number(stored, oq::kHdrLastLine));
    for (QueueField f : {oq::kHdrFirstLine, oq::kHdrLastLine}) {
        if (kept) {
            std::memcpy(h_ + f.at, stored + f.at, f.len);
        } else {
            put_field_text(h_, f, "");
        }
    }
    char text[120];
    std::snprintf(text, sizeof text, "ORDER.QUE order %.6s: last line %s is not its own, chain cut",
                  reinterpret_cast<const char*>(h_ + oq::kOrderNumber.at), was.c_str());
    char event[48];
    std::snprintf(event, sizeof event, "Order %.6s chain cut at posting",
                  reinterpret_cast<const char*>(h_ + oq::kOrderNumber.at));
    report_fault(ctx_, "[post_order] ", text, "ORDERQUE", event);
    chain_cut_ = true;
    return field_number(h_, oq::kHdrLastLine);
}

void OrderPosting::number_lines() {
    const long header = record_link(h_);
    long previous = chain_end();
    QueueRecord stored;
    for (OrderLine& line : lines_) {
        std::uint8_t* l = line.data();
        long link = record_link(l);
        bool in_place = !renumber_ && link >= 1 && existing_record(link, oq::kKindLine, stored);
        if (in_place) {
            Kept kept{link, {}};
            std::memcpy(kept.image.data(), stored, oq::kRecordBytes);
            overwritten_.push_back(kept);
        } else {
            link = ctx_.queue.next_free++;
            order_link_field(1, link, l);
            put_field_digits(l, oq::kLnPrevious, previous);
            put_field_digits(l, oq::kLnHeader, header);
            previous = link;
            last_new_ = link;
            if (first_new_ == 0) first_new_ = link;
            ++new_count_;
        }
        marks_.push_back({l[oq::kLnSent], l[oq::kLnToSend]});
        if (l[oq::kKind] == oq::kKindLine) {
            l[oq::kLnToSend] = '0';
            l[oq::kLnSent] = '1';
        }
    }
    if (new_count_ > 0) {
        if (field_number(h_, oq::kHdrFirstLine) < 1) put_field_digits(h_, oq::kHdrFirstLine, first_new_);
        put_field_digits(h_, oq::kHdrLastLine, last_new_);
    }
    // A header that took a new number is always written: without it its number would stay a
    // hole in the queue; so is a header whose chain was cut.
    write_header_ = new_count_ > 0 || h_[oq::kHdrChanged] == '1' || header_new_ || chain_cut_;
    if (write_header_) stamp_table_open_time(ctx_, h_);
}

// The posting's last write is the header when it is written, else its last line.
bool OrderPosting::write_note() {
    if (!note_) return true;
    if (write_header_) return note_(record_link(h_), h_);
    if (lines_.empty()) return note_(0, h_);
    return note_(record_link(lines_.back().data()), lines_.back().data());
}

bool OrderPosting::write_records() {
    std::vector<OrderQueue::NumberedRecord> records;
    records.reserve(lines_.size());
    for (OrderLine& line : lines_) records.emplace_back(record_link(line.data()), line.data());
    if (!records.empty() && ctx_.queue.write_order_records(records) != 1) return false;
    if (!write_header_) return true;
    long n = record_link(h_);
    if (!header_new_) {
        Kept kept{n, {}};
        if (ctx_.queue.read_order_que(n, kept.image.data()) == 1) overwritten_.push_back(kept);
    }
    return ctx_.queue.write_order_que(n, h_) == 1;
}

void OrderPosting::undo() {
    long last = ctx_.queue.next_free - 1;
    if (last > static_cast<long>(oq::kMaxRecord)) last = oq::kMaxRecord;
    ctx_.queue.write_empty_records(next_before_, last);
    for (Kept& kept : overwritten_) ctx_.queue.write_order_que(kept.number, kept.image.data());
    ctx_.queue.next_free = next_before_;
    if (key_added_) {
        setinx(ctx_, 1, ' ', reinterpret_cast<const char*>(h_ + oq::kOrderNumber.at), kBlank6, nullptr);
    }
    ctx_.queue.sync();
}

// A line the kitchen printers took is stored with its printed mark, so that sent again (changed,
// voided and restored) it is not printed again. Its record was written before the routing: it
// is written once more, with the order's other printed lines once all are routed.
void OrderPosting::mark_printed(OrderLine& line, std::vector<OrderQueue::NumberedRecord>& printed) {
    if (line[oq::kKind] != oq::kKindLine) return;
    line[oq::kLnPrinted] = '1';
    printed.emplace_back(record_link(line.data()), line.data());
}

void OrderPosting::post_records() {
    BusinessHooks* hooks = ctx_.business;
    std::int16_t kitchen = 0;
    long& highest = ctx_.queue.highest_written;
    if (hooks) {
        // The order's records are in ORDER.QUE: its tickets are owed from here on, so that an end
        // of the server before they are printed leaves them to be routed again at its start.
        // A line printed by an earlier posting owes nothing.
        std::vector<long> records;
        records.reserve(lines_.size());
        for (const OrderLine& line : lines_)
            if (line[oq::kLnPrinted] != '1') records.push_back(record_link(line.data()));
        hooks->kitchen_tickets_due(h_, records);
    }
    std::vector<OrderQueue::NumberedRecord> printed;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::uint8_t* stored = lines_[i].data();
        OrderLine as_sent = lines_[i];
        as_sent[oq::kLnSent] = marks_[i][0];
        as_sent[oq::kLnToSend] = marks_[i][1];
        if (hooks) {
            const std::int16_t routed = kitchen;
            hooks->route_order_to_printers(0, kitchen, as_sent.data());
            if (kitchen != routed) mark_printed(lines_[i], printed);
            hooks->update_item_from_transaction(as_sent.data());
        }
        // The charge queue takes the line as stored, as the start-up rebuild copies it again.
        post_charge_record(ctx_, stored);
        platform::test_stop_point("post_order_record");
        post_order_record(ctx_, 1, as_sent.data());
        if (record_link(stored) > highest) highest = record_link(stored);
        if (hooks && stored[oq::kLnType] != ' ') hooks->post_fuel_transaction(1, stored);
        if (hooks) hooks->journal_print_record(stored);
    }
    if (!printed.empty()) ctx_.queue.write_order_records(printed);
    if (hooks) hooks->route_order_to_printers(1, kitchen, h_);
    if (!write_header_) return;
    if (hooks) hooks->update_item_from_transaction(h_);
    post_order_record(ctx_, 1, h_);
    if (record_link(h_) > highest) highest = record_link(h_);
    if (hooks) hooks->journal_print_record(h_);
    if (h_[oq::kHdrClosed] == '1' && h_[oq::kHdrState] != 'A') {
        setinx(ctx_, 1, ' ', reinterpret_cast<const char*>(h_ + oq::kOrderNumber.at), kBlank6, nullptr);
    }
}

// Past the allocation the queue is given another stretch of empty records at once, so that
// later postings neither grow the file record by record nor copy it again.
void OrderPosting::grow_queue() {
    OrderQueue& q = ctx_.queue;
    if (q.highest_written <= q.allocated) return;
    long target = q.highest_written + kQueueGrowthRecords;
    if (target > static_cast<long>(oq::kMaxRecord)) target = oq::kMaxRecord;
    if (q.write_empty_records(q.next_free, target)) q.allocated = target;
    ctx_.show(kStatusText, "Extending ORDER.QUE");
}

int OrderPosting::run() {
    ctx_.clock.refresh();
    if (!identify()) return -1;
    number_lines();
    // A full queue takes no record of the order: it would take the records that fit, refuse the
    // rest and leave the order half in the queue.
    if (ctx_.queue.next_free - 1 > static_cast<long>(oq::kMaxRecord)) {
        char text[48];
        std::snprintf(text, sizeof text, "Transaction limit exceeded: %8ld", static_cast<long>(oq::kMaxRecord) + 1);
        ctx_.show_error(text);
        undo();
        return kPostingQueueFull;
    }
    if (!write_note() || !write_records()) {
        undo();
        return -1;
    }
    post_records();
    grow_queue();
    sync_queue_request(ctx_);
    return static_cast<int>(lines_.size());
}

}  // namespace

int post_taken_order(ServerContext& ctx, std::vector<OrderLine>& lines, bool from_spool, const PostingNote& note) {
    OrderPosting posting(ctx, lines, from_spool, note);
    return posting.run();
}

}  // namespace pos::queues
