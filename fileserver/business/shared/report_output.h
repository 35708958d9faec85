// report_line_out: the output routine of the report generators. Every report is mode 0 (start)
// once, mode 1 once per 40-character line, mode 2 (finish) once. The lines go three to a
// 134-byte reply frame to the requesting terminal, or, while the report area's to-file flag is
// set, as text lines (CR LF) to the report file "RPnnMMDD"; either way the requester gets an
// end frame (marker 3) when the report is complete.
#pragma once

#include <array>
#include <cstdint>

#include "fileserver/business/shared/biz_shared.h"
#include "fileserver/business/shared/report_file.h"
#include "fileserver/service/queues/posting_context.h"

namespace pos::biz {

// The reply frame of a report, declared once for both output routines.
namespace report_frame {
inline constexpr std::size_t kBytes = 134;
inline constexpr std::size_t kMarker = 0;  // 0 a frame of lines, 3 the end frame
inline constexpr std::size_t kNumber = 1;  // u16, from 1
inline constexpr std::size_t kLength = 3;  // u16, 134
inline constexpr std::size_t kLines = 5;   // three lines of 40
inline constexpr std::size_t kLineWidth = 40;
inline constexpr int kLinesPerFrame = 3;
inline constexpr std::size_t kLinesEnd = kLines + kLinesPerFrame * kLineWidth;  // 125
inline constexpr std::uint8_t kDataMarker = 0;
inline constexpr std::uint8_t kEndMarker = 3;
}  // namespace report_frame

using ReportFrame = std::array<std::uint8_t, report_frame::kBytes>;

class ReportOutput {
public:
    ReportOutput(queues::ServerContext& ctx, const ReportArea& area) : ctx_(ctx), area_(area), file_(ctx) {}

    void report_line_out(int mode, int address, const char* line40);

private:
    void start();
    void add(int address, const char* line40);
    void finish(int address);
    void send(int address);
    void blank_lines();

    queues::ServerContext& ctx_;
    const ReportArea& area_;
    ReportFrame frame_{};
    int count_ = 0;
    bool to_file_ = false;
    ReportFile file_;
};

}  // namespace pos::biz
