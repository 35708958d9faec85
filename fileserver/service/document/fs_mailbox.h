// The file mailbox C:\Pos\FileSock.Dat, through which programs outside the suite on the server
// PC send requests without a socket: three request slots and three reply slots of 2048 bytes.
// Each slot: a 4-byte flag (written last, 0 = empty), a 2-byte address, a 2-byte length and the
// frame's data. The server takes at most one request per poll, in turn from the slots, and
// answers in the reply slot of the client's address.
//
// The file is created anew (12 288 zero bytes) when the server opens it, readable and writable by
// the owner and its group only. Clients may write in its folder, so what stands at its name is
// checked before the file is emptied: a link there is not followed, a file with another name
// elsewhere (a hard link) or anything but a plain file is refused, and the folder must lie inside
// the site root however it is reached; a refusal is traced once, and the open is tried again at
// the next poll. A reply never overwrites a reply the client has not read yet: a slot still full
// after the wait is left alone and the reply is lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file.h"

namespace pos::fs {

namespace mailbox {
inline constexpr std::size_t kSlotBytes = 2048;
inline constexpr std::size_t kFileBytes = 6 * kSlotBytes;  // 0x3000
inline constexpr std::size_t kFlag = 0;
inline constexpr std::size_t kAddress = 4;
inline constexpr std::size_t kLength = 6;
inline constexpr std::size_t kData = 8;
inline constexpr std::size_t kMaxData = kSlotBytes - kData;
inline constexpr int kSlots = 3;
inline constexpr unsigned kPerms = 0660;
inline constexpr std::int64_t kReplyWaitMs = 2000;
// Request slot k at k x 4096, its reply slot right after it.
inline constexpr std::size_t request_offset(int slot) { return static_cast<std::size_t>(slot) * 2 * kSlotBytes; }
inline constexpr std::size_t reply_offset(int slot) { return request_offset(slot) + kSlotBytes; }
}  // namespace mailbox

inline constexpr char kMailboxPath[] = "C:\\Pos\\FileSock.Dat";

class FileMailbox {
public:
    // `path` empty: C:\Pos\FileSock.Dat through the path resolver.
    explicit FileMailbox(platform::FileSystem& fs = platform::default_fs(), std::filesystem::path path = {});

    // Opens (creating it empty) unless open. The create hook runs before the file is made anew
    // (the server clears its communication counters there).
    bool open_mailbox();
    void set_on_create(std::function<void()> hook) { on_create_ = std::move(hook); }
    // 1 with a request (its address and length; at most `capacity` data bytes copied), 0 when
    // none is waiting, -1 when the file cannot be opened.
    int read_mailbox(int* address, std::uint8_t* buffer, std::size_t capacity, std::size_t* length);
    // 1 written, 0 on a file error or when the reply slot stayed full, -1 when the file cannot
    // be opened.
    int write_mailbox(int address, const std::uint8_t* data, std::size_t length);
    void close_mailbox();
    bool is_open() const { return file_ != nullptr; }

    static int reply_slot_for(int address);
    const std::filesystem::path& path() const { return path_; }
    std::uint32_t last_flag() const { return last_flag_; }
    void set_reply_wait_ms(std::int64_t ms) { reply_wait_ms_ = ms; }
    // Where refusals are traced; the program's trace log by default.
    void set_trace(std::function<void(std::string_view)> trace) { trace_ = std::move(trace); }

private:
    bool slot_free(int slot);
    void fail();
    void refuse(const std::string& why);

    platform::FileSystem& fs_;
    std::filesystem::path path_;
    std::unique_ptr<platform::RandomFile> file_;
    int last_slot_ = 0;
    std::uint32_t last_flag_ = 0;
    std::int64_t reply_wait_ms_ = mailbox::kReplyWaitMs;
    std::function<void()> on_create_;
    std::function<void(std::string_view)> trace_;
    std::string refused_;  // the reason of the last refusal, traced once
};

}  // namespace pos::fs
