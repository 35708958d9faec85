// The exception report, a text file of the system: each '\n' the tool writes goes to the file as
// CR LF. A failed write is remembered so that the run is not reported as done.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/file.h"

namespace pos::bqfix {

class ReportFile {
  public:
    explicit ReportFile(std::unique_ptr<platform::RandomFile> file) : file_(std::move(file)) {}

    void put(std::string_view text);
    // printf-style.
    void putf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool ok() const { return ok_; }
    // Makes the report durable; false when it or any write before it failed.
    bool finish();

  private:
    std::unique_ptr<platform::RandomFile> file_;
    std::uint64_t offset_ = 0;
    bool ok_ = true;
};

}  // namespace pos::bqfix
