/*
 * Sends the library calls down one path: entries() loads the file on first need and gives null if
 * that failed, the entry runs, and result() fetches the error number after a negative answer. A
 * PosInitialize that succeeds also marks that PosTerm is owed at destruction. Events take the
 * other direction, through the queue, which drops them until its user has called attach.
 */
#include "terminal/shell/devices/pos_library.h"

#include <utility>

namespace pos::shell {

PosDeviceLibrary::PosDeviceLibrary(std::filesystem::path file) : file_(std::move(file)) {}

PosDeviceLibrary::~PosDeviceLibrary() {
    // The library is ended while its code is still loaded and its sink still exists; the queue
    // then drops what was left, and the function pointers go before the file they point into is
    // closed.
    if (entries_ && initialized_) entries_->term();
    events_.detach();
    entries_.reset();
    library_.close();
}

const PosDeviceLibrary::Entries* PosDeviceLibrary::entries() {
    if (!tried_) {
        // Set before the attempt, so a failed load is final for this object: a file that appears
        // later is not looked at.
        tried_ = true;
        if (!file_.empty() && library_.open(file_)) {
            Entries e{library_.function<PosInitializeFn>("PosInitialize"),
                      library_.function<PosOpenFn>("PosOpen"),
                      library_.function<PosIOCtlFn>("PosIOCtl"),
                      library_.function<PosReadFn>("PosRead"),
                      library_.function<PosVersionFn>("PosVersion"),
                      library_.function<PosWriteFn>("PosWrite"),
                      library_.function<PosCloseFn>("PosClose"),
                      library_.function<PosErrnoFn>("PosErrno"),
                      library_.function<PosTermFn>("PosTerm")};
            if (e.initialize && e.open && e.ioctl && e.read && e.version && e.write && e.close &&
                e.error_number && e.term) {
                entries_ = std::make_unique<Entries>(e);
            } else {
                library_.close();
            }
        }
    }
    if (!entries_) last_error_ = POS_ERR_NO_LIBRARY;
    return entries_.get();
}

int PosDeviceLibrary::result(int r) {
    // Success leaves last_error_ as it was, so read it just after a negative result.
    if (r < 0) last_error_ = entries_->error_number();
    return r;
}

int PosDeviceLibrary::PosInitialize(const char* application, const char* vendor, const PosParam* params,
                                    int count) {
    const Entries* e = entries();
    if (!e) return -1;
    const int r = result(e->initialize(application, vendor, 0, 0, params, count));
    // Not cleared by a later failure: one success is enough to owe PosTerm.
    if (r >= 0) initialized_ = true;
    return r;
}

int PosDeviceLibrary::PosOpen(const char* display_name, const char* device_class, const PosParam* params,
                              int count) {
    const Entries* e = entries();
    return e ? result(e->open(display_name, device_class, params, count)) : -1;
}

int PosDeviceLibrary::PosIOCtl(int handle, int code, const PosParam* params, int count) {
    const Entries* e = entries();
    return e ? result(e->ioctl(handle, code, params, count)) : -1;
}

int PosDeviceLibrary::PosRead(int handle, void* buffer, int size) {
    const Entries* e = entries();
    return e ? result(e->read(handle, buffer, size)) : -1;
}

int PosDeviceLibrary::PosClose(int handle) {
    const Entries* e = entries();
    return e ? result(e->close(handle)) : -1;
}

}  // namespace pos::shell
