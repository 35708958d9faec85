// The deposit program's trace log on a throw-away site, read back as its messages without stamps.
#pragma once

#include <string>
#include <vector>

#include "common/services/trace_log.h"
#include "platform/paths.h"
#include "platform/testsupport/temp_site.h"

namespace pos::batch::testing {

class DepositTraceCapture {
  public:
    DepositTraceCapture() {
        site_.mkdir("C/Pos");
        log_.set_logging(true);
        shared::set_program_trace_log(&log_);
    }
    ~DepositTraceCapture() { shared::set_program_trace_log(nullptr); }

    std::string Text() const { return testsupport::read_file(platform::resolve_path("C:\\Pos\\Dovrin.Log")); }

    // Each line's message: what follows the stamp and its two blanks, without CR LF.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        const std::string text = Text();
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find("\r\n", at);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(at, end - at);
            const std::size_t sep = line.find("  ");
            out.push_back(sep == std::string::npos ? line : line.substr(sep + 2));
            at = end + 2;
        }
        return out;
    }

  private:
    testsupport::TempSiteRoot site_;
    shared::TraceLog log_{shared::TraceProgram::kDeposit};
};

}  // namespace pos::batch::testing
