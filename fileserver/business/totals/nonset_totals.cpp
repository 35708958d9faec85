/*
 * Keeps running totals in a file of fixed-size records, posts closed order headers to record 0,
 * hands out consecutive numbers from that same record and prints the totals. Mode 0 of
 * update_nonset_totals must come first: it creates the file, or checks, repairs and converts an
 * existing one, and leaves it open for the other calls; mode 2 syncs and closes it. All later
 * access goes through read_record and write_record, which fail when the file is not open. A write
 * only marks the file as unsynced; closing, opening and assigning a number bring it to disk.
 */
#include "fileserver/business/totals/nonset_totals.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "fileserver/business/shared/base40.h"
#include "fileserver/business/totals/nonset_repair.h"
#include "fileserver/service/queues/order_queue_layout.h"
#include "fileserver/service/shared/bcd.h"
#include "platform/byte_order.h"

namespace pos::biz {

namespace {

constexpr std::uint64_t kModulus = 100000000000000ull;  // 10^14

using platform::get_u32;
using platform::put_u32;

// The time and date come from ctx.clock as it stands, so the caller refreshes the clock first.
// Blanks fill whatever bytes are not set below.
void new_record(queues::ServerContext& ctx, std::uint8_t* r) {
    std::memset(r, ' ', ns::kRecordBytes);
    std::memset(r + ns::kSales, 0, ns::kBcdBytes);
    std::memset(r + ns::kTax, 0, ns::kBcdBytes);
    std::memset(r + ns::kXSales, 0, ns::kBcdBytes);
    put_u32(r + ns::kNextNumber, 1);
    std::memcpy(r + ns::kTime, ctx.clock.time, 6);
    std::memcpy(r + ns::kDate, ctx.clock.date, 6);
    r[ns::kFormat] = 'Z';
    r[126] = '\r';
    r[127] = '\n';
}

// The older format: five unsigned 16-bit groups of three, three, three, three and two digits.
void convert_total(std::uint8_t* r, std::size_t at) {
    char digits[ns::kBcdDigits + 1];
    std::uint16_t g[5];
    // All five groups are read before the packed digits overwrite the same bytes. Groups 0, 0, 1,
    // 234, 56 become "00000000123456", which is 1234.56.
    for (int i = 0; i < 5; ++i) g[i] = static_cast<std::uint16_t>(r[at + 2 * i] | (r[at + 2 * i + 1] << 8));
    // The remainders hold each group to its width, so the text is 14 digits whatever the record
    // contains.
    std::snprintf(digits, sizeof digits, "%03u%03u%03u%03u%02u", g[0] % 1000u, g[1] % 1000u, g[2] % 1000u,
                  g[3] % 1000u, g[4] % 100u);
    // The old groups take ten bytes and the packed digits fewer, so the rest is zeroed.
    std::memset(r + at, 0, 10);
    shared::bcd_pack(digits, r + at, ns::kBcdDigits);
}

// A total as a signed number of cents: a first digit 9 is a negative in ten's complement.
std::int64_t total_at(const std::uint8_t* r, std::size_t at) {
    char digits[ns::kBcdDigits];
    shared::bcd_unpack(r + at, digits, ns::kBcdDigits);
    std::uint64_t v = 0;
    for (char c : digits) v = v * 10 + static_cast<std::uint64_t>(c - '0');
    // Stored digits 99999999999995 are 5 short of 10^14 and read as -5 cents. A total from
    // 90000000000000 upwards therefore counts as negative.
    return digits[0] == '9' ? -static_cast<std::int64_t>(kModulus - v) : static_cast<std::int64_t>(v);
}

// An 8-character amount "nnnnn.nn" as 14 packed digits; true when it is to be subtracted.
bool amount_digits(const std::uint8_t* text, std::uint8_t* packed) {
    char digits[ns::kBcdDigits];
    std::memset(digits, '0', sizeof digits);
    bool negative = false;
    // Anything but a digit becomes 0, so leading blanks are harmless, and a minus is noted
    // wherever it stands among the digits read.
    auto digit = [&](std::uint8_t c) {
        if (c == '-') negative = true;
        return c >= '0' && c <= '9' ? static_cast<char>(c) : '0';
    };
    // Position 5, the decimal point, is skipped. "  -12.34" gives "00000000001234" and true.
    for (int i = 0; i < 5; ++i) digits[7 + i] = digit(text[i]);
    digits[12] = digit(text[6]);
    digits[13] = digit(text[7]);
    shared::bcd_pack(digits, packed, ns::kBcdDigits);
    return negative;
}

}  // namespace

// A short read counts as a failure, so callers never work on a partly filled record.
bool NonsetTotals::read_record(int n, std::uint8_t* record) {
    return file_ && file_->read_at(static_cast<std::uint64_t>(n) * ns::kRecordBytes, record, ns::kRecordBytes) ==
                        static_cast<long>(ns::kRecordBytes);
}

bool NonsetTotals::write_record(int n, const std::uint8_t* record) {
    // Set before the write is tried, so that even a write that fails part way is followed by a
    // sync.
    unsynced_ = true;
    return file_ && file_->write_at(static_cast<std::uint64_t>(n) * ns::kRecordBytes, record, ns::kRecordBytes);
}

// Copies the whole file to the first free side name, synced, before anything replaces it.
std::string NonsetTotals::keep_aside(const std::filesystem::path& path) {
    auto from = ctx_.fs.open(path, platform::OpenMode::kRead);
    if (!from) return {};
    for (int k = 1; k <= kNonsetSideNames; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, kNonsetSidePattern, k);
        const std::filesystem::path side = ctx_.resolve(name);
        // Names already in use are passed over, so earlier copies are kept; with all 99 taken the
        // result is empty, which the caller treats as a failure.
        if (ctx_.fs.exists(side)) continue;
        auto to = ctx_.fs.open(side, platform::OpenMode::kCreateTrunc);
        bool ok = to != nullptr;
        std::vector<std::uint8_t> chunk(64 * 1024);
        for (std::uint64_t at = 0; ok;) {
            long got = from->read_at(at, chunk.data(), chunk.size());
            // Zero bytes mean the end of the file and a complete copy; a negative result is a read
            // error.
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            ok = to->write_at(at, chunk.data(), static_cast<std::size_t>(got));
            at += static_cast<std::uint64_t>(got);
        }
        ok = ok && to->sync();
        // The copy is closed before it is either reported as kept or removed as incomplete.
        to.reset();
        if (ok) return name;
        ctx_.fs.remove(side);
        return {};
    }
    return {};
}

// A file that is not sound is kept aside and rebuilt from what can be read of it; false when it
// cannot be kept aside, and then it is not posted on at all.
bool NonsetTotals::check_existing(const std::filesystem::path& path) {
    auto file = ctx_.fs.open(path, platform::OpenMode::kRead);
    if (!file) return true;  // the open that follows reports it
    const long long size = file->size();
    // Only the bytes of the 71 records are read for the rebuild; anything beyond them in an
    // oversized file survives in the side copy alone.
    std::vector<std::uint8_t> head(ns::kRecords * ns::kRecordBytes);
    long got = file->read_at(0, head.data(), head.size());
    // Closed here because the path may be copied and replaced below.
    file.reset();
    if (got < 0) got = 0;
    const std::string fault = nonset_fault(size, head.data(), static_cast<std::size_t>(got));
    if (fault.empty()) return true;

    const std::string trace = std::string("[update_nonset_totals] ") + kNonsetName + " damaged (" + fault + "): ";
    const std::string side = keep_aside(path);
    std::uint8_t fresh[ns::kRecordBytes];
    ctx_.clock.refresh();
    new_record(ctx_, fresh);
    NonsetSalvage s = salvage_nonset(head.data(), static_cast<std::size_t>(got), fresh);
    // The order of the two tests matters: without a side copy the write is not even tried, and the
    // damaged file stays as it was.
    if (side.empty() || !platform::write_file_atomic(ctx_.fs, path, s.image.data(), s.image.size())) {
        ctx_.show_error(std::string(kNonsetName) + " damaged: cannot keep it aside, not opened");
        ctx_.log(trace + (side.empty() ? "cannot keep it aside" : "kept as " + side + ", cannot rebuild") +
                 ", not opened");
        return false;
    }
    auto list = [](const std::vector<std::string>& fields) {
        std::string text;
        for (const auto& f : fields) text += (text.empty() ? "" : ", ") + f;
        return text.empty() ? std::string("none") : text;
    };
    ctx_.show_error(std::string(kNonsetName) + " damaged: kept as " + side + ", rebuilt");
    ctx_.log(trace + "kept as " + side + ", rebuilt; record 0 recovered: " + list(s.recovered) +
             "; set as new: " + list(s.renewed) + "; records 1-70: " + std::to_string(s.others_whole) +
             " kept, " + std::to_string(s.others_rebuilt) + " rebuilt");
    return true;
}

int NonsetTotals::open() {
    const std::filesystem::path path = ctx_.resolve(kNonsetName);
    if (!ctx_.fs.exists(path)) {
        std::vector<std::uint8_t> image(ns::kRecords * ns::kRecordBytes);
        ctx_.clock.refresh();
        for (int n = 0; n < ns::kRecords; ++n) new_record(ctx_, image.data() + n * ns::kRecordBytes);
        // The whole image is written in one atomic step, so a new file does not appear with only
        // some of its records.
        if (!platform::write_file_atomic(ctx_.fs, path, image.data(), image.size())) return -1;
    } else if (!check_existing(path)) {
        return -1;
    }
    file_ = ctx_.fs.open(path, platform::OpenMode::kReadWrite);
    if (!file_) return -1;
    std::uint8_t r[ns::kRecordBytes];
    for (int n = 0; n < ns::kRecords; ++n) {
        // Records that cannot be read, or are already packed, are left alone.
        if (!read_record(n, r) || r[ns::kFormat] == 'Z') continue;
        convert_total(r, ns::kSales);
        convert_total(r, ns::kTax);
        // The mark goes out in the same write as the converted totals; without it the next open
        // would take packed digits for groups and convert them again.
        r[ns::kFormat] = 'Z';
        write_record(n, r);
    }
    sync();
    load_xsale_table();
    return 0;
}

void NonsetTotals::load_xsale_table() {
    // A missing or unreadable table file leaves the table empty and does not make open() fail.
    xsale_.clear();
    auto file = ctx_.fs.open(ctx_.resolve(kXSaleTableName), platform::OpenMode::kRead);
    if (!file) return;
    long long size = file->size();
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    if (!text.empty() && file->read_at(0, text.data(), text.size()) <= 0) return;
    std::istringstream in(text);
    // Reading stops at the first text that is not a number, or once the table holds kXSaleMax
    // entries.
    long v = 0;
    while (static_cast<int>(xsale_.size()) < ns::kXSaleMax && in >> v) xsale_.push_back(static_cast<std::int16_t>(v));
}

void NonsetTotals::post_header() {
    const std::uint8_t* h = ctx_.order.header;
    // Headers not marked closed change no total.
    if (h[queues::oq::kHdrClosed] != '1') return;
    std::uint8_t r[ns::kRecordBytes];
    if (!read_record(0, r)) return;
    std::uint8_t amount[ns::kBcdBytes];
    // Sales and tax are changed in one copy of record 0 and stored by a single write, so one is
    // not written without the other.
    for (auto [field, at] : {std::pair{queues::oq::kHdrSales, ns::kSales}, std::pair{queues::oq::kHdrTax, ns::kTax}}) {
        // Mind the argument order: the record's total comes first in bcd_subtract but second in
        // bcd_add.
        if (amount_digits(h + field.at, amount)) {
            shared::bcd_subtract(r + at, amount, ns::kBcdBytes);
        } else {
            shared::bcd_add(amount, r + at, ns::kBcdBytes);
        }
    }
    write_record(0, r);
}

int NonsetTotals::update_nonset_totals(int mode, const std::uint8_t* record) {
    // Asking again while the file is open does nothing and returns 0.
    if (mode == 0) return file_ ? 0 : open();
    if (mode == 2) {
        if (file_) sync();
        file_.reset();
        return 0;
    }
    // These cases return 0 like a successful posting, so the caller cannot tell from the result
    // that nothing was added. The record passed in only decides whether to post; the amounts come
    // from ctx_.order.header.
    if (!file_ || !record || ctx_.posting_state == queues::kPostingReplay) return 0;
    // Order lines are not posted: X-sale and tax refund lines are recognised by the original but
    // change no total.
    if (record[queues::oq::kKind] == queues::oq::kKindHeader) post_header();
    return 0;
}

// Returns the stored number as text in field4 and stores its successor, with 1 following
// kLastNumber. field4 is filled before the write, so on -1 it may hold a number that must not be
// used.
int NonsetTotals::assign_nonset_number(char* field4) {
    std::uint8_t r[ns::kRecordBytes];
    if (!read_record(0, r)) return -1;
    std::uint32_t number = get_u32(r + ns::kNextNumber);
    number_to_base40_text(static_cast<std::int32_t>(number), field4);
    put_u32(r + ns::kNextNumber, number >= ns::kLastNumber ? 1 : number + 1);
    // The successor must be on disk before success is reported, or a crash could lead to the same
    // number being given out twice. The sync also carries header postings still waiting.
    if (!write_record(0, r) || !sync()) return -1;
    return 0;
}

bool NonsetTotals::sync() {
    // Nothing written since the last sync counts as success, so callers can call this freely.
    if (!file_ || !unsynced_) return true;
    unsynced_ = false;
    return file_->sync();
}

void NonsetTotals::nonset_report(int all_switch) {
    if (!file_ || !ctx_.business) return;
    const int requester = ctx_.requesting_address;
    char line[41];
    auto send = [&](int mode, const char* text) {
        // The buffer is zeroed and at most 40 characters are copied, so the 41st byte always ends
        // the text.
        std::memset(line, 0, sizeof line);
        std::memcpy(line, text, std::strlen(text) < 40 ? std::strlen(text) : 40);
        ctx_.business->report_line_out(mode, requester, line);
    };
    send(0, "");
    send(1, " 08  NON-Resettable TOTALS            ");
    send(1, "                                      ");
    static const char* const kTemplates[3] = {" GT Sales   123456789012.34 Gross       ",
                                              " GT X-Sales 123456789012.34 Gross       ",
                                              " GT Tax     123456789012.34 Collected   "};
    // Same order as the templates above, since one index serves both.
    const std::size_t totals[3] = {ns::kSales, ns::kXSales, ns::kTax};
    for (int n = 0; n < ns::kReportRecords; ++n) {
        // Record 0 is printed for every requester. Record n belongs to address n + 1: with
        // all_switch not 0, address 5 sees records 0 and 4, while address 1 sees all of them.
        if (n > 0 && !(requester == 1 || requester == n + 1 || all_switch == 0)) continue;
        std::uint8_t r[ns::kRecordBytes];
        if (!read_record(n, r)) break;
        // X-sales are not looked at here: a record with only X-sales is left out.
        if (n > 0 && total_at(r, ns::kSales) == 0 && total_at(r, ns::kTax) == 0) continue;
        for (int i = 0; i < 3; ++i) {
            char text[41];
            std::memcpy(text, kTemplates[i], 41);
            // For the other records "GT" turns into "TT" and the last two columns show the
            // address, so record 11 ends in "12".
            if (n > 0) {
                text[1] = 'T';
                text[2] = 'T';
                text[38] = static_cast<char>('0' + (n + 1) / 10 % 10);
                text[39] = static_cast<char>('0' + (n + 1) % 10);
            }
            std::int64_t total = total_at(r, totals[i]);
            std::uint64_t magnitude = static_cast<std::uint64_t>(total < 0 ? -total : total);
            char amount[24];
            // Both forms are 15 characters wide, so they fill the same columns: 123456 cents print
            // as "000000000123456" here and as "000000001234.56" below.
            if (decimal_setting_ == 2) {
                std::snprintf(amount, sizeof amount, "0%012llu%02llu", static_cast<unsigned long long>(magnitude / 100),
                              static_cast<unsigned long long>(magnitude % 100));
            } else {
                std::snprintf(amount, sizeof amount, "%012llu.%02llu", static_cast<unsigned long long>(magnitude / 100),
                              static_cast<unsigned long long>(magnitude % 100));
            }
            // Exactly 15 bytes go over the sample number, without the terminator, which would cut
            // off the words after it. The sign goes into the blank in front.
            std::memcpy(text + 12, amount, 15);
            text[11] = total < 0 ? '-' : ' ';
            send(1, text);
        }
        send(1, " ");
    }
    send(2, "");
}

}  // namespace pos::biz
