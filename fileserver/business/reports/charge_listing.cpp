/*
 * Lists the day's charge tenders from the order queue in one pass, then prints them group by
 * group. The pass keeps a copy of each qualifying line and the name field of every record it
 * meets, so printing seldom has to go back to the queue. Which lines qualify is decided once for
 * all listings; the report number and the wanted server, cashier or lane are applied only when a
 * group is printed. Sums run from the lines to the group and on to the grand total, and all output
 * goes through send_report_line.
 */
#include "fileserver/business/reports/charge_listing.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fileserver/business/reports/queue_scan.h"
#include "fileserver/business/shared/card_digit_mask.h"
#include "fileserver/business/shared/report_cents.h"
#include "fileserver/business/shared/report_line.h"
#include "fileserver/service/queues/order_queue_fields.h"

namespace pos::biz {

namespace oq = queues::oq;
using queues::QueueField;

namespace {

// The fields of a tender line that the listings read (ORDER.QUE order line).
constexpr QueueField kLink = oq::kLinkLow;
constexpr std::uint16_t kLinkHigh = oq::kLinkHigh;
constexpr QueueField kTime = oq::kLnTime;
constexpr std::uint16_t kKind = oq::kKind;
constexpr QueueField kDate{9, 6};
constexpr QueueField kLane{16, 2};
constexpr QueueField kAccount = oq::kOrderNumber;
constexpr std::uint16_t kVoid = oq::kLnVoid;
constexpr std::uint16_t kSetApart = 44;  // '8': the lane listings treat the line apart
constexpr QueueField kCard{45, 16};
constexpr QueueField kTip = oq::kLnTip;
constexpr std::uint16_t kTipPoint = oq::kLnTipPoint;
constexpr QueueField kAmount = oq::kLnAmount;
constexpr std::uint16_t kGroup = oq::kLnType;
constexpr QueueField kAuthorization{82, 6};
constexpr std::uint16_t kOnline = 88;  // 'O': an offline tender
constexpr QueueField kServer = oq::kLnOperator1;
constexpr QueueField kCashier = oq::kLnOperator2;
constexpr QueueField kNameRecord = oq::kLnHeader;
constexpr QueueField kName{29, 6};  // of the linked record

// Indexed by group number less one; a group with a blank caption shows only its digit in the total
// line.
constexpr int kGroups = 9;
constexpr const char* kCaptions[kGroups] = {"      ", "      ", "      ", "      ", "F DESK",
                                            "CRCARD", "CR CK ", "L CRED", "      "};

std::string_view text(const std::uint8_t* r, QueueField f) {
    return queues::field_text(r, f);
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// A line of the format, cut at 40 characters, with any card number masked.
template <typename... Args>
ReportLine format_line(const char* format, Args... args) {
    // snprintf ends the text within 128 bytes and strnlen then stops at the line width. The
    // masking comes last, on the finished line, so it covers digits from whichever field they
    // came.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, args...);
    ReportLine line(std::string_view(buffer, ::strnlen(buffer, ReportLine::kWidth)));
    mask_card_digit_runs(line.at(0), ReportLine::kWidth);
    return line;
}

// Gives the group as 0 to 8 for the digits '1' to '9', or -1 for a line that is not listed:
// another kind, a voided line, or a group 6 line without a '.' at the tip's point.
int group_of(const std::uint8_t* r) {
    if (r[kKind] != '1' || r[kVoid] == 'V') return -1;
    if (r[kGroup] == '6' && r[kTipPoint] != '.') return -1;
    const int g = r[kGroup] - '1';
    return g >= 0 && g < kGroups ? g : -1;
}

// Reports 25 to 37 compare a number field with wanted; 23 takes every line. A number not named
// here selects nothing.
bool selected(const std::uint8_t* r, int report, int wanted) {
    const bool offline = r[kOnline] == 'O', apart = r[kSetApart] == '8';
    switch (report) {
        case 23:
            return true;
        case 25:
            return queues::field_number(r, kServer) == wanted;
        case 27:
            return queues::field_number(r, kCashier) == wanted;
        case 33:
        case 35:
        case 37:
            if (queues::field_number(r, kLane) != wanted) return false;
            // Of a lane's lines, an online one not set apart is in all three reports. Online and
            // set apart is in 33 only, offline and not set apart in 37 only, and offline and set
            // apart in 33 and 37.
            if (report == 33) return !(offline && !apart);
            if (report == 35) return !offline && !apart;
            return !(!offline && apart);
        default:
            return false;
    }
}

struct Sums {
    long count = 0;
    std::int64_t amount = 0, tips = 0;
};

struct Tender {
    int group;
    std::array<std::uint8_t, oq::kRecordBytes> r;
};

class ChargeListing {
  public:
    ChargeListing(queues::ServerContext& ctx, ReportLines& out, const ReportArea& area)
        : ctx_(ctx), out_(out), report_(area.number), wanted_(area.server) {}

    void run() {
        // One pass keeps the day's qualifying tenders; the groups are then listed from them in
        // the order of the queue.
        std::vector<Tender> tenders;
        std::array<bool, kGroups> occurs{};
        // The names of the records passed, which the tender lines show from their linked record:
        // kept here rather than read again one record at a time for each tender.
        names_.clear();
        scan_order_que(ctx_, 2, oq::kMaxRecord, [&](long, const std::uint8_t* r) {
            // Records come in order from record 2: record n is names_[n - 2].
            std::memcpy(names_.emplace_back().data(), r + kName.at, kName.len);
            // The name is kept before this test, for lines that are not listed too; otherwise the
            // index n - 2 would no longer match the record number.
            const int g = group_of(r);
            if (g < 0) return true;
            // Marked before the report's own selection, so occurs tells of the whole day and not
            // just of the wanted server or lane.
            occurs[static_cast<std::size_t>(g)] = true;
            Tender t{g, {}};
            std::memcpy(t.r.data(), r, oq::kRecordBytes);
            tenders.push_back(t);
            return true;
        });
        int groups = 0;
        for (bool o : occurs) groups += o;
        // Code 0 opens the listing, 1 carries a line and 2 closes it; the first and last pass no
        // data.
        out_.send_report_line(0, nullptr);
        Sums grand;
        for (int g = 0; g < kGroups; ++g) {
            if (!occurs[static_cast<std::size_t>(g)]) continue;
            Sums sums;
            for (const Tender& t : tenders)
                if (t.group == g && selected(t.r.data(), report_, wanted_)) print(t.r.data(), sums);
            // A group that occurred but has no selected line prints no total.
            if (sums.count == 0) continue;
            char label[16];
            // Group index 4 gives "5-F DESK", exactly the eight characters the total line has room
            // for.
            std::snprintf(label, sizeof label, "%d-%s", g + 1, kCaptions[g]);
            rule();
            print_line(format_line("%8.8s TOTALS   %5.5ld %8s%8s", label, sums.count,
                                   cents_text(sums.amount).c_str(), cents_text(sums.tips).c_str()));
            print_line(ReportLine());
            grand.count += sums.count;
            grand.amount += sums.amount;
            grand.tips += sums.tips;
        }
        // Counts the groups of the day, so a listing with lines from just one group, or from none,
        // still gets a grand total when others occurred.
        if (groups > 1) {
            rule();
            print_line(format_line("GRAND TOTALS      %5.5ld %8s%8s", grand.count,
                                   cents_text(grand.amount).c_str(), cents_text(grand.tips).c_str()));
            print_line(ReportLine());
        }
        out_.send_report_line(2, nullptr);
    }

  private:
    void print_line(const ReportLine& line) { out_.send_report_line(1, line.data()); }
    void rule() { print_line(ReportLine(" ---------------------------------------")); }

    // A transaction's two lines; a line that shows nowhere (past the most frames sent) is only
    // counted.
    void print(const std::uint8_t* r, Sums& sums) {
        // Trimmed so that blanks around the tip do not use up the seven columns it is cut to; the
        // same text is summed below.
        const std::string tip(trimmed(text(r, kTip)));
        if (out_.next_line_shown()) {
            std::uint8_t linked[oq::kRecordBytes];
            const long n = queues::field_number(r, kNameRecord);
            // A name record that cannot be read shows blanks.
            if (n >= 2 && n - 2 < static_cast<long>(names_.size())) {
                std::memcpy(linked + kName.at, names_[static_cast<std::size_t>(n - 2)].data(), kName.len);
            } else if (n < 1 || read_report_record(ctx_, n, linked) != 1) {
                std::memset(linked, ' ', sizeof linked);
            }
            // Each field is copied to a std::string because the views have no ending zero for %s;
            // the copies last until the call is done. The widths add up to 40.
            print_line(format_line(
                " %4.4s %4.4s%6.6s %16.16s %6.6s", std::string(text(r, kServer)).c_str(),
                std::string(text(r, kCashier)).c_str(), std::string(text(linked, kName)).c_str(),
                std::string(text(r, kCard)).c_str(), std::string(text(r, kAuthorization)).c_str()));
        } else {
            out_.count_line();
        }
        if (out_.next_line_shown()) {
            print_line(format_line(" %4.4s%c %6.6s %4.4s %6.6s%7.7s%8.8s",
                                   std::string(text(r, kLink)).c_str(), static_cast<char>(r[kLinkHigh]),
                                   std::string(text(r, kAccount)).c_str(),
                                   std::string(text(r, kTime)).c_str(), std::string(text(r, kDate)).c_str(),
                                   tip.c_str(), std::string(text(r, kAmount)).c_str()));
        } else {
            out_.count_line();
        }
        // Added whether or not the two lines were shown, so the totals also cover tenders past the
        // last frame sent.
        sums.count += 1;
        sums.amount += amount_text_to_cents(reinterpret_cast<const char*>(r + kAmount.at), kAmount.len);
        sums.tips += amount_text_to_cents(tip.data(), tip.size());
    }

    queues::ServerContext& ctx_;
    ReportLines& out_;
    const int report_;
    const int wanted_;
    std::vector<std::array<std::uint8_t, kName.len>> names_;  // of records 2 on, as the pass met them
};

}  // namespace

void charge_listing(queues::ServerContext& ctx, ReportLines& out, const ReportArea& area) {
    ChargeListing(ctx, out, area).run();
}

}  // namespace pos::biz
