/*
 * Serves a program file to a terminal block by block, with the terminal setting the pace: a
 * request says which record comes first and whether one or eight are wanted, and the answer
 * carries the number to ask for next. The file name is settled once from the first request; then
 * serving and receiving alternate until the terminal ends, a wait runs out or a limit is reached.
 * The open file, the round count and the error count belong to one download. The caller's status
 * starts at 1 and turns 0 once a request finds no more records.
 */
#include "fileserver/business/closing/program_download.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "fileserver/business/shared/report_records.h"
#include "common/keyeddb/keyed_files.h"
#include "platform/byte_order.h"
#include "platform/file.h"

namespace pos::biz {

namespace {

namespace dl = download;

constexpr std::size_t kRecordName = 70;  // the terminal record's 8-character program name
constexpr int kTorwixAddress = 2;
constexpr int kTextAddressLimit = 64;    // below '@': a terminal's own request is required

using Message = std::array<std::uint8_t, dl::kMessageBytes>;

bool plain_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '$' || c == '~';
}

// "NAME    EXT" or "NAME.EXT" -> "NAME.EXT"; empty unless both parts are plain.
std::string plain_83(std::string base, std::string ext) {
    while (!base.empty() && base.back() == ' ') base.pop_back();
    while (!ext.empty() && ext.back() == ' ') ext.pop_back();
    // "PAY" and "COM" give "PAY.COM". A blank inside a part, a path separator, a colon or a dot
    // makes the result empty, and an empty name ends the download before a file is opened.
    if (base.empty() || base.size() > 8 || ext.size() > 3) return {};
    for (char c : base + ext)
        if (!plain_name_char(c)) return {};
    return ext.empty() ? base : base + "." + ext;
}

// The terminal's program record "17ttt".
bool read_program_record(queues::ServerContext& ctx, int address, std::uint8_t* record) {
    char key[8];
    // Address 7 gives the key "17007". The remainder keeps positive addresses to three digits, so
    // 1007 shares that record.
    std::snprintf(key, sizeof key, "17%03d", address % 1000);
    return read_keyed_record(ctx, key, record);
}

void show(queues::ServerContext& ctx, int address, const std::string& text) {
    if (ctx.status) ctx.status->display_terminal_line(address, 0, 0, text);
}

class Download {
public:
    Download(queues::ServerContext& ctx, int address) : ctx_(ctx), address_(address) {}
    void run(std::int16_t& status);

private:
    bool serve(const std::uint8_t* request, std::int16_t& status);
    bool send(const Message& answer);
    bool receive(std::uint8_t* request);
    bool error(const char* text) {
        show(ctx_, address_, text);
        // Errors add up over the whole download, with no reset after a good round; the one that
        // reaches `kErrorLimit` returns false and ends the routine.
        return ++errors_ < dl::kErrorLimit;
    }

    queues::ServerContext& ctx_;
    int address_;
    std::string name_;
    std::unique_ptr<platform::RandomFile> file_;
    // Enough for the first request only; a start block sets the real count. When the first request
    // is no start, the loop ends after that round.
    long rounds_left_ = 1;
    int errors_ = 0;
};

bool Download::send(const Message& answer) {
    for (int i = 0; i < dl::kSendAttempts; ++i)
        if (ctx_.transport && ctx_.transport->send_to_terminal(address_, answer.data(), answer.size())) return true;
    return false;
}

bool Download::receive(std::uint8_t* request) {
    for (int i = 0; i < dl::kReceiveAttempts; ++i) {
        // Cleared before each attempt, so that a short message is followed by zeros and not by
        // bytes of the previous request.
        std::memset(request, 0, dl::kMessageBytes);
        if (ctx_.transport &&
            ctx_.transport->receive_from_terminal(address_, request, dl::kMessageBytes, dl::kReceiveWaitMs) >
                static_cast<long>(dl::kKind)) {
            return true;
        }
    }
    return false;
}

// One round: false ends the routine.
bool Download::serve(const std::uint8_t* request, std::int16_t& status) {
    const std::uint8_t code = request[dl::kBlockCode];
    if (code != dl::kEightRecords && code != dl::kOneRecord) return error("Data Err");
    const std::size_t per_block = code == dl::kEightRecords ? 8 : 1;
    const std::uint8_t kind = request[dl::kKind];
    // No answer goes out. The status stays as earlier rounds left it: 1 unless the end of the file
    // was already reached.
    if (kind == dl::kEnd) return false;
    if (kind == dl::kStart) {
        // Releases the file of an earlier start before opening again.
        file_.reset();
        file_ = ctx_.fs.open(ctx_.resolve(name_), platform::OpenMode::kRead);
        if (!file_) return false;
        const long long size = file_->size();
        // Every round but the last sends at least one record; a few more for errors.
        rounds_left_ = (size > 0 ? static_cast<long>(size / static_cast<long long>(dl::kRecordBytes)) : 0) + 2 +
                       dl::kErrorLimit;
    }
    if (!file_) return error("Data Err");
    Message answer;
    // Filled before the records are read, so that the slots after the last record of a short block
    // hold `kFill`.
    answer.fill(dl::kFill);
    answer[dl::kAddress] = static_cast<std::uint8_t>(address_);
    answer[1] = 0;
    answer[2] = 0;
    answer[dl::kBlockCode] = code;
    answer[7] = 0;
    // Record numbers count from 1, and a request for 0 is served as 1.
    long first = platform::get_u16(request + dl::kRecordNumber);
    if (first < 1) first = 1;
    std::size_t got = 0;
    for (; got < per_block; ++got) {
        std::uint8_t* at = answer.data() + dl::kRecords + got * dl::kRecordBytes;
        const long n = file_->read_at(static_cast<std::uint64_t>(first - 1 + static_cast<long>(got)) * dl::kRecordBytes,
                                      at, dl::kRecordBytes);
        if (n <= 0) break;
        if (n < static_cast<long>(dl::kRecordBytes)) std::memset(at + n, dl::kFill, dl::kRecordBytes - n);
    }
    // The number to ask for next. With a file of 10 records, eight from 1 answer 9, eight from 9
    // bring two and answer 11, and a request for 11 finds none and gets the end block.
    platform::put_u16(answer.data() + dl::kRecordNumber, static_cast<std::uint16_t>(first + static_cast<long>(got)));
    if (got == 0) {
        answer[dl::kKind] = dl::kEnd;
        show(ctx_, address_, "Loaded: " + name_);
        status = 0;
    } else {
        answer[dl::kKind] = dl::kData;
    }
    // After a failed send the routine waits for another request while errors remain below the
    // limit; the block goes out again only if the terminal asks for it.
    if (!send(answer) && !error("Tx Error")) return false;
    return true;
}

void Download::run(std::int16_t& status) {
    // Set first, so that the early returns below and a file that cannot be opened all report 1.
    status = 1;
    const std::uint8_t* request = ctx_.message;
    if (address_ < kTextAddressLimit && (request[0] != 0 || request[dl::kRequester] != address_)) return;
    name_ = download_program_name(ctx_, address_, request);
    if (name_.empty()) {
        show(ctx_, address_, "Data Err");
        return;
    }
    show(ctx_, address_, "Loading: " + name_);
    std::array<std::uint8_t, dl::kMessageBytes> next{};
    // The rounds work on a copy, since each receive overwrites the buffer it is given.
    std::memcpy(next.data(), request, dl::kMessageBytes);
    while (rounds_left_-- > 0) {
        if (!serve(next.data(), status)) break;
        // A terminal that falls silent after the end block still brings up "Rx Error", but the
        // status remains 0.
        if (!receive(next.data())) {
            show(ctx_, address_, "Rx Error");
            break;
        }
    }
    file_.reset();
}

}  // namespace

std::string download_program_name(queues::ServerContext& ctx, int address, const std::uint8_t* request) {
    const std::string asked(reinterpret_cast<const char*>(request + dl::kName), dl::kNameBytes);
    // Only this name leads to the terminal's own record. Any other name asked for is not used, and
    // the address alone picks the program.
    if (asked == "PROGRAM COM") {
        std::uint8_t record[256];
        if (read_program_record(ctx, address, record)) {
            const std::string name(reinterpret_cast<const char*>(record + kRecordName), 8);
            // A blank name falls through to the default below, while one with characters that are
            // not plain comes back empty and is answered with "Data Err" on the status view.
            if (name != "        ") return plain_83(name, "COM");
        }
    }
    return address == kTorwixAddress ? "TORWIX.COM" : "MEPLOD.COM";
}

void download_terminal_program(queues::ServerContext& ctx, int address, std::int16_t& status) {
    // A new object for each call, so that the round and error counts start afresh.
    Download(ctx, address).run(status);
}

}  // namespace pos::biz
