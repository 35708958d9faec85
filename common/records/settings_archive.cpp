#include "common/records/settings_archive.h"

#include "platform/paths.h"

namespace pos::shared {
namespace {

// Far above any settings object; a larger file is not an archive of ours.
constexpr long long kLargestArchive = 16 * 1024 * 1024;

bool read_whole(platform::FileSystem& fs, const std::filesystem::path& path, std::string& bytes) {
    auto file = fs.open(path, platform::OpenMode::kRead);
    if (!file) return false;
    long long size = file->size();
    if (size < 0 || size > kLargestArchive) return false;
    bytes.resize(static_cast<std::size_t>(size));
    return file->read_at(0, bytes.data(), bytes.size()) == static_cast<long>(size);
}

int load(SettingsObject& object, platform::FileSystem& fs, const std::filesystem::path& path) {
    if (!fs.exists(path)) return 0;
    std::string bytes;
    if (!read_whole(fs, path, bytes)) return 0;
    // A damaged archive may fail half-way through Serialize: keep what the object held so that
    // it can be put back.
    Archive before = Archive::for_storing();
    object.Serialize(before);
    Archive in = Archive::for_loading(std::move(bytes));
    object.Serialize(in);
    if (in.ok()) return 1;
    Archive restore = Archive::for_loading(before.bytes());
    object.Serialize(restore);
    return 0;
}

int store(SettingsObject& object, platform::FileSystem& fs, const std::filesystem::path& path) {
    Archive out = Archive::for_storing();
    object.Serialize(out);
    const std::string& bytes = out.bytes();
    return platform::write_file_atomic(fs, path, bytes.data(), bytes.size()) ? 1 : 0;
}

}  // namespace

std::string settings_archive_name(std::string_view class_name) {
    return "C:\\POS\\" + std::string(class_name) + ".Ini";
}

int LoadOrCreateIni(SettingsObject& object, int load_flag, platform::FileSystem& fs) {
    std::filesystem::path path = platform::resolve_path(settings_archive_name(object.runtime_class_name()));
    if (path.empty()) return 0;
    return load_flag != 0 ? load(object, fs, path) : store(object, fs, path);
}

}  // namespace pos::shared
