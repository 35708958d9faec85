#include "fileserver/business/totals/nonset_repair.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fileserver/business/totals/nonset_totals.h"
#include "fileserver/service/shared/bcd.h"
#include "platform/byte_order.h"

namespace pos::biz {

namespace {

constexpr std::size_t kStampBytes = 6;
const std::vector<std::string> kGrandFields = {"sales", "tax", "X-sales", "next number", "created"};

bool packed_sound(const std::uint8_t* p) {
    for (std::size_t i = 0; i < ns::kBcdBytes; ++i) {
        if ((p[i] >> 4) > 9 || (p[i] & 0x0F) > 9) return false;
    }
    return true;
}

std::uint16_t group(const std::uint8_t* p, int i) {
    return static_cast<std::uint16_t>(p[2 * i] | (p[2 * i + 1] << 8));
}

bool groups_sound(const std::uint8_t* p) {
    for (int i = 0; i < 4; ++i)
        if (group(p, i) > 999) return false;
    return group(p, 4) <= 99;
}

void groups_to_packed(const std::uint8_t* groups, std::uint8_t* packed) {
    char digits[ns::kBcdDigits + 1];
    // Sound groups only come here; the remainders keep the compiler sure of the width.
    std::snprintf(digits, sizeof digits, "%03u%03u%03u%03u%02u", group(groups, 0) % 1000u,
                  group(groups, 1) % 1000u, group(groups, 2) % 1000u, group(groups, 3) % 1000u,
                  group(groups, 4) % 100u);
    shared::bcd_pack(digits, packed, ns::kBcdDigits);
}

bool number_sound(const std::uint8_t* r) {
    std::uint32_t n = platform::get_u32(r + ns::kNextNumber);
    return n >= 1 && n <= ns::kLastNumber;
}

bool digits(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] < '0' || p[i] > '9') return false;
    return true;
}

// One total of a damaged record: packed digits as they stand, or groups of the older format when
// the record does not claim packed decimal; false when neither can be read.
bool salvage_total(const std::uint8_t* old, std::uint8_t* out, std::size_t at, bool may_be_groups) {
    if (packed_sound(old + at)) {
        std::memcpy(out + at, old + at, ns::kBcdBytes);
        return true;
    }
    if (may_be_groups && groups_sound(old + at)) {
        groups_to_packed(old + at, out + at);
        return true;
    }
    return false;
}

// All its bytes alike: a record wiped (zeros from a crash, a run of one byte) holds nothing to take.
bool wiped(const std::uint8_t* r) {
    for (std::size_t i = 1; i < ns::kRecordBytes; ++i)
        if (r[i] != r[0]) return false;
    return true;
}

// A damaged record rebuilt field by field over `out`, which holds a record of a new file.
void salvage_record(const std::uint8_t* old, std::uint8_t* out, bool grand,
                    std::vector<std::string>* recovered, std::vector<std::string>* renewed) {
    const bool may_be_groups = old[ns::kFormat] != 'Z';
    auto note = [&](bool taken, const char* field) { (taken ? recovered : renewed)->push_back(field); };
    note(salvage_total(old, out, ns::kSales, may_be_groups), "sales");
    note(salvage_total(old, out, ns::kTax, may_be_groups), "tax");
    note(salvage_total(old, out, ns::kXSales, false), "X-sales");
    if (grand) {
        const bool number = number_sound(old);
        if (number) std::memcpy(out + ns::kNextNumber, old + ns::kNextNumber, 4);
        note(number, "next number");
    }
    const bool stamp = digits(old + ns::kTime, kStampBytes) && digits(old + ns::kDate, kStampBytes);
    if (stamp) {
        std::memcpy(out + ns::kTime, old + ns::kTime, kStampBytes);
        std::memcpy(out + ns::kDate, old + ns::kDate, kStampBytes);
    }
    note(stamp, "created");
}

}  // namespace

bool nonset_record_sound(const std::uint8_t* r, bool grand_totals) {
    if (r[126] != '\r' || r[127] != '\n') return false;
    if (r[ns::kFormat] != 'Z') return groups_sound(r + ns::kSales) && groups_sound(r + ns::kTax);
    return packed_sound(r + ns::kSales) && packed_sound(r + ns::kTax) && packed_sound(r + ns::kXSales) &&
           (!grand_totals || number_sound(r));
}

std::string nonset_fault(long long size, const std::uint8_t* head, std::size_t got) {
    const long long expected = static_cast<long long>(ns::kRecords) * ns::kRecordBytes;
    std::string fault;
    if (size != expected) fault = "size " + std::to_string(size) + " bytes, not " + std::to_string(expected);
    if (got < ns::kRecordBytes || !nonset_record_sound(head, true)) {
        fault += std::string(fault.empty() ? "" : ", ") + "record 0 damaged";
    }
    return fault;
}

NonsetSalvage salvage_nonset(const std::uint8_t* old, std::size_t got, const std::uint8_t* new_record) {
    NonsetSalvage s;
    s.image.resize(ns::kRecords * ns::kRecordBytes);
    s.renewed = kGrandFields;
    for (int n = 0; n < ns::kRecords; ++n) {
        std::uint8_t* out = s.image.data() + n * ns::kRecordBytes;
        std::memcpy(out, new_record, ns::kRecordBytes);
        const std::size_t at = static_cast<std::size_t>(n) * ns::kRecordBytes;
        if (at >= got) continue;
        // A record cut short reads as 0xFF where the file ended: no field that reaches past the
        // end passes as packed digits, groups, a number or a stamp.
        std::uint8_t r[ns::kRecordBytes];
        std::memset(r, 0xFF, sizeof r);
        std::memcpy(r, old + at, std::min(ns::kRecordBytes, got - at));
        std::vector<std::string> taken, lost;
        if (got - at >= ns::kRecordBytes && nonset_record_sound(r, n == 0)) {
            std::memcpy(out, r, ns::kRecordBytes);
            taken = kGrandFields;
            if (n > 0) ++s.others_whole;
        } else if (wiped(r)) {
            lost = kGrandFields;
        } else {
            salvage_record(r, out, n == 0, &taken, &lost);
            if (n > 0) ++s.others_rebuilt;
        }
        if (n == 0) {
            s.recovered = taken;
            s.renewed = lost;
        }
    }
    return s;
}

}  // namespace pos::biz
