// A file that passes every call on to the file it wraps. A test's file derives from it and
// overrides only the calls it notes or changes. Its syncs keep to the caller's thread, as a test
// file's must unless it says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/file.h"

namespace pos::testsupport {

class ForwardingFile : public platform::RandomFile {
  public:
    explicit ForwardingFile(std::unique_ptr<platform::RandomFile> file) : file_(std::move(file)) {}
    long read_at(std::uint64_t offset, void* buf, std::size_t n) override {
        return file_->read_at(offset, buf, n);
    }
    bool write_at(std::uint64_t offset, const void* buf, std::size_t n) override {
        return file_->write_at(offset, buf, n);
    }
    long long size() override { return file_->size(); }
    bool truncate(std::uint64_t size) override { return file_->truncate(size); }
    bool sync() override { return file_->sync(); }
    void start_sync() override { file_->start_sync(); }

  private:
    std::unique_ptr<platform::RandomFile> file_;
};

}  // namespace pos::testsupport
