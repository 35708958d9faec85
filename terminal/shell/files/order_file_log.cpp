/*
 * Writes each finished order to a file of its own and keeps the list of file names and the recent
 * orders. The start-up scan resets both, deletes old files and lists the others. A write reads the
 * order from the record table, masks its card lines, stores the file and then adds its name. Scan
 * and write share one way of adding a name, which also drops the oldest name and its file when the
 * list is over its limit.
 */
#include "terminal/shell/files/order_file_log.h"

#include <algorithm>
#include <cstring>

#include "platform/paths.h"
#include "terminal/shell/files/local_copies.h"
#include "terminal/shell/files/plain_file_name.h"

namespace pos::shell {

namespace {

constexpr std::size_t kNameLetter = 15;
constexpr std::size_t kNameChars = 4;
constexpr std::size_t kRecentName = 12;
constexpr std::size_t kRecentOrder = 13;
constexpr std::size_t kOrderAt = 20;
constexpr std::size_t kOrderChars = 6;

// "ORD%c%4.4s.ord": the four characters stop at a zero byte.
std::string order_file_name(const std::uint8_t* closing) {
    // Closing characters "0042" with the letter 'A' give "ORDA0042.ord".
    std::string name = "ORD";
    name += static_cast<char>(closing[kNameLetter]);
    for (std::size_t i = 0; i < kNameChars && closing[i] != 0; ++i) name += static_cast<char>(closing[i]);
    return name + ".ord";
}

constexpr std::size_t kLineKind = 8;
constexpr std::size_t kCheckMark = 44;
constexpr std::size_t kCardNumber = 45;
constexpr std::size_t kCardNumberChars = 16;
constexpr std::size_t kLineType = 79;
constexpr std::size_t kKeptDigits = 4;

}  // namespace

void mask_card_number(std::uint8_t* line, std::size_t size) {
    // The size is tested first because the line type at byte 79 is the furthest byte read.
    if (size <= kLineType || line[kLineKind] != '1' || line[kCheckMark] == 'C') return;
    if (line[kLineType] != '6' && line[kLineType] != '4') return;
    std::uint8_t* number = line + kCardNumber;
    // Trailing blanks and zeros are not part of the number; counted in, they would take the place
    // of the four kept digits.
    std::size_t end = kCardNumberChars;
    while (end > 0 && (number[end - 1] == ' ' || number[end - 1] == 0)) --end;
    // A 15-digit number has end = 15, so characters 0 to 10 become 'x' and 11 to 14 stay. Blanks
    // inside the number are kept, and a number of four characters or fewer is unchanged.
    for (std::size_t i = 0; i + kKeptDigits < end; ++i) {
        if (number[i] != ' ') number[i] = 'x';
    }
}

std::string COrderLog::path_of(const std::string& name) const {
    return std::string(kOrderFileFolder) + "\\" + name;
}

void COrderLog::append_name(const std::string& name) {
    names_.push_back(name);
    if (names_.size() <= kNameLimit) return;
    const std::string dropped = names_.front();
    names_.erase(names_.begin());
    // The same name further on belongs to a later write of the order, whose file must stay.
    if (std::find(names_.begin(), names_.end(), dropped) != names_.end()) return;
    if (!remove_file(env_.fs, path_of(dropped)))
        env_.trace_line("[COrderLog] %s not deleted", dropped.c_str());
}

void COrderLog::ScanOrderFiles() {
    names_.clear();
    position_ = 0;
    recent_.fill(' ');
    const std::time_t now = env_.clock.now();
    for (const auto& file : platform::match_wildcard(path_of("*.ord"))) {
        const std::string name = file.filename().string();
        const auto modified = modified_time(path_of(name));
        // A file whose time cannot be read is neither deleted nor listed.
        if (!modified) continue;
        // A file exactly 86400 seconds old is already deleted.
        if (now - kAgeSeconds >= *modified) {
            env_.fs.remove(file);
            continue;
        }
        append_name(name);
    }
}

void COrderLog::record_recent(const std::string& name, const std::uint8_t* closing) {
    for (int slot = 0; slot < kRecentSlotsUsed; ++slot) {
        std::uint8_t* s = recent_.data() + static_cast<std::size_t>(slot) * kRecentSlotBytes;
        // A blank first byte marks a free slot. While all nine slots are taken, a new order is not
        // added.
        if (s[0] != ' ') continue;
        std::memset(s, ' ', kRecentName);
        std::memcpy(s, name.data(), std::min(name.size(), kRecentName));
        s[kRecentName] = ' ';
        std::memcpy(s + kRecentOrder, closing + kOrderAt, kOrderChars);
        return;
    }
}

void COrderLog::WriteOrderFile(int n) {
    if (n < 0) return;
    std::vector<std::uint8_t> data(kRecordBytes * static_cast<std::size_t>(n + 1), 0);
    access_record_table(tables_, kTableRead, n + 1, kCheckLineTable, data.data());
    const std::string name = order_file_name(data.data());
    // The name is made from record bytes, so it is checked before the recent orders or the disk
    // see it.
    if (!is_plain_file_name(name)) {
        env_.trace_line("[COrderLog::WriteOrderFile] no file for an order whose name is not a file name");
        return;
    }
    // Done before the file is written, so the order stays among the recent ones even if the write
    // fails.
    record_recent(name, data.data());
    for (int k = 1; k <= n; ++k) {
        std::uint8_t* line = data.data() + kRecordBytes * static_cast<std::size_t>(k);
        access_record_table(tables_, kTableRead, k, kCheckLineTable, line);
        mask_card_number(line, kRecordBytes);
    }
    const auto path = resolved(path_of(name));
    if (path.empty() || !platform::write_file_atomic(env_.fs, path, data.data(), data.size())) {
        env_.trace_line("[COrderLog::WriteOrderFile] %s not written", name.c_str());
        return;
    }
    // Reached only after a good write, so a failed one adds no name.
    append_name(name);
}

int COrderLog::StepPosition(int flag) {
    // With three names, steps to positions 1, 2 and 3 return 1, but position 3 is past the last
    // name and GetNameAtPosition returns 0 there.
    position_ = flag == 0 ? 0 : position_ + 1;
    return position_ <= static_cast<int>(names_.size()) ? 1 : 0;
}

int COrderLog::GetNameAtPosition(std::string* name) const {
    if (position_ < 0 || position_ >= static_cast<int>(names_.size())) return 0;
    *name = names_[static_cast<std::size_t>(position_)];
    return 1;
}

}  // namespace pos::shell
