// How `posdb load` puts a new data base in place so that a load stopped at any moment leaves
// either no data base or the whole new one. Both files are built and synced under temporary
// names beside their final ones ("<file>.posdb-new"); renaming the data file's to
// "<data file>.posdb-ready" is the moment the load counts as done; the index and then the data
// file are renamed into place after it. Every posdb command first finishes a load found past
// that moment and removes the files of one stopped before it.
#pragma once

#include <filesystem>
#include <string>

#include "platform/file.h"

namespace pos::tools {

struct LoadNames {
    std::filesystem::path data, index;          // the files the load makes
    std::filesystem::path data_new, index_new;  // built under these
    std::filesystem::path data_ready;           // the data file once the load counts as done
};

LoadNames load_names(const std::filesystem::path& data, const std::filesystem::path& index);

// Finishes or undoes a load of these files that was stopped part-way. A line saying what was
// done, or empty when no such load was found.
std::string finish_stopped_load(platform::FileSystem& fs, const LoadNames& names);

// Puts the two built files in place (both closed). False with `error` when that failed; the
// files are then removed again where possible.
bool commit_load(platform::FileSystem& fs, const LoadNames& names, std::string* error);

}  // namespace pos::tools
