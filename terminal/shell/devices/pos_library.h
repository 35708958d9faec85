// The POS device library as the device window calls it: loaded from its file on the first call of
// any entry, with all nine entries looked up by their plain names; when the file or any entry is
// missing every entry fails (-1) with the error number 337. After a negative result the library's
// own error number (PosErrno) is kept as the last error. The library's events reach the window
// through the queue kept here, which lives as long as the library may post to it.
//
// Destruction, after the device window is gone: PosTerm once when PosInitialize succeeded, then
// the library is unloaded.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/dynlib.h"
#include "terminal/shell/devices/pos_device_library.h"
#include "terminal/shell/devices/pos_event_queue.h"

namespace pos::shell {

class PosDeviceLibrary {
  public:
    // An empty file: no library.
    explicit PosDeviceLibrary(std::filesystem::path file);
    ~PosDeviceLibrary();
    PosDeviceLibrary(const PosDeviceLibrary&) = delete;
    PosDeviceLibrary& operator=(const PosDeviceLibrary&) = delete;

    int PosInitialize(const char* application, const char* vendor, const PosParam* params, int count);
    int PosOpen(const char* display_name, const char* device_class, const PosParam* params, int count);
    int PosIOCtl(int handle, int code, const PosParam* params, int count);
    int PosRead(int handle, void* buffer, int size);
    int PosClose(int handle);

    // The error number of the last failed call.
    int last_error() const { return last_error_; }
    PosEventQueue& events() { return events_; }

  private:
    struct Entries {
        PosInitializeFn initialize;
        PosOpenFn open;
        PosIOCtlFn ioctl;
        PosReadFn read;
        PosVersionFn version;
        PosWriteFn write;
        PosCloseFn close;
        PosErrnoFn error_number;
        PosTermFn term;
    };

    // The entries, loaded at the first call; null when the library or an entry is missing (and
    // the last error is then 337).
    const Entries* entries();
    int result(int r);

    std::filesystem::path file_;
    PosEventQueue events_;
    platform::DynamicLibrary library_;
    std::unique_ptr<Entries> entries_;
    bool tried_ = false;
    bool initialized_ = false;
    int last_error_ = 0;
};

}  // namespace pos::shell
