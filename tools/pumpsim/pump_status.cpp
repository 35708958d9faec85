/*
 * Changes one pump's entry in the pump status record that the file server holds, by talking to the
 * server through its mailbox file. A typed line is parsed into a change; apply_change then reads
 * the whole record, replaces the one entry, writes the record back and reads it again to see that
 * the change was kept. Each of these steps is one request and reply through
 * MailboxClient::exchange, which puts a framed request in a free slot and polls for the reply with
 * the same flag. The record's byte layout is known only to pump_record and read_entries, which
 * have to stay each other's reverse, and to the offsets they share.
 */
#include "tools/pumpsim/pump_status.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "fileserver/service/document/fs_mailbox.h"
#include "platform/byte_order.h"

namespace pos::tools {

namespace {
namespace pumpsim {

// The record's layout: the key padded with blanks to 22 bytes, then ten bytes for each pump, then
// a 16-bit number at 256. Pump 3's entry, for example, starts at 22 + 2 * 10 = 42.
constexpr char kKey[] = "21088";
constexpr std::size_t kKeySize = 22;
constexpr std::size_t kFirstEntry = 22;
constexpr std::size_t kEntrySize = 10;
constexpr std::size_t kNumber = 256;

// The mailbox file's layout is the file server's; replies to every address but 1 and 63 come in
// the first reply slot.
using fs::mailbox::kAddress;
using fs::mailbox::kData;
using fs::mailbox::kFileBytes;
using fs::mailbox::kLength;
using fs::mailbox::kMaxData;
using fs::mailbox::kSlots;
using fs::mailbox::request_offset;
constexpr std::size_t kReplyOffset = fs::mailbox::reply_offset(0);
// The pause between two looks at the file. The deadline is checked between pauses, so a wait can
// run over by about this much.
constexpr auto kPoll = std::chrono::milliseconds(20);

// Both tables are indexed by the state's number and have to keep the same order: 5 is "Fueling"
// here and "fueling" below.
constexpr const char* kNames[10] = {"Idle",    "Handle Up", "Handle Up (Not App)", "Authorized", "Approved",
                                    "Fueling", "Halted",    "Timed Out",           "Amount Due", "Offline"};
// Lower case, as state_of lowers what was typed, and without blanks, at which words() would split
// them.
constexpr const char* kWords[10] = {"idle",    "handleup", "notapp",   "authorized", "approved",
                                    "fueling", "halted",   "timedout", "amountdue",  "offline"};

// Splits at blanks, tabs, colons and line ends; several in a row give no empty words. "3: fueling
// 12.50" becomes "3", "fueling" and "12.50".
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == ':' || c == '\r' || c == '\n') {
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word usually has no separator after it to push it out.
    if (!word.empty()) out.push_back(word);
    return out;
}

// Dollars with at most two decimals as cents.
std::optional<std::int32_t> cents(const std::string& text) {
    // An empty text has to be refused here: strtod would take nothing from it, which the check for
    // unread characters below would pass as 0.
    if (text.empty() || text.size() > 12) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The whole word must be a number, and strtod also reads "inf" and "nan", which are no
    // amounts.
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    const double c = std::round(v * 100.0);
    // Rounding first allows for binary fractions: 0.29 * 100 falls just short of 29 and passes,
    // while 12.345 gives about 1234.5, half a cent from a whole one, and is refused. The limit of
    // 2e9 cents keeps the cast within 32 bits; negative amounts pass.
    if (std::fabs(c - v * 100.0) > 1e-6 || std::fabs(c) > 2e9) return std::nullopt;
    return static_cast<std::int32_t>(c);
}

// Takes a state's digit or its word in upper or lower case: "5" and "Fueling" both give 5.
std::optional<int> state_of(std::string word) {
    if (word.size() == 1 && word[0] >= '0' && word[0] <= '9') return word[0] - '0';
    // Through unsigned char, because tolower is undefined for negative values other than EOF.
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    for (int s = 0; s < 10; ++s)
        if (word == kWords[s]) return s;
    return std::nullopt;
}

// Frames a request: four colons, the function, the length of the whole frame with these 8 bytes,
// then the payload. The read request's payload of 24 bytes makes a frame of 32.
std::vector<std::uint8_t> type1(std::uint16_t function, const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> b(8 + payload.size());
    std::memcpy(b.data(), "::::", 4);
    platform::put_u16(b.data() + 4, function);
    platform::put_u16(b.data() + 6, static_cast<std::uint16_t>(b.size()));
    std::copy(payload.begin(), payload.end(), b.begin() + 8);
    return b;
}

}  // namespace pumpsim
}  // namespace

std::string_view pump_state_name(int state) {
    return state >= 0 && state <= 9 ? pumpsim::kNames[state] : "";
}

// Reads pump, state and up to two amounts: "3 fueling 12.50" gives pump 3, state 5 and amount_a
// 1250. Amounts left out keep the entry's starting values, and since the entry is replaced as a
// whole, those overwrite what the record held.
std::optional<PumpChange> parse_change(std::string_view text) {
    const std::vector<std::string> w = pumpsim::words(text);
    if (w.size() < 2 || w.size() > 4) return std::nullopt;
    PumpChange c;
    char* end = nullptr;
    const long pump = std::strtol(w[0].c_str(), &end, 10);
    // Refuses "3x" by the unread rest. A number too large for long comes back as the largest long
    // and fails the range check.
    if (end != w[0].c_str() + w[0].size() || pump < 1 || pump > kPumps) return std::nullopt;
    c.pump = static_cast<int>(pump);
    const std::optional<int> state = pumpsim::state_of(w[1]);
    if (!state) return std::nullopt;
    c.entry.state = *state;
    if (w.size() > 2) {
        const auto a = pumpsim::cents(w[2]);
        if (!a) return std::nullopt;
        c.entry.amount_a = *a;
    }
    if (w.size() > 3) {
        const auto b = pumpsim::cents(w[3]);
        if (!b) return std::nullopt;
        c.entry.amount_b = *b;
    }
    return c;
}

PumpRecord pump_record(const PumpEntries& entries, std::uint16_t number) {
    using namespace pumpsim;
    PumpRecord r;
    // Blanks first, so that the key is padded and the bytes no field covers are blank as well.
    r.fill(' ');
    std::memcpy(r.data(), kKey, std::strlen(kKey));
    for (int k = 0; k < kPumps; ++k) {
        const PumpEntry& e = entries[static_cast<std::size_t>(k)];
        std::uint8_t* p = r.data() + kFirstEntry + static_cast<std::size_t>(k) * kEntrySize;
        // One digit is all the entry has room for, so a state outside 0 to 9 is written as the
        // nearer end.
        p[0] = static_cast<std::uint8_t>('0' + std::clamp(e.state, 0, 9));
        // Amounts are stored as their 32-bit pattern, so a negative one comes back unchanged
        // through the cast in read_entries.
        platform::put_u32(p + 1, static_cast<std::uint32_t>(e.amount_a));
        platform::put_u32(p + 5, static_cast<std::uint32_t>(e.amount_b));
        p[9] = static_cast<std::uint8_t>(k + 1);
    }
    platform::put_u16(r.data() + kNumber, number);
    return r;
}

// Places each entry by the pump number in its last byte, not by its position: a first entry
// numbered 4 lands in entries[3]. Pumps that no entry names keep the default entry, and of two
// entries for one pump the later wins.
PumpEntries read_entries(const PumpRecord& image) {
    using namespace pumpsim;
    PumpEntries entries{};
    for (int k = 0; k < kPumps; ++k) {
        const std::uint8_t* p = image.data() + kFirstEntry + static_cast<std::size_t>(k) * kEntrySize;
        // An entry without a number counts for the pump of its position.
        const int pump = p[9] == 0 ? k + 1 : p[9];
        if (pump < 1 || pump > kPumps) continue;
        PumpEntry& e = entries[static_cast<std::size_t>(pump - 1)];
        // Anything but a digit, such as a blank, reads as state 0, "Idle".
        e.state = p[0] >= '0' && p[0] <= '9' ? p[0] - '0' : 0;
        e.amount_a = static_cast<std::int32_t>(platform::get_u32(p + 1));
        e.amount_b = static_cast<std::int32_t>(platform::get_u32(p + 5));
    }
    return entries;
}

// Asks for the record by its key, which has to be padded with blanks to the full 22 bytes, as
// pump_record writes it.
std::vector<std::uint8_t> read_request() {
    std::vector<std::uint8_t> p(2 + pumpsim::kKeySize, ' ');
    platform::put_u16(p.data(), 1);
    std::memcpy(p.data() + 2, pumpsim::kKey, std::strlen(pumpsim::kKey));
    return pumpsim::type1(2, p);
}

// The record goes as it is, with no key before it, since its own first bytes are the key.
std::vector<std::uint8_t> write_request(const PumpRecord& image) {
    return pumpsim::type1(9, std::vector<std::uint8_t>(image.begin(), image.end()));
}

// Flags start from the process's ID, so that clients running side by side can tell their replies
// apart in the shared reply slot: process 1234 starts at 256 * 1234 + 1 = 315905.
MailboxClient::MailboxClient(std::filesystem::path path, int address)
    : path_(std::move(path)),
      address_(address),
      next_flag_(0x100u * static_cast<std::uint32_t>(::getpid() & 0xFFFF) + 1) {}

// Sends one request and returns its reply's data, or nothing with the reason in `why`. A slot
// whose flag is 0 is free. `wait` covers both the wait for a slot and the wait for the reply.
std::optional<std::vector<std::uint8_t>> MailboxClient::exchange(const std::vector<std::uint8_t>& frame,
                                                                 std::chrono::milliseconds wait,
                                                                 std::string& why) {
    using namespace pumpsim;
    std::error_code ec;
    // Only the file server's own file: a plain file (no link) of the mailbox's size.
    const auto status = std::filesystem::symlink_status(path_, ec);
    if (ec || !std::filesystem::is_regular_file(status) ||
        std::filesystem::file_size(path_, ec) != kFileBytes) {
        why = "no mailbox at " + path_.string() + " (is the file server running?)";
        return std::nullopt;
    }
    if (frame.size() > kMaxData) {
        why = "request too long";
        return std::nullopt;
    }
    std::fstream f(path_, std::ios::in | std::ios::out | std::ios::binary);
    if (!f) {
        why = "cannot open " + path_.string();
        return std::nullopt;
    }
    // A failed read gives all ones and not 0, so it never passes for a free slot. The clear() is
    // needed because a stream that failed once refuses every later seek and read.
    auto read_u32 = [&f](std::size_t at) {
        std::uint8_t b[4] = {};
        f.clear();
        f.seekg(static_cast<std::streamoff>(at));
        f.read(reinterpret_cast<char*>(b), 4);
        return f ? platform::get_u32(b) : 0xFFFFFFFFu;
    };
    // Flushed at once, since the file server can see only what has left this process's buffer.
    auto write = [&f](std::size_t at, const void* data, std::size_t n) {
        f.clear();
        f.seekp(static_cast<std::streamoff>(at));
        f.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
        f.flush();
        return static_cast<bool>(f);
    };
    const auto deadline = std::chrono::steady_clock::now() + wait;
    int slot = -1;
    while (slot < 0) {
        // Takes the first free slot. The slots are looked at before the deadline, so even a wait
        // of 0 tries once.
        for (int s = 0; s < kSlots && slot < 0; ++s)
            if (read_u32(request_offset(s)) == 0) slot = s;
        if (slot >= 0) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            why = "no request slot came free";
            return std::nullopt;
        }
        std::this_thread::sleep_for(kPoll);
    }
    std::uint32_t flag = next_flag_++;
    // Flags ending in 00 or FE are passed over, which also keeps the flag from being 0, the mark
    // of a free slot. One more draw is enough, as the numbers after them end in 01 and FF.
    if ((flag & 0xFF) == 0 || (flag & 0xFF) == 0xFE) flag = next_flag_++;
    std::uint8_t head[4];
    platform::put_u16(head, static_cast<std::uint16_t>(address_));
    platform::put_u16(head + 2, static_cast<std::uint16_t>(frame.size()));
    std::uint8_t flag_bytes[4];
    platform::put_u32(flag_bytes, flag);
    const std::size_t at = request_offset(slot);
    // The flag has to go last: it marks the slot as filled, and the file server could otherwise
    // pick up a request whose address, length or data is still the old one.
    if (!write(at + kAddress, head, sizeof head) || !write(at + kData, frame.data(), frame.size()) ||
        !write(at, flag_bytes, sizeof flag_bytes)) {
        why = "cannot write " + path_.string();
        return std::nullopt;
    }
    // The reply carries the request's flag.
    for (;;) {
        // A reply with another flag belongs to another request and is left where it is.
        if (read_u32(kReplyOffset) == flag) {
            std::uint8_t reply_head[4] = {};
            f.clear();
            f.seekg(static_cast<std::streamoff>(kReplyOffset + kAddress));
            f.read(reinterpret_cast<char*>(reply_head), 4);
            // The length comes from the file, so it is held to the most a slot's data can be.
            const std::size_t length = std::min<std::size_t>(platform::get_u16(reply_head + 2), kMaxData);
            std::vector<std::uint8_t> reply(length);
            f.read(reinterpret_cast<char*>(reply.data()), static_cast<std::streamsize>(length));
            const std::uint8_t zero[4] = {};
            write(kReplyOffset, zero, sizeof zero);
            if (!f) {
                why = "cannot read the reply";
                return std::nullopt;
            }
            return reply;
        }
        // A request given up on stays in its slot. A late reply to it cannot be mistaken for the
        // next one's, as each exchange takes a new flag.
        if (std::chrono::steady_clock::now() >= deadline) {
            why = "no reply from the file server";
            return std::nullopt;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

namespace {
namespace pumpsim {

// The record as the file server holds it (none when it has none); false when it did not answer.
bool read_record(MailboxClient& box, std::optional<PumpRecord>& record, std::chrono::milliseconds wait,
                 std::string& why) {
    // An answer without a record still counts as success and leaves `record` empty; only a failed
    // exchange gives false.
    const auto reply = box.exchange(read_request(), wait, why);
    if (!reply) return false;
    record.reset();
    constexpr std::size_t kHead = 5;
    // The reply has a head of 5 bytes whose 16-bit value at 3 counts the head too. Only a reply
    // that both states and holds a full record is taken; a shorter one means there is none.
    if (reply->size() >= kHead + kRecordSize && platform::get_u16(reply->data() + 3) == kHead + kRecordSize) {
        PumpRecord r;
        std::memcpy(r.data(), reply->data() + kHead, kRecordSize);
        record = r;
    }
    return true;
}

}  // namespace pumpsim
}  // namespace

// The server is sent the record as a whole, so the other pumps' entries have to be read first and
// written back with the change. Each of the three exchanges has `wait` to itself, so the call can
// take about three times as long.
bool apply_change(MailboxClient& box, const PumpChange& change, std::chrono::milliseconds wait,
                  std::string& why) {
    std::optional<PumpRecord> record;
    if (!pumpsim::read_record(box, record, wait, why)) return false;
    PumpEntries entries = record ? read_entries(*record) : PumpEntries{};
    // The record's number is carried over unchanged; a record made new here starts with 0.
    const std::uint16_t number = record ? platform::get_u16(record->data() + pumpsim::kNumber) : 0;
    // The pump is not checked here: it has to be 1 to kPumps, as parse_change makes sure.
    entries[static_cast<std::size_t>(change.pump - 1)] = change.entry;
    // What the reply to the write says is not looked at; the record read back below decides.
    if (!box.exchange(write_request(pump_record(entries, number)), wait, why)) return false;
    // Taken only when the record now holds it.
    std::optional<PumpRecord> written;
    if (!pumpsim::read_record(box, written, wait, why)) return false;
    const PumpEntry got =
        written ? read_entries(*written)[static_cast<std::size_t>(change.pump - 1)] : PumpEntry{-1};
    // A state outside 0 to 9 ends here as well: 12 is written as 9 and does not compare equal.
    if (!written || got.state != change.entry.state || got.amount_a != change.entry.amount_a ||
        got.amount_b != change.entry.amount_b) {
        why = "the file server did not keep the record";
        return false;
    }
    return true;
}

}  // namespace pos::tools
