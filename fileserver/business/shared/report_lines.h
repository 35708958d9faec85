// send_report_line: the business routines' own report output (employee lists, and the charge
// listings and fuel reports of later work). mode 0 starts the report and sends its heading
// frame (the report's title), 1 adds one 40-character line, 2 finishes it. Lines go three to a
// 134-byte frame to the requesting terminal, or, with the to-file flag, into the report file
// "RPrrMMDD" as 42-byte text lines cut into 128-byte records, the last one filled with 0x1A.
// The last frame (marker 3) always goes to the terminal.
#pragma once

#include <cstdint>

#include "fileserver/business/shared/biz_shared.h"
#include "fileserver/business/shared/report_file.h"
#include "fileserver/business/shared/report_output.h"
#include "fileserver/service/document/report_titles.h"
#include "fileserver/service/queues/posting_context.h"

namespace pos::biz {

// The title of a report number in the title table, 0 for none.
int report_title_number(int report);

class ReportLines {
  public:
    ReportLines(queues::ServerContext& ctx, const ReportArea& area, const fs::ReportTitles& titles)
        : ctx_(ctx), area_(area), titles_(titles), file_(ctx) {}

    void send_report_line(int mode, const char* text40);
    // Whether the next line shows anywhere: not once the frames sent have reached their most and
    // no file is written. Such a line need not be made: count_line counts it, so that the frames
    // after it are numbered as the whole report's.
    bool next_line_shown() const;
    void count_line();
    // The answer to a report number that has no routine: one last frame, numbered as the last
    // frame of a report without lines, whatever report ran before.
    void empty_report();
    // The heading of the fuel reports (numbers from 70): period digit and report date.
    void set_fuel_heading(char period, const char* date6);

  private:
    void start();
    void line(const char* text40);
    void finish();
    void send_frame();
    void send_last_frame();
    char* data() { return reinterpret_cast<char*>(frame_.data() + report_frame::kLines); }

    queues::ServerContext& ctx_;
    const ReportArea& area_;
    const fs::ReportTitles& titles_;
    ReportFile file_;
    ReportFrame frame_{};
    std::uint16_t number_ = 0;
    int count_ = 0;
    bool to_file_ = false;
    char fuel_period_ = ' ';
    char fuel_date_[6] = {' ', ' ', ' ', ' ', ' ', ' '};
};

}  // namespace pos::biz
