// A site for the fuel tests: the queue tests' site (temporary root, keyed data base, pinned clock
// 03-14-24 10:30:15, a transport that keeps what is sent) with the business routines wired as
// the program wires them, dispenser setup records, and readers of FUEL.QUE and the pump list.
#pragma once

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fileserver/business/file_server_business.h"
#include "fileserver/service/queues/tests/queue_test_support.h"
#include "platform/byte_order.h"

namespace pos::biz::testing {

using queues::testing::DbRecord;
using FuelRec = queues::testing::Rec;

// "001603" for a dispenser: product slot j holds product p with the words w1, w2 and the blend.
struct SetupSlot {
    int slot;
    int product;
    std::uint16_t w1, w2, blend;
};
inline DbRecord dispenser_setup(int dispenser, const std::vector<SetupSlot>& slots) {
    char key[32];
    std::snprintf(key, sizeof key, "001603          %04d  ", dispenser);
    DbRecord r(key);
    for (const SetupSlot& s : slots) {
        r.b[static_cast<std::size_t>(14 + 12 * s.slot)] = static_cast<std::uint8_t>('0' + s.product);
        r.u16(static_cast<std::size_t>(180 + 2 * s.slot), s.w1);
        r.u16(static_cast<std::size_t>(200 + 2 * s.slot), s.w2);
        r.u16(static_cast<std::size_t>(220 + 2 * s.slot), s.blend);
    }
    return r;
}

// The fixture data base with the pump release window in "001601" and two dispensers: 2 sells
// products 1 (blend 25 %) and 3; 5 sells product 2 in slot 1.
inline std::vector<DbRecord> fuel_records(int release_on = 0, int start = 0, int end = 0) {
    std::vector<DbRecord> r = queues::testing::fixture_records();
    for (DbRecord& d : r) {
        if (std::memcmp(d.b.data(), "001601", 6) == 0) d.u16(242, release_on).u16(244, start).u16(246, end);
    }
    r.push_back(dispenser_setup(2, {{1, 1, 11, 12, 25}, {2, 3, 31, 32, 0}}));
    r.push_back(dispenser_setup(5, {{1, 2, 51, 52, 0}}));
    return r;
}

class FuelSite : public queues::testing::QueueSite {
public:
    explicit FuelSite(const std::vector<DbRecord>& records = fuel_records()) {
        create_db(records);
        business = std::make_unique<FileServerBusiness>(*ctx);
        ctx->requesting_address = 5;
        ctx->order.header[35] = '1';
    }
    ~FuelSite() {
        ctx->business = nullptr;
        ctx->totals = nullptr;
    }
    FuelDataBase& fuel() { return business->fuel; }
    // The start-up steps in the program's order (the rebuild between them changes nothing here).
    void start_fuel() {
        business->later.open_fuel_data_base();
        business->later.build_fuel_index_record();
    }

    std::string que() const { return file("FUEL.QUE"); }
    std::string que_record(int n) const { return que().substr(static_cast<std::size_t>(n - 1) * 128, 128); }
    void put_que_record(int n, const std::string& bytes) {
        std::string q = que();
        q.replace(static_cast<std::size_t>(n - 1) * 128, 128, bytes);
        std::ofstream(pos("FUEL.QUE"), std::ios::binary | std::ios::trunc) << q;
    }
    const std::uint8_t* list() { return business->records.shared().slot_pump_list; }

    // A pump request (function 2) as the dispatch hands it to the record service; `payload` is
    // the length the frame declares. The frames it sent.
    std::vector<std::string> pump_request(int mode, const FuelRec& image, std::size_t payload = 130) {
        std::memset(ctx->message, 0, sizeof ctx->message);
        std::memcpy(ctx->message, "::::", 4);
        platform::put_u16(ctx->message + 4, 2);
        platform::put_u16(ctx->message + 6, static_cast<std::uint16_t>(8 + payload));
        platform::put_i16(ctx->message + 8, static_cast<std::int16_t>(mode));
        std::memcpy(ctx->message + 10, image.b.data(), std::min<std::size_t>(payload - 2, 128));
        // The dispatch hands the record service a copy of the key, as it does for every read.
        std::uint8_t key[22];
        std::memcpy(key, ctx->message + 10, sizeof key);
        business->records.send_sbase_record(key, mode, 0);
        return sent_since();
    }
    // A function-12 request through the report dispatch.
    std::vector<std::string> report(int number) {
        platform::put_i16(ctx->message + 8, static_cast<std::int16_t>(number));
        platform::put_i16(ctx->message + 10, 0);
        business->later.report_dispatch();
        return sent_since();
    }
    std::vector<std::string> sent_since() {
        std::vector<std::string> out;
        for (std::size_t i = seen; i < transport.sent.size(); ++i) out.push_back(transport.sent[i].second);
        seen = transport.sent.size();
        return out;
    }

    std::unique_ptr<FileServerBusiness> business;
    std::size_t seen = 0;
};

// A counter of FUEL.QUE as whole units and thousandths.
inline std::pair<std::int32_t, std::int16_t> counter(const std::string& record, std::size_t at) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(record.data() + at);
    return {platform::get_i32(p), platform::get_i16(p + 4)};
}

// The 40-character lines of report frames (three slots a frame from byte 5).
inline std::vector<std::string> report_lines(const std::vector<std::string>& frames) {
    std::vector<std::string> out;
    for (const std::string& f : frames)
        for (std::size_t i = 0; i < 3 && 5 + 40 * (i + 1) <= f.size(); ++i) out.push_back(f.substr(5 + 40 * i, 40));
    return out;
}

}  // namespace pos::biz::testing
