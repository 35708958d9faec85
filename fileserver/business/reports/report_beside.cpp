#include "fileserver/business/reports/report_beside.h"

#include <memory>
#include <vector>

#include "platform/test_stop_point.h"

namespace pos::biz {

namespace {

// The report's frames, kept in their order until they go to the requester.
class RecordedFrames : public queues::TerminalTransport {
  public:
    bool send_to_terminal(int, const std::uint8_t* data, std::size_t length) override {
        frames.emplace_back(data, data + length);
        return true;
    }
    long receive_from_terminal(int, std::uint8_t*, std::size_t, int) override { return -1; }
    std::vector<std::vector<std::uint8_t>> frames;
};

struct BesideJob {
    BesideJob(queues::ServerContext& server, const ReportArea& a, const fs::ReportTitles& t)
        : ctx(server.fs), area(a), titles(t), output(ctx, area), lines(ctx, area, titles) {
        // Nothing of the server's context is shared with the thread that builds: the trace and the
        // status display stay the server's.
        ctx.trace = nullptr;
        ctx.work_folder = server.work_folder;
        ctx.clock = server.clock;
        ctx.settings = server.settings;
        ctx.requesting_address = server.requesting_address;
        ctx.transport = &frames;
        image = server.queue.filled_records();
        ctx.queue_image = &image;
    }
    queues::ServerContext ctx;
    queues::QueueImage image;
    RecordedFrames frames;
    ReportArea area;
    fs::ReportTitles titles;
    ReportOutput output;
    ReportLines lines;
};

}  // namespace

void build_report_beside(queues::ServerContext& ctx, const ReportArea& area, const fs::ReportTitles& titles,
                         int address, std::function<void(BesideReportOutput&)> build) {
    auto job = std::make_shared<BesideJob>(ctx, area, titles);
    auto make = [job, build = std::move(build)] {
        // A test holds the report here, its image taken, while the server serves on.
        platform::test_stop_point("report_beside");
        BesideReportOutput out{job->ctx, job->output, job->lines, job->area};
        build(out);
    };
    auto send = [&ctx, job, address] {
        for (const auto& frame : job->frames.frames)
            if (ctx.transport) ctx.transport->send_to_terminal(address, frame.data(), frame.size());
    };
    if (ctx.build_beside) {
        ctx.build_beside(std::move(make), std::move(send));
    } else {
        make();
        send();
    }
}

}  // namespace pos::biz
