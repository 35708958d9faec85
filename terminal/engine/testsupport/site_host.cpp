/*
 * Builds an item file in memory and serves such a file, along with documents, to the engine under
 * test. build_item_file writes two headers and then blocks of four items; SiteHost::request1 finds
 * a block by arithmetic on the same layout, so the two must change together. Other Type 1
 * functions go on to RecordServer. Item, record and document requests enter the transcript before
 * they are answered, so failed ones can be counted too.
 */
#include "terminal/engine/testsupport/site_host.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"
#include "terminal/engine/core/item_layouts.h"
#include "terminal/engine/load/item_tables.h"
#include "terminal/engine/core/server_layouts.h"

namespace pos::engine::testing {

namespace {

// The header and block sizes include a 5-byte head: 5 + 440 and 5 + 200 for the two parts of the
// table, 5 + 4 * 110 for a block of items.
constexpr std::size_t kHeader1 = 445;
constexpr std::size_t kHeader2 = 205;
constexpr std::size_t kBlock = 445;
constexpr std::size_t kItem = 110;
constexpr std::size_t kDocumentBlock = 512;

std::string trimmed(const std::string& s) {
    std::size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

void block_head(std::uint8_t* b, std::uint8_t marker, std::uint16_t number, std::uint16_t length) {
    b[0] = marker;
    platform::put_u16(b + 1, number);
    platform::put_u16(b + 3, length);
}

}  // namespace

std::vector<std::uint8_t> item_entry(const SiteItem& item) {
    std::vector<std::uint8_t> e(kItem, ' ');
    std::memcpy(e.data(), item.code.data(), std::min<std::size_t>(item.code.size(), 5));
    std::memcpy(e.data() + 5, item.description.data(), std::min<std::size_t>(item.description.size(), 24));
    std::memcpy(e.data() + 29, item.short_name.data(), std::min<std::size_t>(item.short_name.size(), 8));
    // Copied from the entry, not from the item, so a short code arrives already padded with
    // blanks.
    std::memcpy(e.data() + 41, e.data(), 5);
    std::fill(e.begin() + 46, e.begin() + 105, 0);
    // The record data becomes the item record from its byte 24 on.
    auto record_data = [&](int item_record_offset) {
        return e.data() + item_file::kRecordData + static_cast<std::size_t>(item_record_offset - ItemRecord::kRecordData);
    };
    platform::put_i32(record_data(ItemRecord::kPrices), item.price);
    *record_data(ItemRecord::kTaxCode) = item.tax_code;
    platform::put_i16(e.data() + 105, item.group);
    platform::put_u16(e.data() + 107, item.kind);
    return e;
}

std::vector<std::uint8_t> build_item_file(const std::vector<SiteItem>& items) {
    // The table holds the item count at byte 0, three list lengths at 2, 4 and 6, the first item
    // whose code starts with 9 at 8, and the lists from 10 on. Their 10, 85 and 220 two-byte slots
    // take 20 + 170 + 440 bytes and so end exactly at 640.
    std::vector<std::uint8_t> table(640, 0);
    std::vector<std::uint16_t> lists[3];
    std::uint16_t first_nine = 0;
    std::vector<std::uint8_t> file(kHeader1 + kHeader2, 0);
    std::vector<std::uint8_t> block(kBlock, '0');
    block_head(block.data(), 2, 1, kBlock);
    int in_block = 0;
    std::uint16_t n = 0;
    for (const auto& item : items) {
        if (n >= 3350) break;
        ++n;
        if (item.code[0] == '9' && first_nine == 0) first_nine = n;
        // The length stops at the first blank; codes of 1 to 3 characters are listed by item
        // number, one list per length.
        std::size_t length = item.code.find(' ');
        length = length == std::string::npos ? std::min<std::size_t>(item.code.size(), 5) : length;
        static constexpr std::size_t kMax[3] = {10, 85, 220};
        if (length >= 1 && length <= 3) {
            if (lists[length - 1].size() >= kMax[length - 1]) continue;
            lists[length - 1].push_back(n);
        }
        auto entry = item_entry(item);
        std::memcpy(block.data() + 5 + kItem * static_cast<std::size_t>(in_block), entry.data(), kItem);
        if (++in_block == 4) {
            file.insert(file.end(), block.begin(), block.end());
            std::fill(block.begin() + 5, block.end(), ':');
            // Block numbers go up by 4 (1, 5, 9), which request1 relies on when it divides by 4.
            platform::put_u16(block.data() + 1, static_cast<std::uint16_t>(platform::get_u16(block.data() + 1) + 4));
            in_block = 0;
        }
    }
    // The last block has marker 3 and is written even without items: 8 items give blocks 1 and 5,
    // then block 9 filled with ':'.
    block[0] = 3;
    file.insert(file.end(), block.begin(), block.end());
    platform::put_u16(table.data(), n);
    for (int l = 0; l < 3; ++l) platform::put_u16(table.data() + 2 + 2 * l, static_cast<std::uint16_t>(lists[l].size()));
    platform::put_u16(table.data() + 8, first_nine);
    std::size_t at = 10;
    static constexpr std::size_t kSlots[3] = {10, 85, 220};
    for (int l = 0; l < 3; ++l) {
        for (std::size_t i = 0; i < lists[l].size(); ++i) platform::put_u16(table.data() + at + 2 * i, lists[l][i]);
        at += 2 * kSlots[l];
    }
    // Read as signed words, 0xFFFF and 0xFFFE are -1 and -2, the negative numbers that request1
    // answers with headers.
    block_head(file.data(), 0, 0xFFFF, kHeader1);
    std::memcpy(file.data() + 5, table.data(), 440);
    block_head(file.data() + kHeader1, 2, 0xFFFE, kHeader2);
    std::memcpy(file.data() + kHeader1 + 5, table.data() + 440, 200);
    return file;
}

std::uint16_t SiteHost::request1(std::uint16_t function, const void* data, std::uint16_t length, std::uint8_t* head,
                                 std::uint8_t* reply) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (function == kFunctionReadRecord && length >= record_request::kSize) {
        std::string key(reinterpret_cast<const char*>(bytes + record_request::kKey), server_record::kKeySize);
        transcript.push_back("read " + trimmed(key) + " m" + std::to_string(platform::get_u16(bytes)));
    }
    if (function != 1) return RecordServer::request1(function, data, length, head, reply);
    auto block = static_cast<std::int16_t>(platform::get_u16(bytes));
    transcript.push_back("item " + std::to_string(block));
    // Runs before the fault settings are read, so the callback can switch a fault for this very
    // request.
    if (on_item_request) on_item_request();
    if (item_file_silent || (silent_blocks && block > 0)) return shell::kHostTimedOut;
    if (failing_item_requests > 0 && block > 0) {
        --failing_item_requests;
        return shell::kHostNotDone;
    }
    // Block 5 starts at (5 - 1) / 4 * 445 + 650 = 1095. The division rounds down, so 6 to 8 lead
    // to the same block.
    std::size_t offset = block == -1 ? 0 : block < 0 ? kHeader1 : (static_cast<std::size_t>(block) - 1) / 4 * kBlock + kHeader1 + kHeader2;
    std::size_t size = block == -1 ? kHeader1 : block < 0 ? kHeader2 : kBlock;
    if (offset + size > item_file.size()) return shell::kHostNotDone;
    std::memcpy(head, item_file.data() + offset, 5);
    std::memcpy(reply, item_file.data() + offset + 5, size - 5);
    return shell::kHostDone;
}

std::uint16_t SiteHost::request8(const std::uint8_t* header, const void* data, std::uint16_t length,
                                 std::uint8_t* reply_header, std::uint8_t* reply) {
    std::string name(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), length));
    name = trimmed(name);
    std::uint16_t r = platform::get_u16(header + type2_header::kRecNo);
    transcript.push_back("file " + name + " " + std::to_string(r));
    std::memcpy(reply_header, header, type2_header::kSize);
    std::swap(reply_header[type2_header::kDest], reply_header[type2_header::kSource]);
    auto it = documents.find(name);
    std::size_t n = 0;
    // Flag 2 stands unless a full piece is sent: 1000 bytes go out as 512 with flag 1, then 488
    // with flag 2. Exactly 512 bytes take a second, empty reply to reach flag 2. An unknown name
    // gets an empty reply with flag 2, not a failure.
    reply_header[type2_header::kFlag] = 2;
    if (it != documents.end()) {
        std::size_t from = (r - 1u) * kDocumentBlock;
        n = from < it->second.size() ? std::min(kDocumentBlock, it->second.size() - from) : 0;
        if (n) std::memcpy(reply, it->second.data() + from, n);
        if (n == kDocumentBlock) reply_header[type2_header::kFlag] = 1;
    }
    platform::put_u16(reply_header + type2_header::kReplyLength, static_cast<std::uint16_t>(type2_header::kSize + n));
    return shell::kHostDone;
}

// Matches by prefix, so "item 1" also counts "item 13".
int SiteHost::count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(transcript.begin(), transcript.end(),
                                          [&](const std::string& s) { return s.compare(0, prefix.size(), prefix) == 0; }));
}

}  // namespace pos::engine::testing
