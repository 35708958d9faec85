/*
 * Carries a load's files from their temporary names to their final ones, and on a later run picks
 * up where a stopped one left off. No separate log is kept: which of the five names exist tells
 * how far the earlier run came.
 */
#include "tools/dbtool/db_load_commit.h"

namespace pos::tools {
namespace {

std::filesystem::path with_suffix(const std::filesystem::path& p, const char* suffix) {
    std::filesystem::path out = p;
    out += suffix;
    return out;
}

bool sync_file(platform::FileSystem& fs, const std::filesystem::path& p) {
    auto f = fs.open(p, platform::OpenMode::kReadWrite);
    return f && f->sync();
}

}  // namespace

LoadNames load_names(const std::filesystem::path& data, const std::filesystem::path& index) {
    return {data, index, with_suffix(data, ".posdb-new"), with_suffix(index, ".posdb-new"),
            with_suffix(data, ".posdb-ready")};
}

std::string finish_stopped_load(platform::FileSystem& fs, const LoadNames& n) {
    std::string done;
    if (fs.exists(n.data_ready)) {
        // A ready data file without an index means the stop came before the index was placed, so
        // that rename is made up first.
        if (fs.exists(n.index_new) && !fs.exists(n.index)) fs.rename(n.index_new, n.index);
        if (fs.exists(n.index) && !fs.exists(n.data) && fs.rename(n.data_ready, n.data)) {
            done = "finished the load of " + n.data.string() + " and " + n.index.string() + " that was stopped part-way";
        } else {
            // Without an index the data file is of no use, and a data file already in place is not
            // replaced.
            fs.remove(n.data_ready);
        }
    }
    bool leftovers = fs.exists(n.data_new) || fs.exists(n.index_new) || fs.exists(n.data_ready);
    fs.remove(n.data_new);
    fs.remove(n.index_new);
    fs.remove(n.data_ready);
    if (done.empty() && leftovers) done = "removed the files of a load of " + n.data.string() + " that was stopped part-way";
    return done;
}

bool commit_load(platform::FileSystem& fs, const LoadNames& n, std::string* error) {
    if (!sync_file(fs, n.data_new) || !sync_file(fs, n.index_new) || !fs.rename(n.data_new, n.data_ready)) {
        fs.remove(n.data_new);
        fs.remove(n.index_new);
        *error = "cannot put the new files in place";
        return false;
    }
    // The data file goes last, so its ready name marks the load until the end. A stop between the
    // two renames leaves the index and the ready file, which finish_stopped_load can complete.
    bool index_placed = fs.rename(n.index_new, n.index);
    if (index_placed && fs.rename(n.data_ready, n.data)) return true;
    // Undo: with neither the index nor its new file left, a later command drops the rest too.
    if (index_placed) fs.remove(n.index);
    fs.remove(n.index_new);
    fs.remove(n.data_ready);
    *error = "cannot put the new files in place";
    return false;
}

}  // namespace pos::tools
