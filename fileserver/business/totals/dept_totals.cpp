/*
 * Posts live orders into the department file. update_dept_que opens the file, adds or subtracts
 * the order lines, and ends the order with its change, tips and tax. For a line, line_values works
 * out the amounts, line_department picks the record, and post reads it, applies the values in
 * packed decimal and writes it back. A sorted index maps departments to file positions and is
 * rebuilt at each opening, also after a new department is appended. Tips collect in tips_ and
 * reach the file with the end of the order, so that call must follow its lines.
 */
#include "fileserver/business/totals/dept_totals.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/keyeddb/keyed_files.h"
#include "fileserver/service/queues/order_queue_fields.h"
#include "fileserver/service/queues/posting_record.h"
#include "fileserver/service/shared/bcd.h"
#include "platform/byte_order.h"

namespace pos::biz {

namespace oq = queues::oq;

namespace {

// The range of five packed bytes; pack_value keeps the last ten digits of anything larger.
constexpr std::int64_t kBcdModulus = 10000000000LL;  // 10^10
constexpr std::size_t kItemDescription = 94;          // 12 characters of the item record
constexpr unsigned kDeptFilePerms = 0644;

// The values the posting posts for one order line: units, the line amount and the tip, in the
// smallest units, as the flash totals take them.
struct LineValues {
    std::int64_t units = 0, amount = 0, tip = 0;
};

std::int64_t amount_of(const std::uint8_t* r, queues::QueueField f) {
    return queues::field_to_amount(reinterpret_cast<const char*>(r + f.at), f.len);
}

LineValues line_values(const queues::ServerContext& ctx, const std::uint8_t* r) {
    LineValues v;
    // The single digit is the fallback: it stands for line types the switch does not list and for
    // ' ' and 'S' without a decimal point.
    const char digit = static_cast<char>(r[oq::kLnQuantityDigit]);
    v.units = digit >= '0' && digit <= '9' ? digit - '0' : 0;
    v.amount = amount_of(r, oq::kLnAmount);
    // Items starting with 9 leave here, before the quantity and repost rules. Their tip counts
    // only when the decimal point is in its place.
    if (r[oq::kLnItem.at] == '9') {
        if (r[oq::kLnTipPoint] == '.') v.tip = amount_of(r, oq::kLnTip);
        return v;
    }
    const bool point = r[oq::kLnQuantityPoint] == '.';
    switch (r[oq::kLnType]) {
        case ' ':
        case 'S':
            if (point) v.units = amount_of(r, oq::kLnQuantity) / 100;
            break;
        case 'F':
            // Whole units only, the fraction is cut off: 12345 gives 12.
            v.units = amount_of(r, oq::kLnFuelQuantity) / 1000;
            break;
        case 'G':
        case 'R': {
            std::int64_t q = point ? amount_of(r, oq::kLnQuantity) : queues::field_number(r, oq::kLnWholeQuantity);
            // A scan code starting with 02 keeps the quantity undivided: 250 stays 250, where
            // other codes make it 2.
            v.units = queues::field_text(r, oq::kLnScanCode).substr(0, 2) == "02" ? q : q / 100;
            break;
        }
        case 'U':
            v.units = point ? amount_of(r, oq::kLnQuantity) / 100 : queues::field_number(r, oq::kLnWholeQuantity);
            break;
        default:
            break;
    }
    // A line sent again with the repost mark posts only its difference.
    const std::uint8_t* header = ctx.posting_header();
    if (ctx.posting_state == queues::kPostingLive && r[oq::kLnVoid] != 'V' && header[oq::kHdrState] != 'A' &&
        r[oq::kLnSent] == '1' && r[oq::kLnToSend] == '1' && r[oq::kLnRepost] == '9') {
        // With an amount of 1200 and a second amount of 1000, 200 is posted. The units go to 0 so
        // that the goods are not counted twice.
        v.amount -= amount_of(r, oq::kLnAmount2);
        v.units = 0;
    }
    return v;
}

// The field holds a magnitude: its sign is the add or subtract of apply.
void pack_value(std::uint64_t magnitude, std::uint8_t* packed) {
    char digits[dept::kBcdDigits + 1];
    // The modulus also keeps the text within the buffer: 12345678901 becomes 2345678901, ten
    // digits and the ending zero.
    std::snprintf(digits, sizeof digits, "%010llu", static_cast<unsigned long long>(magnitude % kBcdModulus));
    shared::bcd_pack(digits, packed, dept::kBcdDigits);
}

// The factor 10 turns hundredths into the three implied decimals. 1234 becomes 12340, packed 00 00
// 01 23 40; subtracted from an empty field it leaves 99 99 98 76 60.
void apply(bool add, std::int64_t value, std::uint8_t* field) {
    std::int64_t v = value * 10;
    if (v < 0) {
        add = !add;
        v = -v;
    }
    std::uint8_t packed[dept::kBcdBytes];
    pack_value(static_cast<std::uint64_t>(v), packed);
    if (add) {
        // The record field is the second argument here but the first in bcd_subtract; swapping
        // them would change the wrong buffer.
        shared::bcd_add(packed, field, dept::kBcdBytes);
    } else {
        shared::bcd_subtract(field, packed, dept::kBcdBytes);
    }
}

}  // namespace

bool tender_line(const std::uint8_t* line) {
    const char media = static_cast<char>(line[oq::kLnItem.at + 1]);
    return line[oq::kLnItem.at] == '9' && media >= '1' && media <= '6';
}

int line_department(const std::uint8_t* line) {
    const char c = static_cast<char>(line[oq::kLnDepartment.at]);
    // A tender's bytes 98-101 hold its item index, which says nothing of a class: a tender is
    // money received, never a sale.
    const int department_class = tender_line(line) ? 9 : c == '1' || c == '2' || c == '9' ? c - '0' : 1;
    const long number = queues::field_number(line, queues::QueueField{static_cast<std::uint16_t>(oq::kLnDepartment.at + 1), 3});
    // Class 2 with number 12 gives 2012, and with number 0 or 150 gives 2100. The highest result
    // is 9100, so no line can land in the order totals record.
    return department_class * 1000 + (number >= 1 && number <= 99 ? static_cast<int>(number) : 100);
}

void add_to_dept_record(bool add, std::int64_t sales, std::int64_t units, std::int64_t frequency, std::uint8_t* record) {
    apply(add, sales, record + dept::kSales);
    apply(add, units, record + dept::kUnits);
    apply(add, frequency, record + dept::kFrequency);
}

// The format has to start with %s for the prefix and then take one int.
void DeptTotals::log(const char* format, int value) const {
    char text[128];
    std::snprintf(text, sizeof text, format, "[update_dept_que] ", value);
    ctx_.log(text);
}

bool DeptTotals::open_dept_file() {
    if (file_) return true;
    file_ = ctx_.fs.open(ctx_.resolve(kDeptFileName), platform::OpenMode::kCreate, kDeptFilePerms);
    if (!file_) {
        ctx_.show_error("Cannot create/open DEPT0.QUE-2");
        return false;
    }
    build_dept_index();
    return true;
}

void DeptTotals::close_dept_file() {
    file_.reset();
    index_.clear();
}

void DeptTotals::build_dept_index() {
    index_.clear();
    long long size = file_->size();
    // Only whole records count: 100 bytes hold 3 of them, and a size of zero or less gives none.
    std::size_t records = size > 0 ? static_cast<std::size_t>(size) / dept::kRecordBytes : 0;
    if (records > static_cast<std::size_t>(dept::kMaxEntries)) records = dept::kMaxEntries;
    std::vector<std::uint8_t> image(records * dept::kRecordBytes);
    long got = image.empty() ? 0 : file_->read_at(0, image.data(), image.size());
    if (got < 0) got = 0;
    // A torn last record is not indexed; the next new department is written over it.
    records = static_cast<std::size_t>(got) / dept::kRecordBytes;
    for (std::size_t k = 0; k < records; ++k) {
        std::uint8_t* r = image.data() + k * dept::kRecordBytes;
        DeptEntry e;
        e.number = platform::get_i16(r + dept::kNumber);
        e.position = k * dept::kRecordBytes;
        // Done at each opening, so a changed item description reaches the file even if nothing is
        // posted to the department.
        refresh_dept_description(e, r);
        index_.push_back(e);
    }
    // Stable, so if a number occurs twice the record nearer the start of the file comes first, and
    // that is the one find_dept_entry returns.
    std::stable_sort(index_.begin(), index_.end(),
                     [](const DeptEntry& a, const DeptEntry& b) { return a.number < b.number; });
}

bool DeptTotals::read_item_description(int department, std::uint8_t* item) {
    if (!ctx_.keyed) return false;
    char text[32];
    // Department 2012 is looked up as "122012", padded with blanks to 32 bytes.
    std::snprintf(text, sizeof text, "12%04d", department);
    std::uint8_t key[32];
    std::memset(key, ' ', sizeof key);
    std::memcpy(key, text, std::strlen(text));
    std::uint16_t n = 0;
    std::uint8_t tag = 0, found = 0;
    int status = 1;
    // A miss here falls through to the second lookup, but a hit whose read fails does not: status
    // stays nonzero and the description is left alone.
    if (ctx_.db_mode == 3 && ctx_.keyed->cfind(3, 1, key, &n, &tag, &found)) {
        ctx_.keyed->crdbk(ctx_.sku_fcb, n, item, &status);
    } else if (ctx_.keyed->cfind(1, 1, key, &n, &tag, &found)) {
        ctx_.keyed->crdbk(ctx_.pos_r_fcb, n, item, &status);
    } else {
        return false;
    }
    // The record must begin with the key itself, so another item's text is not taken for the
    // department's description.
    return status == 0 && std::memcmp(item, key, 6) == 0;
}

void DeptTotals::refresh_dept_description(const DeptEntry& entry, std::uint8_t* record) {
    std::uint8_t item[256];
    if (!read_item_description(entry.number, item)) return;
    // Without a change nothing is written, which spares a write per department at each opening.
    if (std::memcmp(record + dept::kDescription, item + kItemDescription, dept::kDescriptionBytes) == 0) return;
    std::memcpy(record + dept::kDescription, item + kItemDescription, dept::kDescriptionBytes);
    if (!file_->write_at(entry.position, record, dept::kRecordBytes)) log("%sShort write of department %d", entry.number);
}

// The pointer lasts only until the index is rebuilt, which add_dept_record does; write_dept_record
// therefore searches again after adding.
const DeptEntry* DeptTotals::find_dept_entry(int department) const {
    auto it = std::lower_bound(index_.begin(), index_.end(), department,
                               [](const DeptEntry& e, int n) { return e.number < n; });
    return it != index_.end() && it->number == department ? &*it : nullptr;
}

bool DeptTotals::read_dept_record(int department, std::uint8_t* record) {
    const DeptEntry* e = file_ ? find_dept_entry(department) : nullptr;
    // A short read counts as failure, so a partly filled record is never posted to.
    return e && file_->read_at(e->position, record, dept::kRecordBytes) == static_cast<long>(dept::kRecordBytes);
}

bool DeptTotals::add_dept_record(int department) {
    if (!file_) return false;
    if (find_dept_entry(department)) return true;
    if (index_.size() >= static_cast<std::size_t>(dept::kMaxEntries)) {
        log("%sNo room for department %d", department);
        return false;
    }
    DeptRecord r = {};
    platform::put_u16(r + dept::kNumber, static_cast<std::uint16_t>(department));
    // At the end of the indexed records, not of the file: a torn record is written over.
    if (!file_->write_at(index_.size() * dept::kRecordBytes, r, dept::kRecordBytes)) {
        log("%sShort write of department %d", department);
        return false;
    }
    // Reopening rebuilds the index in sorted order and fetches the description. If it fails, file_
    // stays empty and lines are passed over until the file is opened again.
    file_.reset();
    index_.clear();
    return open_dept_file();
}

bool DeptTotals::write_dept_record(int department, const std::uint8_t* record) {
    if (!file_) return false;
    if (!find_dept_entry(department) && !add_dept_record(department)) return false;
    const DeptEntry* e = find_dept_entry(department);
    if (!e) return false;
    if (!file_->write_at(e->position, record, dept::kRecordBytes)) {
        log("%sShort write of department %d", department);
        return false;
    }
    return true;
}

void DeptTotals::post(int department, bool add, std::int64_t sales, std::int64_t units, std::int64_t frequency) {
    DeptRecord r;
    if (!read_dept_record(department, r)) {
        // The new record is read back because it may already carry a description, which the write
        // below would otherwise wipe. If either step fails, the values are dropped.
        if (!add_dept_record(department) || !read_dept_record(department, r)) return;
    }
    add_to_dept_record(add, sales, units, frequency, r);
    write_dept_record(department, r);
}

void DeptTotals::update_dept_que(int mode, const std::uint8_t* record) {
    // Applies to opening and closing too, so outside live posting the file is not touched.
    if (ctx_.posting_state != queues::kPostingLive) return;
    switch (mode) {
        case 0:
            open_dept_file();
            // Tips left from an order that never reached mode 2 must not go to the next one.
            tips_ = 0;
            return;
        case 3:
            close_dept_file();
            return;
        case 1:
        case 4: {
            if (!file_ || !record) return;
            const bool add = mode == 1;
            const LineValues v = line_values(ctx_, record);
            // Two units go in as 200 and are stored as 2000, which reads 2.000; the fixed 100
            // counts one line as 1.000.
            post(line_department(record), add, v.amount, v.units * 100, 100);
            tips_ += add ? v.tip : -v.tip;
            return;
        }
        case 2: {
            if (!file_ || !record) return;
            const std::int64_t change = amount_of(record, oq::kHdrExtra);
            const std::int64_t tax = amount_of(record, oq::kHdrTax);
            // The three fields of this record hold money: the change goes to sales, the tips to
            // units and the tax to frequency, with no factor of 100 for the units.
            post(dept::kOrderTotals, true, change, tips_, tax);
            tips_ = 0;
            return;
        }
        default:
            return;
    }
}

}  // namespace pos::biz
