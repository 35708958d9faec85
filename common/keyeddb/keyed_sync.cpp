#include "common/keyeddb/keyed_sync.h"

#include <vector>

namespace pos::kdb {

bool sync_together(std::span<DataFileControl* const> data, std::span<IndexControlBlock* const> indexes) {
    bool ok = true;
    std::vector<platform::RandomFile*> files;
    for (DataFileControl* d : data) {
        ok = d->is_open() && ok;
        if (platform::RandomFile* f = d->unsynced_file()) files.push_back(f);
    }
    for (IndexControlBlock* x : indexes) {
        ok = x->is_open() && ok;
        if (platform::RandomFile* f = x->unsynced_file()) files.push_back(f);
    }
    if (files.empty()) return ok;
    for (platform::RandomFile* f : files) f->start_sync();
    // Which sync failed is not told: then every file stays unsynced and is synced again next time.
    bool synced = true;
    for (platform::RandomFile* f : files) synced = f->sync() && synced;
    if (!synced) return false;
    for (DataFileControl* d : data) d->synced();
    for (IndexControlBlock* x : indexes) x->synced();
    return ok;
}

}  // namespace pos::kdb
