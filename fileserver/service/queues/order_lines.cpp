/*
 * Delivers the lines of the order whose header is loaded, either as messages to the requesting
 * terminal or as one output file. sndtrm follows the chain from the header's last line back
 * through the previous links, so lines go out newest first, and hands each to a LineSink, which
 * hides the choice of target. The lines come from the live queue or from an archived day's file,
 * and the header in ctx.order.header must belong to that same file, because its links are record
 * numbers there.
 */
#include "fileserver/service/queues/order_lines.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fileserver/service/queues/order_queue_fields.h"
#include "fileserver/service/queues/posting_intake.h"
#include "platform/paths.h"

namespace pos::queues {
namespace {

// Position flags of the Transaction messages.
constexpr std::uint8_t kFirstLine = 2, kNextLine = 0, kEndAfterLines = 3, kEndNothing = 4;

class LineSink {
public:
    LineSink(ServerContext& ctx, bool to_file) : ctx_(ctx), to_file_(to_file) {}

    // In file mode the line is only collected, without flag or counter. Otherwise the message
    // holds the flag, the counter and the message size, both low byte first (258 goes out as 2,
    // 1), and the record from byte 5. False means that kSendTries attempts failed, as they do
    // without a transport.
    bool put(std::uint8_t flag, std::uint16_t counter, const std::uint8_t* line) {
        if (to_file_) {
            file_.insert(file_.end(), line, line + oq::kRecordBytes);
            return true;
        }
        std::uint8_t message[kTransactionBytes] = {};
        message[0] = flag;
        message[1] = static_cast<std::uint8_t>(counter & 0xFF);
        message[2] = static_cast<std::uint8_t>(counter >> 8);
        message[3] = static_cast<std::uint8_t>(kTransactionBytes & 0xFF);
        message[4] = static_cast<std::uint8_t>(kTransactionBytes >> 8);
        std::memcpy(message + 5, line, oq::kRecordBytes);
        for (int attempt = 0; attempt < kSendTries; ++attempt) {
            if (ctx_.transport &&
                ctx_.transport->send_to_terminal(ctx_.requesting_address, message, sizeof message)) {
                return true;
            }
        }
        return false;
    }

    // The output file, written whole; the terminal reads it once the request is answered.
    void close_file(const std::filesystem::path& path) {
        platform::write_file_atomic(ctx_.fs, path, file_.data(), file_.size(), kQueueFilePerms);
    }

private:
    ServerContext& ctx_;
    bool to_file_;
    std::vector<std::uint8_t> file_;
};

}  // namespace

int sndtrm(ServerContext& ctx, int file_flag, int archive_number) {
    std::unique_ptr<platform::RandomFile> archive;
    // A day that is not kept (no archive of that number) has no lines: the terminal is answered
    // as for an order without lines, with the closing message, and never left waiting.
    bool day_missing = false;
    // Number 3 opens ORDER3.QUE; 0 or less leaves `archive` null, and the walk reads the live
    // queue.
    if (archive_number > 0) {
        char name[40];
        std::snprintf(name, sizeof name, "C:\\POS\\ORDER%d.QUE", archive_number);
        archive = ctx.fs.open(platform::resolve_path(name), platform::OpenMode::kRead);
        if (!archive) {
            char text[80];
            std::snprintf(text, sizeof text, "[sndtrm] %s cannot be opened: no lines", name);
            ctx.log(text);
            day_missing = true;
        }
    }
    std::filesystem::path out_path;
    if (file_flag) {
        char name[40];
        // Address 7 gives ORD07.DAT. If the path cannot be resolved, the call ends before a line
        // is read.
        std::snprintf(name, sizeof name, "C:\\TDRIVE\\ORD%02d.DAT", ctx.requesting_address);
        out_path = platform::resolve_path(name);
        if (out_path.empty()) return -1;
    }
    const std::uint8_t* h = ctx.order.header;
    const long header = record_link(h);
    const long count = field_number(h, oq::kHdrLinesPosted) + field_number(h, oq::kHdrLinesNew);
    long next = field_number(h, oq::kHdrLastLine);
    char text[160];
    std::snprintf(text, sizeof text, "%sWriteFile: %s num_ctrn: %3.3s, num_atrn: %3.3s, pt_first: %5.5s, pt_last: %5.5s",
                  "[sndtrm] ", file_flag ? "TRUE" : "FALSE", reinterpret_cast<const char*>(h + oq::kHdrLinesPosted.at),
                  reinterpret_cast<const char*>(h + oq::kHdrLinesNew.at),
                  reinterpret_cast<const char*>(h + oq::kHdrFirstLine.at),
                  reinterpret_cast<const char*>(h + oq::kHdrLastLine.at));
    ctx.log(text);

    LineSink sink(ctx, file_flag != 0);
    std::uint8_t flag = kFirstLine;
    // Counts the lines still to go, the current one included: three lines go out as 3, 2, 1, and
    // the closing message then carries 0. A chain that ends early leaves the remainder there.
    long counter = count;
    bool went_out = false, failed = false;
    // A chain of skipped records could loop; no walk needs more steps than the queue has records.
    long steps_left = oq::kMaxRecord;
    if (day_missing) failed = true;
    while (!day_missing && counter > 0 && next > 0) {
        QueueRecord line;
        int read = archive ? read_queue_record(*archive, next, line) : ctx.queue.read_order_que(next, line);
        if (read != 1 || is_empty_record(line) || --steps_left == 0) {
            failed = true;
            break;
        }
        // The link is taken before the kind is tested, so a record of another kind is passed over
        // without breaking the chain or lowering the counter.
        next = field_number(line, oq::kLnPrevious);
        if (line[oq::kKind] != oq::kKindLine && line[oq::kKind] != oq::kKindMessage) continue;
        if (field_number(line, oq::kLnHeader) != header ||
            std::memcmp(line + oq::kOrderNumber.at, h + oq::kOrderNumber.at, oq::kOrderNumber.len) != 0) {
            failed = true;
            break;
        }
        // Set in the outgoing copy only; the record in the queue is not written back.
        if (line[oq::kLnType] == 'F') line[oq::kLnToSend] = '1';
        if (!sink.put(flag, static_cast<std::uint16_t>(counter), line)) {
            failed = true;
            break;
        }
        went_out = true;
        flag = kNextLine;
        --counter;
    }
    // A failure overrides lines already sent: the terminal gets the closing flag 4 and the caller
    // -1, so a partial delivery does not pass for a complete one.
    if (failed) went_out = false;
    flag = went_out ? kEndAfterLines : kEndNothing;
    archive.reset();
    if (file_flag) {
        // Written after a failed walk too, with the lines collected up to that point; the -1
        // returned tells the two cases apart.
        sink.close_file(out_path);
    } else {
        QueueRecord end;
        std::memset(end, oq::kEmptyFill, sizeof end);
        sink.put(flag, static_cast<std::uint16_t>(counter), end);
    }
    return went_out ? static_cast<int>(count) : -1;
}

}  // namespace pos::queues
