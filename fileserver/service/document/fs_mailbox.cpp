#include "fileserver/service/document/fs_mailbox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <thread>
#include <vector>

#include "common/services/trace_log.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "common/frames/little_endian.h"

namespace pos::fs {

namespace {

using platform::get_u32;
using platform::put_u32;

std::string fd_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The mailbox's file, opened (created when missing) for reading and writing but not emptied:
// the folder is opened first and must lie inside the site root, then the name is opened in that
// very folder without following a link, and must be a plain file that has no other name. -1 with
// the reason otherwise.
int open_checked(const std::filesystem::path& path, std::string* why) {
    int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        *why = std::string("folder: ") + std::strerror(errno);
        return -1;
    }
    char real[PATH_MAX];
    ssize_t n = ::readlink(fd_path(dir).c_str(), real, sizeof real);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof real) ||
        !platform::inside_site_root(std::filesystem::path(std::string(real, static_cast<std::size_t>(n))))) {
        ::close(dir);
        *why = "its folder lies outside the site";
        return -1;
    }
    int fd = ::openat(dir, path.filename().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                      mailbox::kPerms);
    int error = errno;
    ::close(dir);
    if (fd < 0) {
        *why = error == ELOOP    ? "a link stands at its name"
               : error == EISDIR ? "not a plain file of its own"
                                 : std::strerror(error);
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        ::close(fd);
        *why = "not a plain file of its own";
        return -1;
    }
    return fd;
}

}  // namespace

FileMailbox::FileMailbox(platform::FileSystem& fs, std::filesystem::path path)
    : fs_(fs), path_(std::move(path)), trace_([](std::string_view line) { shared::write_log_line(line); }) {}

void FileMailbox::refuse(const std::string& why) {
    if (why == refused_) return;
    refused_ = why;
    if (trace_) trace_("[open_mailbox] refused " + path_.string() + ": " + why);
}

bool FileMailbox::open_mailbox() {
    if (file_) return true;
    if (path_.empty()) path_ = platform::resolve_path(kMailboxPath);
    if (path_.empty()) return false;
    std::string why;
    int fd = open_checked(path_, &why);
    if (fd < 0) {
        refuse(why);
        return false;
    }
    refused_.clear();
    if (on_create_) on_create_();
    // The process umask must not widen or narrow what clients of the group may do.
    ::fchmod(fd, mailbox::kPerms);
    // From here on the file is read and written through the file system layer, opened again from
    // the checked descriptor so that it is the very file that was checked.
    file_ = fs_.open(fd_path(fd), platform::OpenMode::kReadWrite);
    ::close(fd);
    if (!file_) return false;
    std::vector<std::uint8_t> zeros(mailbox::kFileBytes, 0);
    if (!file_->truncate(0) || !file_->write_at(0, zeros.data(), zeros.size())) {
        file_.reset();
        return false;
    }
    return true;
}

void FileMailbox::close_mailbox() { file_.reset(); }

void FileMailbox::fail() { file_.reset(); }

int FileMailbox::reply_slot_for(int address) {
    if ((address & 0xFF) == 1) return 1;
    if ((address & 0xFF) == 63) return 2;
    return 0;
}

int FileMailbox::read_mailbox(int* address, std::uint8_t* buffer, std::size_t capacity, std::size_t* length) {
    if (!open_mailbox()) return -1;
    for (int tries = 0; tries < mailbox::kSlots; ++tries) {
        last_slot_ = (last_slot_ + 1) % mailbox::kSlots;
        const std::size_t at = mailbox::request_offset(last_slot_);
        std::uint8_t head[mailbox::kData];
        long got = file_->read_at(at, head, sizeof head);
        if (got < 0) {
            fail();
            return 0;
        }
        if (got < static_cast<long>(sizeof head) || get_u32(head + mailbox::kFlag) == 0) continue;
        std::size_t want = capacity < mailbox::kMaxData ? capacity : mailbox::kMaxData;
        long data = want ? file_->read_at(at + mailbox::kData, buffer, want) : 0;
        const std::uint8_t zero[4] = {};
        if (!file_->write_at(at + mailbox::kFlag, zero, sizeof zero)) {
            fail();
            return 0;
        }
        if (data <= 0) continue;
        last_flag_ = get_u32(head + mailbox::kFlag);
        *address = frames::get_u16(head + mailbox::kAddress) & 0xFF;
        std::size_t len = frames::get_u16(head + mailbox::kLength);
        *length = len < want ? len : want;
        return 1;
    }
    return 0;
}

bool FileMailbox::slot_free(int slot) {
    std::uint8_t head[mailbox::kData];
    long got = file_->read_at(mailbox::reply_offset(slot), head, sizeof head);
    if (got < static_cast<long>(mailbox::kAddress)) return true;
    if (get_u32(head + mailbox::kFlag) == 0) return true;
    return slot != 0 && got == static_cast<long>(sizeof head) && frames::get_u16(head + mailbox::kLength) == 0;
}

int FileMailbox::write_mailbox(int address, const std::uint8_t* data, std::size_t length) {
    if (!open_mailbox()) return -1;
    if (length > mailbox::kMaxData) length = mailbox::kMaxData;
    const int slot = reply_slot_for(address);
    std::uint32_t flag = last_flag_;
    if ((address & 0xFF) == 0 && (flag & 0xFF) != 0xFE) flag = 0xFFFFFFFFu;

    // The client clears a reply's flag once it has read it; until then its reply stays.
    const std::int64_t deadline = platform::monotonic_ms() + reply_wait_ms_;
    while (!slot_free(slot)) {
        if (platform::monotonic_ms() >= deadline) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::size_t at = mailbox::reply_offset(slot);
    std::uint8_t head[4];
    frames::put_u16(head, static_cast<std::uint16_t>(address & 0xFF));
    frames::put_u16(head + 2, static_cast<std::uint16_t>(length));
    std::uint8_t flag_bytes[4];
    put_u32(flag_bytes, flag);
    if (!file_->write_at(at + mailbox::kAddress, head, sizeof head) ||
        (length && !file_->write_at(at + mailbox::kData, data, length)) ||
        !file_->write_at(at + mailbox::kFlag, flag_bytes, sizeof flag_bytes)) {
        fail();
        return 0;
    }
    return 1;
}

}  // namespace pos::fs
