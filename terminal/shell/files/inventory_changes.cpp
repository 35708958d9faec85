/*
 * Sends the server the SKU records whose codes the answer file lists. Each code becomes a key, the
 * index turns the key into a record number, and the record read from the data file goes out as one
 * write request. A code that is not found or not readable is passed over, and a failed send is
 * traced, so the result can be lower than the count of codes.
 */
#include "terminal/shell/files/inventory_changes.h"

#include <cstring>
#include <fstream>
#include <vector>

#include "common/keyeddb/btree_index.h"
#include "common/keyeddb/keyed_data_file.h"
#include "platform/byte_order.h"
#include "terminal/shell/files/local_copies.h"
#include "common/frames/message_bodies.h"

namespace pos::shell {

namespace {

constexpr std::size_t kCodeChars = 12;
constexpr char kItemKeyPrefix[] = "12";
constexpr int kExactKey = 1;
constexpr std::uint16_t kFunctionWriteRecord = 9;
constexpr std::size_t kRecordBytes = 256;
constexpr std::size_t kServerRecordBytes = 258;
constexpr int kWriteReplyLimit = 260;

struct OpenBase {
    kdb::DataFileControl* data = nullptr;
    kdb::IndexControlBlock* index = nullptr;
    // Runs on each return path; either pointer may still be null when an open failed.
    ~OpenBase() {
        if (index) kdb::clfile(index);
        if (data) kdb::clfild(data);
    }
};

std::string item_code(const std::string& line) {
    std::string code = line.substr(0, kCodeChars);
    while (!code.empty() && code.back() == ' ') code.pop_back();
    return code;
}

}  // namespace

int ApplyInventoryChanges(FileOpsEnv& env, CTSock* link) {
    if (!file_exists(kReportSkuData)) return 0;
    kdb::KfEnv kf(env.fs);
    OpenBase base;
    base.data = kdb::opfild(kf, resolved(kReportSkuData));
    base.index = base.data ? kdb::opfile(kf, resolved(kReportSkuIndex)) : nullptr;
    if (!base.data || !base.index) return 0;
    std::ifstream answer(resolved(kInventoryAnswer), std::ios::binary);
    std::string line;
    // This read takes the heading line, so the loop starts at the first code.
    if (!answer || !std::getline(answer, line)) return 0;
    const std::size_t key_size = base.index->key_size();
    int sent = 0;
    for (int n = 0; n < kInventoryLinesMax && std::getline(answer, line); ++n) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string code = item_code(line);
        // A blank line ends the list, and the lines after it are not read.
        if (code.empty()) break;
        // The key is filled with blanks to the index's key size: code "345" with a key size of 14
        // gives "12345" and nine blanks. A longer text is cut to the key size.
        std::vector<std::uint8_t> key(key_size, ' ');
        const std::string text = kItemKeyPrefix + code;
        std::memcpy(key.data(), text.data(), std::min(text.size(), key_size));
        std::uint16_t record_number = 0;
        if (kdb::findkey(base.index, kExactKey, key.data(), &record_number, nullptr) != 1) continue;
        std::uint8_t record[kServerRecordBytes] = {};
        if (kdb::rdblkd(base.data, record_number, record) != 1) continue;
        // The server's record is the 256 bytes of the local one and a 16-bit zero after them.
        platform::put_u16(record + kRecordBytes, 0);
        std::uint8_t result[frames::type1_reply::kHeaderSize];
        std::uint8_t reply[kWriteReplyLimit];
        if (link && link->FSRequest1(kFunctionWriteRecord, kServerRecordBytes, record, result, reply,
                                     kWriteReplyLimit) >= 0) {
            ++sent;
        } else {
            env.trace_line("[PmBios::ApplyInventoryChanges] item %s not sent", code.c_str());
        }
    }
    return sent;
}

}  // namespace pos::shell
