// A run-time library loaded by path (the POS device library, the USB cash-drawer library, the
// payment library): open, look up entry points, close. The path is used as given, made absolute,
// so a library is never picked up from the loader's search path by a bare name.
#pragma once

#include <filesystem>
#include <string>

namespace pos::platform {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary() { close(); }
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    DynamicLibrary(DynamicLibrary&& o) noexcept : handle_(o.handle_), error_(std::move(o.error_)) {
        o.handle_ = nullptr;
    }
    DynamicLibrary& operator=(DynamicLibrary&& o) noexcept;

    // Loads the library with all its symbols bound now, so a missing dependency fails here rather
    // than at the first call. False with error() on a failure.
    bool open(const std::filesystem::path& path);
    void close();
    bool is_open() const { return handle_ != nullptr; }

    // The address of `name`, nullptr with error() when the library has no such symbol.
    void* symbol(const char* name);
    // An entry point as a function pointer type: `lib.function<int (*)(int)>("PosOpen")`.
    template <class Fn>
    Fn function(const char* name) {
        return reinterpret_cast<Fn>(symbol(name));
    }

    const std::string& error() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace pos::platform
