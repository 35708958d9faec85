// The item blocks of Type 1 function 1 as the file server answers them: the two header blocks
// (the item positions that the PLU file build keeps in memory) and then the items by number,
// four 110-byte item images a reply, found through the item index file CABUF.DAT (896-byte
// records of 64 entries of 14 bytes; entry bytes 12-13 the item's record number in POS-R).
#pragma once

#include <cstdint>
#include <memory>

#include "fileserver/business/shared/biz_shared.h"

namespace pos::biz {

namespace cabuf {
inline constexpr std::size_t kRecordBytes = 896;
inline constexpr std::size_t kEntryBytes = 14;
inline constexpr int kEntriesPerRecord = 64;
inline constexpr int kCreatedRecords = 40;
inline constexpr std::size_t kImageBytes = 5;   // entry bytes 5-6 go to the image's bytes 58-59
inline constexpr std::size_t kRecordNumber = 12;
}  // namespace cabuf

namespace plu_reply {
inline constexpr std::uint16_t kBlockLength = 445;
inline constexpr std::uint16_t kHeader2Length = 205;
inline constexpr std::size_t kHeader1Data = 440;
inline constexpr std::size_t kHeader2Data = 200;
inline constexpr std::size_t kImageBytes = 110;
inline constexpr int kImagesPerBlock = 4;
inline constexpr std::size_t kFilled = 450;
}  // namespace plu_reply

class PluBlocks {
public:
    explicit PluBlocks(BizShared& shared) : s_(shared) {}

    // Serves the request in the message buffer; 0 when a reply was sent.
    int send_plu_block();
    // 'R' reads entry n into `entry`; 'I' drops the cached record. False when CABUF.DAT cannot be
    // opened or read (the entry is left as it was).
    bool access_cabuf_entry(char mode, int n, std::uint8_t* entry);
    // Mode 2 takes the shared current record number, other modes look the shared key up. The
    // image is left in the shared work image; 0 built, 1 key absent or record unreadable.
    int build_plu_item_image(int mode);

private:
    BizShared& s_;
    std::unique_ptr<platform::RandomFile> file_;
    bool opened_ = false;
    long cached_record_ = 0;
    std::uint8_t cache_[cabuf::kRecordBytes] = {};
};

}  // namespace pos::biz
