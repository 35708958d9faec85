#include "fileserver/service/queues/queue_salvage.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "fileserver/service/queues/order_queue_control.h"
#include "fileserver/service/queues/order_queue_fields.h"
#include "fileserver/service/queues/queue_events.h"
#include "fileserver/service/shared/event_log.h"

namespace pos::queues {
namespace {

constexpr std::size_t kRecord = oq::kRecordBytes;
constexpr char kPrefix[] = "[rebuild_from_order_que] ";
constexpr char kShortText[] = "ORDERQUE";

enum class State : std::uint8_t { kRecord, kEmpty, kDamaged };

// Why a record is changed.
enum Mend : int { kUnfinished, kStray, kRestored, kDamaged, kFilled, kChainCut, kMendKinds };

bool is_line_kind(std::uint8_t kind) { return kind == oq::kKindLine || kind == oq::kKindMessage; }

bool known_kind(std::uint8_t kind) {
    return kind == oq::kKindHeader || kind == oq::kKindLine || kind == oq::kKindControl ||
           kind == oq::kKindMessage || kind == oq::kKindCarried;
}

bool all_fill(const std::uint8_t* r) {
    for (std::size_t i = 0; i < oq::kLineEnd; ++i)
        if (r[i] != oq::kEmptyFill) return false;
    return true;
}

bool same_order(const std::uint8_t* a, const std::uint8_t* b) {
    return std::memcmp(a + oq::kOrderNumber.at, b + oq::kOrderNumber.at, oq::kOrderNumber.len) == 0;
}

std::string printf_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printf_text(const char* format, ...) {
    char line[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

class Salvage {
public:
    Salvage(ServerContext& ctx, std::vector<std::uint8_t>& q)
        : ctx_(ctx), q_(q), held_(static_cast<long>(q.size() / kRecord)),
          state_(static_cast<std::size_t>(held_ + 1), State::kRecord) {}

    long run();

private:
    struct Change {
        long n;
        QueueRecord found;  // the record as the start-up found it
        Mend why;
    };

    std::uint8_t* rec(long n) { return q_.data() + static_cast<std::size_t>(n - 1) * kRecord; }
    State& state(long n) { return state_[static_cast<std::size_t>(n)]; }
    void plan(long n, const std::uint8_t* image, Mend why, const std::string& trace);
    long classify();
    void restore_links();
    long take_back_tail(long last);
    void fill_gaps(long end);
    void cut_chains(long end);
    bool save_aside();
    void apply();
    void report();

    ServerContext& ctx_;
    std::vector<std::uint8_t>& q_;
    const long held_;
    std::vector<State> state_;
    std::vector<Change> changes_;
    std::map<long, std::size_t> changed_;  // record -> its entry in changes_
    std::array<long, kMendKinds> counts_{};
};

// The image replaces the record in memory at once; the file is written by apply() once the
// records as found are kept aside. A record changed twice keeps the bytes it was found with.
void Salvage::plan(long n, const std::uint8_t* image, Mend why, const std::string& trace) {
    auto it = changed_.find(n);
    if (it == changed_.end()) {
        Change c{n, {}, why};
        std::memcpy(c.found, rec(n), kRecord);
        changed_[n] = changes_.size();
        changes_.push_back(c);
    } else {
        changes_[it->second].why = why;
    }
    std::memmove(rec(n), image, kRecord);
    ++counts_[why];
    ctx_.log(std::string(kPrefix) + printf_text("ORDER.QUE record %ld: ", n) + trace);
}

// Returns the highest record that is not empty (1 when there is none).
long Salvage::classify() {
    long last = 1;
    for (long n = 2; n <= held_; ++n) {
        const std::uint8_t* r = rec(n);
        if (all_fill(r)) {
            state(n) = State::kEmpty;
            continue;
        }
        state(n) = r[0] == oq::kEmptyFill ? State::kDamaged : State::kRecord;
        last = n;
    }
    return last;
}

// A record is its own number in its link field: fill bytes there and nowhere else are mended
// without losing anything of the record.
void Salvage::restore_links() {
    for (long n = 2; n <= held_; ++n) {
        if (state(n) != State::kDamaged) continue;
        QueueRecord mended;
        std::memcpy(mended, rec(n), kRecord);
        order_link_field(1, n, mended);
        if (std::memchr(mended, oq::kEmptyFill, oq::kLineEnd) != nullptr || !known_kind(mended[oq::kKind])) continue;
        plan(n, mended, kRestored, "link field restored");
        state(n) = State::kRecord;
    }
}

// Lines at the end of the written records that their header's chain does not reach were written
// by a posting that a crash cut short (its header is written last); a line whose header field
// names no header of its order was written by no posting at all.
long Salvage::take_back_tail(long last) {
    QueueRecord empty;
    make_empty_record(empty);
    long end = last + 1;
    while (end > 2) {
        const long n = end - 1;
        if (state(n) == State::kEmpty) {
            --end;
            continue;
        }
        if (state(n) == State::kDamaged) break;
        const std::uint8_t* r = rec(n);
        if (!is_line_kind(r[oq::kKind])) break;
        const long h = field_number(r, oq::kLnHeader);
        Mend why = kStray;
        if (h >= 2 && h < n) {
            const std::uint8_t* header = rec(h);
            if (state(h) == State::kEmpty) {
                why = kUnfinished;
            } else if (state(h) == State::kRecord && header[oq::kKind] == oq::kKindHeader && same_order(header, r)) {
                if (field_number(header, oq::kHdrLastLine) >= n) break;
                why = kUnfinished;
            }
        }
        plan(n, empty, why,
             why == kUnfinished ? "line of an unfinished posting taken back"
                                : "line on no order's chain moved to ORDERDMG.QUE");
        state(n) = State::kEmpty;
        --end;
    }
    return end;
}

void Salvage::fill_gaps(long end) {
    for (long n = 2; n < end; ++n) {
        if (state(n) == State::kRecord) continue;
        QueueRecord filler;
        make_control_record(ctx_, 0, kControlNone, 0, 0, filler);
        order_link_field(1, n, filler);
        const bool damaged = state(n) == State::kDamaged;
        plan(n, filler, damaged ? kDamaged : kFilled,
             damaged ? "damaged, moved to ORDERDMG.QUE and replaced by a control record"
                     : "empty among the orders, filled with a control record");
        state(n) = State::kRecord;
    }
}

void Salvage::cut_chains(long end) {
    // The first and the last line of every header's order below the end.
    std::map<long, std::pair<long, long>> lines;
    for (long n = 2; n < end; ++n) {
        const std::uint8_t* r = rec(n);
        if (!is_line_kind(r[oq::kKind])) continue;
        const long h = field_number(r, oq::kLnHeader);
        if (h < 2 || h >= end || rec(h)[oq::kKind] != oq::kKindHeader || !same_order(rec(h), r)) continue;
        auto& span = lines[h];
        if (span.first == 0) span.first = n;
        span.second = n;
    }
    for (long n = 2; n < end; ++n) {
        const std::uint8_t* h = rec(n);
        if (h[oq::kKind] != oq::kKindHeader) continue;
        auto own_line = [&](long at) {
            return at == 0 || (at >= 2 && at < end && is_line_kind(rec(at)[oq::kKind]) &&
                               field_number(rec(at), oq::kLnHeader) == n && same_order(rec(at), h));
        };
        // An order whose lines an accepted transfer moved into another order is closed with the
        // chain those lines had: by now they are lines of the order it names as linked, marked
        // as moved in. That chain is sound; cut, the order would lose its header to the damaged
        // file at every start.
        auto moved_line = [&](long at) {
            return h[oq::kHdrState] == 'A' && at >= 2 && at < end && is_line_kind(rec(at)[oq::kKind]) &&
                   rec(at)[oq::kLnCarry] == 'A' &&
                   std::memcmp(rec(at) + oq::kOrderNumber.at, h + oq::kHdrLinkedOrder.at, oq::kOrderNumber.len) == 0;
        };
        const long last = field_number(h, oq::kHdrLastLine), first = field_number(h, oq::kHdrFirstLine);
        const bool last_ok = own_line(last) || moved_line(last);
        const bool first_ok = own_line(first) || moved_line(first);
        if (last_ok && first_ok) continue;
        QueueRecord cut;
        std::memcpy(cut, h, kRecord);
        auto span = lines.find(n);
        if (span == lines.end()) {
            put_field_text(cut, oq::kHdrFirstLine, "");
            put_field_text(cut, oq::kHdrLastLine, "");
        } else {
            if (!last_ok) put_field_digits(cut, oq::kHdrLastLine, span->second.second);
            if (!first_ok) put_field_digits(cut, oq::kHdrFirstLine, span->second.first);
        }
        plan(n, cut, kChainCut,
             printf_text("order %.6s: chain %.5s-%.5s past the day's records, cut to %.5s-%.5s",
                         reinterpret_cast<const char*>(h + oq::kOrderNumber.at),
                         reinterpret_cast<const char*>(h + oq::kHdrFirstLine.at),
                         reinterpret_cast<const char*>(h + oq::kHdrLastLine.at),
                         reinterpret_cast<const char*>(cut + oq::kHdrFirstLine.at),
                         reinterpret_cast<const char*>(cut + oq::kHdrLastLine.at)));
    }
}

// The records as found, appended to ORDERDMG.QUE and synced before ORDER.QUE is touched.
bool Salvage::save_aside() {
    std::vector<std::uint8_t> found;
    for (const Change& c : changes_) {
        if (c.why == kFilled) continue;  // an empty record: nothing to keep
        found.insert(found.end(), c.found, c.found + kRecord);
    }
    if (found.empty()) return true;
    auto aside = ctx_.fs.open(ctx_.resolve(kOrderQueDamagedName), platform::OpenMode::kCreate, kQueueFilePerms);
    if (!aside) return false;
    long long size = aside->size();
    if (size < 0) return false;
    std::uint64_t at = static_cast<std::uint64_t>(size) / kRecord * kRecord;
    return aside->write_at(at, found.data(), found.size()) && aside->sync();
}

void Salvage::apply() {
    if (changes_.empty()) return;
    const bool kept = save_aside();
    if (!kept) {
        report_fault(ctx_, kPrefix, "Cannot write: ORDERDMG.QUE", kShortText, "Cannot write: ORDERDMG.QUE");
    }
    for (Change& c : changes_) {
        std::uint8_t* r = rec(c.n);
        if (!kept && c.why == kDamaged) {
            // Its bytes would be lost: it stays, and readers stop there until it is mended.
            std::memcpy(r, c.found, kRecord);
            --counts_[kDamaged];
            continue;
        }
        if (all_fill(r)) {
            ctx_.queue.write_empty_records(c.n, c.n);
        } else {
            ctx_.queue.write_order_que(c.n, r);
        }
    }
    ctx_.queue.sync();
}

void Salvage::report() {
    if (counts_[kUnfinished] > 0) {
        std::string text =
            printf_text("ORDER.QUE: %ld records of an unfinished posting taken back", counts_[kUnfinished]);
        ctx_.show(kStatusText, text);
        ctx_.log(kPrefix + text);
        note_event(ctx_, shared::kEventWarning, kShortText,
                   printf_text("Cut posting: %ld records taken back", counts_[kUnfinished]));
    }
    struct Line {
        long count;
        const char* text;
        const char* event;
    };
    const Line lines[] = {
        {counts_[kStray] + counts_[kDamaged], "ORDER.QUE: %ld damaged records moved to ORDERDMG.QUE",
         "%ld damaged records moved to ORDERDMG"},
        {counts_[kRestored], "ORDER.QUE: %ld damaged link fields restored", "%ld damaged link fields restored"},
        {counts_[kFilled], "ORDER.QUE: %ld empty records among the orders filled",
         "%ld empty records among orders filled"},
        {counts_[kChainCut], "ORDER.QUE: %ld order chains cut", "%ld order chains cut"},
    };
    for (const Line& l : lines) {
        if (l.count <= 0) continue;
        char text[96], event[64];
        std::snprintf(text, sizeof text, l.text, l.count);
        std::snprintf(event, sizeof event, l.event, l.count);
        report_fault(ctx_, kPrefix, text, kShortText, event);
    }
}

long Salvage::run() {
    const long last = classify();
    restore_links();
    const long end = take_back_tail(last);
    fill_gaps(end);
    cut_chains(end);
    apply();
    report();
    return end;
}

}  // namespace

long salvage_order_records(ServerContext& ctx, std::vector<std::uint8_t>& queue) {
    Salvage salvage(ctx, queue);
    return salvage.run();
}

}  // namespace pos::queues
