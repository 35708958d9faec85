/*
 * Walks queue records in number order and hands each to a callback, either from a file read in
 * blocks or from the context's image. When the context has an image it is used alone and the open
 * queue is not touched, so one report sees one state of the queue.
 */
#include "fileserver/business/reports/queue_scan.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "fileserver/service/queues/order_queue_fields.h"

namespace pos::biz {

namespace oq = queues::oq;

namespace {
// A long, so that std::min can compare it with the record counts.
constexpr long kBlockRecords = 512;
}  // namespace

// An early stop still returns true. The pointer given to `fn` points into a block that the next
// read overwrites, so `fn` must copy what it keeps.
bool scan_queue_file(platform::FileSystem& fs, const std::filesystem::path& path, long first, long last,
                     const std::function<bool(long, const std::uint8_t*)>& fn) {
    auto file = fs.open(path, platform::OpenMode::kRead);
    if (!file) return false;
    if (first < 1) first = 1;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(kBlockRecords) * oq::kRecordBytes);
    for (long n = first; n <= last;) {
        const long want = std::min(kBlockRecords, last - n + 1);
        // Record 1 lies at offset 0. For records 1 to 600 the reads ask for 512, then 88.
        const long got = file->read_at(static_cast<std::uint64_t>(n - 1) * oq::kRecordBytes, block.data(),
                                       static_cast<std::size_t>(want) * oq::kRecordBytes);
        if (got <= 0) return true;
        // A partial record at the end is dropped. A short block then ends the walk, which also
        // keeps a read without one whole record from repeating forever.
        const long whole = got / static_cast<long>(oq::kRecordBytes);
        for (long i = 0; i < whole; ++i, ++n) {
            const std::uint8_t* r = block.data() + static_cast<std::size_t>(i) * oq::kRecordBytes;
            if (queues::is_empty_record(r) || !fn(n, r)) return true;
        }
        if (whole < want) return true;
    }
    return true;
}

bool scan_order_que(queues::ServerContext& ctx, long first, long last,
                    const std::function<bool(long, const std::uint8_t*)>& fn) {
    if (const queues::QueueImage* image = ctx.queue_image) {
        for (long n = std::max(first, 1L); n <= std::min(last, image->records()); ++n)
            if (!fn(n, image->record(n))) break;
        return true;
    }
    if (!ctx.queue.is_open()) return false;
    return scan_queue_file(ctx.queue.file_system(), ctx.queue.path(), first, last, fn);
}

}  // namespace pos::biz

namespace pos::biz {

// `buf` must hold a full record. A number the image has no record for gives 0 and leaves `buf`
// unchanged.
int read_report_record(queues::ServerContext& ctx, long n, std::uint8_t* buf) {
    if (const queues::QueueImage* image = ctx.queue_image) {
        const std::uint8_t* r = image->record(n);
        if (!r) return 0;
        std::memcpy(buf, r, oq::kRecordBytes);
        return 1;
    }
    return ctx.queue.is_open() ? ctx.queue.read_order_que(n, buf) : 0;
}

}  // namespace pos::biz
