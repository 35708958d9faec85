#include "fileserver/service/queues/posting_intake.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fileserver/service/queues/open_order_cycle.h"
#include "fileserver/service/queues/order_queue.h"
#include "fileserver/service/queues/order_queue_fields.h"
#include "fileserver/service/queues/posting_order.h"
#include "platform/test_stop_point.h"
#include "platform/paths.h"

namespace pos::queues {
namespace {

constexpr std::size_t kRecord = oq::kRecordBytes;
constexpr char kRcvtrmf[] = "[rcvtrmf] ";

void acknowledge(ServerContext& ctx, int terminal) {
    if (ctx.transport) ctx.transport->send_to_terminal(terminal, nullptr, 0);
}

// C:\tdrive\trans.tmp: the lines of one order in arrival order, read back whole before posting.
class TransTmp {
public:
    explicit TransTmp(ServerContext& ctx) : ctx_(ctx), path_(platform::resolve_path(kTransTmpPath)) {
        ctx_.fs.remove(path_);
        file_ = ctx_.fs.open(path_, platform::OpenMode::kCreateTrunc, kQueueFilePerms);
        if (!file_) ctx_.show_error("Cannot create/open: t:\\trans.tmp");
    }
    bool ok() const { return file_ != nullptr; }

    bool add(const std::uint8_t* line) {
        if (!file_) {
            ctx_.show_error("Cannot write (not open): t:\\trans.tmp");
            return false;
        }
        if (!file_->write_at(count_ * kRecord, line, kRecord)) {
            ctx_.show_error("Cannot write: t:\\trans.tmp");
            return false;
        }
        ++count_;
        return true;
    }

    bool read_back(std::vector<OrderLine>* lines) {
        if (!file_) {
            ctx_.show_error("Cannot read (not open): t:\\trans.tmp");
            return false;
        }
        lines->assign(count_, OrderLine{});
        if (count_ == 0) return true;
        long got = file_->read_at(0, lines->data(), count_ * kRecord);
        if (got == static_cast<long>(count_ * kRecord)) return true;
        ctx_.show_error(got == 0 ? "End File reading: t:\\trans.tmp" : "Error reading: t:\\trans.tmp");
        return false;
    }

private:
    ServerContext& ctx_;
    std::filesystem::path path_;
    std::unique_ptr<platform::RandomFile> file_;
    std::size_t count_ = 0;
};

int post_from(ServerContext& ctx, TransTmp& tmp) {
    std::vector<OrderLine> lines;
    if (!tmp.read_back(&lines)) return -1;
    return post_taken_order(ctx, lines, false);
}

}  // namespace

int receive_order_by_message(ServerContext& ctx, int terminal) {
    acknowledge(ctx, terminal);
    TransTmp tmp(ctx);
    if (!tmp.ok() || !ctx.transport) return -1;
    for (std::uint16_t received = 1;; ++received) {
        std::uint8_t message[kTransactionBytes] = {};
        if (ctx.transport->receive_from_terminal(terminal, message, sizeof message, kMessageWaitMs) < 0) return -1;
        acknowledge(ctx, terminal);
        std::uint8_t flag = message[0];
        std::uint16_t sequence = static_cast<std::uint16_t>(message[1] | (message[2] << 8));
        if (flag > 2 || sequence != received) return -1;
        if (!tmp.add(message + 5)) return -1;
        if (flag == 1) break;
    }
    return post_from(ctx, tmp);
}

int receive_order_by_blocks(ServerContext& ctx, int terminal) {
    acknowledge(ctx, terminal);
    TransTmp tmp(ctx);
    if (!tmp.ok()) return -1;
    constexpr int kRecordsPerMessage = 8;
    for (bool first = true;; first = false) {
        // The length word of this function counts the 128-byte records of the message; 0 means
        // eight, with more messages to follow.
        int records = ctx.message[6] | (ctx.message[7] << 8);
        bool more = records == 0;
        if (more || records > kRecordsPerMessage) records = kRecordsPerMessage;
        for (int r = first ? 2 : 1; r <= records; ++r) {
            if (!tmp.add(ctx.message + 8 + (r - 1) * kRecord)) return -1;
        }
        if (!more) break;
        std::memset(ctx.message, 0, sizeof ctx.message);
        if (!ctx.transport ||
            ctx.transport->receive_from_terminal(terminal, ctx.message, sizeof ctx.message, kBlockWaitMs) < 0) {
            return -1;
        }
        acknowledge(ctx, terminal);
    }
    return post_from(ctx, tmp);
}

namespace {

bool is_note_mark(const std::uint8_t* r) {
    return r[0] == oq::kEmptyFill && field_equals(r, spool_note::kMark, spool_note::kMarkText) &&
           field_is_digits(r, spool_note::kRecord);
}

// Appends the note (dropping an earlier one) and syncs it. Served in a batch, the note is not
// synced on its own: the posting's records are written after it, so a file server that ends in
// between leaves the note in place for its next start, and a spool is never read after a crash
// of the machine (the terminal server's start removes every spool).
bool note_posting(ServerContext& ctx, const TransactionSpool& spool, long record, const std::uint8_t* image) {
    std::uint8_t note[2 * kRecord];
    std::memset(note, oq::kEmptyFill, kRecord);
    put_field_text(note, spool_note::kMark, spool_note::kMarkText);
    put_field_digits(note, spool_note::kRecord, record);
    set_line_end(note);
    std::memcpy(note + kRecord, image, kRecord);
    set_line_end(note + kRecord);
    auto file = ctx.fs.open(spool.path, platform::OpenMode::kReadWrite);
    const std::uint64_t end = spool.records.size();
    if (file && file->truncate(end) && file->write_at(end, note, sizeof note) &&
        (ctx.batch.open || file->sync()))
        return true;
    ctx.show_error("Cannot write: " + spool.path.filename().string());
    ctx.log(std::string(kRcvtrmf) + "Cannot note the posting in " + spool.path.string());
    return false;
}

}  // namespace

int open_transaction_spool(ServerContext& ctx, int terminal_number, std::uint8_t* buffer, TransactionSpool* spool) {
    char name[32];
    std::snprintf(name, sizeof name, "C:\\tdrive\\trans%02d", terminal_number);
    spool->path = platform::resolve_path(name);
    spool->records.clear();
    spool->noted_record = -1;
    auto file = ctx.fs.open(spool->path, platform::OpenMode::kRead);
    if (!file) return -1;
    long long size = file->size();
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    long got = bytes.empty() ? 0 : file->read_at(0, bytes.data(), bytes.size());
    if (got < static_cast<long>(kRecord)) return -2;
    // A short last record ends the lines.
    std::size_t whole = static_cast<std::size_t>(got) / kRecord;
    auto rec = [&](std::size_t i) { return bytes.data() + i * kRecord; };
    if (whole >= 3 && is_note_mark(rec(whole - 2))) {
        spool->noted_record = field_number(rec(whole - 2), spool_note::kRecord);
        std::memcpy(spool->noted_image, rec(whole - 1), kRecord);
        whole -= 2;
    } else if (whole >= 2 && is_note_mark(rec(whole - 1))) {
        whole -= 1;  // a note cut short: nothing of its posting was written
    }
    spool->records.assign(bytes.begin(), bytes.begin() + static_cast<long>(whole * kRecord));
    std::memcpy(buffer, spool->records.data(), kRecord);
    return 1;
}

bool spool_already_posted(ServerContext& ctx, const TransactionSpool& spool) {
    if (spool.noted_record < 2) return false;
    QueueRecord stored;
    if (ctx.queue.read_order_que(spool.noted_record, stored) == 1 &&
        std::memcmp(stored, spool.noted_image, oq::kLineEnd) == 0) {
        return true;
    }
    // Posted into the day that a closing has moved to Order1.que since.
    auto previous = ctx.fs.open(ctx.resolve(order_file_name("Order", 1)), platform::OpenMode::kRead);
    return previous && read_queue_record(*previous, spool.noted_record, stored) == 1 &&
           std::memcmp(stored, spool.noted_image, oq::kLineEnd) == 0;
}

bool remove_transaction_spool(ServerContext& ctx, const TransactionSpool& spool) {
    return !spool.path.empty() && ctx.fs.remove(spool.path);
}

int rcvtrmf(ServerContext& ctx, TransactionSpool spool, int /*terminal*/) {
    if (!spool.is_open()) return -1;
    const std::uint8_t* head = spool.records.data();
    ctx.log(std::string(kRcvtrmf) + "Ordr Head: |" + record_text(head) + "|");

    // Every line must belong to the header's order (unless the header is of state 'A').
    const std::size_t count = spool.records.size() / kRecord - 1;
    for (std::size_t i = 1; i <= count && head[oq::kHdrState] != 'A'; ++i) {
        if (std::memcmp(head + i * kRecord + oq::kOrderNumber.at, head + oq::kOrderNumber.at,
                        oq::kOrderNumber.len) != 0) {
            return -1;
        }
    }
    std::vector<OrderLine> lines(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(lines[i].data(), head + (i + 1) * kRecord, kRecord);
        ctx.log(std::string(kRcvtrmf) + "Ordr Tran: |" + record_text(lines[i].data()) + "|");
    }
    int taken = post_taken_order(ctx, lines, true, [&](long record, const std::uint8_t* image) {
        return note_posting(ctx, spool, record, image);
    });
    // The spool goes only once the order is on disk: until then it is what a repeated function
    // 16 posts, and its note tells whether that posting got through. In a batch that is after
    // the batch's one sync.
    if (taken < 0) return taken;
    auto remove = [&ctx, spool = std::move(spool)] {
        platform::test_stop_point("spool_removal");
        remove_transaction_spool(ctx, spool);
    };
    if (ctx.batch.open) {
        ctx.batch.queue = true;
        ctx.batch.after_sync.push_back(std::move(remove));
    } else if (ctx.queue.sync()) {
        remove();
    }
    return taken;
}

}  // namespace pos::queues
