/*
 * Keeps a ring of pending text for each remote printer, in memory and in a spool file, and gives
 * it out a character at a time. Writers put the bytes in the file first and then in the memory
 * image; readers use the image alone. Location prefixes met while reading are not returned but
 * become the printer's current locations. Each ticket leaves a mark at the point where its text
 * ends, and is reported when reading and printing have passed it. One mutex guards the state, and
 * the wake and ticket callbacks run after it is released. Until prepare succeeds, no text is
 * accepted or read.
 */
#include "fileserver/service/routing/remote_spool.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/serial_error.h"

namespace pos::routing {
namespace {

constexpr std::int64_t kPrepareAlertMs = 30000;
constexpr std::size_t kSystemTextMax = 40;
constexpr unsigned kSpoolPerms = 0640;

std::string system_text(int err) {
    std::string t = platform::win32_error_message(platform::win32_error_from_errno(err));
    if (t.size() > kSystemTextMax) t.resize(kSystemTextMax);
    return t;
}

}  // namespace

RemoteSpool::RemoteSpool(platform::FileSystem& fs) : fs_(fs) {}

void RemoteSpool::set_outputs(RoutingOutputs outputs) {
    std::lock_guard lock(mu_);
    out_ = std::move(outputs);
}

void RemoteSpool::set_on_text(std::function<void()> fn) {
    std::lock_guard lock(mu_);
    on_text_ = std::move(fn);
}

std::int64_t RemoteSpool::now_ms() const {
    return out_.now_ms ? out_.now_ms() : platform::monotonic_ms();
}

// Runs under the caller's lock, and so do the show and log functions it calls.
void RemoteSpool::show_limited(std::int64_t* last, std::string_view text) {
    const std::int64_t now = now_ms();
    // A negative time means nothing was shown yet. After an alert at 1000 ms, further ones are
    // dropped until 31000 ms.
    if (*last >= 0 && now - *last < kPrepareAlertMs) return;
    *last = now;
    if (out_.show) out_.show(kStatusError, text);
    if (out_.log) out_.log(text);
}

// May be called again after a failure, since prepared_ is set only at the end; once it is set,
// further calls change nothing. Opening truncates the file, so text from an earlier run is not
// taken up.
bool RemoteSpool::prepare() {
    std::lock_guard lock(mu_);
    if (prepared_) return true;
    const std::filesystem::path path = platform::resolve_path(kRemoteSpoolName);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    file_ = fs_.open(path, platform::OpenMode::kCreateTrunc, kSpoolPerms);
    char text[160];
    if (!file_) {
        std::snprintf(text, sizeof text, "%s, Init Open Error: %s", kRemoteSpoolName,
                      system_text(errno).c_str());
        show_limited(&last_prepare_alert_, text);
        return false;
    }
    std::vector<std::uint8_t> zeros(kSpoolBytes, 0);
    if (!file_->write_at(0, zeros.data(), zeros.size())) {
        std::snprintf(text, sizeof text, "%s, Init Write Error: %s", kRemoteSpoolName,
                      system_text(errno).c_str());
        show_limited(&last_prepare_alert_, text);
        file_.reset();
        return false;
    }
    image_ = std::move(zeros);
    table_ = {};
    for (auto& m : marks_) m.clear();
    prepared_ = true;
    return true;
}

bool RemoteSpool::ready() const {
    std::lock_guard lock(mu_);
    return prepared_;
}

std::uint8_t RemoteSpool::byte_at(int printer, std::uint32_t offset) const {
    // Printers count from 1: printer 1 has the region at 0, printer 2 the one at kRegionBytes. The
    // number must have been checked before.
    return image_[static_cast<std::size_t>(printer - 1) * kRegionBytes + offset];
}

bool RemoteSpool::peek(int printer, const RemotePrinterState& st, std::uint32_t ahead,
                       std::uint8_t* b) const {
    // Looks without taking: ahead 0 is the next byte, and anything at or past the pending count is
    // not there.
    if (ahead >= st.pending) return false;
    *b = byte_at(printer, (st.read + ahead) % kRegionBytes);
    return true;
}

bool RemoteSpool::take(int printer, RemotePrinterState& st, std::uint8_t* b) const {
    if (!peek(printer, st, 0, b)) return false;
    st.read = (st.read + 1) % kRegionBytes;
    --st.pending;
    // read wraps round at the end of the region, but taken goes on counting, so that it can be
    // compared with the ticket marks.
    ++st.taken;
    return true;
}

// Takes the mark and up to kPrefixLocations location bytes. An ending byte closes a shorter prefix
// and is taken too; locations the prefix does not name keep their earlier values. False means that
// the text ran out or a kNotText byte came first.
bool RemoteSpool::take_prefix(int printer, RemotePrinterState& st) const {
    std::uint8_t b = 0;
    take(printer, st, &b);  // the '\'
    for (int i = 0; i < kPrefixLocations; ++i) {
        if (!take(printer, st, &b) || b == kNotText) return false;
        if (ends_prefix(b)) break;
        st.locations[static_cast<std::size_t>(i)] = location_of(b);
    }
    return true;
}

SpoolRead RemoteSpool::read_locked(int printer, RemotePrinterState& st, bool stop_at_port5,
                                   std::uint8_t* c) const {
    std::uint8_t b = 0;
    for (;;) {
        if (!peek(printer, st, 0, &b)) return SpoolRead::kNothing;
        if (b != kPrefixMark) break;
        // Prefixes that follow one another are all taken: a '\' is never printed.
        if (!take_prefix(printer, st)) return SpoolRead::kTextEnd;
        // The prefix is already taken here, so the caller learns of the forwarded text from
        // location 0. Discarding and forwarding pass false, because they must go through to the
        // end of the text.
        if (stop_at_port5 && st.locations[0].port == kPortForward) return SpoolRead::kTextEnd;
    }
    take(printer, st, &b);
    if (b == kNotText) return SpoolRead::kTextEnd;
    *c = b;
    return SpoolRead::kChar;
}

// The caller holds the lock and has checked that n bytes fit. Text that passes the end of the
// region goes on at its start: with 3 bytes left there and n = 5, first is 3 and the other 2 are
// written at base.
bool RemoteSpool::write_locked(int printer, const std::uint8_t* bytes, std::size_t n) {
    RemotePrinterState& st = slot(printer);
    const std::uint64_t base = static_cast<std::uint64_t>(printer - 1) * kRegionBytes;
    const std::uint32_t at = (st.read + st.pending) % kRegionBytes;
    const std::size_t first = std::min<std::size_t>(n, kRegionBytes - at);
    bool ok = file_->write_at(base + at, bytes, first);
    if (ok && n > first) ok = file_->write_at(base, bytes + first, n - first);
    if (!ok) {
        char text[96];
        std::snprintf(text, sizeof text, "Write Error: %u %s",
                      static_cast<unsigned>(platform::win32_error_from_errno(errno)), kRemoteSpoolName);
        if (out_.show) out_.show(kStatusError, text);
        if (out_.log) out_.log(text);
        // What reached the file beyond the pending text is not text: the ring is unchanged.
        return false;
    }
    // The image and the counts change only after both file writes went well.
    std::copy(bytes, bytes + first, image_.begin() + static_cast<long>(base + at));
    std::copy(bytes + first, bytes + n, image_.begin() + static_cast<long>(base));
    st.pending += static_cast<std::uint32_t>(n);
    st.written += n;
    return true;
}

void RemoteSpool::finish_marks(int printer, bool thrown, std::vector<Finished>* out) {
    const RemotePrinterState& st = slot(printer);
    // A held character has been taken but not printed yet.
    const std::uint64_t printed = st.taken - (st.held >= 0 ? 1 : 0);
    auto& marks = marks_[static_cast<std::size_t>(printer - 1)];
    while (!marks.empty() && (thrown || marks.front().end <= printed)) {
        out->push_back({printer, marks.front().id, !thrown});
        marks.pop_front();
    }
}

// Must be called without the lock: it takes the lock itself to copy the callback, then lets go, so
// the callback may use the spool.
void RemoteSpool::report(const std::vector<Finished>& finished) {
    TicketDone fn;
    {
        std::lock_guard lock(mu_);
        fn = on_ticket_done_;
    }
    if (!fn) return;
    for (const Finished& f : finished) fn(f.printer, f.id, f.printed);
}

void RemoteSpool::set_on_ticket_done(TicketDone fn) {
    std::lock_guard lock(mu_);
    on_ticket_done_ = std::move(fn);
}

bool RemoteSpool::put_ticket(int printer, const std::uint8_t* bytes, std::size_t n, long id) {
    std::function<void()> wake;
    {
        std::lock_guard lock(mu_);
        // An empty ticket is refused, as it has no text whose printing could finish it. put_text
        // accepts empty text.
        if (!prepared_ || !valid(printer) || n == 0) return false;
        // A ticket goes in whole or not at all.
        if (n > kRegionBytes - slot(printer).pending) return false;
        if (!write_locked(printer, bytes, n)) return false;
        // written already includes this text: a ticket of 50 bytes after 200 gets its mark at 250.
        marks_[static_cast<std::size_t>(printer - 1)].push_back({slot(printer).written, id});
        wake = on_text_;
    }
    // Called on a copy after the lock is released, so the woken side can read the spool at once.
    if (wake) wake();
    return true;
}

int RemoteSpool::spool_put_char(int printer, std::uint8_t c) {
    return put_text(printer, &c, 1) ? 1 : 0;
}

bool RemoteSpool::put_text(int printer, const std::uint8_t* bytes, std::size_t n) {
    std::function<void()> wake;
    {
        std::lock_guard lock(mu_);
        if (!prepared_ || !valid(printer)) return false;
        if (n > kRegionBytes - slot(printer).pending) return false;
        if (n == 0) return true;
        if (!write_locked(printer, bytes, n)) return false;
        wake = on_text_;
    }
    if (wake) wake();
    return true;
}

std::uint32_t RemoteSpool::room(int printer) {
    std::lock_guard lock(mu_);
    // 0 also stands for an unknown printer or a spool not prepared, not just for a full ring.
    if (!prepared_ || !valid(printer)) return 0;
    return kRegionBytes - slot(printer).pending;
}

std::uint16_t RemoteSpool::spool_get_char(int printer) {
    std::vector<Finished> finished;
    std::uint16_t got = kSpoolNothing;
    {
        std::lock_guard lock(mu_);
        if (!prepared_ || !valid(printer)) return kSpoolNothing;
        std::uint8_t c = 0;
        switch (read_locked(printer, slot(printer), true, &c)) {
            case SpoolRead::kChar:
                got = c;
                break;
            case SpoolRead::kNothing:
                got = kSpoolNothing;
                break;
            case SpoolRead::kTextEnd:
                got = kSpoolTextEnd;
                break;
        }
        // The reader prints what it takes: a ticket read to its end is done.
        finish_marks(printer, false, &finished);
    }
    if (!finished.empty()) report(finished);
    return got;
}

std::uint16_t RemoteSpool::get_port5_char(int printer) {
    std::vector<Finished> finished;
    std::uint16_t got = kSpoolNothing;
    {
        std::lock_guard lock(mu_);
        if (!prepared_ || !valid(printer)) return kSpoolNothing;
        RemotePrinterState& st = slot(printer);
        std::uint8_t b = 0;
        while (peek(printer, st, 0, &b) && b == kPrefixMark) {
            std::uint8_t first = 0;
            // Looks at the first location before the prefix is taken. A prefix that names none
            // would leave the old location 0 in place, and that could still be a port 5 one.
            const bool port5 = peek(printer, st, 1, &first) && first != kNotText && !ends_prefix(first) &&
                               location_of(first).port == kPortForward;
            if (!take_prefix(printer, st)) return kSpoolNothing;
            // The prefix is gone from the ring, but its locations are now current, so the worker's
            // next read starts with the text. Further calls here stop at the location check below.
            if (!port5) return kSpoolNothing;  // a printer's ticket: the worker's
        }
        if (st.pending == 0 || st.locations[0].port != kPortForward) return kSpoolNothing;
        take(printer, st, &b);
        got = b == kNotText ? kSpoolTextEnd : b;
        finish_marks(printer, false, &finished);
    }
    if (!finished.empty()) report(finished);
    return got;
}

// Finishes no tickets, because the character is taken but not yet printed. The caller keeps it
// with set_held and clears it there once it is out.
SpoolRead RemoteSpool::read_next(int printer, std::uint8_t* c) {
    std::lock_guard lock(mu_);
    if (!prepared_ || !valid(printer)) return SpoolRead::kNothing;
    return read_locked(printer, slot(printer), true, c);
}

bool RemoteSpool::has_work(int printer) {
    std::lock_guard lock(mu_);
    if (!prepared_ || !valid(printer)) return false;
    // A held character is still to be printed, even when the ring is empty.
    return slot(printer).pending > 0 || slot(printer).held >= 0;
}

std::uint32_t RemoteSpool::pending(int printer) {
    std::lock_guard lock(mu_);
    return prepared_ && valid(printer) ? slot(printer).pending : 0;
}

int RemoteSpool::held(int printer) {
    std::lock_guard lock(mu_);
    return valid(printer) ? slot(printer).held : -1;
}

void RemoteSpool::set_held(int printer, int c) {
    std::vector<Finished> finished;
    {
        std::lock_guard lock(mu_);
        if (!valid(printer)) return;
        slot(printer).held = c;
        // A negative value says that the held character is done with, and that may complete the
        // ticket it ended.
        if (c < 0) finish_marks(printer, false, &finished);
    }
    if (!finished.empty()) report(finished);
}

Location RemoteSpool::location(int printer, int index) {
    std::lock_guard lock(mu_);
    if (!valid(printer) || index < 0 || index >= kPrefixLocations) return {};
    return slot(printer).locations[static_cast<std::size_t>(index)];
}

Location RemoteSpool::next_location(int printer) {
    std::lock_guard lock(mu_);
    if (!valid(printer)) return {};
    const RemotePrinterState& st = slot(printer);
    std::uint8_t b = 0, first = 0;
    // A held character belongs to the text before the prefix, so the current location still
    // applies to it. Otherwise a waiting prefix is looked into without being taken.
    if (st.held < 0 && peek(printer, st, 0, &b) && b == kPrefixMark && peek(printer, st, 1, &first) &&
        first != kNotText && !ends_prefix(first))
        return location_of(first);
    return st.locations[0];
}

std::uint32_t RemoteSpool::discard(int printer) {
    std::vector<Finished> finished;
    std::uint32_t thrown = 0;
    {
        std::lock_guard lock(mu_);
        if (!prepared_ || !valid(printer)) return 0;
        RemotePrinterState& st = slot(printer);
        thrown = st.held >= 0 ? 1 : 0;
        st.held = -1;
        std::uint8_t c = 0;
        // Each read takes at least one byte, so the loop ends. Prefixes and end bytes are not
        // counted: a held character, a prefix and three characters make 4.
        while (st.pending > 0)
            if (read_locked(printer, st, false, &c) == SpoolRead::kChar) ++thrown;
        // Every ticket still marked is reported as not printed.
        finish_marks(printer, true, &finished);
    }
    if (!finished.empty()) report(finished);
    return thrown;
}

bool RemoteSpool::forward(int from, int to) {
    std::lock_guard lock(mu_);
    if (!prepared_ || !valid(from) || !valid(to)) return false;
    // Works on a copy of the state, so a refusal for lack of room or a failed write leaves the
    // source printer's text as it was.
    RemotePrinterState st = slot(from);
    std::vector<std::uint8_t> text = {kPrefixMark};
    // With all its locations filled, the new prefix needs no ending byte. The source's own
    // prefixes and end bytes are dropped below, and the held character goes first because it was
    // taken first.
    text.insert(text.end(), kPrefixLocations, location_byte(kPortForward, to));
    if (st.held >= 0) text.push_back(static_cast<std::uint8_t>(st.held));
    st.held = -1;
    std::uint8_t c = 0;
    while (st.pending > 0)
        if (read_locked(from, st, false, &c) == SpoolRead::kChar) text.push_back(c);
    if (text.size() > kRegionBytes - slot(to).pending) return false;
    if (!write_locked(to, text.data(), text.size())) return false;
    slot(from) = st;
    // The tickets go with their text: done once the other printer has printed all of it.
    auto& moved = marks_[static_cast<std::size_t>(from - 1)];
    // The moved tickets share one end, the last byte of the forwarded text: if that brings written
    // to 500, they all finish at 500.
    for (const TicketMark& m : moved) marks_[static_cast<std::size_t>(to - 1)].push_back({slot(to).written, m.id});
    moved.clear();
    return true;
}

RemotePrinterState RemoteSpool::state(int printer) {
    std::lock_guard lock(mu_);
    return valid(printer) ? slot(printer) : RemotePrinterState{};
}

}  // namespace pos::routing
