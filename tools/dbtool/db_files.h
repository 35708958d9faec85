// What the posdb commands share: copies of a data base's two files in a folder of their own, and
// the two files open (repaired first when either was not closed).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/keyeddb/btree_index.h"
#include "common/keyeddb/keyed_data_file.h"
#include "common/keyeddb/keyed_pair.h"

namespace pos::tools::dbfiles {

using kdb::DataFileControl;
using kdb::IndexControlBlock;

struct Entry {
    std::string key;
    std::uint16_t n = 0;
    std::uint8_t tag = 0;
};

// Copies of a data base's two files in a folder of their own, removed afterwards.
class Snapshot {
public:
    ~Snapshot() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    bool make(const std::filesystem::path& data, const std::filesystem::path& index, std::string* error) {
        std::string pattern = (std::filesystem::temp_directory_path() / "posdb.XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            *error = "cannot make a folder for the copies";
            return false;
        }
        dir_ = pattern;
        std::error_code ec;
        std::filesystem::copy_file(data, data_path(), ec);
        if (!ec) std::filesystem::copy_file(index, index_path(), ec);
        if (ec) {
            *error = "cannot copy the data base: " + ec.message();
            return false;
        }
        return true;
    }
    std::filesystem::path data_path() const { return dir_ / "data"; }
    std::filesystem::path index_path() const { return dir_ / "index"; }

private:
    std::filesystem::path dir_;
};

// Both files open as the file server opens them (keyed_pair.h): repaired first when either was
// not closed or their check at open finds them disagreeing. The files are copies already, so no
// further copies are kept.
struct OpenDataBase {
    std::unique_ptr<DataFileControl> data;
    std::unique_ptr<IndexControlBlock> index;
    kdb::PairSettlement settled;

    ~OpenDataBase() {
        if (index) index->close();
        if (data) data->close();
    }
    bool open(kdb::KfEnv& env, const std::filesystem::path& d, const std::filesystem::path& x, std::string* error) {
        data = DataFileControl::open(env, d);
        if (!data) {
            *error = "cannot open the data file (error " + std::to_string(env.kferr) + ")";
            return false;
        }
        kdb::PairOptions options;
        options.side_copies = false;
        index = kdb::open_pair_index(*data, x, data->was_unclean(), options, &settled);
        if (!index) *error = "cannot open the index (error " + std::to_string(env.kferr) + ")";
        return index != nullptr;
    }
};

inline bool live_entries(IndexControlBlock& index, std::vector<Entry>* out, std::string* error) {
    std::string key(index.key_size(), '\0');
    std::uint16_t n = 0;
    std::uint8_t tag = 0;
    for (int r = index.first(reinterpret_cast<std::uint8_t*>(key.data()), &n, &tag); r == 1;
         r = index.find(3, reinterpret_cast<std::uint8_t*>(key.data()), &n, &tag)) {
        out->push_back({key, n, tag});
    }
    if (index.env().kferr != kdb::kKfOk) {
        *error = "the index cannot be walked (error " + std::to_string(index.env().kferr) + ")";
        return false;
    }
    return true;
}

inline bool read_record(DataFileControl& data, std::uint16_t n, std::string* rec, std::string* error) {
    rec->assign(kdb::kRecordBytes, '\0');
    if (!data.read(n, reinterpret_cast<std::uint8_t*>(rec->data()))) {
        *error = "record " + std::to_string(n) + " cannot be read";
        return false;
    }
    return true;
}

}  // namespace pos::tools::dbfiles
