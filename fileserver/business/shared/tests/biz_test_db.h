// A small keyed data base for the tests of the record service and the file server: POS-R and
// POS-R.XXX under C:\Pos of a temporary site, filled with records laid out by hand.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/keyeddb/btree_index.h"
#include "common/keyeddb/keyed_files.h"
#include "fileserver/service/queues/posting_context.h"
#include "platform/paths.h"
#include "platform/testsupport/temp_site.h"

namespace pos::biz::testing {

using namespace pos::kdb;

// A 256-byte record: key (blank padded to 22), blank data, fields put at byte offsets.
struct Rec {
    std::uint8_t b[256];
    explicit Rec(const std::string& key, char fill = ' ') {
        std::memset(b, fill, sizeof b);
        std::memset(b, ' ', 22);
        std::memcpy(b, key.data(), key.size());
    }
    Rec& text(std::size_t at, const std::string& s) {
        std::memcpy(b + at, s.data(), s.size());
        return *this;
    }
    Rec& u16(std::size_t at, std::uint16_t v) {
        b[at] = static_cast<std::uint8_t>(v & 0xFF);
        b[at + 1] = static_cast<std::uint8_t>(v >> 8);
        return *this;
    }
    Rec& u32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        return *this;
    }
    Rec& byte(std::size_t at, std::uint8_t v) {
        b[at] = v;
        return *this;
    }
};

inline std::string key22(const std::string& k) {
    std::string s = k;
    s.resize(22, ' ');
    return s;
}

// The location record "001601" with an order-number base and the automatic closing switch.
inline Rec location_record(std::uint16_t order_base = 1000, std::uint16_t auto_closing = 0) {
    Rec r("001601");
    r.u16(144, 7).u16(146, 7).u16(190, 0).u16(194, 0).u16(196, 0).u16(198, 10000);
    r.u16(202, order_base).u16(204, 1).u16(206, 0).u16(208, auto_closing).u16(210, 400);
    r.u16(216, 0).u16(222, 0).u16(242, 0).u16(244, 0).u16(246, 0);
    return r;
}

// Creates POS-R and POS-R.XXX in C:\Pos and adds the records (each under its own key). Returns
// the record number of each key.
inline std::map<std::string, std::uint16_t> make_data_base(const std::vector<Rec>& records) {
    std::map<std::string, std::uint16_t> numbers;
    kdb::KeyedFiles kf;
    kf.set_resolver([](const char* name) { return platform::resolve_path(std::string("C:\\Pos\\") + name); });
    int status = 0;
    kf.ccrfd(0, "POS-R      ", 2000, 0, &status);
    // 22-character keys, as the site's data base has them (the site tool builds them so).
    kdb::IndexControlBlock::create(kf.env(), platform::resolve_path("C:\\Pos\\POS-R.XXX"), 22,
                                  kdb::max_entries_for(22), 2000);
    char fcb[12] = {};
    kf.copfd(0, "POS-R      ", fcb, &status);
    kf.copfx(1, 0, "POS-R   XXX", &status);
    for (const Rec& r : records) {
        std::uint16_t n = 0;
        std::uint8_t flag = 0;
        kf.cgetr(fcb, &n, &flag);
        std::uint8_t key[32];
        std::memset(key, ' ', sizeof key);
        std::memcpy(key, r.b, 22);
        kf.caddk(1, key, n, 0, &status);
        kf.cwrbk(fcb, n, r.b, &status);
        numbers[std::string(reinterpret_cast<const char*>(r.b), 22)] = n;
    }
    kf.cclfx(1, &status);
    kf.cclfd(fcb, &status);
    return numbers;
}

// Opens the data base that make_data_base left in C:\Pos for the server context, as the file
// server holds it: POS-R in the data file table, its index in slot 1.
inline void open_data_base(kdb::KeyedFiles& keyed, queues::ServerContext& ctx) {
    keyed.set_resolver([&ctx](const char* name) { return ctx.resolve(name); });
    int status = 1;
    keyed.copfd(0, "POS-R      ", ctx.pos_r_fcb, &status);
    keyed.copfx(1, 0, "POS-R   XXX", &status);
    ctx.keyed = &keyed;
    ctx.db_mode = 1;
}

}  // namespace pos::biz::testing
