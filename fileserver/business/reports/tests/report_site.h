// A site for the report tests: the queue tests' site (temporary root, keyed data base, pinned
// clock, a status view and a transport that keep what they get) with the real totals, report
// routines and record service wired into its context, and readers of the report frames sent.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fileserver/business/totals/business_totals.h"
#include "fileserver/business/records/record_service_hooks.h"
#include "fileserver/business/reports/report_routines.h"
#include "fileserver/service/document/later_routines_recorder.h"
#include "fileserver/service/queues/tests/queue_test_support.h"
#include "platform/byte_order.h"

namespace pos::biz::testing {

using queues::testing::DbRecord;

class ReportSite : public queues::testing::QueueSite {
public:
    explicit ReportSite(platform::FileSystem& fs = platform::default_fs()) : QueueSite(fs) {
        pending = std::make_unique<fs::LaterRoutinesRecorder>(*ctx);
        business_totals = std::make_unique<BusinessTotals>(*ctx);
        routines = std::make_unique<ReportRoutines>(*ctx, *business_totals, *pending);
        records = std::make_unique<RecordServiceHooks>(*ctx, *routines);
        ctx->business = records.get();
        ctx->totals = business_totals.get();
    }
    ~ReportSite() {
        ctx->business = nullptr;
        ctx->totals = nullptr;
    }

    // A function-12 request from `address` served by the report dispatch.
    void request(int address, int number, int server = 0) {
        ctx->requesting_address = address;
        platform::put_i16(ctx->message + 8, static_cast<std::int16_t>(number));
        platform::put_i16(ctx->message + 10, static_cast<std::int16_t>(server));
        routines->report_dispatch();
    }

    // The frames sent since the last call.
    std::vector<std::string> frames() {
        std::vector<std::string> out;
        for (std::size_t i = seen; i < transport.sent.size(); ++i) out.push_back(transport.sent[i].second);
        seen = transport.sent.size();
        return out;
    }
    // The lines of the frames sent since the last call (three 40-character slots a frame); a
    // slot is cut at its first NUL.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        for (const std::string& f : frames()) {
            for (std::size_t i = 0; i < 3 && 5 + 40 * (i + 1) <= f.size(); ++i) {
                std::string l = f.substr(5 + 40 * i, 40);
                out.push_back(l.substr(0, l.find('\0')));
            }
        }
        return out;
    }
    bool logged(const std::string& text) const {
        for (const std::string& l : log)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<fs::LaterRoutinesRecorder> pending;
    std::unique_ptr<BusinessTotals> business_totals;
    std::unique_ptr<ReportRoutines> routines;
    std::unique_ptr<RecordServiceHooks> records;
    std::size_t seen = 0;
};

inline std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The frame number word of a report frame.
inline int frame_number(const std::string& f) {
    return static_cast<std::uint8_t>(f[1]) | static_cast<std::uint8_t>(f[2]) << 8;
}

}  // namespace pos::biz::testing
