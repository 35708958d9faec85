// A reading walk over a queue file of 128-byte records (ORDER.QUE, its archives), for the
// reports that pass over the whole day: the records are read in blocks rather than one call a
// record, so that a report over a full queue stays quick. The walk ends at the first record that
// cannot be read whole or that begins with 0x1A, as a walk with read_order_que does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "fileserver/service/queues/posting_context.h"

namespace pos::biz {

// Calls `fn` with each record number from `first` (at least 1) to `last` and its 128 bytes;
// `fn` returns false to stop. False when the file cannot be opened.
bool scan_queue_file(platform::FileSystem& fs, const std::filesystem::path& path, long first, long last,
                     const std::function<bool(long, const std::uint8_t*)>& fn);

// The same over the server's open ORDER.QUE, or over the context's image of it when it has one;
// nothing when neither is there.
bool scan_order_que(queues::ServerContext& ctx, long first, long last,
                    const std::function<bool(long, const std::uint8_t*)>& fn);

// One record of ORDER.QUE as scan_order_que reads it (the image when there is one): 1 when its
// 128 bytes were read.
int read_report_record(queues::ServerContext& ctx, long n, std::uint8_t* buf);

}  // namespace pos::biz
