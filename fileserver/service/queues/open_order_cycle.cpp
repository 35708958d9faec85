/*
 * Writes the next day's order queue from the day's one in a single run. flcpy builds a Cycle,
 * whose run opens the index, the input, the output and the journal, writes the header record,
 * carries the kind '5' records and then the open orders, and pads the rest of the allocation. The
 * carrying steps share position_, the next free output record, so the order in which they run
 * fixes the new numbering. Carried records go through write_out, which also feeds the journal;
 * empty records bypass it. The context's order header buffer serves as workspace and is
 * overwritten.
 */
#include "fileserver/service/queues/open_order_cycle.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "common/keyeddb/keyed_files.h"
#include "fileserver/service/queues/order_index.h"
#include "fileserver/service/queues/order_queue_fields.h"

namespace pos::queues {

using namespace pos::kdb;

namespace {

constexpr std::size_t kRecord = oq::kRecordBytes;
using LineImage = std::array<std::uint8_t, kRecord>;

// Records count from 1, so record 1 lies at offset 0 and record 3 at 2 * kRecord. n must be at
// least 1: 0 would wrap to a huge unsigned offset.
std::uint64_t offset_of(long n) { return static_cast<std::uint64_t>(n - 1) * kRecord; }

class Cycle {
public:
    Cycle(ServerContext& ctx, std::string_view input, std::string_view output, const FlcpyOptions& options)
        : ctx_(ctx), input_name_(input), output_name_(output), options_(options) {}
    bool run();

private:
    // The prefix is passed as the first argument, so a format must begin with %s to take it. Text
    // beyond 511 characters is cut.
    template <typename... Args>
    void log(const char* format, Args... args) const {
        char text[512];
        std::snprintf(text, sizeof text, format, "[flcpy] ", args...);
        ctx_.log(text);
    }
    void write_out(long n, std::uint8_t* record);
    void carry_kind5_records();
    void carry_open_orders();
    void carry_order(long header_number);
    void stamp_input_header();

    ServerContext& ctx_;
    std::string input_name_, output_name_;
    FlcpyOptions options_;
    // Cleared by a failed write or sync of the output; a missing input or a failing journal leaves
    // it true.
    bool whole_ = true;
    std::unique_ptr<platform::RandomFile> in_, out_, journal_;
    // Byte offset of the next journal record. It moves on only after a successful write, so a
    // failed one leaves no gap.
    std::uint64_t journal_end_ = 0;
    long position_ = 2;
};

void Cycle::write_out(long n, std::uint8_t* record) {
    set_line_end(record);
    if (!out_->write_at(offset_of(n), record, kRecord)) {
        whole_ = false;
        log("%sError: %d Writing Output File: %s", errno, output_name_.c_str());
    }
    if (journal_ && journal_->write_at(journal_end_, record, kRecord)) journal_end_ += kRecord;
}

// Scans the input from record 1 to its first empty or unreadable record. The '0' put at the start
// of the order number marks a record as carried, so a later cycle that meets it passes over it.
void Cycle::carry_kind5_records() {
    if (!in_) return;
    QueueRecord r;
    for (long n = 1; read_queue_record(*in_, n, r) == 1 && !is_empty_record(r); ++n) {
        if (r[oq::kKind] != oq::kKindCarried || r[oq::kOrderNumber.at] == '0') continue;
        r[oq::kOrderNumber.at] = '0';
        order_link_field(1, position_, r);
        write_out(position_++, r);
    }
}

// One open order: its header at the output position, its lines after it in their former order.
// The chain is followed first, so a broken chain carries the lines it leads to and leaves no
// gap in the new file.
void Cycle::carry_order(long header_number) {
    std::uint8_t* h = ctx_.order.header;
    if (!in_ || read_queue_record(*in_, header_number, h) != 1 || h[oq::kHdrClosed] == '1') return;
    long count = field_number(h, oq::kHdrLinesNew) + field_number(h, oq::kHdrLinesPosted);
    if (count <= 0) return;
    // A blank first link is turned into digits so that the check below does not drop the order;
    // the walk itself starts from the last link.
    if (field_is_blank(h, oq::kHdrFirstLine)) put_field_text(h, oq::kHdrFirstLine, "00000");
    if (!field_is_digits(h, oq::kHdrFirstLine) || !field_is_digits(h, oq::kHdrLastLine)) return;

    std::vector<LineImage> lines;  // newest first
    // Goes from the newest line back through the previous links until a link of 0. The header's
    // line count bounds the walk, so a chain that loops still ends.
    long next = field_number(h, oq::kHdrLastLine);
    for (long i = 0; i < count && next > 0; ++i) {
        LineImage line;
        if (read_queue_record(*in_, next, line.data()) != 1 || is_empty_record(line.data())) break;
        // A line must name this header and carry this order's number; otherwise the chain has
        // strayed into another order and the walk stops with what it has.
        if (field_number(line.data(), oq::kLnHeader) != record_link(h) ||
            std::memcmp(line.data() + oq::kOrderNumber.at, h + oq::kOrderNumber.at, oq::kOrderNumber.len) != 0) {
            break;
        }
        next = field_number(line.data(), oq::kLnPrevious);
        lines.push_back(line);
    }
    const long found = static_cast<long>(lines.size());
    const long at = position_;
    order_link_field(1, at, h);
    if (found > 0) {
        put_field_digits(h, oq::kHdrFirstLine, at + 1);
        put_field_digits(h, oq::kHdrLastLine, at + found);
    } else {
        put_field_text(h, oq::kHdrFirstLine, "");
        put_field_text(h, oq::kHdrLastLine, "");
    }
    write_out(at, h);
    // The newest line stands first in the vector, so it takes the highest number and k counts
    // down. In the example 13 points back to 12 and 12 to 11, while 11 gets 0 because only the
    // header precedes it.
    long k = at + found;
    for (LineImage& line : lines) {
        std::uint8_t* l = line.data();
        order_link_field(1, k, l);
        put_field_digits(l, oq::kLnPrevious, k - 1 == at ? 0 : k - 1);
        put_field_digits(l, oq::kLnHeader, at);
        l[oq::kLnCarry] = 'f';
        write_out(k, l);
        --k;
    }
    // Ends the data written so far; the next order's header overwrites it. When the orders run
    // past the allocation, the padding in run writes nothing and this record remains as the end.
    QueueRecord empty;
    make_empty_record(empty);
    position_ = at + found + 1;
    if (!out_->write_at(offset_of(position_), empty, kRecord)) {
        whole_ = false;
        log("%sError: %d Writing Output File: %s", errno, output_name_.c_str());
    }
}

void Cycle::carry_open_orders() {
    IndexControlBlock* index = ctx_.keyed ? ctx_.keyed->get_index(kOrderIndexSlot) : nullptr;
    if (!index) return;
    std::uint8_t key[kMaxKeySize];
    std::uint16_t value = 0;
    std::uint8_t tag = 0;
    // The ' ' keys sort before the '9' keys, so orders under their own number are renumbered first
    // and transferred ones after them. The tag is the high part of the record number: tag 1 with
    // value 10 is record 65546.
    for (int more = firstkey(index, key, &value, &tag); more && key[0] >= 0x20;
         more = findkey(index, 3, key, &value, &tag)) {
        long n = static_cast<long>(tag) * 65536 + value;
        carry_order(n);
    }
}

void Cycle::stamp_input_header() {
    if (!in_) return;
    log("%sSeeking Header Rec File: %s", input_name_.c_str());
    log("%sRead Header Rec File: %s", input_name_.c_str());
    QueueRecord r1;
    long got = in_->read_at(0, r1, kRecord);
    if (got != static_cast<long>(kRecord)) {
        log("%sRead Error: %d Header Rec File: %s", errno, input_name_.c_str());
        return;
    }
    ctx_.clock.refresh();
    // Only these two fields change; the rest of the record goes back as it was read.
    std::memcpy(r1 + oq::kR1CycleDate.at, ctx_.clock.date, 6);
    std::memcpy(r1 + oq::kR1CycleTime.at, ctx_.clock.time, 6);
    log("%sSeeking Header Rec File: %s", input_name_.c_str());
    log("%sWriting Header Rec File: %s", input_name_.c_str());
    if (!in_->write_at(0, r1, kRecord) || !in_->sync()) {
        log("%sWrite Error: %d Header Rec File: %s", errno, input_name_.c_str());
    }
}

bool Cycle::run() {
    if (!ctx_.fs.exists(ctx_.resolve("C:\\Pos\\Order.Inx"))) log("%sError: %d Opening Order.Inx", ENOENT);
    if (!open_order_index(ctx_)) log("%sox_open() Can not Open Order.Inx");

    // Cleared so that the number logged below comes from this open and not from an earlier
    // failure.
    errno = 0;
    in_ = ctx_.fs.open(ctx_.resolve(input_name_), platform::OpenMode::kReadWrite);
    // A day without a queue carries nothing; the output is whole all the same.
    if (!in_) log("%sError: %d Opening Input File: %s", errno, input_name_.c_str());

    const long allocated = static_cast<long>(ctx_.settings.allocation());
    const std::filesystem::path out_path = ctx_.resolve(output_name_);
    if (ctx_.fs.exists(out_path)) {
        auto probe = ctx_.fs.open(out_path, platform::OpenMode::kRead);
        long long size = probe ? probe->size() : 0;
        probe.reset();
        // Padding stops at the allocation, so records of a longer old file would survive beyond
        // it. A file of that size or less can stay, since its records are overwritten from the
        // first to the last.
        if (size > static_cast<long long>(allocated) * static_cast<long long>(kRecord)) {
            log("%sRemoving Output File: %s", output_name_.c_str());
            if (!ctx_.fs.remove(out_path)) log("%sError: %d Removing Output File: %s", errno, output_name_.c_str());
        }
    }
    errno = 0;
    out_ = ctx_.fs.open(out_path, platform::OpenMode::kCreate, kQueueFilePerms);
    if (!out_) {
        log("%sError: %d Opening Output File: %s", errno, output_name_.c_str());
        close_order_index(ctx_);
        return false;
    }
    // The journal starts again with the new file's records (emptied: a longer old journal would
    // otherwise keep the old day's records after the new ones).
    if (options_.journal) {
        journal_ = ctx_.fs.open(ctx_.resolve("OrderQ.Seq"), platform::OpenMode::kCreateTrunc, kQueueFilePerms);
    }
    log("%sCycling Open Orders");

    QueueRecord r1;
    make_blank_record(r1);
    put_field_text(r1, oq::kR1Number, "0001");
    put_field_text(r1, oq::kR1State, "CLOSE");
    put_field_text(r1, oq::kR1Name, "ORDER   QUE");
    ctx_.clock.refresh();
    std::memcpy(r1 + oq::kR1Time.at, ctx_.clock.time, 6);
    std::memcpy(r1 + oq::kR1Date.at, ctx_.clock.date, 6);
    write_out(1, r1);

    position_ = 2;
    carry_kind5_records();
    carry_open_orders();
    close_order_index(ctx_);

    QueueRecord empty;
    make_empty_record(empty);
    for (long n = position_; n <= allocated; ++n) {
        if (!out_->write_at(offset_of(n), empty, kRecord)) {
            whole_ = false;
            log("%sError: %d EOF Padding Output File: %s", errno, output_name_.c_str());
            break;
        }
    }
    if (!out_->sync()) whole_ = false;
    out_.reset();
    if (journal_) journal_->sync();
    journal_.reset();

    // The stamp comes after the new file is synced and closed, so a run cut short before this
    // point leaves the input's header untouched.
    if (options_.stamp_input) stamp_input_header();
    in_.reset();
    log("%sCycle Open Orders Complete");
    return whole_;
}

}  // namespace

bool flcpy(ServerContext& ctx, std::string_view input_name, std::string_view output_name,
           const FlcpyOptions& options) {
    Cycle cycle(ctx, input_name, output_name, options);
    return cycle.run();
}

std::string order_file_name(std::string_view base, int n) {
    std::string name(base);
    if (n > 0) name += std::to_string(n);
    return name + ".que";
}

}  // namespace pos::queues
