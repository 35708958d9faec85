/*
 * Stores one answer per link and terminal as a plain file: the record image first, then the
 * journal bodies end to end. No count is stored, so load works out the number of bodies from the
 * file's size. The three operations all get their path from file(), where an empty path means
 * there is nowhere to keep anything.
 */
#include "creditauth/exchange/held_answers.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/file.h"
#include "platform/paths.h"

namespace pos::cr {

HeldAnswers::HeldAnswers(std::string windows_folder) : folder_(std::move(windows_folder)) {}

std::filesystem::path HeldAnswers::file(int link, int terminal) const {
    const std::filesystem::path folder = platform::resolve_path(folder_);
    if (folder.empty()) return {};
    // Link 2 and terminal 7 give "CRHELD2.007". Two 32-bit numbers of 11 characters each still fit
    // in the 32 bytes.
    char name[32];
    std::snprintf(name, sizeof name, "CRHELD%d.%03d", link, terminal);
    return folder / name;
}

bool HeldAnswers::keep(int link, int terminal, const HeldAnswer& answer) {
    const std::filesystem::path path = file(link, terminal);
    if (path.empty()) return false;
    std::vector<std::uint8_t> bytes(answer.image.begin(), answer.image.end());
    for (const auto& body : answer.journal) bytes.insert(bytes.end(), body.begin(), body.end());
    return platform::write_file_atomic(platform::default_fs(), path, bytes.data(), bytes.size(), 0600);
}

std::optional<HeldAnswer> HeldAnswers::load(int link, int terminal) const {
    const std::filesystem::path path = file(link, terminal);
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // The size test that follows checks for a whole image first, because the unsigned subtraction
    // after it would wrap on a shorter file.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file cut short is none: it was written under a temporary name and renamed whole.
    if (bytes.size() < kRecordImageSize || (bytes.size() - kRecordImageSize) % kJournalBodySize != 0) {
        return std::nullopt;
    }
    HeldAnswer held;
    std::memcpy(held.image.data(), bytes.data(), kRecordImageSize);
    // The remainder is a whole number of bodies here, so no copy runs past the end; a file of just
    // the image gives an empty journal.
    for (std::size_t at = kRecordImageSize; at < bytes.size(); at += kJournalBodySize) {
        auto& body = held.journal.emplace_back();
        std::memcpy(body.data(), bytes.data() + at, kJournalBodySize);
    }
    return held;
}

void HeldAnswers::release(int link, int terminal) {
    const std::filesystem::path path = file(link, terminal);
    std::error_code ignored;
    // The error code form does not throw, so releasing an answer that was never kept does nothing.
    if (!path.empty()) std::filesystem::remove(path, ignored);
}

}  // namespace pos::cr
