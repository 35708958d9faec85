#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "common/keyeddb/keyed_files.h"
#include "platform/paths.h"

namespace pos::kdb::testing {

// Edits in place the record of the site's data base (POS-R under C:\Pos) that a key names, before
// the servers start: false when the data base does not open or the key names no record.
inline bool edit_site_record(const char* key_text, const std::function<void(std::uint8_t*)>& edit) {
    KeyedFiles keyed;
    keyed.set_resolver(
        [](const char* name) { return platform::resolve_path(std::string("C:\\Pos\\") + name); });
    char fcb[12] = {};
    int status = 1;
    keyed.copfd(0, "POS-R      ", fcb, &status);
    if (status != 0) return false;
    keyed.copfx(1, 0, "POS-R   XXX", &status);
    bool done = status == 0;
    std::uint8_t key[32];
    std::memset(key, ' ', sizeof key);
    std::memcpy(key, key_text, std::strlen(key_text));
    std::uint16_t n = 0;
    std::uint8_t tag = 0, found = 0;
    done = done && keyed.cfind(1, 1, key, &n, &tag, &found);
    std::uint8_t r[256];
    if (done) keyed.crdbk(fcb, n, r, &status);
    done = done && status == 0;
    if (done) {
        edit(r);
        keyed.cwrbk(fcb, n, r, &status);
        done = status == 0;
    }
    keyed.cclfx(1, &status);
    keyed.cclfd(fcb, &status);
    return done;
}

}  // namespace pos::kdb::testing
