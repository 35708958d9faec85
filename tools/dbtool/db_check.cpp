/*
 * Checks a data base on copies of its two files, opened with the usual repair. One walk over the
 * index reads the record behind each key: a key that its record begins with becomes the record's
 * owner, and the others wait as alternates until all owners are known. What is found goes into the
 * report and its count; the return value tells only whether the check could run.
 */
#include <map>
#include <string>
#include <vector>

#include "tools/dbtool/db_files.h"
#include "tools/dbtool/db_text.h"

namespace pos::tools {

bool check_data_base(kdb::KfEnv& env, const std::filesystem::path& data, const std::filesystem::path& index,
                     DataBaseCheck* result, std::string* error) {
    dbfiles::Snapshot snap;
    if (!snap.make(data, index, error)) return false;
    // Declared after the copies so that it is destroyed first: the files are closed before their
    // folder is removed.
    dbfiles::OpenDataBase db;
    if (!db.open(env, snap.data_path(), snap.index_path(), error)) return false;
    std::vector<dbfiles::Entry> entries;
    if (!dbfiles::live_entries(*db.index, &entries, error)) return false;
    const std::size_t ks = db.index->key_size();
    std::map<std::uint16_t, std::string> owner;
    std::vector<const dbfiles::Entry*> alternates;
    auto problem = [&](const std::string& line) {
        ++result->problems;
        result->report += line + "\n";
    };
    // What the check at open found before the copies were repaired.
    for (const std::string& f : db.settled.findings) problem("check at open: " + f);
    for (const dbfiles::Entry& e : entries) {
        ++result->keys;
        std::string rec;
        std::string shown = escape_bytes(e.key);
        if (!dbfiles::read_record(*db.data, e.n, &rec, error)) {
            problem("key " + shown + ": " + *error);
            continue;
        }
        if (!db.data->check_map(e.n)) problem("key " + shown + ": record " + std::to_string(e.n) + " is not allocated");
        if (rec.compare(0, ks, e.key) != 0) {
            alternates.push_back(&e);
            continue;
        }
        auto [it, fresh] = owner.emplace(e.n, e.key);
        if (!fresh) problem("record " + std::to_string(e.n) + " is named by " + escape_bytes(it->second) + " and " + shown);
    }
    for (const dbfiles::Entry* e : alternates) {
        ++result->alternate_keys;
        if (!owner.count(e->n)) {
            problem("key " + escape_bytes(e->key) + ": record " + std::to_string(e->n) + " does not hold it");
        }
    }
    // An unreadable record left its text here, though it is already in the report.
    error->clear();
    return true;
}

}  // namespace pos::tools
