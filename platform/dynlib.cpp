/*
 * Wraps dlopen, dlsym and dlclose around one owned handle; open() drops the earlier library before
 * loading, and a failed open() or symbol() leaves its text in error_.
 */
#include "platform/dynlib.h"

#include <dlfcn.h>

namespace pos::platform {
namespace {

// dlerror() clears its message as it returns it, so it is called once and the result kept.
std::string last_dl_error(const char* fallback) {
    const char* e = dlerror();
    return e ? e : fallback;
}

}  // namespace

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& o) noexcept {
    if (this != &o) {
        // Unloads the library held so far, so function pointers taken from it must no longer be
        // used.
        close();
        handle_ = o.handle_;
        error_ = std::move(o.error_);
        o.handle_ = nullptr;
    }
    return *this;
}

bool DynamicLibrary::open(const std::filesystem::path& path) {
    close();
    error_.clear();
    if (path.empty()) {
        error_ = "no library path";
        return false;
    }
    std::error_code ec;
    auto full = std::filesystem::absolute(path, ec);
    if (ec) {
        error_ = path.string() + ": " + ec.message();
        return false;
    }
    dlerror();
    handle_ = dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) error_ = last_dl_error("cannot load library");
    return handle_ != nullptr;
}

void DynamicLibrary::close() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

void* DynamicLibrary::symbol(const char* name) {
    if (!handle_) {
        error_ = "library not loaded";
        return nullptr;
    }
    // Clears any older message, so that the one read below belongs to this lookup.
    dlerror();
    void* p = dlsym(handle_, name);
    if (!p) error_ = last_dl_error("symbol not found");
    return p;
}

}  // namespace pos::platform
