/*
 * Keeps the owed tickets as a journal of text lines: a note is added at the end of the file, and
 * an entry's state is found only by replaying the lines in order. load_locked does that replay,
 * then writes the file anew with the open entries. It also sets the next id, so order_due runs it
 * first if nothing has been loaded yet. The public calls that touch the file take the mutex;
 * load_locked, read_text and append expect it to be held already and must not lock it again.
 */
#include "fileserver/business/kitchen/ticket_dues.h"

#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "platform/paths.h"

namespace pos::biz {
namespace {

constexpr unsigned kPerms = 0640;
constexpr int kPrinters = 20;

// Takes one to nine digits and nothing else, so the value stays below 1,000,000,000 and cannot
// overflow a long. On failure *out is left as it was.
bool parse_long(const std::string& s, long* out) {
    if (s.empty() || s.size() > 9) return false;
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *out = v;
    return true;
}

}  // namespace

std::filesystem::path TicketDues::path() const { return platform::resolve_path(kTicketDuesName); }

// Writes at the size the file has now, so the mutex must be held: two threads reading the same
// size would overwrite each other's note.
bool TicketDues::append(const std::string& line, bool synced) {
    const std::filesystem::path p = path();
    if (p.empty()) return false;
    auto f = fs_.open(p, platform::OpenMode::kCreate, kPerms);
    if (!f) return false;
    const long long at = f->size();
    const std::string text = line + "\r\n";
    return at >= 0 && f->write_at(static_cast<std::uint64_t>(at), text.data(), text.size()) &&
           (!synced || f->sync());
}

bool TicketDues::sync() {
    std::lock_guard lock(mu_);
    const std::filesystem::path p = path();
    // No handle stays open between notes, so the file is opened again just to sync it.
    auto f = p.empty() ? nullptr : fs_.open(p, platform::OpenMode::kReadWrite);
    return f && f->sync();
}

std::vector<TicketDue> TicketDues::load() {
    std::lock_guard lock(mu_);
    return load_locked();
}

std::string TicketDues::read_text() const {
    const std::filesystem::path p = path();
    std::string text;
    if (auto f = p.empty() ? nullptr : fs_.open(p, platform::OpenMode::kRead)) {
        const long long size = f->size();
        text.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
        // A short read counts as no text at all, so that half a journal is never replayed as if it
        // were whole.
        if (!text.empty() && f->read_at(0, text.data(), text.size()) != static_cast<long>(text.size())) text.clear();
    }
    return text;
}

std::vector<TicketDue> TicketDues::load_locked() {
    // Ordered by id, and ids only grow, so the open entries come out oldest first.
    std::map<long, TicketDue> entries;
    const std::filesystem::path p = path();
    const std::string text = read_text();
    std::istringstream lines(text);
    std::string line;
    long highest = 0;
    std::set<std::string> closings;
    std::string last_closing;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string kind, id_text;
        long id = 0;
        if (!(words >> kind >> id_text)) continue;
        if (kind == "X" || kind == "L") {
            // A closing counted once, however often it was noted.
            if (kind == "X" && !closings.count(id_text)) {
                // Only entries read so far grow older; an order noted after the closing is in the
                // new queue and keeps its generation.
                for (auto& [n, d] : entries) ++d.generation;
            }
            // An L also lands here, but ages nothing: the G notes written with it already include
            // that closing.
            closings.insert(id_text);
            last_closing = id_text;
            continue;
        }
        // A line cut short by the end of the server is no note.
        if (!parse_long(id_text, &id)) continue;
        // Every note with a readable id counts, even one ignored below. The N line written by the
        // last rewrite has no branch of its own and matters only here.
        highest = std::max(highest, id);
        if (kind == "G" && entries.count(id)) {
            long g = 0;
            std::string gt;
            if ((words >> gt) && parse_long(gt, &g)) entries[id].generation = static_cast<int>(g);
        } else if (kind == "D") {
            TicketDue d;
            d.id = id;
            std::string header, record;
            if (!(words >> header >> d.order) || !parse_long(header, &d.header_record) || d.order.size() != 6) continue;
            long n = 0;
            bool whole = true;
            while (words >> record) {
                // A failed parse leaves n unchanged and it is still pushed; the flag then keeps
                // the whole entry out.
                if (!parse_long(record, &n)) whole = false;
                d.line_records.push_back(n);
            }
            if (whole) entries[id] = d;
        } else if (kind == "T" && entries.count(id)) {
            std::string mask;
            if (!(words >> mask)) continue;
            char* end = nullptr;
            const unsigned long m = std::strtoul(mask.c_str(), &end, 16);
            if (*end != '\0') continue;
            entries[id].printers_known = true;
            // Bit p - 1 stands for printer p: the mask 14 (hex) names printers 3 and 5. A later P
            // for printer 5 sets 10 (hex) in done, which leaves 4, so printer 3 still owes.
            entries[id].printers = static_cast<std::uint32_t>(m) & 0xFFFFFu;
        } else if (kind == "P" && entries.count(id)) {
            long printer = 0;
            std::string pt;
            if ((words >> pt) && parse_long(pt, &printer) && printer >= 1 && printer <= kPrinters)
                entries[id].done |= 1u << (printer - 1);
        }
    }
    next_id_ = highest + 1;
    loaded_ = true;

    std::vector<TicketDue> open;
    std::string kept;
    for (const auto& [id, d] : entries) {
        if (!d.open()) continue;
        open.push_back(d);
        // The D goes first, because a replay skips a G, T or P whose entry it has not met yet.
        kept += "D " + std::to_string(d.id) + " " + std::to_string(d.header_record) + " " + d.order;
        for (long r : d.line_records) kept += " " + std::to_string(r);
        kept += "\r\n";
        // The X lines are not written again, so this note alone carries the entry's age over.
        if (d.generation > 0) kept += "G " + std::to_string(d.id) + " " + std::to_string(d.generation) + "\r\n";
        if (d.printers_known) {
            char mask[16];
            std::snprintf(mask, sizeof mask, "%X", d.printers);
            kept += "T " + std::to_string(d.id) + " " + mask + "\r\n";
            for (int printer = 1; printer <= kPrinters; ++printer)
                if (d.done & (1u << (printer - 1))) kept += "P " + std::to_string(d.id) + " " + std::to_string(printer) + "\r\n";
        }
    }
    // Ids go on from the highest seen, so that a note of an entry written before this start
    // never names a new one.
    if (!open.empty() || !text.empty()) {
        kept = "N " + std::to_string(highest) + "\r\n" + kept;
        if (!last_closing.empty()) kept += "L " + last_closing + "\r\n";
        platform::write_file_atomic(fs_, p, kept.data(), kept.size(), kPerms);
    }
    return open;
}

long TicketDues::order_due(long header_record, const std::string& order,
                           const std::vector<long>& line_records, bool synced) {
    std::lock_guard lock(mu_);
    // Notes before the file was read would reuse its ids: read it for them (its entries stay).
    if (!loaded_) load_locked();
    // The id is used up even if the note cannot be written. The caller then gets -1, and any T or
    // P made with that is skipped on replay, as parse_long accepts no sign.
    const long id = next_id_++;
    std::string line = "D " + std::to_string(id) + " " + std::to_string(header_record) + " " + order;
    for (long r : line_records) line += " " + std::to_string(r);
    return append(line, synced) ? id : -1;
}

bool TicketDues::printers_due(long id, std::uint32_t printers, bool synced) {
    std::lock_guard lock(mu_);
    char mask[16];
    std::snprintf(mask, sizeof mask, "%X", printers & 0xFFFFFu);
    return append("T " + std::to_string(id) + " " + mask, synced);
}

bool TicketDues::queue_moved_on(const std::string& closing) {
    std::lock_guard lock(mu_);
    // No file, no entry: nothing owed to move on.
    const std::filesystem::path p = path();
    if (p.empty() || !fs_.exists(p)) return true;
    // An X is found if the closing was noted since the last rewrite, an L if it was the last one
    // counted before it.
    std::istringstream lines(read_text());
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "X " + closing || line == "L " + closing) return true;
    }
    return append("X " + closing);
}

// Neither the id nor the printer is checked here; the replay drops a P with no entry or with a
// printer outside 1 to 20. Noting the same ticket twice sets the same bit and changes nothing.
bool TicketDues::printed(long id, int printer) {
    std::lock_guard lock(mu_);
    return append("P " + std::to_string(id) + " " + std::to_string(printer));
}

}  // namespace pos::biz
