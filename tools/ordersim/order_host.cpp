/*
 * Cuts the terminal's byte stream into whole records, and turns script or console text into
 * commands and framed feed lines. Only the record cutter keeps state between calls; the other two
 * functions depend on their arguments alone.
 */
#include "tools/ordersim/order_host.h"

#include <cstdio>

namespace pos::tools {

std::vector<std::string> StreamRecords::take(const char* bytes, std::size_t n) {
    partial_.append(bytes, n);
    std::vector<std::string> records;
    std::size_t at = 0;
    // With 30 bytes held and 46 more appended, 76 are there: one record goes out and 10 bytes stay
    // for the next call.
    while (partial_.size() - at >= kStreamRecord) {
        records.push_back(partial_.substr(at, kStreamRecord));
        at += kStreamRecord;
    }
    partial_.erase(0, at);
    return records;
}

std::string framed_feed_line(std::string_view text, int sequence) {
    char lead[8];
    // The remainder keeps a counting-up sequence within four digits: 10000 goes out as "0000".
    std::snprintf(lead, sizeof lead, "%04d", sequence % 10000);
    std::string line(text.substr(0, kFeedLineLength));
    line.resize(kFeedLineLength, ' ');
    return std::string(lead, 4) + line + "\n";
}

HostCommand parse_host_command(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    HostCommand c;
    // The search also fails on an empty line, so front() is not reached without a character to
    // read.
    if (line.find_first_not_of(' ') == std::string_view::npos || line.front() == '#') return c;
    if (line == "quit") {
        c.kind = HostCommand::Kind::kQuit;
    } else if (line.substr(0, 5) == "wait ") {
        c.kind = HostCommand::Kind::kWait;
        c.text = std::string(line.substr(5));
    } else {
        c.kind = HostCommand::Kind::kSend;
        c.text = std::string(line);
    }
    return c;
}

}  // namespace pos::tools
