// queue_list_standin QUEUE SORT KIND ORDER LISTING: stands in for the site's queue list program,
// which the terminal starts on its copy of the day's order queue ("C:\report\ORDERW.QUE 9 2 2
// c:\report\QUE.LST"). It lists the time-and-attendance records (kind '2', byte 8) of the queue,
// record 2 on up to the first record never written, each as a line of its first 126 characters
// (its CR LF left off) with CR LF, into LISTING. The three numbers are taken and not read.
// Windows paths are read on the site of $POS_ROOT. Exit 0, or 1 (with a line on stderr) when the
// queue cannot be read or the listing not written.
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/paths.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: queue_list_standin QUEUE SORT KIND ORDER LISTING\n");
        return 1;
    }
    constexpr std::size_t kRecord = 128;
    constexpr std::size_t kText = 126;
    constexpr std::size_t kKind = 8;
    const auto queue = pos::platform::resolve_path(argv[1]);
    const auto listing = pos::platform::resolve_path(argv[5]);
    std::ifstream in(queue, std::ios::binary);
    if (queue.empty() || !in) {
        std::fprintf(stderr, "queue_list_standin: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ofstream out(listing, std::ios::binary | std::ios::trunc);
    if (listing.empty() || !out) {
        std::fprintf(stderr, "queue_list_standin: cannot write %s\n", argv[5]);
        return 1;
    }
    std::string record(kRecord, '\0');
    for (std::size_t n = 1; in.read(record.data(), kRecord); ++n) {
        if (n == 1) continue;
        if (record[0] == '\x1A') break;
        if (record[kKind] == '2') out << record.substr(0, kText) << "\r\n";
    }
    out.close();
    if (!out) {
        std::fprintf(stderr, "queue_list_standin: %s not written\n", argv[5]);
        return 1;
    }
    return 0;
}
