/*
 * Answers a terminal's numbered request for item data: a negative number brings one of two header
 * blocks held in memory, a positive one up to four item images. For an item, the CABUF.DAT entry
 * gives a record number, which reaches the image builder through the shared current record, and
 * the image comes back in the shared work image. Serving items therefore overwrites both shared
 * fields. The index file stays open, with one record cached, until an 'I' call.
 */
#include "fileserver/business/records/plu_blocks.h"

#include <cstring>
#include <vector>

#include "common/keyeddb/keyed_files.h"
#include "common/frames/little_endian.h"

namespace pos::biz {

namespace {

constexpr char kCabufFile[] = "CABUF.DAT";

}  // namespace

bool PluBlocks::access_cabuf_entry(char mode, int n, std::uint8_t* entry) {
    // 'I' also closes the file, so the next read opens CABUF.DAT afresh.
    if (mode == 'I') {
        file_.reset();
        opened_ = false;
        cached_record_ = 0;
        return true;
    }
    if (mode != 'R' || n < 1) return false;
    if (!opened_) {
        std::filesystem::path path = s_.ctx.resolve(kCabufFile);
        // A missing index is created with 40 zeroed records, room for 2560 entries, so that the
        // open below finds a file.
        if (!s_.ctx.fs.exists(path)) {
            std::vector<std::uint8_t> empty(cabuf::kRecordBytes * cabuf::kCreatedRecords, 0);
            platform::write_file_atomic(s_.ctx.fs, path, empty.data(), empty.size());
        }
        file_ = s_.ctx.fs.open(path, platform::OpenMode::kRead);
        if (!file_) return false;
        opened_ = true;
        cached_record_ = 0;
    }
    // Entries count from 1: entry 64 is the last of record 1, entry 65 the first of record 2, at
    // offset 896. Record numbers start at 1 too, which lets 0 stand for an empty cache.
    const long record = (n - 1) / cabuf::kEntriesPerRecord + 1;
    if (record != cached_record_) {
        const std::uint64_t at = static_cast<std::uint64_t>(record - 1) * cabuf::kRecordBytes;
        if (file_->read_at(at, cache_, cabuf::kRecordBytes) != static_cast<long>(cabuf::kRecordBytes)) return false;
        cached_record_ = record;
    }
    std::memcpy(entry, cache_ + static_cast<std::size_t>((n - 1) % cabuf::kEntriesPerRecord) * cabuf::kEntryBytes,
                cabuf::kEntryBytes);
    return true;
}

int PluBlocks::build_plu_item_image(int mode) {
    queues::ServerContext& ctx = s_.ctx;
    if (!ctx.keyed) return 1;
    std::uint16_t n = s_.current_record;
    if (mode != 2) {
        std::uint8_t probe[32];
        std::memset(probe, ' ', sizeof probe);
        std::memcpy(probe, s_.key, kKeyBytes);
        std::uint8_t tag = 0, found = 0;
        // The lookup can also return a deleted key, so the tag is checked as well.
        if (!ctx.keyed->cfind(1, 1, probe, &n, &tag, &found) || tag == kdb::kDeletedTag) return 1;
    }
    std::uint8_t r[kRecordBytes];
    int status = 1;
    ctx.keyed->crdbk(ctx.pos_r_fcb, n, r, &status);
    if (status != 0) return 1;
    std::uint8_t* image = s_.work_image;
    std::memset(image, 0, plu_reply::kImageBytes);
    std::memcpy(image, r + 2, 5);
    std::memcpy(image + 5, r + 22, 24);
    // Codes of one to three characters take their short text from the start of the long one.
    const bool short_code = r[5] == ' ' && r[6] == ' ';
    std::memcpy(image + 29, short_code ? r + 22 : r + 46, 12);
    std::memcpy(image + 41, r + 2, 5);
    image[46] = r[74];
    image[47] = r[82];
    image[48] = r[84];
    // Only every second byte is taken: record bytes 86 to 100 here, 102 to 116 on the next line.
    for (int i = 0; i < 8; ++i) image[49 + i] = r[86 + 2 * i];
    for (int i = 0; i < 8; ++i) image[57 + i] = r[102 + 2 * i];
    std::memcpy(image + 65, r + 122, 40);
    image[105] = r[72];
    image[106] = r[73];
    image[107] = r[70];
    image[108] = r[71];
    image[109] = 0;
    return 0;
}

int PluBlocks::send_plu_block() {
    queues::ServerContext& ctx = s_.ctx;
    std::uint8_t reply[plu_reply::kFilled];
    std::memset(reply, ':', sizeof reply);
    const std::int16_t requested = frames::get_i16(ctx.message + 8);
    const int addr = ctx.requesting_address;
    std::uint16_t length = plu_reply::kBlockLength;
    std::uint8_t* data = reply + 5;
    if (requested < 0) {
        if (addr >= 2 && addr <= 30) ctx.notice_flags[addr - 1] = '1';
        reply[0] = 2;
        if (requested == -1) {
            std::memcpy(data, ctx.plu_positions.data(), plu_reply::kHeader1Data);
        } else {
            std::memcpy(data, ctx.plu_positions.data() + plu_reply::kHeader1Data, plu_reply::kHeader2Data);
            length = plu_reply::kHeader2Length;
        }
    } else if (requested == 0) {
        reply[0] = 3;
    } else {
        const int count = frames::get_u16(ctx.plu_positions.data());
        int n = requested;
        int images = 0;
        // The block stays 3 unless all four images are filled in. With 10 items, request 9 carries
        // items 9 and 10 and stays 3; request 7 carries 7 to 10 and becomes 2, so the end shows
        // only in the answer to 11. An unreadable entry or record also ends the block early.
        reply[0] = 3;
        while (images < plu_reply::kImagesPerBlock) {
            if (n > count) break;
            std::uint8_t entry[cabuf::kEntryBytes] = {};
            if (!access_cabuf_entry('R', n, entry)) break;
            s_.current_record = frames::get_u16(entry + cabuf::kRecordNumber);
            if (build_plu_item_image(2) != 0) break;
            // Must follow the build, which fills these two bytes from the POS-R record.
            s_.work_image[58] = entry[cabuf::kImageBytes];
            s_.work_image[59] = entry[cabuf::kImageBytes + 1];
            std::memcpy(data + static_cast<std::size_t>(images) * plu_reply::kImageBytes, s_.work_image,
                        plu_reply::kImageBytes);
            ++images;
            ++n;
        }
        if (images == plu_reply::kImagesPerBlock) reply[0] = 2;
    }
    frames::put_i16(reply + 1, requested);
    frames::put_u16(reply + 3, length);
    send_message_to_terminal(s_, addr, reply, length);
    return 0;
}

}  // namespace pos::biz
